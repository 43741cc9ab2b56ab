#pragma once
// TfAuloraMain: the room window. It follows the hub through its signals and the window-message queue.

#include "protocol/WindowMessages.h"

#include <QMainWindow>

class QLabel;
class QPushButton;
class QTextEdit;

namespace protocol {
class TDM;
}

namespace session::ui {

class TfAuloraMain : public QMainWindow {
    Q_OBJECT
public:
    explicit TfAuloraMain(QWidget* parent = nullptr);

    /// Connects the window to the hub; called once TDM exists.
    void attach(protocol::TDM& tdm);
    /// Adds a line to the room's message view (until the chat pages take over).
    void addSystemLine(const QString& text, std::uint32_t colour);

    QString serverPanelText() const;
    QString roomPanelText() const;
    bool resetConnectionVisible() const;
    /// Closes without the exit question (the kill-session timer, a signal from the system).
    void closeSilently();

signals:
    /// The first showing: the start-up runs from here, after the window is on screen.
    void firstShown();

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void warnAboutScreen();

    protocol::TDM* m_tdm = nullptr;
    QLabel* m_serverPanel;
    QLabel* m_roomPanel;
    QPushButton* m_resetConnection;
    QTextEdit* m_messages;
    bool m_shown = false;
    bool m_closeWithoutAsking = false;
};

} // namespace session::ui
