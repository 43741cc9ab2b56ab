#pragma once
// How the program was started: from its first command-line argument.

#include <QString>

#include <string>

namespace protocol {

enum class StartMode { LoginForm = 0, LocalRecording = 1, JoinLink = 2, RecordingLink = 4 };

inline constexpr int kDefaultServerPort = 9910;
/// The fallback ports a join link has when it names none.
inline constexpr int kDefaultFallback1 = 3301;
inline constexpr int kDefaultFallback2 = 443;

struct JoinLink {
    QString host;
    int port = kDefaultServerPort;
    QString userName;
    QString password;
    int room = 0;
    QString extra; ///< kept, not interpreted
    int fallback1 = kDefaultFallback1;
    int fallback2 = kDefaultFallback2;
};

/// A server as the login form's field gives it.
struct ServerAddress {
    QString host;
    int port = kDefaultServerPort;
};

struct StartupArgs {
    StartMode mode = StartMode::LoginForm;
    QString argument; ///< the decoded, normalised argument
    JoinLink link;    ///< for a join link
};

/// Percent-decodes and trims the argument, normalises a leading scheme, and classifies it.
StartupArgs classifyArgument(const QString& rawArgument);
/// "host:port" as typed: any scheme prefix (up to "://") and everything from the first colon on are not part
/// of the host, which is trimmed; the port is the number after that colon, 9910 when missing or <= 0.
ServerAddress parseServerText(const QString& text);
/// Reads the fields of "AUR7JOIN://host,port,user,password,room,text,fallback1,fallback2".
JoinLink parseJoinLink(const QString& normalisedLink);

/// The argument as the process list may show it once it has been read: a join link that carries a password has
/// everything from its password field on replaced by 'x' (the host, port and user stay readable); any other
/// argument comes back unchanged. The length never changes, so the result can overwrite the argument in place.
/// A link whose fields cannot be found in its raw form (encoded separators) is hidden after its scheme.
std::string hideJoinLinkPassword(const std::string& rawArgument);

} // namespace protocol
