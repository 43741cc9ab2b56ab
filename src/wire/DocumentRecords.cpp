/*
 * Reads and writes the document library's lists and requests using ResourceRecord's short form
 * (773 bytes) and full form (1028 bytes). A count read from the wire never sizes an allocation on
 * its own. readShortRecords caps the count by the records that remain, and readPresentationList
 * sizes its vector from the remaining bytes alone. Each request starts with an i32 that read skips
 * and write sets to 0, followed by its fields in order.
 */
#include "wire/DocumentRecords.h"

#include <algorithm>

namespace wire {

void ResourceRecord::readShort(ByteReader& r) {
    // Zeroing first leaves roomId and tag empty, since only the short-form bytes are overwritten.
    raw().fill(0);
    r.read(raw().data(), kShortSize);
}

std::vector<ResourceRecord> readShortRecords(ByteReader& r, std::int32_t count) {
    // Never trust the count for the allocation: only records the payload really holds are read.
    const std::size_t available = r.remaining() / ResourceRecord::kShortSize;
    // For example, a count of 10 with 2000 bytes left reads 2 records (2000 / 773), and a negative
    // count reads none.
    const std::size_t n = count <= 0 ? 0 : std::min<std::size_t>(std::size_t(count), available);
    std::vector<ResourceRecord> items(n);
    for (auto& item : items)
        item.readShort(r);
    return items;
}

std::vector<ResourceRecord> readDocumentList(ByteReader& r) {
    const std::int32_t count = r.i32();
    // The rest of the 773-byte header block is skipped, so the records start right after that
    // block.
    r.skip(ResourceRecord::kShortSize - 4);
    return readShortRecords(r, count);
}

Bytes writeDocumentList(const std::vector<ResourceRecord>& items) {
    ByteWriter w((items.size() + 1) * ResourceRecord::kShortSize);
    w.i32(static_cast<std::int32_t>(items.size()));
    w.zeros(ResourceRecord::kShortSize - 4);
    for (const auto& item : items)
        w.bytes(item.shortBytes());
    return w.take();
}

std::vector<ResourceRecord> readPresentationList(ByteReader& r) {
    // With 2100 bytes left, 2 full records are read and the trailing 44 bytes are skipped.
    std::vector<ResourceRecord> items(r.remaining() / ResourceRecord::kSize);
    for (auto& item : items)
        item.read(r);
    r.skip(r.remaining());
    return items;
}

Bytes writePresentationList(const std::vector<ResourceRecord>& items) {
    ByteWriter w(items.size() * ResourceRecord::kSize);
    for (const auto& item : items)
        item.write(w);
    return w.take();
}

PresentationListRequest PresentationListRequest::read(ByteReader& r) {
    PresentationListRequest request;
    r.skip(4);
    const std::int32_t n = r.i32();
    if (n > 0) {
        // r.bytes throws WireError if n exceeds the payload; the text is then cut by utf8Prefix to
        // kTagBytes.
        const auto bytes = r.bytes(std::size_t(n));
        request.tag = std::string(utf8Prefix(
            std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()), ResourceRecord::kTagBytes));
    }
    return request;
}

void PresentationListRequest::write(ByteWriter& w) const {
    w.i32(0);
    w.i32(static_cast<std::int32_t>(tag.size()));
    w.bytes(tag.data(), tag.size());
}

SlideRequest SlideRequest::read(ByteReader& r) {
    SlideRequest request;
    r.skip(4);
    request.presentationId = r.i32();
    request.page = r.i32();
    for (std::string* text : {&request.pagePath, &request.caption}) {
        const std::int32_t n = r.i32();
        // A negative count passes this check but reads nothing, which leaves the text empty.
        if (n > kMaxTextBytes)
            throw WireError("slide request text too long");
        if (n > 0) {
            const auto bytes = r.bytes(std::size_t(n));
            text->assign(reinterpret_cast<const char*>(bytes.data()), bytes.size());
        }
    }
    return request;
}

void SlideRequest::write(ByteWriter& w) const {
    // This 0 fills the four bytes that read() skips.
    w.i32(0);
    w.i32(presentationId);
    w.i32(page);
    CountedText::write(w, pagePath);
    CountedText::write(w, caption);
}

} // namespace wire
