/*
 * Picks a push-to-talk backend from a static table of factories, built once and sorted by
 * descending priority. installKeyboardHook returns the first hook a factory yields.
 */
#include "platform/KeyboardHook.h"

#include "platform/kbdhook/KbdHook.h"

#include <algorithm>

namespace platform {

std::unique_ptr<KeyboardHook> makeX11KeyboardHook(const KeyboardHookOptions& options, KeyHookSink sink);
std::unique_ptr<KeyboardHook> makePortalKeyboardHook(const KeyboardHookOptions& options, KeyHookSink sink);

bool waylandSession() {
    // Either sign is enough: a session type of wayland, or any non-empty WAYLAND_DISPLAY.
    return qEnvironmentVariable("XDG_SESSION_TYPE") == u"wayland" || !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY");
}

std::int32_t keyData(bool pressed, bool repeat, int scanCode) {
    return kbdhook::keyData(pressed, repeat, scanCode);
}

const std::vector<KeyboardHookEntry>& keyboardHookEntries() {
    static const std::vector<KeyboardHookEntry> entries = [] {
        std::vector<KeyboardHookEntry> list{
            {QStringLiteral("x11"), 100, makeX11KeyboardHook},
            {QStringLiteral("portal"), 50, makePortalKeyboardHook},
        };
        // With 100 and 50, x11 is tried before portal; stable_sort keeps table order when
        // priorities tie.
        std::stable_sort(list.begin(), list.end(), [](auto& a, auto& b) { return a.priority > b.priority; });
        return list;
    }();
    return entries;
}

std::unique_ptr<KeyboardHook> installKeyboardHook(const KeyboardHookOptions& options, KeyHookSink sink) {
    for (const KeyboardHookEntry& entry : keyboardHookEntries())
        if (auto hook = entry.create(options, sink))
            return hook;
    return nullptr;
}

} // namespace platform
