// The bot's script reader over arbitrary bytes: every result is either actions within their bounds or an error.

#include "bot/BotScript.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const bot::BotScript s =
        bot::parseBotScript(QString::fromUtf8(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size)));
    for (const bot::BotAction& a : s.actions) {
        const bool bounded = a.number >= 0 && a.points.size() <= bot::kMaxStrokePoints &&
                             (a.kind != bot::BotActionKind::Wait || a.number <= bot::kMaxWaitMs);
        if (!bounded || !s.error.isEmpty())
            std::abort();
    }
    return 0;
}
