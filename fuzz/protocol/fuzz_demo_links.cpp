// The demo classroom's links file over arbitrary bytes (it lies in the user's data folder, where anything may
// have changed it): each line becomes a sign-in or nothing, never a crash. The first byte chooses the line.

#include "protocol/DemoServer.h"

#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0)
        return 0;
    const QByteArray text(reinterpret_cast<const char*>(data + 1), static_cast<qsizetype>(size - 1));
    const auto signIn = protocol::demoSignIn(text, data[0] % 4, 9910);
    if (signIn && (signIn->userName.isEmpty() || signIn->password.isEmpty()))
        __builtin_trap();
    return 0;
}
