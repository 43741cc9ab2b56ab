// The command line and the login form's server field over arbitrary text: every argument is classified, a join
// link's fields are read, and no text may crash the classifier.

#include "protocol/StartupArgs.h"

#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const QString text = QString::fromUtf8(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    const protocol::StartupArgs args = protocol::classifyArgument(text);
    (void)args;
    protocol::parseJoinLink(QStringLiteral("AUR7JOIN://") + text);
    protocol::parseServerText(text);
    return 0;
}
