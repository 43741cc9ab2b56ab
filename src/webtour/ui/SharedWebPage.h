#pragma once
// TSharedWebPage: the page of the shared browser. Hands every navigation to the tour before it happens (the
// tour decides what is pushed), asks the tour before a page opens a new window, and keeps script messages to
// itself (the browser runs silently). Main thread only.

#include <QWebEnginePage>

namespace webtour {
class TWebTour;
}

namespace webtour::ui {

class TSharedWebPage : public QWebEnginePage {
    Q_OBJECT
public:
    TSharedWebPage(TWebTour& tour, QObject* parent);

protected:
    bool acceptNavigationRequest(const QUrl& url, NavigationType type, bool isMainFrame) override;
    QWebEnginePage* createWindow(WebWindowType type) override;
    void javaScriptConsoleMessage(JavaScriptConsoleMessageLevel, const QString&, int, const QString&) override {}
    void javaScriptAlert(const QUrl&, const QString&) override {}

private:
    TWebTour& m_tour;
};

} // namespace webtour::ui
