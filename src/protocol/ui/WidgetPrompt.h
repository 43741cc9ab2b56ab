#pragma once
// The windows behind the session core's questions: message boxes, the progress window, the login form, the
// room list and the connection settings.

#include "protocol/UserPrompt.h"
#include "protocol/ui/ProgressWindow.h"
#include "ui/NoticeQueue.h"

#include <QPointer>

#include <functional>
#include <memory>

class QWidget;

namespace protocol {
class TDemoServer;
}

namespace protocol::ui {

class WidgetPrompt : public UserPrompt {
public:
    /// parent: the main window (boxes are centred on the screen regardless).
    explicit WidgetPrompt(QWidget* parent);
    ~WidgetPrompt() override;

    /// The settings dialog on its Connection page, which the program provides.
    void setConnectionSettingsDialog(std::function<void(bool locked)> show) { m_showSettings = std::move(show); }

    Button messageBox(const QString& text, BoxKind kind, unsigned buttons) override;
    Button captionedBox(const QString& caption, const QString& text, BoxKind kind, unsigned buttons) override;
    void notice(const QString& text, BoxKind kind) override;
    /// The notices shown or waiting.
    const ::ui::TNoticeQueue& notices() const { return m_notices; }
    void showProgress(const QString& text) override;
    void hideProgress() override;
    void setProgressCancel(std::function<void()> cancel) override;
    void openUrl(const QString& url) override;
    void showConnectionSettings(bool lockedToPage) override;
    std::optional<LoginFormResult> runLoginForm(const LoginFormResult& initial, bool remember,
                                                const std::function<void(bool)>& rememberChanged,
                                                const QString& helpUrl,
                                                const std::function<QString(const QString&)>& checkConnection) override;
    std::optional<RecommendedSettings> runConnectionCheck(const CheckTarget& target) override;
    int runRoomList(const RoomListContent& content) override;

private:
    QPointer<QWidget> m_parent;
    // Owned here, parented to the main window: it goes with whichever of the two goes first.
    QPointer<TfrmProgress> m_progress;
    ::ui::TNoticeQueue m_notices;
    std::function<void(bool)> m_showSettings;
    /// The demo classroom's server, once the user asked for it; it runs until the program ends.
    std::unique_ptr<TDemoServer> m_demo;
};

} // namespace protocol::ui
