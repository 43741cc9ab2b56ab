#include "webtour/ui/SharedWebPage.h"

#include "webtour/WebTour.h"

#include <QWebEngineView>

namespace webtour::ui {

TSharedWebPage::TSharedWebPage(TWebTour& tour, QObject* parent) : QWebEnginePage(parent), m_tour(tour) {}

bool TSharedWebPage::acceptNavigationRequest(const QUrl& url, NavigationType type, bool isMainFrame) {
    // The engine does not say whether a form is sent by POST; every form submission may leave the others behind.
    const bool form = type == NavigationTypeFormSubmitted;
    return m_tour.navigationRequested(url, isMainFrame, form, title());
}

QWebEnginePage* TSharedWebPage::createWindow(WebWindowType) {
    if (!m_tour.allowPopup())
        return nullptr;
    // A pop-up is the user's own window, outside the tour: a plain page in a window of its own.
    auto* window = new QWebEngineView;
    window->setAttribute(Qt::WA_DeleteOnClose);
    window->setWindowTitle(QStringLiteral("Aulora Live"));
    auto* page = new QWebEnginePage(profile(), window);
    window->setPage(page);
    connect(page, &QWebEnginePage::windowCloseRequested, window, &QWidget::close);
    connect(page, &QWebEnginePage::titleChanged, window, &QWidget::setWindowTitle);
    window->resize(800, 600);
    window->show();
    return page;
}

} // namespace webtour::ui
