// Signing in, the room list, room entry and the requests that fill a room.

#include "protocol/MessageCatalogue.h"
#include "protocol/StatusTexts.h"
#include "protocol/TDM.h"

#include <QCoreApplication>
#include <QTimer>

namespace protocol {
namespace {

// Byte limit for the user name and password in their 8-bit form, as cutToBytes applies it before
// signing in.
constexpr int kNameMaxBytes = 50;

} // namespace

// The disabled, unavailable and expired states come first; only an entry in none of them is
// labelled by its private flag.
QString roomAccessWord(const wire::RoomListEntry& e) {
    switch (e.access()) {
    case wire::RoomListEntry::Disabled:
        return QCoreApplication::translate("Messages", "Disabled");
    case wire::RoomListEntry::Unavailable:
        return QCoreApplication::translate("Messages", "Unavailable");
    case wire::RoomListEntry::Expired:
        return QCoreApplication::translate("Messages", "Expired");
    default:
        return e.isPrivate() ? QCoreApplication::translate("Messages", "Private")
                             : QCoreApplication::translate("Messages", "Public");
    }
}

namespace {

QString fromUtf8(const std::string& s) {
    return QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size()));
}
QString fromAnsi(const std::string& s) {
    return fromUtf8(wire::cp1252ToUtf8(s));
}

// Cuts a text to at most n bytes of its 8-bit form, as the login record carries it.
QString cutToBytes(const QString& text, int n) {
    // Drops one code unit at a time and re-encodes after each drop: a name of 53 single-byte
    // characters with n = 50 loses its last three.
    QString out = text;
    while (wire::utf8ToCp1252(out.toStdString()).size() > static_cast<std::size_t>(n))
        out.chop(1);
    return out;
}

} // namespace

// With ServerIP set and ServerPort 0, the text becomes the address, a colon and
// kDefaultServerPort; a stored port above 0 is used as it is.
LoginFormResult storedLoginValues(const Settings& settings) {
    LoginFormResult values;
    values.userName = settings.UserName.trimmed();
    values.password = settings.Password;
    // No server yet: an empty field, not a lone ":9910".
    if (!settings.ServerIP.trimmed().isEmpty())
        values.serverText = settings.ServerIP + u':' +
                            QString::number(settings.ServerPort > 0 ? settings.ServerPort : kDefaultServerPort);
    return values;
}

// Called once per startSession, before its loop: each pass of signInOnce then overwrites host and
// port, and only link mode sets the room and fallbacks.
void TDM::applySignInDefaults() {
    m_host.clear();
    m_port = kDefaultServerPort;
    m_fallback1 = 0;
    m_fallback2 = 0;
    m_linkRoom = 0;
}

// A playback session never signs in. The loop repeats only while signInOnce returns nullopt; a
// definite answer ends it, and only a successful sign-in goes on to afterSignIn.
bool TDM::startSession() {
    if (m_playback)
        return false;
    applySignInDefaults();
    for (;;) {
        const std::optional<bool> signedIn = signInOnce();
        if (signedIn)
            return *signedIn && afterSignIn();
    }
}

// One sign-in: the link's values or the login form's, then the handshake. True when signed in, false when the
// program must end, nullopt when a sign-in from the login form was cancelled: the form comes again.
std::optional<bool> TDM::signInOnce() {
    if (m_startup.mode == StartMode::JoinLink) {
        const JoinLink& l = m_startup.link;
        m_host = l.host;
        m_port = l.port;
        m_userName = l.userName;
        m_password = l.password;
        m_linkRoom = l.room;
        m_fallback1 = l.fallback1;
        m_fallback2 = l.fallback2;
    } else {
        // After a cancelled sign-in the form shows what was typed, not what is stored.
        LoginFormResult initial = m_lastLoginForm.value_or(storedLoginValues(m_settings));
        // Repeats until host, user name and password are all present; each retry shows what was
        // typed last.
        for (;;) {
            // Empty while no help address is configured: the form then explains the field itself.
            const QString help = m_settings.HelpURL.trimmed();
            // The first callback stores Remember me at once; the second replaces the typed server
            // with the host and the port checkConnection settled on, or returns the text unchanged
            // when the host is empty or the check gives nothing.
            auto form = m_prompt.runLoginForm(
                initial, m_settings.RememberMe,
                [this](bool remember) {
                    m_settings.RememberMe = remember;
                    writeSettingNow(*m_store, "RememberMe", remember);
                },
                help,
                [this](const QString& serverText) {
                    const ServerAddress server = parseServerText(serverText);
                    if (server.host.isEmpty())
                        return serverText;
                    const auto applied = checkConnection(server.host, server.port);
                    return applied ? QStringLiteral("%1:%2").arg(server.host).arg(applied->port) : serverText;
                });
            // A closed form ends the program: false, not a retry.
            if (!form)
                return false;
            // Kept before the check below, so a sign-in cancelled later reopens the form with
            // these values.
            m_lastLoginForm = *form;
            const ServerAddress server = parseServerText(form->serverText);
            m_host = server.host;
            m_port = server.port;
            // The name is trimmed, the password is not; both are cut to kNameMaxBytes, so a name
            // that is blank after trimming makes the form come again.
            m_userName = cutToBytes(form->userName.trimmed(), kNameMaxBytes);
            m_password = cutToBytes(form->password, kNameMaxBytes);
            if (!m_host.isEmpty() && !m_userName.isEmpty() && !m_password.isEmpty())
                break;
            initial = *form;
        }
    }
    const SignInResult result = signIn();
    // Only a form sign-in that was cancelled is retried; a cancelled link sign-in becomes false.
    if (result == SignInResult::Cancelled && m_startup.mode != StartMode::JoinLink)
        return std::nullopt;
    return result == SignInResult::SignedIn;
}

bool TDM::afterSignIn() {
    // Any exception from these sends ends in an error box and false. In link mode the room is
    // entered after roomEntryDelayMs, with the room number copied into the timer callback;
    // otherwise the room list is requested.
    try {
        sendI32(code(Msg::msgTimeZone), systemTimeZoneBias());
        send(code(Msg::msgClientHello));
        if (m_startup.mode == StartMode::JoinLink) {
            const int room = m_linkRoom;
            QTimer::singleShot(m_options.roomEntryDelayMs, this, [this, room] { enterRoom(room); });
        } else {
            requestRoomList();
        }
    } catch (const std::exception& e) {
        m_prompt.messageBox(QCoreApplication::translate("Messages", "%1 Unable to launch Aulora Live. Please contact "
                                                                    "the server administrator for support...")
                                .arg(QString::fromUtf8(e.what())),
                            BoxKind::Error, OK);
        return false;
    }
    return true;
}

void TDM::requestRoomList() {
    m_prompt.showProgress(QCoreApplication::translate("Messages", "Loading Virtual Rooms"));
    sendWithRoom(code(Msg::msgRoomList), 0, {});
}

void TDM::enterRoom(int room) {
    if (m_hooks.stopVoice)
        m_hooks.stopVoice();
    m_prompt.showProgress(QCoreApplication::translate("Messages", "Validating"));
    wire::ByteWriter w(4);
    w.i32(room);
    // The payload holds the full 32-bit room while the header keeps its low 16 bits: room 70000
    // (0x11170) goes out with 4464 (0x1170) in the header.
    sendWithRoom(code(Msg::msgRoomEnter), static_cast<std::int16_t>(room & 0xFFFF), {w.buffer()});
}

// Handlers store what they decode in members and post a window message carrying the header status,
// so the dialogs that follow run from that posted message, not inside the dispatch.
void TDM::registerOwnHandlers() {
    m_dispatcher.registerHandler(code(Msg::msgRoomList), [this](const Message& m) {
        RoomListContent content;
        content.serverHost = m_host;
        const auto& u = m_ownUser;
        content.headerLines = {QCoreApplication::translate("Messages", "Welcome %1,").arg(fromUtf8(u.shortName())),
                               fromUtf8(u.fullName()),
                               fromAnsi(u.email()),
                               fromUtf8(u.userName()),
                               fromUtf8(u.address()),
                               u.accountRole() >= 1000
                                   ? QCoreApplication::translate("Messages", "Moderator account")
                                   : QCoreApplication::translate("Messages", "Participant account")};
        auto r = m.payload();
        try {
            // Entries read before a failure are kept, so the list holds every room up to the first
            // unreadable one.
            while (!r.atEnd()) {
                wire::RoomListEntry e;
                e.read(r);
                content.rooms.push_back(e);
            }
        } catch (const wire::WireError&) {
            // A short last entry ends the run.
        }
        m_roomList = std::move(content);
        post(WM::RoomList, m.header.status);
    });
    m_dispatcher.registerHandler(code(Msg::msgRoomEnter), [this](const Message& m) {
        if (m_playback)
            return;
        // A refusal clears m_mainRoom; an accepted entry records it only for rooms of 1000 or
        // more, so entering room 12 keeps the previous main room.
        if (m.header.status != 0) {
            m_mainRoom = 0;
        } else {
            auto r = m.payload();
            r.skip(wire::kRoomEntryPrefixSize);
            wire::RoomRecord room;
            wire::UserRecord user;
            // Both records are read into locals first, so a payload that throws midway leaves
            // m_room and m_ownUser as they were.
            room.read(r);
            user.read(r);
            m_room = room;
            m_ownUser = user;
            if (room.room() >= 1000)
                m_mainRoom = room.room();
        }
        post(WM::RoomEntered, m.header.status);
    });
    m_dispatcher.registerHandler(code(Msg::msgRoomUpdate), [this](const Message& m) {
        // No catch here: a payload too short for the room record throws out of the handler and
        // m_room stays as it was.
        auto r = m.payload();
        wire::RoomRecord room;
        room.read(r);
        m_room = room;
    });
    m_dispatcher.registerHandler(code(Msg::msgServiceRecord), [this](const Message& m) {
        // The progress display is hidden whether or not the record could be read; a read error is
        // passed on after hiding it.
        try {
            auto r = m.payload();
            wire::ServiceRecord s;
            s.read(r);
            m_serviceRecord = s;
        } catch (...) {
            m_prompt.hideProgress();
            throw;
        }
        m_prompt.hideProgress();
    });
    m_dispatcher.registerHandler(code(Msg::msgPing), [this](const Message&) { send(code(Msg::msgKeepAlive)); });
}

void TDM::onRoomListMessage(int status) {
    // A failed list ends the program through closeRequested; a list dialog closed with room 0 does
    // the same below.
    if (status != 0) {
        m_prompt.hideProgress();
        m_prompt.messageBox(QStringLiteral(QT_TRANSLATE_NOOP(
                                "Messages", "Unable to load the virtual rooms. There are no virtual rooms available at "
                                            "the moment.\r\nPlease contact your host organization for details on how "
                                            "to sign in.")),
                            BoxKind::Error, OK);
        emit closeRequested(false);
        return;
    }
    m_prompt.showProgress(QCoreApplication::translate("Messages", "Virtual rooms loaded"));
    m_prompt.hideProgress();
    const int room = m_prompt.runRoomList(m_roomList);
    if (room == 0) {
        emit closeRequested(false);
        return;
    }
    enterRoom(room);
}

void TDM::onRoomEnteredMessage(int status) {
    // A refused entry in playback or form mode goes back to the room list with the room marked as
    // left; a refused link entry has no list to return to, so the program closes.
    if (status != 0) {
        m_prompt.hideProgress();
        m_prompt.messageBox(accessDeniedText(status), BoxKind::Error, OK);
        if (m_playback || m_startup.mode != StartMode::JoinLink) {
            requestRoomList();
            m_roomEntered = false;
            emit roomEnteredChanged(false);
            post(WM::ConnectionLost, static_cast<int>(LossReason::RoomRefused));
        } else {
            emit closeRequested(false);
        }
        return;
    }
    afterRoomEntered();
}

} // namespace protocol
