// The replies a server sends while a client signs in, over arbitrary bytes: the login reply with the own user
// record, then the startup information with the file behind it. A short reply is an error, never a crash; every
// read asks for a bounded number of bytes, whatever size the reply claims; a file is stored only under a plain
// name inside the folder and only when it fits the bound.

#include "protocol/LoginHandshake.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <stdexcept>
#include <vector>

namespace {

// The first byte shapes the rest so that random input also reaches the later steps: a login that succeeds, a
// startup header that announces its record, a file size small enough to arrive.
std::vector<std::uint8_t> shaped(const std::uint8_t* data, std::size_t size) {
    std::vector<std::uint8_t> bytes(data + 1, data + size);
    const std::uint8_t how = data[0];
    constexpr std::size_t kStartup = 22 + 1119;
    auto put = [&](std::size_t at, std::uint32_t value, std::size_t width) {
        if (at + width <= bytes.size())
            std::memcpy(bytes.data() + at, &value, width);
    };
    if (how & 1)
        put(20, 0, 2); // login status 0
    if (how & 2) {
        put(kStartup + 16, 519, 4); // startup length
        put(kStartup + 20, 0, 2);   // startup status 0
    }
    if (how & 4 && kStartup + 22 + 518 <= bytes.size()) {
        std::uint32_t fileSize = 0;
        std::memcpy(&fileSize, bytes.data() + kStartup + 22 + 514, 4);
        put(kStartup + 22 + 514, fileSize % 8192, 4);
    }
    return bytes;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* raw, std::size_t rawSize) {
    static QTemporaryDir folder;
    constexpr std::uint32_t kMaxStored = 4096;
    if (rawSize == 0)
        return 0;
    const std::vector<std::uint8_t> bytes = shaped(raw, rawSize);
    const std::uint8_t* data = bytes.data();
    const std::size_t size = bytes.size();
    std::size_t offset = 0;
    const protocol::ReadExactly read = [&](std::uint8_t* buffer, std::size_t n) {
        if (n > 64 * 1024)
            std::abort(); // one chunk at most, never the claimed size at once
        if (offset + n > size)
            throw std::out_of_range("short reply");
        std::memcpy(buffer, data + offset, n);
        offset += n;
    };
    try {
        wire::UserRecord user;
        if (protocol::readLoginReply(read, user) == 0) {
            const QString stored = protocol::readStartupReply(read, folder.path() + u'/', kMaxStored);
            if (!stored.isEmpty()) {
                const QFileInfo file(QDir(folder.path()).filePath(stored));
                if (file.absolutePath() != QDir(folder.path()).absolutePath() || file.size() > kMaxStored)
                    std::abort();
                QFile::remove(file.filePath());
            }
        }
    } catch (const std::out_of_range&) {
    }
    return 0;
}
