#pragma once
// The 57 texts shown for a server status or a connect/voice result code.

#include <QString>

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
/// The same text in the user's language, for a window or a message; any thread.
QString statusMessage(int code);
/// "Access Denied !" with the code and its text: a refused sign-in or room entry, in the user's language.
QString accessDeniedText(int code);

} // namespace protocol
