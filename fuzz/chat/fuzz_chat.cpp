// The chat history reader over arbitrary bytes: it returns the entries before the first bad one and never
// throws or reads out of bounds.

#include "chat/ChatHistory.h"

#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    for (const auto& e : chat::readChatHistory({data, size}))
        if (e.record)
            e.record->utf16();
    return 0;
}
