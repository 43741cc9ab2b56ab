/*
 * Builds the Web Links window over a TWebTour: tool-bar actions, two fields for a new bookmark,
 * and the list of links. Each command is passed on to the tour. The list is rebuilt from
 * m_tour.links() each time the tour emits linksChanged, and both fields are cleared when it emits
 * bookmarked. Which actions are enabled follows the selection and the text of the two fields.
 */
#include "documents/ui/WebLinksWindow.h"

#include "documents/ResourceTypes.h"
#include "documents/ui/DocumentIcons.h"
#include "documents/ui/ItemRows.h"
#include "documents/ui/SharedDocumentsWindow.h"

#include <QAction>
#include <QFormLayout>
#include <QLineEdit>
#include <QToolBar>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace documents::ui {

namespace {

// In the order of TCommand.
constexpr TCommandText kCommands[] = {
    {QT_TRANSLATE_NOOP("documents::ui::Commands", "Refresh"),
     QT_TRANSLATE_NOOP("documents::ui::Commands", "Reload the web library"), TCommandIcon::Reload},
    {QT_TRANSLATE_NOOP("documents::ui::Commands", "Open"),
     QT_TRANSLATE_NOOP("documents::ui::Commands", "Navigate to the selected web link"), TCommandIcon::Open},
    {QT_TRANSLATE_NOOP("documents::ui::Commands", "Bookmark"),
     QT_TRANSLATE_NOOP("documents::ui::Commands", "Upload a web link."), TCommandIcon::Upload},
    {QT_TRANSLATE_NOOP("documents::ui::Commands", "Delete"),
     QT_TRANSLATE_NOOP("documents::ui::Commands", "Delete selected item"), TCommandIcon::Delete},
    {QT_TRANSLATE_NOOP("documents::ui::Commands", "Close"), nullptr, TCommandIcon::Close},
};

} // namespace

// The four columns are Address, Date, Title and User. fillList() fills them from a link's name,
// upload time, comment and owner, in that order.
TfrmWebLinks::TfrmWebLinks(webtour::TWebTour& tour, QWidget* parent)
    : QWidget(parent), m_tour(tour), m_url(new QLineEdit(this)), m_title(new QLineEdit(this)),
      m_list(makeItemList(tr("Web links"), {tr("Address"), tr("Date"), tr("Title"), tr("User")}, {250, 100, 200, 200},
                          this)) {
    setWindowTitle(tr("Web Links"));
    setObjectName(QStringLiteral("frmWebLinks"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    auto* bar = new QToolBar(this);
    // action() indexes m_actions by the TCommand value, so the entries of kCommands must keep the
    // enum's order.
    m_actions = addCommands(bar, kCommands);
    layout->addWidget(bar);
    auto* fields = new QFormLayout;
    fields->setContentsMargins(6, 6, 6, 6);
    fields->addRow(tr("URL:"), m_url);
    fields->addRow(tr("Title:"), m_title);
    layout->addLayout(fields);
    layout->addWidget(m_list, 1);
    resize(760, 380);

    connect(action(TCommand::Refresh), &QAction::triggered, this, &TfrmWebLinks::refresh);
    connect(action(TCommand::Open), &QAction::triggered, this, &TfrmWebLinks::open);
    connect(action(TCommand::Bookmark), &QAction::triggered, this, &TfrmWebLinks::bookmark);
    connect(action(TCommand::Delete), &QAction::triggered, this, &TfrmWebLinks::remove);
    connect(action(TCommand::Close), &QAction::triggered, this, &QWidget::close);
    // A double-click opens the selected row, the same way the Open action does. open() reads the
    // selection, not the clicked item.
    connect(m_list, &QTreeWidget::itemDoubleClicked, this, &TfrmWebLinks::open);
    connect(m_list, &QTreeWidget::itemSelectionChanged, this, &TfrmWebLinks::updateActions);
    for (QLineEdit* field : {m_url, m_title})
        connect(field, &QLineEdit::textChanged, this, &TfrmWebLinks::updateActions);
    connect(&m_tour, &webtour::TWebTour::linksChanged, this, &TfrmWebLinks::fillList);
    connect(&m_tour, &webtour::TWebTour::bookmarked, this, [this] { fill({}, {}); });
    // Shows whatever links the tour already holds. A fresh list is requested only when the window
    // is shown.
    fillList();
}

QAction* TfrmWebLinks::action(TCommand command) const {
    return m_actions[std::size_t(command)];
}

void TfrmWebLinks::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // Each time the window is shown, a new request is sent; the reply comes back through
    // linksChanged and fillList().
    refresh();
}

void TfrmWebLinks::fill(const QString& url, const QString& title) {
    m_url->setText(url);
    m_title->setText(title);
}

void TfrmWebLinks::refresh() {
    m_tour.RequestLinks();
}

void TfrmWebLinks::fillList() {
    // Sorting is off while rows are added, so each insertion does not re-sort. It is turned back
    // on afterwards, so the chosen sort column applies to the full list.
    m_list->setSortingEnabled(false);
    m_list->clear();
    for (const auto& link : m_tour.links())
        addItemRow(m_list, link,
                   {text(link.name()), dateTimeText(link.uploaded()), text(link.comment()), text(link.owner())})
            ->setIcon(0, itemIcon(images::kWebPage));
    m_list->setSortingEnabled(true);
    // Clearing the list drops the selection, so the actions are re-evaluated.
    updateActions();
}

void TfrmWebLinks::updateActions() {
    const bool selected = selectedRecord(m_list).has_value();
    action(TCommand::Open)->setEnabled(selected);
    action(TCommand::Delete)->setEnabled(selected);
    // Bookmark needs both fields to hold more than whitespace. For example, a URL of only spaces
    // keeps it disabled.
    action(TCommand::Bookmark)->setEnabled(!m_url->text().trimmed().isEmpty() && !m_title->text().trimmed().isEmpty());
}

void TfrmWebLinks::open() {
    if (const auto link = selectedRecord(m_list))
        m_tour.OpenSharedPage(text(link->name()), m_tour.tdm().ownUserId(), text(link->comment()));
}

void TfrmWebLinks::bookmark() {
    // This repeats the check in updateActions(), because bookmark() is public and can be called
    // directly. Only the check uses the trimmed text; the untrimmed text is what gets sent.
    if (!m_url->text().trimmed().isEmpty() && !m_title->text().trimmed().isEmpty())
        m_tour.BookmarkLink(m_url->text(), m_title->text());
}

void TfrmWebLinks::remove() {
    if (const auto link = selectedRecord(m_list))
        m_tour.DeleteLink(*link);
}

} // namespace documents::ui
