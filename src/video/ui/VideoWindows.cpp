/*
 * Opens the session's video windows and keeps their list. startWebcam and viewWebcam create a
 * window, open() lists, centres and shows it, and then the window's core is created by the session
 * and started. The hub's closeVideoWindows hook calls closeAll(). A window leaves m_windows on its
 * destroyed signal, which follows its close because video windows delete themselves when closed.
 */
#include "video/ui/VideoWindows.h"

#include "protocol/TDM.h"
#include "ui/MessageBox.h"
#include "video/VideoSession.h"
#include "video/VideoTexts.h"
#include "video/ui/VideoWindow.h"

#include <QGuiApplication>
#include <QScreen>

namespace video::ui {

TVideoWindows::TVideoWindows(protocol::TDM& tdm, TVideoSession& session, QWidget* owner)
    : m_tdm(tdm), m_session(session), m_owner(owner) {
    // The hook captures this. The destructor clears the hook first, so it is never left pointing
    // at a destroyed object.
    m_tdm.hooks().closeVideoWindows = [this] { closeAll(); };
}

TVideoWindows::~TVideoWindows() {
    m_tdm.hooks().closeVideoWindows = nullptr;
    closeAll();
}

bool TVideoWindows::mayStartWebcam() const {
    return m_session.mayBroadcast() && !m_session.videoRunning();
}

std::vector<TfrmVideo*> TVideoWindows::windows() const {
    // A copy is returned, so closeAll and viewWebcam loop over a snapshot while windows may leave
    // m_windows during the loop.
    return m_windows;
}

// Centred on the screen, listed until destroyed.
TfrmVideo* TVideoWindows::open(TfrmVideo* window) {
    connect(window, &TfrmVideo::settingsRequested, this, &TVideoWindows::settingsRequested);
    // Compared as the pointer it was: the window is no TfrmVideo any more when it says it is destroyed.
    connect(window, &QObject::destroyed, this, [this, window] { std::erase(m_windows, window); });
    m_windows.push_back(window);
    // The owner's screen is used when there is one, else the primary screen. With no screen at all
    // the window opens unmoved.
    const QScreen* screen = m_owner && m_owner->screen() ? m_owner->screen() : QGuiApplication::primaryScreen();
    if (screen)
        window->move(screen->availableGeometry().center() - window->rect().center());
    window->show();
    return window;
}

TfrmVideo* TVideoWindows::startWebcam() {
    if (m_session.videoRunning())
        return nullptr;
    TfrmVideo* window = nullptr;
    try {
        window = new TfrmVideo(m_owner);
        window->setNameLabel(tr("My cam"));
        open(window);
        window->StartBroadcast(m_session.createBroadcast());
        return window;
    } catch (const std::exception&) {
        // Any std::exception from creating, opening or starting the window deletes it. Its
        // destroyed signal also removes it from m_windows.
        delete window;
        ::ui::messageBox(QString::fromLatin1(texts::kWebcamInitFailed), protocol::BoxKind::Warning, protocol::OK,
                         m_owner);
        return nullptr;
    }
}

TfrmVideo* TVideoWindows::viewWebcam(std::int32_t userId, const QString& name) {
    for (TfrmVideo* w : windows())
        if (w->mode() == TfrmVideo::Mode::Viewer && w->viewedUser() == userId) {
            w->show();
            w->raise();
            w->activateWindow();
            return w;
        }
    auto* window = new TfrmVideo(m_owner);
    window->setNameLabel(name);
    open(window);
    window->StartViewing(m_session.createViewer(userId));
    return window;
}

void TVideoWindows::closeAll() {
    for (TfrmVideo* w : windows())
        w->close();
}

} // namespace video::ui
