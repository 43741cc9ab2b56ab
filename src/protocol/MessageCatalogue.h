#pragma once
// The client's side of the message code list (wire/MessageCodes.h): which subsystem owns each code, and the
// catalogue the dispatch table and the debug dump read.

#include "wire/MessageCodes.h"

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace protocol {

// The client names the codes as the protocol layer always has; the list itself is shared with the server.
using wire::code;
using wire::Dir;
using wire::kMaxMessageCode;
using wire::Msg;

enum class Owner : std::uint8_t {
    None = 0,
    Protocol,
    Session,
    Chat,
    Audio,
    Video,
    Whiteboard,
    AppShare,
    Documents,
    Recording,
    Polls,
};

struct MessageInfo {
    std::uint16_t code;
    std::string_view name;
    Dir dir;
    Owner owner;

    /// True when a frame with this code is handed to a handler on arrival.
    bool handled() const { return dir == Dir::ServerToClient || dir == Dir::Both; }
};

std::span<const MessageInfo> messageCatalogue();
std::optional<MessageInfo> messageInfo(std::uint16_t code);
/// "msgText(130)" for known codes, "code 999" otherwise; for debug dumps.
std::string messageDebugName(std::uint16_t code);

} // namespace protocol
