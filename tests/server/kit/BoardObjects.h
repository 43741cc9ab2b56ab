#pragma once
// Whiteboard payloads as clients build them, for tests and benchmarks of the server's boards.

#include "wire/BoardRecords.h"

#include <utility>
#include <vector>

namespace roomdtest {

/// What a test object varies; everything else gets the defaults a paint box gives a new object.
struct TTestObject {
    std::int32_t objectId = 1;
    std::int32_t userId = 0;
    std::int32_t kind = 1;
    std::int32_t left = 10;
    std::int32_t top = 10;
    std::string text = "Text";
    /// Freehand points; written only for kinds 7 and 8.
    std::vector<std::pair<std::int32_t, std::int32_t>> points{};
    /// Encoded picture bytes; none when empty.
    wire::Bytes picture{};
};

/// The object's stream, field by field.
wire::Bytes objectStream(const TTestObject& o);
/// Code 158's payload for the object on a board.
wire::Bytes paintObject(std::int32_t updateType, std::int32_t boardIndex, const TTestObject& o);
/// Code 156's payload as a client sends it.
wire::Bytes newBoardPayload(const std::string& title, std::int32_t width, std::int32_t height,
                            const wire::Bytes& picture = {});
/// Small fixed payloads (56, 80, 157, 161).
template <typename TRecord>
wire::Bytes recordPayload(const TRecord& record) {
    wire::ByteWriter w;
    record.write(w);
    return w.take();
}

} // namespace roomdtest
