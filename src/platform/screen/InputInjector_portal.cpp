// Remote control in a Wayland session: pointer and keys through the desktop portal's RemoteDesktop, on the
// session that also casts the screen, when the user allowed input there. Absolute positions are in the cast
// stream's pixels.

#include "platform/screen/InputInjector.h"
#include "platform/screen/PortalSession.h"
#include "platform/screen/VirtualKeySyms.h"

namespace platform {
namespace {

struct PortalButton {
    std::int32_t down;
    std::int32_t up;
    int button;
};
constexpr PortalButton kButtons[] = {{0x0002, 0x0004, PortalSession::kButtonLeft},
                                     {0x0008, 0x0010, PortalSession::kButtonRight},
                                     {0x0020, 0x0040, PortalSession::kButtonMiddle}};

class PortalInputInjector : public InputInjector {
public:
    explicit PortalInputInjector(std::shared_ptr<PortalSession> session) : m_session(std::move(session)) {}

    std::string name() const override { return "portal"; }

    bool mouse(std::int32_t flags, std::int32_t x, std::int32_t y, std::int32_t wheel) override {
        (void)wheel;
        if (!m_session->inputAllowed())
            return false;
        const QRect screen = m_session->screen();
        // Relative moves have no counterpart on the portal's absolute pointer; the records never carry them.
        if ((flags & 0x0001) && (flags & 0x8000))
            m_session->movePointer(absoluteToPixel(x, screen.width()), absoluteToPixel(y, screen.height()));
        for (const PortalButton& b : kButtons) {
            if (flags & b.down)
                m_session->pressButton(b.button, true);
            if (flags & b.up)
                m_session->pressButton(b.button, false);
        }
        return true;
    }

    bool key(std::uint8_t virtualKey, std::uint8_t scanCode, std::int32_t flags) override {
        (void)scanCode;
        const std::uint32_t keysym = keysymForVirtualKey(virtualKey);
        if (!m_session->inputAllowed() || keysym == 0)
            return false;
        m_session->pressKeysym(keysym, (flags & 2) == 0);
        return true;
    }

private:
    std::shared_ptr<PortalSession> m_session;
};

} // namespace

std::unique_ptr<InputInjector> makePortalInputInjector(std::shared_ptr<PortalSession> session) {
    return std::make_unique<PortalInputInjector>(session ? std::move(session) : portalSession());
}

} // namespace platform
