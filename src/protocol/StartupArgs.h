#pragma once
// How the program was started: from its first command-line argument.

#include <QString>

namespace protocol {

enum class StartMode { LoginForm = 0, LocalRecording = 1, JoinLink = 2, RecordingLink = 4 };

struct JoinLink {
    QString host;
    int port = 9910;
    QString userName;
    QString password;
    int room = 0;
    QString extra; ///< kept, not interpreted
    int fallback1 = 3301;
    int fallback2 = 443;
};

struct StartupArgs {
    StartMode mode = StartMode::LoginForm;
    QString argument; ///< the decoded, normalised argument
    JoinLink link;    ///< for a join link
};

/// Percent-decodes and trims the argument, normalises a leading scheme, and classifies it.
StartupArgs classifyArgument(const QString& rawArgument);
/// Reads the fields of "AUR7JOIN://host,port,user,password,room,text,fallback1,fallback2".
JoinLink parseJoinLink(const QString& normalisedLink);

} // namespace protocol
