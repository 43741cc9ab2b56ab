// The bot's web-tour part: as a moderator it leads a tour ("tour URL") the way the client's browser does, and
// as a participant it logs every page it is told to open. It has no web engine: each top-level navigation goes
// through the tour's rules as the client's page would report it, and counts as loaded at once, so the leader
// gets the same acknowledgements.

#include "bot/BotParts.h"

#include "protocol/TDM.h"
#include "webtour/WebTour.h"

namespace bot {
namespace {

class TBotWebTour : public TBotPart {
public:
    TBotWebTour(documents::TDocuments& documents, QTextStream& log)
        : m_log(log), m_tour(documents.tdm().addSubsystem<webtour::TWebTour>(documents)) {
        QObject::connect(&m_tour, &webtour::TWebTour::navigate, &m_tour, [this](const QUrl& url) { open(url); });
        QObject::connect(&m_tour, &webtour::TWebTour::browserViewWanted, &m_tour,
                         [this] { m_log << "browser shown" << Qt::endl; });
    }

    bool run(const BotAction& action) override {
        if (action.kind != BotActionKind::Tour)
            return false;
        m_tour.OpenSharedPage(action.text, m_tour.tdm().ownUserId(), action.text);
        return true;
    }

private:
    void open(const QUrl& url) {
        m_log << "page " << url.toString() << " (leader " << m_tour.leaderId() << ")" << Qt::endl;
        m_tour.navigationRequested(url, true, false, m_title);
        m_tour.pageLoadStarted();
        m_tour.pageLoaded(true);
        m_title = url.toString();
    }

    QTextStream& m_log;
    webtour::TWebTour& m_tour;
    /// What stands for the page being left: a bot has no page titles.
    QString m_title;
};

} // namespace

std::unique_ptr<TBotPart> makeBotWebTour(documents::TDocuments& documents, QTextStream& log) {
    return std::make_unique<TBotWebTour>(documents, log);
}

} // namespace bot
