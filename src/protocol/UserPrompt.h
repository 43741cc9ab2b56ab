#pragma once
// What the session core asks of the user interface: message boxes, the progress window, pages in the
// browser and the sign-in windows. The windows implement it; tests use a scripted implementation.
// Main thread only.

#include "protocol/ConnectionAdvice.h"
#include "wire/LoginRecords.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <optional>
#include <vector>

namespace protocol {

enum class BoxKind { Warning, Error, Information, Confirmation, Custom };

/// Buttons of a message box, offered in this order.
enum Button : unsigned {
    NoButton = 0,
    Yes = 1u << 0,
    No = 1u << 1,
    OK = 1u << 2,
    Cancel = 1u << 3,
    Abort = 1u << 4,
    Retry = 1u << 5,
    Ignore = 1u << 6,
    All = 1u << 7,
    NoToAll = 1u << 8,
    YesToAll = 1u << 9,
    Help = 1u << 10,
    CheckConnection = 1u << 11, ///< "Check Connection", offered by the failed-connection message
};

/// What the login form returns.
struct LoginFormResult {
    QString serverText; ///< "host:port" as typed
    QString userName;
    QString password;
};

struct Settings;
/// The login form's first values from the settings: the stored user name and password, and "host:port" for the
/// stored server (an empty field when none is stored).
LoginFormResult storedLoginValues(const Settings& settings);

/// The room list window's content.
struct RoomListContent {
    QString serverHost;
    QStringList headerLines;
    std::vector<wire::RoomListEntry> rooms;
};

/// "Private" or "Public", replaced by "Disabled", "Unavailable" or "Expired" for those access states.
QString roomAccessWord(const wire::RoomListEntry& entry);

class UserPrompt {
public:
    virtual ~UserPrompt() = default;

    /// A modal box; returns the button pressed.
    virtual Button messageBox(const QString& text, BoxKind kind, unsigned buttons) = 0;
    /// A notice that asks nothing but to be read (a server's status text or refusal). The windows show it
    /// without waiting for it, one at a time and the same text once, so a server sending many in a row neither
    /// stacks boxes inside each other nor holds up the caller.
    virtual void notice(const QString& text, BoxKind kind) { messageBox(text, kind, OK); }
    /// A box whose caption names who speaks instead of the application title (the server refusing a new board).
    virtual Button captionedBox(const QString& caption, const QString& text, BoxKind kind, unsigned buttons) {
        (void)caption;
        return messageBox(text, kind, buttons);
    }

    virtual void showProgress(const QString& text) = 0;
    virtual void hideProgress() = 0;
    /// While set, the progress window offers Cancel, which calls it, and keeps the other windows from input; an
    /// empty function takes Cancel away again. Windows without a Cancel of their own ignore it.
    virtual void setProgressCancel(std::function<void()> cancel) { (void)cancel; }

    /// Opens an address in the desktop's browser.
    virtual void openUrl(const QString& url) = 0;

    /// The settings dialog on its Connection page (lockedToPage: the other pages cannot be chosen).
    virtual void showConnectionSettings(bool lockedToPage) = 0;

    /// The login form, prefilled; nullopt when cancelled. rememberChanged is called at once on every change
    /// of the remember box. helpUrl is the page behind "What is this?". checkConnection runs the connection
    /// check for the server text as typed and returns the text the field shows afterwards (another port when
    /// the user applied the recommended settings).
    virtual std::optional<LoginFormResult>
    runLoginForm(const LoginFormResult& initial, bool remember, const std::function<void(bool)>& rememberChanged,
                 const QString& helpUrl, const std::function<QString(const QString&)>& checkConnection) = 0;

    /// The connection check window for a target, modal; it starts checking at once. Returns the recommended
    /// settings when the user applied them, nullopt when the window was closed without.
    virtual std::optional<RecommendedSettings> runConnectionCheck(const CheckTarget& target) = 0;

    /// The room list, modal; returns the chosen room number, or 0 for "Sign Out" or the time-out.
    virtual int runRoomList(const RoomListContent& content) = 0;
};

} // namespace protocol
