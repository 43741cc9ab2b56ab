#pragma once
// TLazyWebView: a place for a Qt WebEngine view that makes the engine only when first shown (the engine starts
// helper processes of about 235 MB). Addresses given before then are loaded once it exists. The shared browser
// uses it; so can any window that shows a web page (the welcome page). Main thread only.

#include <QUrl>
#include <QWidget>

#include <functional>

class QWebEnginePage;
class QWebEngineView;

namespace webtour::ui {

/// Call before the QApplication is made: lets the web engine share the GUI's OpenGL context and, when the program
/// runs as root (where Chromium's sandbox cannot start), turns the sandbox off.
void prepareWebEngine();

class TLazyWebView : public QWidget {
    Q_OBJECT
public:
    /// makePage, when set, makes the view's page (a subclass that checks navigations); it gets the view as parent.
    explicit TLazyWebView(QWidget* parent = nullptr, std::function<QWebEnginePage*(QObject*)> makePage = {});

    /// Null until the view was first shown.
    QWebEngineView* view() const { return m_view; }
    /// Loads now, or when the engine exists.
    void load(const QUrl& url);
    /// The address the view shows or will load.
    QUrl url() const;

signals:
    /// The engine was made; its page's signals can be connected now.
    void viewCreated(QWebEngineView* view);

protected:
    void showEvent(QShowEvent* event) override;

private:
    std::function<QWebEnginePage*(QObject*)> m_makePage;
    QWebEngineView* m_view = nullptr;
    QUrl m_pending;
};

} // namespace webtour::ui
