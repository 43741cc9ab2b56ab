// What the window runs itself of its menu commands: views, full screen, exit, connection speed, theme, reconnect,
// and the recording reminder's question.

#include "app/MainWindow.h"

#include "protocol/TDM.h"
#include "ui/MessageBox.h"
#include "ui/NavigationPane.h"

#include <QAction>

namespace app {

void TfAuloraMain::connectActions() {
    connect(action(MainAction::FullScreen), &QAction::triggered, this, [this] { setFullScreen(!m_fullScreen); });
    connect(action(MainAction::Reconnect), &QAction::triggered, this, &TfAuloraMain::askToReconnect);
    connect(action(MainAction::Exit), &QAction::triggered, this, &QWidget::close);
    const std::pair<MainAction, int> views[] = {{MainAction::WhiteboardView, kViewWhiteboard},
                                                {MainAction::BrowserView, kViewBrowser},
                                                {MainAction::SharingView, kViewSharing}};
    for (const auto& [which, view] : views)
        connect(action(which), &QAction::triggered, this, [this, view = view] {
            setMainView(view);
            emit mainViewChosen(view);
        });
    connect(action(MainAction::ShowChat), &QAction::triggered, this,
            [this] { m_navigation->setCurrentPage(kChatPage); });
    connect(action(MainAction::ShowNotes), &QAction::triggered, this,
            [this] { m_navigation->setCurrentPage(kNotesPage); });
    connect(m_actions, &TMainActions::speedChosen, this, &TfAuloraMain::chooseConnectionSpeed);
    connect(m_actions, &TMainActions::themeChosen, this, &TfAuloraMain::chooseTheme);
}

void TfAuloraMain::chooseConnectionSpeed(int bytesPerSec) {
    if (!m_tdm)
        return;
    m_tdm->settings().ConnectionSpeedBytesPerSec = bytesPerSec;
    m_tdm->applyConnectionSpeed(bytesPerSec, true);
    protocol::writeSettingNow(m_tdm->store(), QStringLiteral("ConnectionSpeedBytesPerSec"), bytesPerSec);
}

void TfAuloraMain::chooseTheme(int theme) {
    applyTheme(theme);
    if (!m_tdm)
        return;
    m_tdm->settings().ColorTheme = theme;
    protocol::saveSettings(m_tdm->store(), m_tdm->settings());
}

void TfAuloraMain::askToReconnect() {
    if (!m_tdm || m_tdm->playback())
        return;
    if (::ui::messageBox(tr("Do you want to reconnect to the session?"), protocol::BoxKind::Confirmation,
                         protocol::Yes | protocol::No, this) == protocol::Yes)
        m_tdm->reconnect();
}

void TfAuloraMain::askToRecord() {
    if (::ui::messageBox(tr("This is a reminder to record the live session \r\nif you have not already "
                            "started a recorder.\r\n\r\nDo you want to start recording the live "
                            "session now?"),
                         protocol::BoxKind::Confirmation, protocol::Yes | protocol::No, this) == protocol::Yes)
        emit recordingRequested();
}

} // namespace app
