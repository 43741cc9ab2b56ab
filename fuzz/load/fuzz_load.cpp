// What aulora-load reads from outside: join links from its file and the stamps of chat lines from the server.
// Each must parse or be refused; nothing may crash.

#include "LoadClient.h"

#include <cstdint>
#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    for (const std::string& candidate : {text, "AUR7JOIN://" + text, "load " + text}) {
        load::TAccount account;
        if (load::parseJoinLink(candidate, account) && account.userName.empty())
            std::abort();
        load::TClock::time_point sentAt;
        load::readStamp(candidate, sentAt);
    }
    return 0;
}
