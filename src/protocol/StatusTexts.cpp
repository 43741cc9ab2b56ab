/*
 * Holds the table of status texts, indexed by result code, and the maker contacts that complete
 * some of them. statusText returns the untranslated source text, statusMessage returns the
 * translated one, and accessDeniedText wraps statusMessage in a refusal line. Both text functions
 * use the same range check. They append the web address to codes 19 and 20, and the support e-mail
 * plus a full stop to code 35. The contact is added after any translation, so it never becomes
 * part of a translation key.
 */
#include "protocol/StatusTexts.h"

#include <QCoreApplication>

#include <array>
#include <string_view>

namespace protocol {
namespace {

// Starts with the default contacts of MakerContacts; setMakerContacts replaces them, and every
// text built afterwards uses the new values.
MakerContacts g_contacts;

// Marked for the translation that windows show them in (ui::translatedMessage).
// Codes 19, 20 and 35 get the maker's contacts appended when shown.
constexpr std::array<std::string_view, kStatusTextCount> kTexts = {
    QT_TRANSLATE_NOOP("Messages", "No Error"),
    QT_TRANSLATE_NOOP("Messages", "Invalid Username or Password."),
    QT_TRANSLATE_NOOP("Messages", "Invalid Password or Username."),
    QT_TRANSLATE_NOOP("Messages", "You do not have permissions to attend this session."),
    QT_TRANSLATE_NOOP("Messages", "Your subscription for this virtual room is not yet confirmed."),
    QT_TRANSLATE_NOOP("Messages", "Your subscription for this virtual room is temporarily on hold."),
    QT_TRANSLATE_NOOP("Messages", "Your subscription for this virtual room has expired."),
    QT_TRANSLATE_NOOP("Messages", "This session is still unavailable."),
    QT_TRANSLATE_NOOP("Messages", "This session is temporarily unavailable."),
    QT_TRANSLATE_NOOP("Messages", "This session has expired."),
    QT_TRANSLATE_NOOP("Messages", "Your account is blocked by your host organization."),
    QT_TRANSLATE_NOOP("Messages", "Failed getting voice server settings."),
    QT_TRANSLATE_NOOP(
        "Messages",
        "Failed communicating with voice server.\r\nPlease, make sure you are connected to internet and \r\nthere is "
        "no "
        "firewall or proxy blocking the communication.\r\nIf the problem persists ask your system administrator for "
        "further assistance"),
    QT_TRANSLATE_NOOP(
        "Messages",
        "Unable to establish a connection to the remote server.\r\nPlease, make sure you are connected to the Internet "
        "and \r\nthere is no Proxy or Firewall blocking the communication.\r\nIf the problem persists ask your system "
        "administrator for further assistance."),
    QT_TRANSLATE_NOOP("Messages", "Unable to activate local voice engine.\r\nPlease make sure you have all audio "
                                  "drivers installed on your system "
                                  "and"),
    QT_TRANSLATE_NOOP("Messages", "Another user is already logged in with this user ID."),
    QT_TRANSLATE_NOOP("Messages", "This file already exists on server."),
    QT_TRANSLATE_NOOP("Messages", "The file you are trying to access does not exist on server."),
    QT_TRANSLATE_NOOP("Messages", "Invalid Virtual Room Number."),
    QT_TRANSLATE_NOOP("Messages", "SYS: Empty queue. Contact Aulora site for support assistance on "),
    QT_TRANSLATE_NOOP("Messages", "SYS: Wrong verification code. Contact Aulora site for support assistance on "),
    QT_TRANSLATE_NOOP("Messages", "Your Aulora Live version is too old. You need to update it.\r\nPlease, visit our "
                                  "web site to get latest Aulora "
                                  "Live version"),
    QT_TRANSLATE_NOOP("Messages", "Error occured while trying to upload resource."),
    QT_TRANSLATE_NOOP("Messages",
                      "Error occured while trying to delete remote resource. It may be in use by another user."),
    QT_TRANSLATE_NOOP("Messages", "SYS: Resource does not exist on server."),
    QT_TRANSLATE_NOOP("Messages", "SYS: Unable to delete resource."),
    QT_TRANSLATE_NOOP("Messages", "You do not have permission to access the microphone."),
    QT_TRANSLATE_NOOP("Messages", "You do not have permission to access white board."),
    QT_TRANSLATE_NOOP("Messages", "Your account has expired."),
    QT_TRANSLATE_NOOP("Messages", "There are no items on server."),
    QT_TRANSLATE_NOOP("Messages", "Unable to open file. Please try again."),
    QT_TRANSLATE_NOOP("Messages", "You do not have permission to do this."),
    QT_TRANSLATE_NOOP("Messages", "There are no items on server."),
    QT_TRANSLATE_NOOP("Messages", "Error performing this operation."),
    QT_TRANSLATE_NOOP("Messages", "There are no entries on server."),
    QT_TRANSLATE_NOOP(
        "Messages",
        "Unable to initialize the Audio engine !\r\nThis may be due to a problem in your audio device or a system "
        "audio "
        "codec is missing.\r\nPlease make sure your audio devices are properly installed and you have the necessary "
        "drivers.\r\nIf the problem persists contact a system administrator or write to "),
    QT_TRANSLATE_NOOP("Messages", "Unable to join this virtual classrom."),
    QT_TRANSLATE_NOOP("Messages", "Reached End Of File."),
    QT_TRANSLATE_NOOP("Messages", "Playback is temporary disabled on the server."),
    QT_TRANSLATE_NOOP("Messages",
                      "Aulora Recording Module is not installed. \r\nPlease install a new version of Aulora Browser."),
    QT_TRANSLATE_NOOP("Messages", "Unable to start application sharing."),
    QT_TRANSLATE_NOOP("Messages", "Failed to update snapshot."),
    QT_TRANSLATE_NOOP("Messages", "A Session Recorder is already running."),
    QT_TRANSLATE_NOOP("Messages", "Application sharing is already in progress."),
    QT_TRANSLATE_NOOP("Messages", "Application Sharing is stopped."),
    QT_TRANSLATE_NOOP("Messages", "The Session Recorder is already stopped."),
    QT_TRANSLATE_NOOP("Messages", "Invalid Parameter."),
    QT_TRANSLATE_NOOP("Messages", "Video broadcast is not available at the moment."),
    QT_TRANSLATE_NOOP("Messages", "Video frame is not available."),
    QT_TRANSLATE_NOOP("Messages", "Video is not allowed."),
    QT_TRANSLATE_NOOP("Messages", "System message: Video frame was skipped."),
    QT_TRANSLATE_NOOP("Messages", "This virtual room is full."),
    QT_TRANSLATE_NOOP("Messages", "No more seats available. (Subscriber's capacity exceeded)"),
    QT_TRANSLATE_NOOP("Messages", "The server can't accept more connections at the moment."),
    QT_TRANSLATE_NOOP("Messages", "There are no more free microphones in the virtual room."),
    QT_TRANSLATE_NOOP("Messages", "The the primary account of the host has expired."),
    QT_TRANSLATE_NOOP("Messages", "The subscription of the host has been put on hold."),
};

} // namespace

// TDM calls this right after loading settings, so texts 19, 20 and 35 then carry the configured
// addresses.
void setMakerContacts(MakerContacts contacts) {
    g_contacts = std::move(contacts);
}
// Returns a reference to the shared value, so a later setMakerContacts changes what a held
// reference shows.
const MakerContacts& makerContacts() {
    return g_contacts;
}

// The table holds exactly 57 entries, indices 0 to 56, so this check covers every entry; -1 or 57
// give an empty text.
std::string statusText(int code) {
    if (code < 0 || code >= kStatusTextCount)
        return {};
    // The view is copied into a std::string so the appended contact never touches the table.
    std::string text(kTexts[code]);
    // Text 19 ends in "on " and takes the web address directly; text 35 ends in "write to " and
    // becomes "... write to " plus the support e-mail plus ".".
    if (code == 19 || code == 20)
        text += g_contacts.webAddress;
    else if (code == 35)
        text += g_contacts.supportEmail + ".";
    return text;
}

QString statusMessage(int code) {
    if (code < 0 || code >= kStatusTextCount)
        return {};
    // The source text is the translation key in context "Messages", the same key QT_TRANSLATE_NOOP
    // marks in the table; without a translation the source text comes back.
    QString text = QCoreApplication::translate("Messages", std::string(kTexts[code]).c_str());
    if (code == 19 || code == 20)
        text += QString::fromStdString(g_contacts.webAddress);
    else if (code == 35)
        text += QString::fromStdString(g_contacts.supportEmail) + u'.';
    return text;
}

QString accessDeniedText(int code) {
    // %1 takes the code and %2 its description, so an out-of-range code leaves an empty
    // description. Example: code 18 gives "Access Denied ! [with response code: 18]" followed by
    // "Invalid Virtual Room Number.".
    return QCoreApplication::translate("Messages", "Access Denied ! [with response code: %1]\r\nError description "
                                                   "is: \r\n%2")
        .arg(code)
        .arg(statusMessage(code));
}

} // namespace protocol
