/*
 * Builds a constant table of message descriptions from the shared code list macro, one entry per
 * listed code, and answers lookups by code. messageInfo binary-searches the table, so the list
 * must be in ascending code order; messageDebugName builds log text on top of it.
 */
#include "protocol/MessageCatalogue.h"

#include <algorithm>
#include <array>
#include <string>

namespace protocol {
namespace {

constexpr std::array kCatalogue = {
#define AULORA_INFO(id, code, name, dir, owner) MessageInfo{code, name, Dir::dir, Owner::owner},
    AULORA_MESSAGES(AULORA_INFO)
#undef AULORA_INFO
};

} // namespace

std::span<const MessageInfo> messageCatalogue() {
    return kCatalogue;
}

std::optional<MessageInfo> messageInfo(std::uint16_t code) {
    auto it = std::lower_bound(kCatalogue.begin(), kCatalogue.end(), code,
                               [](const MessageInfo& m, std::uint16_t c) { return m.code < c; });
    if (it == kCatalogue.end() || it->code != code)
        return std::nullopt;
    return *it;
}

std::string messageDebugName(std::uint16_t code) {
    if (auto info = messageInfo(code))
        return std::string(info->name) + "(" + std::to_string(code) + ")";
    return "code " + std::to_string(code);
}

} // namespace protocol
