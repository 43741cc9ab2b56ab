#pragma once
// TWebTourWiring: web links and the web tour put into the program. Creates the tour on the hub, the "Shared Web
// Browser" in the browser view and the floating "Web Links" window, and connects them to the main window's
// "Web Tour" and "Web Links" commands and its view switch. Wiring only; the behaviour lives in webtour and
// its windows. Main thread.

#include <QObject>

#include <memory>

namespace protocol {
class TDM;
}
namespace documents {
class TDocuments;
namespace ui {
class TfrmWebLinks;
}
} // namespace documents
namespace webtour {
class TWebTour;
namespace ui {
class TfrmSharedBrowser;
}
} // namespace webtour

namespace app {

class TfAuloraMain;

class TWebTourWiring : public QObject {
    Q_OBJECT
public:
    TWebTourWiring(protocol::TDM& tdm, TfAuloraMain& window, documents::TDocuments& documents);
    ~TWebTourWiring() override;

    webtour::TWebTour& tour() { return *m_tour; }
    webtour::ui::TfrmSharedBrowser* browser() const { return m_browser.get(); }
    documents::ui::TfrmWebLinks* linksWindow() const { return m_links.get(); }
    /// "Web Links" and "Web Tour" follow the own library rights; nothing in playback.
    void updateActions();

private:
    void showLinks();

    protocol::TDM& m_tdm;
    TfAuloraMain& m_window;
    webtour::TWebTour* m_tour;
    std::unique_ptr<webtour::ui::TfrmSharedBrowser> m_browser;
    std::unique_ptr<documents::ui::TfrmWebLinks> m_links;
    /// The last switch of the main view: (view, previous).
    std::pair<int, int> m_lastSwitch{-1, -1};
};

} // namespace app
