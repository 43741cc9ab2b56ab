/*
 * Turns the program's first command-line argument into a start mode, parses join links and typed
 * server addresses, and masks a join link's password for the process list. classifyArgument
 * decodes and normalises the text before it compares the scheme, and parseJoinLink expects that
 * normalised form, because it skips the scheme by its length.
 */
#include "protocol/StartupArgs.h"

#include "keytools/CommonUtils.h"

#include <QRegularExpression>
#include <QUrl>

namespace protocol {
namespace {

const QString kJoinScheme = QStringLiteral("AUR7JOIN://");
const QString kRecordingScheme = QStringLiteral("AUR7URL://");

// Keeps the scheme up to its colon, drops every slash right after it and at the end, and puts "//" back.
QString normaliseScheme(const QString& text) {
    // Only a real scheme: a file path that merely holds a colon stays as it is.
    static const QRegularExpression scheme(QStringLiteral("^[A-Za-z][A-Za-z0-9+.-]*:"));
    if (!scheme.match(text).hasMatch())
        return text;
    const int colon = static_cast<int>(text.indexOf(u':'));
    QString rest = text.mid(colon + 1);
    while (rest.startsWith(u'/'))
        rest.remove(0, 1);
    while (rest.endsWith(u'/'))
        rest.chop(1);
    return text.left(colon + 1) + QStringLiteral("//") + rest;
}

int toNumber(const QString& field, int whenInvalid) {
    bool ok = false;
    const int v = field.trimmed().toInt(&ok);
    return ok ? v : whenInvalid;
}

} // namespace

JoinLink parseJoinLink(const QString& normalisedLink) {
    JoinLink link;
    // Absent fields keep the JoinLink defaults; a port, room or fallback that is present but not a
    // number becomes 0, not the default.
    const QStringList f = keytools::splitDelimited(normalisedLink.mid(kJoinScheme.size()));
    auto field = [&](int i) { return i < f.size() ? std::optional<QString>(f[i].trimmed()) : std::nullopt; };
    if (auto v = field(0))
        link.host = *v;
    if (auto v = field(1))
        link.port = toNumber(*v, 0);
    if (auto v = field(2))
        link.userName = *v;
    if (auto v = field(3))
        link.password = *v;
    if (auto v = field(4))
        link.room = toNumber(*v, 0);
    if (auto v = field(5))
        link.extra = *v;
    if (auto v = field(6))
        link.fallback1 = toNumber(*v, 0);
    if (auto v = field(7))
        link.fallback2 = toNumber(*v, 0);
    return link;
}

ServerAddress parseServerText(const QString& text) {
    QString server = text;
    const int scheme = static_cast<int>(server.indexOf(QStringLiteral("://")));
    if (scheme >= 0)
        server = server.mid(scheme + 3);
    const int colon = static_cast<int>(server.indexOf(u':'));
    ServerAddress address;
    address.host = (colon >= 0 ? server.left(colon) : server).trimmed();
    const int port = colon >= 0 ? server.mid(colon + 1).trimmed().toInt() : 0;
    address.port = port > 0 ? port : kDefaultServerPort;
    return address;
}

StartupArgs classifyArgument(const QString& rawArgument) {
    StartupArgs args;
    args.argument = QUrl::fromPercentEncoding(rawArgument.toUtf8()).trimmed();
    if (args.argument.isEmpty())
        return args;
    args.argument = normaliseScheme(args.argument);
    if (args.argument.startsWith(kJoinScheme, Qt::CaseInsensitive)) {
        args.mode = StartMode::JoinLink;
        args.link = parseJoinLink(args.argument);
    } else if (args.argument.startsWith(kRecordingScheme, Qt::CaseInsensitive)) {
        args.mode = StartMode::RecordingLink;
    } else {
        // Any non-empty argument without a known scheme is taken as a local recording path; an
        // empty one keeps the login-form mode.
        args.mode = StartMode::LocalRecording;
    }
    return args;
}

std::string hideJoinLinkPassword(const std::string& raw) {
    const StartupArgs args = classifyArgument(QString::fromLocal8Bit(raw.data(), static_cast<qsizetype>(raw.size())));
    if (args.mode != StartMode::JoinLink || args.link.password.isEmpty())
        return raw;
    std::string out = raw;
    const std::size_t scheme = raw.find("://");
    std::size_t from = scheme == std::string::npos ? std::min<std::size_t>(raw.size(), 9) : scheme + 3;
    // The password is the fourth field: after the third comma outside double quotes.
    bool quoted = false;
    int commas = 0;
    for (std::size_t i = from; i < raw.size(); ++i) {
        if (raw[i] == '"')
            quoted = !quoted;
        else if (raw[i] == ',' && !quoted && ++commas == 3) {
            from = i + 1;
            break;
        }
    }
    for (std::size_t i = from; i < out.size(); ++i)
        out[i] = 'x';
    return out;
}

} // namespace protocol
