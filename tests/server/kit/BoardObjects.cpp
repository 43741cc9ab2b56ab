/*
 * Builds whiteboard payloads byte by byte as a client would. objectStream writes one test object's
 * fields, and paintObject wraps that stream in a board-object record for a given update type and
 * board. newBoardPayload writes a new-board record. Only the fields of TTestObject vary; every
 * other field gets the same fixed value each time.
 */
#include "kit/BoardObjects.h"

#include "wire/Text.h"

namespace roomdtest {

wire::Bytes objectStream(const TTestObject& o) {
    wire::ByteWriter w;
    w.i32(o.objectId);
    w.i32(o.userId);
    w.i32(o.kind);
    w.i32(o.left);
    w.i32(o.top);
    // The right and bottom edges are derived from the position, so the default object at 10,10
    // spans to 110,60.
    w.i32(o.left + 100);
    w.i32(o.top + 50);
    w.u8(1);
    w.i32(1);
    wire::CountedText::write(w, o.text);
    wire::CountedText::write(w, "Tahoma");
    for (const std::int32_t fontNumber : {10, 0, 0, -13, 0})
        w.i32(fontNumber);
    w.zeros(4);
    w.i32(15);
    w.u8(0);
    w.u32(0);
    w.u32(0xFFFFFF);
    w.i32(0);
    w.u8(0);
    // Only kinds 7 and 8 carry a point list, written as a count followed by x,y pairs.
    if (o.kind == 7 || o.kind == 8) {
        w.i32(static_cast<std::int32_t>(o.points.size()));
        for (const auto& [x, y] : o.points) {
            w.i32(x);
            w.i32(y);
        }
    }
    // The flag always precedes the picture block, which is present only for a non-empty picture.
    w.flag(!o.picture.empty());
    if (!o.picture.empty()) {
        w.i32(1);
        w.i32(static_cast<std::int32_t>(o.picture.size()));
        w.bytes(o.picture);
    }
    return w.take();
}

wire::Bytes paintObject(std::int32_t updateType, std::int32_t boardIndex, const TTestObject& o) {
    wire::ObjectRecord rec;
    rec.setUserId(o.userId);
    rec.setUpdateType(updateType);
    rec.setBoardIndex(boardIndex);
    rec.setObjectId(o.objectId);
    rec.setPicture(o.kind == 5);
    wire::ByteWriter w;
    // A deleted object carries an empty stream. Kind 5 marks the record as a picture.
    wire::writeBoardObject(w, rec, updateType == wire::ObjectRecord::Deleted ? wire::Bytes{} : objectStream(o));
    return w.take();
}

wire::Bytes newBoardPayload(const std::string& title, std::int32_t width, std::int32_t height,
                            const wire::Bytes& picture) {
    wire::NewBoardRecord b;
    b.width = width;
    b.height = height;
    b.backColor = 0x00FFFFFF;
    b.setTitle(title);
    // hasPicture follows the picture bytes, so an empty picture sends no picture data.
    b.hasPicture = !picture.empty();
    b.picture = picture;
    wire::ByteWriter w;
    b.write(w);
    return w.take();
}

} // namespace roomdtest
