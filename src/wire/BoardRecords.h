#pragma once
// Payloads of the whiteboard messages: the object record in front of every paint object (codes 158, 159), the
// new-board record (156), the board state (159 and the runs of 79) and the small fixed records of 56, 80, 157
// and 161. Shared by the client's board collection and the room server. Every reader bounds its counts by the
// bytes that remain, so a hostile length can neither over-read nor make it allocate more than the frame holds.

#include "wire/FixedRecord.h"

#include <vector>

namespace wire {

/// The board that every room has from the start; it can never be removed.
inline constexpr std::int32_t kDefaultBoardIndex = 1;
/// Board to remove in code 157 meaning "every board except the board to show".
inline constexpr std::int32_t kRemoveAllBoards = -1;

/// The 21-byte prefix of one paint object; its ObjectStream of streamBytes() bytes follows it.
struct ObjectRecord : FixedRecord<21> {
    enum UpdateType : std::int32_t { New = 0, Changed = 1, Deleted = 2 };

    std::int32_t userId() const { return i32At(0); }
    std::int32_t updateType() const { return i32At(4); }
    std::int32_t boardIndex() const { return i32At(8); }
    std::int32_t objectId() const { return i32At(12); }
    /// 1 for picture objects (kind 5); receivers do not rely on it.
    bool isPicture() const { return u8At(16) != 0; }
    /// Byte count of the ObjectStream that follows (0 for a deletion).
    std::int32_t streamBytes() const { return i32At(17); }

    void setUserId(std::int32_t v) { setI32At(0, v); }
    void setUpdateType(std::int32_t v) { setI32At(4, v); }
    void setBoardIndex(std::int32_t v) { setI32At(8, v); }
    void setObjectId(std::int32_t v) { setI32At(12, v); }
    void setPicture(bool v) { setU8At(16, v ? 1 : 0); }
    void setStreamBytes(std::int32_t v) { setI32At(17, v); }
};

/// Code 158: an object record and its stream.
struct PaintObjectUpdate {
    ObjectRecord record;
    /// A view into the frame that was read.
    std::span<const std::uint8_t> stream;

    /// WireError when the stream count is negative or runs past the payload.
    static PaintObjectUpdate read(ByteReader& r);
};

/// Code 156: a board being created. The client sends index, presentation id and slide number as 0; the server
/// fills them in and sends the record to everybody.
struct NewBoardRecord {
    /// Bytes of the record besides its title and picture bytes.
    static constexpr std::size_t kFixedBytes = 42;

    std::int32_t index = 0;
    std::int32_t presentationId = 0;
    std::int32_t slideNo = 0;
    std::int32_t width = 0;
    std::int32_t height = 0;
    std::uint32_t backColor = 0;
    bool markupVisible = true;
    /// UTF-16LE with its terminating zero unit, as it travels.
    Bytes title;
    std::int32_t creatorId = 0;
    bool hasPicture = false;
    std::int32_t pictureFormat = 1;
    /// JPEG bytes; present only with hasPicture.
    Bytes picture;

    static NewBoardRecord read(ByteReader& r);
    void write(ByteWriter& w) const;
    /// The title without its terminator, as UTF-8.
    std::string titleUtf8() const;
    /// Sets the title from UTF-8, adding the terminator.
    void setTitle(std::string_view utf8);
};

/// Everything of a board but its objects: the head of one record of codes 159 and 79.
struct BoardStateHead {
    std::int32_t index = 0;
    std::int32_t presentationId = 0;
    std::int32_t slideNo = 0;
    /// The picture and the objects are left out; the receiver asks with 159 when it shows the board.
    bool deferred = false;
    /// Carried for the peer's sake and not used.
    std::string unusedText;
    /// UTF-8.
    std::string title;
    std::int32_t creatorId = 0;
    std::int32_t width = 0;
    std::int32_t height = 0;
    std::uint32_t backColor = 0;
    bool markupVisible = true;
    bool hasPicture = false;
    std::int32_t pictureFormat = 1;
    /// Travels only when hasPicture and not deferred.
    Bytes picture;
    /// Objects that follow the head (none travel when deferred).
    std::int32_t objectCount = 0;

    /// Reads the head; the picture is read only when it travels.
    static BoardStateHead read(ByteReader& r);
    void write(ByteWriter& w) const;
    /// Bytes write() produces.
    std::size_t wireSize() const;
};

/// One object of a board state.
struct BoardObject {
    ObjectRecord record;
    Bytes stream;
};

/// A whole board as received: the head and, unless deferred, its objects.
struct BoardState {
    BoardStateHead head;
    std::vector<BoardObject> objects;

    /// WireError when the record is cut short; a count larger than the bytes left can hold is refused before
    /// anything is allocated for it.
    static BoardState read(ByteReader& r);
};

/// Writes one object entry of a board state (also the payload of 158).
void writeBoardObject(ByteWriter& w, const ObjectRecord& record, std::span<const std::uint8_t> stream);

/// Code 56: a pointer shown on a board.
struct BoardPointerRecord : FixedRecord<17> {
    std::int32_t boardIndex() const { return i32At(0); }
    std::int32_t x() const { return i32At(4); }
    std::int32_t y() const { return i32At(8); }
    bool show() const { return u8At(12) != 0; }
    std::int32_t pointerIndex() const { return i32At(13); }

    void setBoardIndex(std::int32_t v) { setI32At(0, v); }
    void setX(std::int32_t v) { setI32At(4, v); }
    void setY(std::int32_t v) { setI32At(8, v); }
    void setShow(bool v) { setU8At(12, v ? 1 : 0); }
    void setPointerIndex(std::int32_t v) { setI32At(13, v); }
};

/// Code 80: markup of a board hidden, shown or erased.
struct BoardMarkupRecord : FixedRecord<8> {
    enum State : std::int32_t { Hidden = 0, Shown = 1, Erased = 2 };

    std::int32_t boardIndex() const { return i32At(0); }
    std::int32_t state() const { return i32At(4); }
    void setBoardIndex(std::int32_t v) { setI32At(0, v); }
    void setState(std::int32_t v) { setI32At(4, v); }
};

/// Code 157: the board to remove (kRemoveAllBoards for all but one) and the board to show afterwards.
struct RemoveBoardsRecord : FixedRecord<8> {
    std::int32_t boardToRemove() const { return i32At(0); }
    std::int32_t boardToShow() const { return i32At(4); }
    void setBoardToRemove(std::int32_t v) { setI32At(0, v); }
    void setBoardToShow(std::int32_t v) { setI32At(4, v); }
};

/// Code 161: an object moved to the front (-1) or to a position (0 = the back).
struct ReorderObjectRecord : FixedRecord<16> {
    static constexpr std::int32_t kToFront = -1;

    std::int32_t boardIndex() const { return i32At(0); }
    std::int32_t objectId() const { return i32At(4); }
    std::int32_t moveTo() const { return i32At(8); }
    std::int32_t userId() const { return i32At(12); }
    void setBoardIndex(std::int32_t v) { setI32At(0, v); }
    void setObjectId(std::int32_t v) { setI32At(4, v); }
    void setMoveTo(std::int32_t v) { setI32At(8, v); }
    void setUserId(std::int32_t v) { setI32At(12, v); }
};

} // namespace wire
