#pragma once
// A main window on a real hub: a TDM with its settings in a temporary folder, a scripted prompt for the
// hub's own boxes, and a helper that answers the window's message boxes.

#include "app/MainWindow.h"
#include "protocol/TDM.h"
#include "support/Screenshot.h"
#include "support/ScriptedPrompt.h"
#include "support/SessionClient.h"
#include "ui/MessageBox.h"

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>

#include <deque>
#include <memory>

namespace mainwindow_testing {

/// Answers the program's message boxes as they open, in order, and keeps their texts. A box with no answer
/// left is escaped, so a test never hangs on one.
class BoxAnswerer : public QObject {
public:
    explicit BoxAnswerer(std::deque<protocol::Button> answers = {}) : m_answers(std::move(answers)) {
        connect(&m_poll, &QTimer::timeout, this, &BoxAnswerer::poll);
        m_poll.start(10);
    }
    QStringList texts;

private:
    void poll() {
        auto* box = qobject_cast<::ui::TMessageBox*>(QApplication::activeModalWidget());
        if (!box || !box->isVisible())
            return;
        for (const QLabel* label : box->findChildren<QLabel*>())
            if (!label->text().isEmpty())
                texts << label->text();
        if (m_answers.empty()) {
            static_cast<QDialog*>(box)->reject();
            return;
        }
        const protocol::Button answer = m_answers.front();
        m_answers.pop_front();
        box->findChild<QPushButton*>(::ui::TMessageBox::caption(answer))->click();
    }

    std::deque<protocol::Button> m_answers;
    QTimer m_poll;
};

using testing_support::saveShot;
using testing_support::screenshotPath;

inline protocol::TDM::Options optionsIn(const QTemporaryDir& dir) {
    return protocol::TDM::Options::privateTo(dir.path(), QStringLiteral("aulora"), {});
}

class WindowTest : public ::testing::Test {
protected:
    /// The hub, made on first use: most cases need only the window and the queue.
    protocol::TDM& hub() {
        if (!m_tdm)
            m_tdm = std::make_unique<protocol::TDM>(optionsIn(dir), prompt, bridge);
        return *m_tdm;
    }
    /// Attaches the window to the hub and shows it.
    void attachAndShow() {
        window.attach(hub());
        show();
    }
    /// Connects the queue to the window without a hub.
    void listen() {
        QObject::connect(&bridge, &protocol::EventBridge::windowMessage, &window,
                         &app::TfAuloraMain::handleWindowMessage);
    }
    /// Shows the window; returns once the first showing has run.
    void show() {
        QSignalSpy shown(&window, &app::TfAuloraMain::firstShown);
        window.show();
        ASSERT_TRUE(shown.wait(5000));
    }
    /// Posts a window message and lets the queue deliver it.
    void post(protocol::WM message, qintptr wParam = 0, qintptr lParam = 0) {
        bridge.post(message, wParam, lParam);
        QCoreApplication::processEvents();
    }
    /// The stored value, read back from the settings file the way the next start reads it.
    int storedSetting(const QString& name) const {
        protocol::SettingsStore store(optionsIn(dir).settings);
        return store.readSetting(protocol::kSettingsKey, name, protocol::SettingKind::Integer).toInt();
    }

    QTemporaryDir dir;
    testing_support::ScriptedPrompt prompt;
    protocol::EventBridge bridge;
    std::unique_ptr<protocol::TDM> m_tdm;
    app::TfAuloraMain window;
};

} // namespace mainwindow_testing
