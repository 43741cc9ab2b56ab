// The X11 push-to-talk hook: loads the plugin beside the program and installs it. Not in a Wayland session,
// where an X11 client sees the keys of X11 windows only; the portal serves there.

#include "platform/KeyboardHook.h"
#include "platform/kbdhook/KbdHook.h"

#include <QDir>

#include <dlfcn.h>

namespace platform {

namespace {

class X11KeyboardHook final : public KeyboardHook {
public:
    X11KeyboardHook(void* library, KeyHookSink sink) : m_library(library), m_sink(std::move(sink)) {}
    ~X11KeyboardHook() override {
        if (m_unhook)
            m_unhook();
        dlclose(m_library);
    }

    bool install() {
        auto hook = reinterpret_cast<decltype(&HookKeyboard)>(dlsym(m_library, "HookKeyboard"));
        auto unhook = reinterpret_cast<decltype(&UnHookKeyboard)>(dlsym(m_library, "UnHookKeyboard"));
        if (!hook || !unhook || hook(&X11KeyboardHook::report, this) != 1)
            return false;
        m_unhook = unhook;
        return true;
    }

    bool active() const override { return true; }
    QString description() const override { return QStringLiteral("X11 keyboard hook"); }

private:
    static void report(void* self, int virtualKey, std::int32_t data) {
        static_cast<X11KeyboardHook*>(self)->m_sink(virtualKey, data);
    }

    void* const m_library;
    const KeyHookSink m_sink;
    decltype(&UnHookKeyboard) m_unhook = nullptr;
};

} // namespace

std::unique_ptr<KeyboardHook> makeX11KeyboardHook(const KeyboardHookOptions& options, KeyHookSink sink) {
    if (waylandSession() || qEnvironmentVariableIsEmpty("DISPLAY") || options.pluginFolder.isEmpty())
        return nullptr;
    // A plugin from the program's own folder only, never one found along a library path.
    const QString path = QDir(options.pluginFolder).absoluteFilePath(QString::fromLatin1(kKeyboardHookPlugin));
    void* library = dlopen(QFile::encodeName(path).constData(), RTLD_NOW | RTLD_LOCAL);
    if (!library)
        return nullptr;
    auto hook = std::make_unique<X11KeyboardHook>(library, std::move(sink));
    if (!hook->install())
        return nullptr;
    return hook;
}

} // namespace platform
