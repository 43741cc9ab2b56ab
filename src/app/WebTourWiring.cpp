/*
 * Creates the web tour on the hub over the documents, installs the shared browser as the browser
 * view, keeps a floating web links window, and routes the main window's two commands to them. The
 * tour is told the browser was closed only when a view is chosen right after a switch away from
 * the browser. mainViewChanged records each switch, and mainViewChosen compares against it and
 * then clears it.
 */
#include "app/WebTourWiring.h"

#include "app/MainWindow.h"
#include "documents/ui/WebLinksWindow.h"
#include "protocol/TDM.h"
#include "webtour/WebTour.h"
#include "webtour/ui/SharedBrowser.h"

#include <QAction>

namespace app {

TWebTourWiring::TWebTourWiring(protocol::TDM& tdm, TfAuloraMain& window, documents::TDocuments& documents)
    : m_tdm(tdm), m_window(window), m_tour(&tdm.addSubsystem<webtour::TWebTour>(documents)),
      m_browser(std::make_unique<webtour::ui::TfrmSharedBrowser>(*m_tour)),
      m_links(std::make_unique<documents::ui::TfrmWebLinks>(*m_tour)) {
    m_window.setViewWidget(kViewBrowser, m_browser.get());
    connect(m_tour, &webtour::TWebTour::browserViewWanted, &m_window, [this] { m_window.setMainView(kViewBrowser); });
    connect(m_window.action(MainAction::WebLinks), &QAction::triggered, this, &TWebTourWiring::showLinks);
    connect(m_window.action(MainAction::WebTour), &QAction::triggered, m_tour, &webtour::TWebTour::startTour);
    // A favourites request opens the links window first, then fills it with the page's URL and
    // title.
    connect(m_browser.get(), &webtour::ui::TfrmSharedBrowser::favouritesRequested, this,
            [this](const QString& url, const QString& title) {
                showLinks();
                m_links->fill(url, title);
            });
    // Closing the browser is the local user leaving it by choice; a switch that came from the room is not.
    connect(&m_window, &TfAuloraMain::mainViewChanged, this, [this](int view, int previous) {
        m_lastSwitch = {view, previous};
    });
    connect(&m_window, &TfAuloraMain::mainViewChosen, this, [this](int view) {
        // Example: a switch from kViewBrowser to kViewWhiteboard records (kViewWhiteboard,
        // kViewBrowser). A following choice of kViewWhiteboard matches, so browserClosed is
        // called. Every choice clears the record, so a later choice without a new switch never
        // matches.
        if (m_lastSwitch == std::pair(view, kViewBrowser) && view != kViewBrowser)
            m_tour->browserClosed();
        m_lastSwitch = {-1, -1};
    });
    connect(&m_tdm, &protocol::TDM::moderatorOnlyActions, this, &TWebTourWiring::updateActions);
    updateActions();
}

TWebTourWiring::~TWebTourWiring() = default;

void TWebTourWiring::updateActions() {
    // Both commands need library rights, and both stay disabled during playback.
    const bool allowed = m_tour->documents().hasLibraryRights() && !m_tdm.playback();
    for (MainAction a : {MainAction::WebLinks, MainAction::WebTour})
        m_window.action(a)->setEnabled(allowed);
}

void TWebTourWiring::showLinks() {
    m_window.floatWindow(m_links.get(), false);
}

} // namespace app
