/*
 * Decodes and encodes the whiteboard payloads: object updates, new-board records and board states.
 * Length-prefixed byte runs go through boundedCount, which refuses a negative count or one larger
 * than the bytes left before anything is copied. BoardState::read reads the head first. Unless the
 * head is deferred, it checks the object count against the bytes left before reserving, then reads
 * each object as a record plus its stream. Each writer emits fields in the same order its reader
 * consumes them, and takes counts from the vector sizes.
 */
#include "wire/BoardRecords.h"

#include <algorithm>

namespace wire {

namespace {

// A byte count read from the wire: never negative and never more than what is left to read.
std::size_t boundedCount(ByteReader& r) {
    const std::int32_t n = r.i32();
    // A count of -5 is refused here, and so is a count of 10 with 6 bytes left, before any
    // allocation.
    if (n < 0 || static_cast<std::size_t>(n) > r.remaining())
        throw WireError("byte count out of bounds");
    return static_cast<std::size_t>(n);
}

Bytes boundedBytes(ByteReader& r) {
    // The view points into the frame, so it is copied into Bytes to let the record outlive the
    // frame buffer.
    const auto view = r.bytes(boundedCount(r));
    return Bytes(view.begin(), view.end());
}

} // namespace

PaintObjectUpdate PaintObjectUpdate::read(ByteReader& r) {
    PaintObjectUpdate u;
    u.record.read(r);
    // Only a negative count is refused here; a count past the end makes r.bytes throw WireError.
    // The stream stays a view, valid only while the frame buffer lives.
    const std::int32_t s = u.record.streamBytes();
    if (s < 0)
        throw WireError("negative object stream size");
    u.stream = r.bytes(static_cast<std::size_t>(s));
    return u;
}

NewBoardRecord NewBoardRecord::read(ByteReader& r) {
    NewBoardRecord b;
    b.index = r.i32();
    b.presentationId = r.i32();
    b.slideNo = r.i32();
    b.width = r.i32();
    b.height = r.i32();
    b.backColor = r.u32();
    b.markupVisible = r.flag();
    b.title = boundedBytes(r);
    b.creatorId = r.i32();
    b.hasPicture = r.flag();
    // The format and picture bytes are on the wire only when the flag is set, so read and write
    // must take this branch identically.
    if (b.hasPicture) {
        b.pictureFormat = r.i32();
        b.picture = boundedBytes(r);
    }
    return b;
}

void NewBoardRecord::write(ByteWriter& w) const {
    w.i32(index);
    w.i32(presentationId);
    w.i32(slideNo);
    w.i32(width);
    w.i32(height);
    w.u32(backColor);
    w.flag(markupVisible);
    // The count is title.size(), which includes the two zero bytes that setTitle appends.
    w.i32(static_cast<std::int32_t>(title.size()));
    w.bytes(title);
    w.i32(creatorId);
    w.flag(hasPicture);
    if (hasPicture) {
        w.i32(pictureFormat);
        w.i32(static_cast<std::int32_t>(picture.size()));
        w.bytes(picture);
    }
}

std::string NewBoardRecord::titleUtf8() const {
    std::u16string units = utf16leFromBytes(title);
    // Everything from the first zero unit on is dropped, so the terminator and anything after it
    // never reach the UTF-8 result.
    units.erase(std::find(units.begin(), units.end(), u'\0'), units.end());
    return utf16ToUtf8(units);
}

void NewBoardRecord::setTitle(std::string_view utf8) {
    title = utf16leBytes(utf8ToUtf16(utf8));
    // These two zero bytes form the UTF-16 terminating unit.
    title.push_back(0);
    title.push_back(0);
}

BoardStateHead BoardStateHead::read(ByteReader& r) {
    BoardStateHead h;
    h.index = r.i32();
    h.presentationId = r.i32();
    h.slideNo = r.i32();
    h.deferred = r.flag();
    h.unusedText = CountedText::read(r);
    h.title = CountedText::read(r);
    h.creatorId = r.i32();
    h.width = r.i32();
    h.height = r.i32();
    h.backColor = r.u32();
    h.markupVisible = r.flag();
    h.hasPicture = r.flag();
    // A deferred head keeps hasPicture set but carries no format or bytes, and write skips them
    // under the same condition.
    if (h.hasPicture && !h.deferred) {
        h.pictureFormat = r.i32();
        h.picture = boundedBytes(r);
    }
    h.objectCount = r.i32();
    return h;
}

void BoardStateHead::write(ByteWriter& w) const {
    w.i32(index);
    w.i32(presentationId);
    w.i32(slideNo);
    w.flag(deferred);
    CountedText::write(w, unusedText);
    CountedText::write(w, title);
    w.i32(creatorId);
    w.i32(width);
    w.i32(height);
    w.u32(backColor);
    w.flag(markupVisible);
    w.flag(hasPicture);
    if (hasPicture && !deferred) {
        w.i32(pictureFormat);
        w.i32(static_cast<std::int32_t>(picture.size()));
        w.bytes(picture);
    }
    w.i32(objectCount);
}

std::size_t BoardStateHead::wireSize() const {
    const std::size_t pictureBytes = hasPicture && !deferred ? 8 + picture.size() : 0;
    // Each text costs 4 for its count plus its bytes; the picture costs 8 plus its bytes when it
    // travels. A head with empty texts and no picture is 13+4+4+16+2+4 = 43 bytes.
    return 13 + 4 + unusedText.size() + 4 + title.size() + 16 + 2 + pictureBytes + 4;
}

BoardState BoardState::read(ByteReader& r) {
    BoardState s;
    s.head = BoardStateHead::read(r);
    // A deferred state carries no objects whatever objectCount says, so the count is not checked.
    if (s.head.deferred)
        return s;
    const std::int32_t k = s.head.objectCount;
    // Each object needs at least ObjectRecord::kSize (21) bytes, so with 100 bytes left at most 4
    // fit, and a count of 5 is refused before reserve.
    if (k < 0 || static_cast<std::size_t>(k) > r.remaining() / ObjectRecord::kSize)
        throw WireError("object count out of bounds");
    s.objects.reserve(static_cast<std::size_t>(k));
    for (std::int32_t i = 0; i < k; ++i) {
        const auto u = PaintObjectUpdate::read(r);
        // The stream is copied because the update only holds a view into the frame.
        s.objects.push_back({u.record, Bytes(u.stream.begin(), u.stream.end())});
    }
    return s;
}

void writeBoardObject(ByteWriter& w, const ObjectRecord& record, std::span<const std::uint8_t> stream) {
    ObjectRecord r = record;
    // The stream count is taken from the stream actually written, whatever the passed record held,
    // so the reader's count always matches.
    r.setStreamBytes(static_cast<std::int32_t>(stream.size()));
    r.write(w);
    w.bytes(stream);
}

} // namespace wire
