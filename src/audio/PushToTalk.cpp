/*
 * Decides which key events count as the push-to-talk key going down or up and turns them into
 * pressed() and released(). Hook reports arrive as window messages through the hub's event bridge,
 * and the main window's events arrive through windowKey. hookActive(), read from the hub, picks
 * which of the two sources is honoured. Both paths end in key(), which compares the event against
 * the PushToTalkKey setting as it stands at that moment. setHookState records the hook state and
 * its description, then re-announces modeText().
 */
#include "audio/PushToTalk.h"

#include "platform/KeyboardHook.h"
#include "protocol/TDM.h"

#include <QCoreApplication>

namespace audio {

QString pushToTalkKeyName(int virtualKey) {
    switch (virtualKey) {
    case 0:
        return QCoreApplication::translate("Messages", "<Disabled>");
    case 16:
        return QCoreApplication::translate("Messages", "Shift");
    case 17:
        return QCoreApplication::translate("Messages", "Ctrl");
    case 27:
        return QCoreApplication::translate("Messages", "Esc");
    default:
        // Any other code gets a numbered name, e.g. 65 gives "Key 65".
        return QCoreApplication::translate("Messages", "Key %1").arg(virtualKey);
    }
}

TPushToTalk::TPushToTalk(protocol::TDM& tdm) : m_tdm(tdm) {
    // The bridge delivers every window message, so this lambda keeps only the push-to-talk one:
    // wParam carries the key code and lParam the key data.
    connect(&tdm.bridge(), &protocol::EventBridge::windowMessage, this,
            [this](protocol::WM m, qintptr wParam, qintptr lParam) {
                if (m == protocol::WM::PushToTalkKey)
                    hookKey(int(wParam), lParam);
            });
}

void TPushToTalk::setHookState(bool active, const QString& description) {
    m_tdm.setKeyboardHookActive(active);
    m_hookDescription = description;
    // Emitted after both the hub state and the description are updated, so modeText() describes
    // the new state.
    emit modeChanged(modeText());
}

bool TPushToTalk::hookActive() const {
    return m_tdm.keyboardHookActive();
}

QString TPushToTalk::modeText() const {
    const int key = m_tdm.settings().PushToTalkKey;
    if (key == 0)
        return QCoreApplication::translate("Messages", "Push to Talk: off");
    const QString where =
        hookActive() ? QCoreApplication::translate("Messages", "works in every window (%1)").arg(m_hookDescription)
                     : QCoreApplication::translate("Messages", "works while this window has the focus");
    return QCoreApplication::translate("Messages", "Push to Talk (%1): %2").arg(pushToTalkKeyName(key), where);
}

void TPushToTalk::hookKey(int virtualKey, qintptr keyData) {
    if (!hookActive())
        return;
    // The release bit is tested first, so a release always counts even if the repeat bit is set. A
    // press carrying the repeat bit is dropped, so holding the key reports one press.
    const auto data = std::uint32_t(keyData);
    if (data & platform::kKeyDataRelease)
        key(virtualKey, false);
    else if (!(data & platform::kKeyDataRepeat))
        key(virtualKey, true);
}

void TPushToTalk::windowKey(int virtualKey, bool pressed, bool autoRepeat) {
    // While a hook is active its reports are the only source, so window events are dropped and
    // each key change comes from one place.
    if (!hookActive() && !autoRepeat)
        key(virtualKey, pressed);
}

void TPushToTalk::key(int virtualKey, bool down) {
    // Read at each event, so a changed setting takes effect at the next key. A setting of 0 means
    // disabled and matches no key.
    const int pushToTalkKey = m_tdm.settings().PushToTalkKey;
    if (pushToTalkKey == 0 || virtualKey != pushToTalkKey)
        return;
    if (down)
        emit pressed();
    else
        emit released();
}

} // namespace audio
