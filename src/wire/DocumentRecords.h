#pragma once
// Records of the document library: the resource record that describes one library item (a file, a web link, a
// presentation or one of its pages) in every document message and transfer, the list replies, the presentation
// list request, the slide request (code 160), the requests and replies of the transfer channel, and the print
// notice the document loader sends over UDP. Shared by the client, the document loader and the room server.

#include "wire/FixedRecord.h"

#include <string>
#include <vector>

namespace wire {

/// Codes that travel on a transfer connection only (marker 253): one request, one reply, then the connection
/// closes. 16, 17, 19, 50 and 51 are in the message list; 52 never travels on the main connection.
inline constexpr std::uint16_t kUploadLibraryFileCode = 16;
inline constexpr std::uint16_t kUploadDoneCode = 17;
inline constexpr std::uint16_t kDownloadCode = 19;
inline constexpr std::uint16_t kUploadPresentationCode = 50;
inline constexpr std::uint16_t kUploadPageCode = 51;
inline constexpr std::uint16_t kPresentationStoredCode = 52;

/// The header's length is a signed 32-bit count of the record and the file: a file must stay below this.
inline constexpr std::int64_t kMaxTransferFileBytes = 0x7FFFFFFFll - 1028;

/// One library item, 1028 bytes; its first 773 bytes (up to `Pages`) are the short form. Every text is UTF-8
/// except `Path`, a local path used only by the machine that wrote it. A text longer than its field is cut at a
/// character boundary.
struct ResourceRecord : FixedRecord<1028> {
    static constexpr std::size_t kShortSize = 773;
    /// Capacities of the text fields, in bytes.
    static constexpr std::size_t kNameBytes = 200, kPathBytes = 200, kExtBytes = 20, kCommentBytes = 200,
                                 kOwnerBytes = 128, kTagBytes = 250;
    /// `Id` of a download request.
    static constexpr std::int32_t kDownloadRequestId = -1;

    std::int32_t id() const { return i32At(0); }
    std::string name() const { return textAt(4, kNameBytes); }
    std::string path() const { return textAt(205, kPathBytes); }
    std::int32_t size() const { return i32At(406); }
    std::string ext() const { return textAt(410, kExtBytes); }
    std::string comment() const { return textAt(431, kCommentBytes); }
    std::string owner() const { return textAt(632, kOwnerBytes); }
    /// OLE date, local time of the uploader.
    double uploaded() const { return f64At(761); }
    /// Presentations: page count; presentation pages: the page number; otherwise 0.
    std::int32_t pages() const { return i32At(769); }
    /// Full form only.
    std::int32_t roomId() const { return i32At(773); }
    std::string tag() const { return textAt(777, kTagBytes); }

    void setId(std::int32_t v) { setI32At(0, v); }
    void setName(std::string_view utf8) { setUtf8At(4, kNameBytes, utf8); }
    /// A path keeps its bytes as given (cut to the field, never re-encoded).
    void setPath(std::string_view bytes) { setTextAt(205, kPathBytes, bytes); }
    void setSize(std::int32_t v) { setI32At(406, v); }
    void setExt(std::string_view utf8) { setUtf8At(410, kExtBytes, utf8); }
    void setComment(std::string_view utf8) { setUtf8At(431, kCommentBytes, utf8); }
    void setOwner(std::string_view utf8) { setUtf8At(632, kOwnerBytes, utf8); }
    void setUploaded(double v) { setF64At(761, v); }
    void setPages(std::int32_t v) { setI32At(769, v); }
    void setRoomId(std::int32_t v) { setI32At(773, v); }
    void setTag(std::string_view utf8) { setUtf8At(777, kTagBytes, utf8); }

    /// The short form: the first 773 bytes.
    std::span<const std::uint8_t> shortBytes() const { return std::span(raw()).first(kShortSize); }
    /// Reads the short form; the full-form fields become zero. WireError when fewer than 773 bytes remain.
    void readShort(ByteReader& r);

private:
    void setUtf8At(std::size_t off, std::size_t capacity, std::string_view utf8) {
        setTextAt(off, capacity, utf8Prefix(utf8, capacity));
    }
};

/// Up to count short records from what the reader holds (none for a count of 0 or less); a count larger than
/// the records there are reads those there are.
std::vector<ResourceRecord> readShortRecords(ByteReader& r, std::int32_t count);

/// Code 18 from the server: a 773-byte block whose first i32 is the count N (the rest of the block is not
/// used), then N short records. A count larger than the records the payload holds reads the records there are.
std::vector<ResourceRecord> readDocumentList(ByteReader& r);
Bytes writeDocumentList(const std::vector<ResourceRecord>& items);

/// Code 49 from the server: full records to the end of the payload; a cut-off record at the end is dropped.
std::vector<ResourceRecord> readPresentationList(ByteReader& r);
Bytes writePresentationList(const std::vector<ResourceRecord>& items);

/// Code 49 to the server: i32 0, the tag's byte count and its UTF-8 bytes (none for every presentation).
struct PresentationListRequest {
    std::string tag;

    /// The tag is cut to a resource record's tag field; a longer count than the payload holds is a WireError.
    static PresentationListRequest read(ByteReader& r);
    void write(ByteWriter& w) const;
};

/// Code 160 to the server: i32 0, the presentation item's `Id`, the page number, then the page path and the
/// caption as CountedText (UTF-8).
struct SlideRequest {
    /// Longest path or caption a server reads; beyond it the request is refused as malformed.
    static constexpr std::int32_t kMaxTextBytes = 1024;

    std::int32_t presentationId = 0;
    std::int32_t page = 0;
    std::string pagePath;
    std::string caption;

    static SlideRequest read(ByteReader& r);
    void write(ByteWriter& w) const;
};

/// What the document loader reports over UDP to 127.0.0.1:27777: 518 bytes, the page image's full path at 259
/// (FixedText(250), 8-bit), a value at 510 (the page number for kind 5) and the kind at 514.
struct PrintNotice : FixedRecord<518> {
    enum Kind : std::int32_t { JobStarted = 1, JobFinished = 3, PageWritten = 5 };
    static constexpr std::size_t kPathBytes = 250;

    std::string path() const { return textAt(259, kPathBytes); }
    std::int32_t value() const { return i32At(510); }
    std::int32_t kind() const { return i32At(514); }

    void setPath(std::string_view bytes) { setTextAt(259, kPathBytes, bytes); }
    void setValue(std::int32_t v) { setI32At(510, v); }
    void setKind(std::int32_t v) { setI32At(514, v); }
};

} // namespace wire
