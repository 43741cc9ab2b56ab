#pragma once
// TPresentations: the room's presentation library and the presentation open in this session. Keeps the list
// (code 49) with its tags, deletes presentations (58), opens one and steps through its pages: each page goes on
// the room's boards through the server (code 160), or is shown from the board that already holds it.
// Main thread only.

#include "documents/Documents.h"

#include <QObject>
#include <QStringList>

#include <optional>

namespace documents {

/// The presentation being shown: its item, its page count and the page shown (1-based).
struct TOpenPresentation {
    wire::ResourceRecord record;
    int pageCount = 0;
    int currentPage = 0;
};

/// The tag box entry that stands for every presentation; the window shows it in the user's language.
inline const QString kShowAllFiles = QStringLiteral(QT_TRANSLATE_NOOP("Messages", "<Show All Files>"));

/// The tag box of a list: "<Show All Files>", then the tags in list order, each added when it differs, ignoring
/// case, from the tag added before it and is not "<show all files>".
QStringList tagBoxEntries(const std::vector<wire::ResourceRecord>& list);
/// The page path code 160 names: the presentation key, "\Slide_", the page and ".jpg".
QString slidePath(const wire::ResourceRecord& presentation, int page);
/// The caption code 160 carries: "  Slide " + page + " of " + the presentation's name.
QString slideCaption(const wire::ResourceRecord& presentation, int page);

class TPresentations : public QObject, public protocol::Subsystem {
    Q_OBJECT
public:
    explicit TPresentations(TDocuments& documents);
    ~TPresentations() override;

    TDocuments& documents() { return m_documents; }
    const std::vector<wire::ResourceRecord>& list() const { return m_list; }
    /// The tag the list was last asked for; empty for every presentation.
    const QString& requestedTag() const { return m_requestedTag; }

    /// May put pages on the shared boards.
    bool mayUseBoards() const;

    /// Code 49 for a tag ("<Show All Files>" and an empty tag ask for every presentation).
    void RequestPresentationList(const QString& tag);
    /// acPPT_Open: opens the presentation at page 1, or says why not. True when opened.
    bool OpenPresentation(const wire::ResourceRecord& presentation);
    const std::optional<TOpenPresentation>& openPresentation() const { return m_open; }
    bool canGoNext() const;
    bool canGoBack() const;
    void NextSlide();
    void PrevSlide();
    /// Shows a page of the open presentation on the boards.
    void LaunchPage(int page);
    /// acPPT_Delete: needs the account role; asks, sends 58. True when sent.
    bool DeletePresentation(const wire::ResourceRecord& presentation);

    /// " " + the presentation's name while one is open.
    QString presentationTitle() const;

signals:
    void listChanged();
    /// The open presentation or its page changed.
    void openChanged();
    /// A page is being launched: the presentations window closes.
    void closeWindowRequested();

private:
    void onList(const protocol::Message& m);
    void onDeleted(const protocol::Message& m);
    void onSlide(const protocol::Message& m);

    TDocuments& m_documents;
    protocol::TDM& m_tdm;
    std::vector<wire::ResourceRecord> m_list;
    QString m_requestedTag;
    std::optional<TOpenPresentation> m_open;
    bool m_waitingForSlide = false;
};

} // namespace documents
