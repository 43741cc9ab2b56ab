#pragma once
// The 57 texts shown for a server status or a connect/voice result code.

#include <string>

namespace protocol {

inline constexpr int kStatusTextCount = 57;

/// The maker's web address and support e-mail that complete texts 19, 20 and 35. Set from the settings.
struct MakerContacts {
    std::string webAddress = "https://www.aulora-live.example";
    std::string supportEmail = "support@aulora-live.example";
};

void setMakerContacts(MakerContacts contacts);
const MakerContacts& makerContacts();

/// The text for code 0..56; an empty text for any other code.
std::string statusText(int code);

} // namespace protocol
