#pragma once
// TPushToTalk: which key events count as the push-to-talk key going down and up. While a keyboard hook is active
// (the X11 plugin, the desktop portal) only its reports count (window message 32819), so the key works while
// other windows have the focus and while typing in the chat; otherwise the main window's own key events count.
// A hook's auto-repeat never counts, so holding the key asks for the microphone once. The session acts on
// pressed() and released(). Main thread only.

#include <QObject>
#include <QString>

namespace protocol {
class TDM;
}

namespace audio {

/// The settings' names of the push-to-talk keys: "<Disabled>" (0), "Ctrl" (17), "Shift" (16), "Esc" (27);
/// "Key N" for any other virtual-key code.
QString pushToTalkKeyName(int virtualKey);

class TPushToTalk : public QObject {
    Q_OBJECT
public:
    /// Follows window message 32819 on the hub's queue.
    explicit TPushToTalk(protocol::TDM& tdm);

    /// A keyboard hook became active or inactive; description says where its keys come from. The hub's
    /// keyboardHookActive() follows.
    void setHookState(bool active, const QString& description);
    bool hookActive() const;
    /// What push-to-talk listens to now, for the user: the key and whether it works in every window.
    QString modeText() const;

    /// A hook's report: a virtual-key code and its key data (negative on release, bit 30 on auto-repeat).
    /// Ignored while no hook is active.
    void hookKey(int virtualKey, qintptr keyData);
    /// The main window's own key event; ignored while a hook is active, and so are auto-repeated events.
    void windowKey(int virtualKey, bool pressed, bool autoRepeat);

signals:
    void pressed();
    void released();
    void modeChanged(const QString& text);

private:
    void key(int virtualKey, bool down);

    protocol::TDM& m_tdm;
    QString m_hookDescription;
};

} // namespace audio
