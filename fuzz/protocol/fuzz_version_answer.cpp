// The answer to the version check over arbitrary bytes, as any peer on a port may send them: it is judged
// without reading past the two records, and a short answer is an error, never a crash. The first byte chooses
// whether the header is first made to look like a room server's, so that the record behind it is reached too.

#include "protocol/VersionCheck.h"
#include "wire/LoginRecords.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <stdexcept>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0)
        return 0;
    wire::Bytes bytes(data + 1, data + size);
    if (data[0] & 1 && bytes.size() >= wire::MessageHeader::kSize) {
        std::memset(bytes.data(), 0, 2); // command 0
        const std::int32_t length = data[0] & 2 ? 32 : 0;
        std::memcpy(bytes.data() + 16, &length, 4);
    }
    std::size_t offset = 0;
    try {
        const protocol::VersionAnswer answer = protocol::readVersionAnswer([&](std::size_t n) {
            if (n > wire::VersionRecord::kSize || offset + n > bytes.size())
                throw std::out_of_range("short answer");
            wire::Bytes out(bytes.begin() + static_cast<std::ptrdiff_t>(offset),
                            bytes.begin() + static_cast<std::ptrdiff_t>(offset + n));
            offset += n;
            return out;
        });
        if (offset > wire::MessageHeader::kSize + wire::VersionRecord::kSize)
            std::abort();
        if (!answer.fromRoomServer && offset != wire::MessageHeader::kSize)
            std::abort();
        if (answer.serverVersion.size() > 10 && answer.serverVersion != "unknown")
            std::abort();
    } catch (const std::out_of_range&) {
    }
    return 0;
}
