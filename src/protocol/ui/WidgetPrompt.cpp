/*
 * Implements UserPrompt with Qt widgets. Message boxes go to ui::messageBox with the main window
 * as parent. Progress calls go to one TfrmProgress, and QPointer turns them into no-ops once that
 * window has been deleted. The login form, connection check and room list are each built on the
 * stack, run modally with exec, and their result is returned. The demo server is created once its
 * program is found, and it is then reused for later login forms.
 */
#include "protocol/ui/WidgetPrompt.h"

#include "protocol/DemoServer.h"
#include "protocol/ui/ConnectionCheckWindow.h"
#include "protocol/ui/LoginForm.h"
#include "protocol/ui/ProgressWindow.h"
#include "protocol/ui/RoomListWindow.h"
#include "ui/MessageBox.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDesktopServices>
#include <QUrl>

namespace protocol::ui {
namespace {

// Room servers offered in the login form's drop-down.
const QStringList kServerHosts = {QStringLiteral("127.0.0.1:9910"), QStringLiteral("localhost:9910")};

} // namespace

// The progress window belongs to the main window, so it always stays above it.
WidgetPrompt::WidgetPrompt(QWidget* parent) : m_parent(parent), m_progress(new TfrmProgress(parent)) {}

WidgetPrompt::~WidgetPrompt() {
    // If the main window has already deleted the progress window, the QPointer is null, and
    // deleting null does nothing.
    delete m_progress.data();
}

Button WidgetPrompt::messageBox(const QString& text, BoxKind kind, unsigned buttons) {
    return ::ui::messageBox(text, kind, buttons, m_parent);
}

Button WidgetPrompt::captionedBox(const QString& caption, const QString& text, BoxKind kind, unsigned buttons) {
    return ::ui::messageBox(text, kind, buttons, m_parent, caption);
}

void WidgetPrompt::showProgress(const QString& text) {
    if (m_progress)
        m_progress->showStep(text);
}

void WidgetPrompt::hideProgress() {
    if (m_progress)
        m_progress->hide();
}

void WidgetPrompt::setProgressCancel(std::function<void()> cancel) {
    if (m_progress)
        m_progress->setCancel(std::move(cancel));
}

void WidgetPrompt::openUrl(const QString& url) {
    if (!QDesktopServices::openUrl(QUrl(url)))
        messageBox(
            QCoreApplication::translate("Messages", "No web browser could be opened for this address:\r\n%1").arg(url),
            BoxKind::Information, OK);
}

void WidgetPrompt::showConnectionSettings(bool lockedToPage) {
    // If the program has not provided a settings dialog, the request is ignored.
    if (m_showSettings)
        m_showSettings(lockedToPage);
}

std::optional<LoginFormResult>
WidgetPrompt::runLoginForm(const LoginFormResult& initial, bool remember,
                           const std::function<void(bool)>& rememberChanged, const QString& helpUrl,
                           const std::function<QString(const QString&)>& checkConnection) {
    TfrmLogin form(initial, remember, kServerHosts, helpUrl, m_parent);
    QObject::connect(&form, &TfrmLogin::connectionCheckRequested, &form,
                     [&form, &checkConnection](const QString& text) { form.setServerText(checkConnection(text)); });
    QObject::connect(&form, &TfrmLogin::rememberChanged, &form, rememberChanged);
    QObject::connect(&form, &TfrmLogin::connectionSettingsRequested, &form, [this] { showConnectionSettings(true); });
    QObject::connect(&form, &TfrmLogin::openUrlRequested, &form, [this](const QString& url) { openUrl(url); });
    const QString programFolder = QCoreApplication::applicationDirPath();
    // The demo is offered if a server already exists or its program is found in the application's
    // folder; once created, m_demo skips that search next time.
    if (m_demo || !TDemoServer::findServerProgram(programFolder).isEmpty()) {
        if (!m_demo)
            m_demo = std::make_unique<TDemoServer>(programFolder);
        form.offerDemo();
        // The form is the context of each connection, so the connections end when the form is
        // destroyed at the end of this call, and a later form does not receive a stale ready or
        // failed.
        QObject::connect(&form, &TfrmLogin::demoRequested, m_demo.get(), &TDemoServer::start);
        QObject::connect(m_demo.get(), &TDemoServer::ready, &form, &TfrmLogin::signInWith);
        QObject::connect(m_demo.get(), &TDemoServer::failed, &form, &TfrmLogin::demoFailed);
    }
    // Cancelling or closing the form gives nullopt, which means no sign-in.
    if (form.exec() != QDialog::Accepted)
        return std::nullopt;
    return form.values();
}

std::optional<RecommendedSettings> WidgetPrompt::runConnectionCheck(const CheckTarget& target) {
    // Over the login form or the main window, whichever is in front.
    QWidget* parent = QApplication::activeModalWidget() ? QApplication::activeModalWidget() : m_parent.data();
    TfrmConnectionCheck window(target, parent);
    window.exec();
    return window.applied();
}

int WidgetPrompt::runRoomList(const RoomListContent& content) {
    TfrmRoomList list(content, m_parent);
    list.exec();
    // 0 means the user signed out or the list closed itself.
    return list.chosenRoom();
}

} // namespace protocol::ui
