#pragma once
// The push-to-talk keyboard hook: reports key presses and releases while other windows have the focus. Two
// backends, tried in order: on X11 the optional plugin "libaulora-kbdhook.so" beside the program (XInput2 raw
// key events, loaded at run time so the program runs without it), on Wayland the desktop portal's
// GlobalShortcuts where the desktop offers it. Without either, push-to-talk follows the main window's own key
// events, which the program handles itself.

#include <QObject>
#include <QString>

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace platform {

/// Key data as reported with a virtual-key code: a repeat count of 1, the scan code in bits 16..23, bit 30 set
/// on a press of a key that is already down (auto-repeat) and on every release, bit 31 set (a negative value)
/// on a release.
inline constexpr std::uint32_t kKeyDataRepeat = 1u << 30;
inline constexpr std::uint32_t kKeyDataRelease = 1u << 31;
std::int32_t keyData(bool pressed, bool repeat, int scanCode);

/// Receives the hook's reports: a Windows virtual-key code (17 = Ctrl) and its key data. Called on a thread of
/// the hook (or the main thread for the portal); must be short and thread-safe.
using KeyHookSink = std::function<void(int virtualKey, std::int32_t keyData)>;

class KeyboardHook : public QObject {
    Q_OBJECT
public:
    /// Whether the hook reports keys now. The portal becomes active only once the desktop bound its shortcut.
    virtual bool active() const = 0;
    /// Which way the keys come, in a few words for the user ("X11 keyboard hook", "desktop shortcut").
    virtual QString description() const = 0;

signals:
    void activeChanged(bool active);
};

struct KeyboardHookOptions {
    /// Where the plugin library lies (the program's folder).
    QString pluginFolder;
    /// The push-to-talk key (a virtual-key code), which the portal asks the desktop to bind.
    int pushToTalkKey = 17;
};

/// One entry per backend: it creates its hook, or returns null when it cannot work in this session.
struct KeyboardHookEntry {
    QString name;
    int priority = 0;
    std::function<std::unique_ptr<KeyboardHook>(const KeyboardHookOptions&, KeyHookSink)> create;
};
const std::vector<KeyboardHookEntry>& keyboardHookEntries();

/// The first backend that works here, highest priority first; null when none does. Main thread.
std::unique_ptr<KeyboardHook> installKeyboardHook(const KeyboardHookOptions& options, KeyHookSink sink);

/// A Wayland session (XDG_SESSION_TYPE or WAYLAND_DISPLAY say so): only the portal can see other windows' keys.
bool waylandSession();

/// The file name of the X11 plugin.
inline constexpr char kKeyboardHookPlugin[] = "libaulora-kbdhook.so";

} // namespace platform
