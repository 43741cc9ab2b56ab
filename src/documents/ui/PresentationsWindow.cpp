/*
 * A library window over TPresentations with a toolbar of commands, a tag filter box, and a stacked
 * widget whose page 0 is the item list and page 1 an explanation. Filtering and reloading ask
 * TPresentations for a list by tag. Its listChanged signal refills the list and the tag box, and
 * openChanged and selection changes update which commands are enabled. Open, Next, Previous and
 * Delete are forwarded to TPresentations, while Upload goes to the openUploader hook with the
 * chosen tag and the user's room. Each showing requests the unfiltered list.
 */
#include "documents/ui/PresentationsWindow.h"

#include "documents/ResourceTypes.h"
#include "documents/ui/ItemRows.h"
#include "documents/ui/SharedDocumentsWindow.h"
#include "ui/BuddyLabel.h"
#include "ui/MessageBox.h"
#include "wire/SessionRecords.h"

#include <QAction>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QToolBar>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace documents::ui {

namespace {

using TCommand = TfrmPresentations::TCommand;

// In the order of TCommand.
constexpr TCommandText kCommands[] = {
    {QT_TRANSLATE_NOOP("documents::ui::Commands", "Open"),
     QT_TRANSLATE_NOOP("documents::ui::Commands", "Start a PowerPoint presentation"), TCommandIcon::Open},
    {QT_TRANSLATE_NOOP("documents::ui::Commands", "Next"),
     QT_TRANSLATE_NOOP("documents::ui::Commands", "Move to the next slide"), TCommandIcon::Next},
    {QT_TRANSLATE_NOOP("documents::ui::Commands", "Previous"),
     QT_TRANSLATE_NOOP("documents::ui::Commands", "Move back to the previous slide"), TCommandIcon::Previous},
    {QT_TRANSLATE_NOOP("documents::ui::Commands", "Reload"),
     QT_TRANSLATE_NOOP("documents::ui::Commands", "Reload the PowerPoint library"), TCommandIcon::Reload},
    {QT_TRANSLATE_NOOP("documents::ui::Commands", "Upload"),
     QT_TRANSLATE_NOOP("documents::ui::Commands", "Upload a PowerPoint presentation"), TCommandIcon::Upload},
    {QT_TRANSLATE_NOOP("documents::ui::Commands", "Delete"),
     QT_TRANSLATE_NOOP("documents::ui::Commands", "Delete selected presentation"), TCommandIcon::Delete},
};

// The explanation paragraphs, each shown as its own wrapped label on the explanation page.
const char* const kExplanation[] = {
    QT_TRANSLATE_NOOP("documents::ui::TfrmPresentations",
                      "This is your Presentation Library. Here you store your presentations - PowerPoint, PDF files, "
                      "Office Documents and other common file types."),
    QT_TRANSLATE_NOOP("documents::ui::TfrmPresentations",
                      "To start a live presentation click the Upload button and select a file from your computer. "
                      "Then click the Open button to launch the file. "),
    QT_TRANSLATE_NOOP("documents::ui::TfrmPresentations",
                      "You may leave your files in the library after your session and they will be available the "
                      "next time you need them."),
};

} // namespace

// The five column titles pair up in order with the starting widths. Column 2, Pages, is centred in
// the header and in each row.
TfrmPresentations::TfrmPresentations(TPresentations& presentations, QWidget* parent)
    : QWidget(parent), m_presentations(presentations), m_tags(new QComboBox(this)), m_pages(new QStackedWidget(this)),
      m_list(makeItemList(tr("Presentations"),
                          {tr("File Name"), tr("Tag"), tr("Pages"), tr("Uploaded By"), tr("Date/Time")},
                          {250, 150, 60, 200, 100}, this)) {
    setWindowTitle(tr("Synchronized Presentations - PPT, PDF, DOC..."));
    setObjectName(QStringLiteral("frmPresentations"));
    auto* root = new QHBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);
    root->setSpacing(0);
    root->addWidget(buildSidePanel());
    auto* main = new QVBoxLayout;
    main->setSpacing(2);
    auto* bar = new QToolBar(this);
    // action() indexes this vector by the TCommand value, so kCommands and the enum must keep the
    // same order.
    m_actions = addCommands(bar, kCommands);
    main->addWidget(bar);

    auto* filter = new QHBoxLayout;
    filter->setContentsMargins(6, 2, 6, 2);
    filter->addWidget(::ui::buddyLabel(tr("Filter by Tag"), m_tags, this));
    m_tags->setEditable(true);
    // Typed text is never added to the entries; chosenTag reads it back as it stands.
    m_tags->setInsertPolicy(QComboBox::NoInsert);
    m_tags->setMinimumWidth(200);
    filter->addWidget(m_tags, 1);
    auto* apply = new QPushButton(tr("Apply Filter"), this);
    auto* clear = new QPushButton(tr("Clear Filter"), this);
    filter->addWidget(apply);
    filter->addWidget(clear);
    main->addLayout(filter);

    // Centres the Pages header to match the centred counts that fillList puts in each row.
    m_list->headerItem()->setTextAlignment(2, Qt::AlignCenter);
    m_pages->addWidget(m_list);
    // buildExplanation connects to action(TCommand::Upload), so it must run after m_actions is
    // filled.
    m_pages->addWidget(buildExplanation());
    main->addWidget(m_pages, 1);
    root->addLayout(main, 1);
    resize(860, 420);

    connect(apply, &QPushButton::clicked, this, &TfrmPresentations::applyFilter);
    connect(clear, &QPushButton::clicked, this, &TfrmPresentations::clearFilter);
    // Enter in the box's edit field applies the filter, just like the button.
    connect(m_tags->lineEdit(), &QLineEdit::returnPressed, this, &TfrmPresentations::applyFilter);
    connect(action(TCommand::Open), &QAction::triggered, this, &TfrmPresentations::openSelected);
    connect(m_list, &QTreeWidget::itemDoubleClicked, this, &TfrmPresentations::openSelected);
    connect(action(TCommand::Next), &QAction::triggered, &m_presentations, &TPresentations::NextSlide);
    connect(action(TCommand::Previous), &QAction::triggered, &m_presentations, &TPresentations::PrevSlide);
    // Reload asks again with the current filter instead of clearing it.
    connect(action(TCommand::Reload), &QAction::triggered, this, &TfrmPresentations::applyFilter);
    connect(action(TCommand::Upload), &QAction::triggered, this, [this] {
        // With no hook set, Upload does nothing.
        if (openUploader)
            openUploader(chosenTag(), m_presentations.documents().tdm().ownUser().room());
    });
    connect(action(TCommand::Delete), &QAction::triggered, this, &TfrmPresentations::deleteSelected);
    connect(m_list, &QTreeWidget::itemSelectionChanged, this, &TfrmPresentations::updateActions);
    connect(&m_presentations, &TPresentations::listChanged, this, &TfrmPresentations::fillList);
    connect(&m_presentations, &TPresentations::openChanged, this, &TfrmPresentations::updateActions);
    // Hides the window on request rather than closing it.
    connect(&m_presentations, &TPresentations::closeWindowRequested, this, &QWidget::hide);
    // The first fill uses whatever list TPresentations already holds.
    fillList();
}

QWidget* TfrmPresentations::buildSidePanel() {
    auto* side = new QPushButton(this);
    side->setObjectName(QStringLiteral("presentationsSidePanel"));
    side->setFlat(true);
    side->setFixedWidth(28);
    side->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Expanding);
    side->setToolTip(tr("Show the library or what it is for"));
    side->setAccessibleName(side->toolTip());
    side->setStyleSheet(QStringLiteral("QPushButton { background: #3c4450; border: none; }"
                                       "QPushButton:hover { background: #4a5463; }"));
    connect(side, &QPushButton::clicked, this, &TfrmPresentations::toggleExplanation);
    return side;
}

QWidget* TfrmPresentations::buildExplanation() {
    auto* page = new QWidget(this);
    auto* layout = new QVBoxLayout(page);
    layout->setContentsMargins(24, 18, 24, 18);
    for (const char* paragraph : kExplanation) {
        auto* text = new QLabel(tr(paragraph), page);
        text->setWordWrap(true);
        layout->addWidget(text);
    }
    layout->addStretch(1);
    auto* buttons = new QHBoxLayout;
    auto* upload = new QPushButton(tr("Upload"), page);
    auto* close = new QPushButton(tr("Close"), page);
    buttons->addStretch(1);
    buttons->addWidget(upload);
    buttons->addWidget(close);
    layout->addLayout(buttons);
    // Upload on the explanation page triggers the toolbar action, so both paths share the same
    // openUploader call.
    connect(upload, &QPushButton::clicked, action(TCommand::Upload), &QAction::trigger);
    connect(close, &QPushButton::clicked, this, &QWidget::close);
    return page;
}

QAction* TfrmPresentations::action(TCommand command) const {
    return m_actions[std::size_t(command)];
}

bool TfrmPresentations::explaining() const {
    return m_pages->currentIndex() == 1;
}

void TfrmPresentations::toggleExplanation() {
    // Switches between page 0, the list, and page 1, the explanation.
    m_pages->setCurrentIndex(explaining() ? 0 : 1);
}

std::optional<wire::ResourceRecord> TfrmPresentations::selectedItem() const {
    return selectedRecord(m_list);
}

void TfrmPresentations::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // Each showing asks for the unfiltered list; the answer arrives through listChanged and
    // fillList.
    m_presentations.RequestPresentationList(QString());
}

QString TfrmPresentations::chosenTag() const {
    // The all-files entry shows in the user's language; the core knows it by its own name.
    const QString shown = m_tags->currentText();
    // The match is checked on trimmed text, but other text is returned untrimmed. applyFilter
    // trims it; the Upload hook receives it as typed.
    return shown.trimmed() == ::ui::translatedMessage(kShowAllFiles) ? kShowAllFiles : shown;
}

void TfrmPresentations::applyFilter() {
    m_presentations.RequestPresentationList(chosenTag().trimmed());
}

void TfrmPresentations::clearFilter() {
    m_presentations.RequestPresentationList(QString());
}

void TfrmPresentations::fillList() {
    // Sorting is off while rows go in. Turning it back on sorts once by the header's current
    // column.
    m_list->setSortingEnabled(false);
    m_list->clear();
    m_tags->clear();
    QStringList entries = tagBoxEntries(m_presentations.list());
    // The first entry is replaced by the translated all-files name, which chosenTag maps back to
    // the core name.
    entries.front() = ::ui::translatedMessage(kShowAllFiles);
    m_tags->addItems(entries);
    for (const auto& item : m_presentations.list()) {
        QString tag = text(item.tag());
        // A row tagged with the all-files name, in any letter case, shows an empty tag.
        if (tag.compare(kShowAllFiles, Qt::CaseInsensitive) == 0)
            tag.clear();
        auto* row = addItemRow(
            m_list, item,
            {text(item.name()), tag, QString::number(item.pages()), text(item.owner()), dateTimeText(item.uploaded())});
        row->setTextAlignment(2, Qt::AlignCenter);
    }
    m_list->setSortingEnabled(true);
    // An empty list shows the explanation. A non-empty one switches to the list, even if the user
    // had the explanation open.
    m_pages->setCurrentIndex(m_presentations.list().empty() ? 1 : 0);
    const QString tag = m_presentations.requestedTag();
    // An empty requested tag selects the all-files entry; otherwise the requested text is put back
    // into the box.
    m_tags->setCurrentText(tag.isEmpty() ? entries.front() : tag);
    updateActions();
}

void TfrmPresentations::updateActions() {
    const bool selected = selectedItem().has_value();
    const bool boards = m_presentations.mayUseBoards();
    // Open needs a selection plus either board use or library rights. Delete needs a selection
    // plus an account role at or above kModeratorRole.
    action(TCommand::Open)->setEnabled(selected && (boards || m_presentations.documents().hasLibraryRights()));
    // Next and Previous follow the open presentation, not the selection.
    action(TCommand::Next)->setEnabled(m_presentations.canGoNext());
    action(TCommand::Previous)->setEnabled(m_presentations.canGoBack());
    action(TCommand::Delete)
        ->setEnabled(selected && m_presentations.documents().tdm().ownUser().accountRole() >= wire::kModeratorRole);
}

void TfrmPresentations::openSelected() {
    // With nothing selected, no request is made.
    if (const auto item = selectedItem())
        m_presentations.OpenPresentation(*item);
}

void TfrmPresentations::deleteSelected() {
    if (const auto item = selectedItem())
        m_presentations.DeletePresentation(*item);
}

} // namespace documents::ui
