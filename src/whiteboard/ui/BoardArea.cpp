/*
 * Builds the whiteboard panel: a top strip with the sync button, the board list, the markup toggle
 * and three scale buttons, a tool strip on the left, and a scroll area whose drawer widget holds
 * the boxes, with the current one laid out in it. Signals from the board collection, the set of
 * paint boxes and the tool strip keep the list, the markup button, the strip's tool and the box's
 * drawing defaults in step with the current box. Commands from the buttons and the object menu go
 * to the current box or, after confirmation where needed, to the collection. The chosen scaling
 * decides the box's size and is saved to the settings.
 */
#include "whiteboard/ui/BoardArea.h"

#include "protocol/TDM.h"
#include "whiteboard/WhiteBoards.h"
#include "whiteboard/ui/WhiteBoardBoxes.h"
#include "wire/BoardRecords.h"

#include <QAction>
#include <QButtonGroup>
#include <QComboBox>
#include <QEvent>
#include <QHBoxLayout>
#include <QInputDialog>
#include <QMenu>
#include <QPushButton>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

namespace whiteboard::ui {

namespace {

// One scale button: the scaling it chooses, its text and its tooltip.
struct ScaleButton {
    TBoardScaling scaling;
    const char* text;
    const char* hint;
};

// Entry i of this table is the button stored at m_scaleButtons[i], in setScaling as in
// buildTopStrip.
constexpr ScaleButton kScaleButtons[] = {
    {TBoardScaling::FitInView, "Fit", "Scale to fit in view"},
    {TBoardScaling::FitToWidth, "Width", "Scale to fit to the width"},
    {TBoardScaling::OriginalSize, "1:1", "Show the original size"},
};

QString listCaption(const TBoardModel& board) {
    // The list shows the title with the board's index, "Math (3)" for board 3 titled Math; the
    // index is also stored as the item's data.
    return board.BoardTitle + QStringLiteral(" (") + QString::number(board.Index()) + u')';
}

} // namespace

TBoardArea::TBoardArea(TXAuloraWhiteBoards& boards, TWhiteBoardBoxes& boxes, QWidget* parent)
    : QWidget(parent), m_boards(&boards), m_boxes(&boxes) {
    // The default asks with an input dialog and gives nullopt when cancelled; newBoard calls
    // whatever function is held here.
    askBoardTitle = [this]() -> std::optional<QString> {
        bool ok = false;
        const QString title = QInputDialog::getText(this, QStringLiteral("New Whiteboard"), QStringLiteral("Title"),
                                                    QLineEdit::Normal, QStringLiteral("New Whiteboard"), &ok);
        return ok ? std::optional(title) : std::nullopt;
    };
    auto* root = new QVBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);
    root->setSpacing(2);
    // buildTopStrip adds its strip through layout(), so the root layout must exist first, and the
    // strip ends up above the body.
    buildTopStrip();
    auto* body = new QHBoxLayout;
    m_strip = new TBoardToolStrip(this);
    body->addWidget(m_strip);
    m_scroll = new QScrollArea(this);
    // The drawer is not resized by the scroll area; layoutBoard gives it its size.
    m_scroll->setWidgetResizable(false);
    m_drawer = new QWidget;
    m_drawer->setObjectName(QStringLiteral("pxDrawer"));
    m_scroll->setWidget(m_drawer);
    // Resizes of the viewport reach eventFilter, which lays the board out again.
    m_scroll->viewport()->installEventFilter(this);
    body->addWidget(m_scroll, 1);
    root->addLayout(body, 1);
    // The menu is built before it is handed to the boxes below.
    buildObjectMenu();

    const protocol::Settings& s = boards.tdm().settings();
    // The strip starts from the saved drawing defaults.
    m_strip->setProperties({s.DefPenColor, s.DefBrushColor, s.DefPenWidth, s.DefBrushWidth, s.TextBoxFont,
                            s.TextBoxFontSize, s.TextBoxFontColor});
    boxes.setPanel(m_drawer);
    boxes.SetPointerImages(boardPointerImages());
    boxes.SetObjectMenu(m_objectMenu);
    connectCollection();
    // Boxes that exist already are listed here, after the connections are made, since boxAdded
    // reports only later ones.
    for (TActivePaintBox* board : boxes.Boards())
        onBoardAdded(board);
    // The tool strip is shown only to users who may write to the boards.
    m_strip->setVisible(boards.mayWrite());
    // The saved value is clamped to the three scalings; setScaling writes it back only when it
    // differs.
    setScaling(static_cast<TBoardScaling>(std::clamp(s.WBScaleState, 0, 2)));
    // The list, the layout, the tool and the markup button are set for the box shown at start.
    onCurrentChanged(boxes.Current());
}

void TBoardArea::buildTopStrip() {
    auto* top = new QHBoxLayout;
    top->setContentsMargins(2, 2, 2, 0);
    m_sync = new QPushButton(QStringLiteral("Whiteboards"), this);
    m_sync->setToolTip(QStringLiteral("Click here to synchronize with the current active whiteboard"));
    m_sync->setFlat(true);
    m_list = new QComboBox(this);
    m_list->setObjectName(QStringLiteral("cbXBoardList"));
    m_list->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    m_markup = new QToolButton(this);
    m_markup->setCheckable(true);
    m_markup->setToolTip(QStringLiteral("Hide/Show markup and objects"));
    top->addWidget(m_sync);
    top->addWidget(m_list);
    top->addWidget(m_markup);
    top->addStretch(1);
    auto* group = new QButtonGroup(this);
    for (std::size_t i = 0; i < std::size(kScaleButtons); ++i) {
        auto* b = new QToolButton(this);
        b->setCheckable(true);
        b->setText(QString::fromLatin1(kScaleButtons[i].text));
        b->setToolTip(QString::fromLatin1(kScaleButtons[i].hint));
        group->addButton(b);
        top->addWidget(b);
        m_scaleButtons[i] = b;
        // Each button captures its own index, so it chooses its own table entry.
        connect(b, &QToolButton::clicked, this, [this, i] { setScaling(kScaleButtons[i].scaling); });
    }
    static_cast<QVBoxLayout*>(layout())->addLayout(top);
}

void TBoardArea::buildObjectMenu() {
    m_objectMenu = new QMenu(this);
    m_objectMenu->setObjectName(QStringLiteral("pmXboard"));
    // The paint box writes the object's ids into the first entry.
    m_objectMenu->addAction(QStringLiteral("Object:"))->setEnabled(false);
    // These actions work on the selection of whichever box is current when they run.
    QAction* remove = m_objectMenu->addAction(QStringLiteral("Delete this object"), this, [this] {
        if (TActivePaintBox* b = current())
            b->DeleteSelected(true);
    });
    QAction* front = m_objectMenu->addAction(QStringLiteral("Bring to front"), this, [this] {
        if (TActivePaintBox* b = current())
            b->BringToFront(true);
    });
    QAction* back = m_objectMenu->addAction(QStringLiteral("Send to back"), this, [this] {
        if (TActivePaintBox* b = current())
            b->SendToBack(true);
    });
    m_objectMenu->addAction(QStringLiteral("Paste text from clipboard"), this, [this] {
        if (TActivePaintBox* b = current()) {
            // The menu's top-left corner, mapped into the box, is the paste point, kept at least 5
            // pixels from the box's top and left edges.
            const QPoint at = b->mapFromGlobal(m_objectMenu->pos());
            b->Paste(std::max(at.x(), 5), std::max(at.y(), 5));
        }
    });
    buildHistoryActions();
    m_objectMenu->addSeparator();
    m_objectMenu->addActions({m_undo, m_redo});
    // Before each showing, delete, front and back are enabled only with write permission and a
    // selected object; the other entries are left as they are.
    connect(m_objectMenu, &QMenu::aboutToShow, this, [this, remove, front, back] {
        const TActivePaintBox* b = current();
        const bool enabled = m_boards && m_boards->mayWrite() && b && b->SelectedObject();
        for (QAction* a : {remove, front, back})
            a->setEnabled(enabled);
    });
}

void TBoardArea::buildHistoryActions() {
    m_undo = new QAction(QStringLiteral("Undo"), this);
    m_undo->setShortcut(QKeySequence::Undo);
    m_redo = new QAction(QStringLiteral("Redo"), this);
    // Ctrl+Y first, so the menu shows it, then the desktop's own redo keys (one of them may be Ctrl+Y as well).
    QList<QKeySequence> redoKeys = QKeySequence::keyBindings(QKeySequence::Redo);
    // Any Ctrl+Y among the desktop's keys is removed before being put first, so it is not listed
    // twice.
    redoKeys.removeAll(QKeySequence(Qt::CTRL | Qt::Key_Y));
    redoKeys.prepend(QKeySequence(Qt::CTRL | Qt::Key_Y));
    m_redo->setShortcuts(redoKeys);
    for (QAction* a : {m_undo, m_redo}) {
        // The chat composer keeps its own Ctrl+Z: the keys belong to the board only while it has the focus.
        a->setShortcutContext(Qt::WidgetWithChildrenShortcut);
        // Both start disabled until historyChanged reports what can be undone or redone.
        a->setEnabled(false);
        // The actions must belong to this widget for their shortcuts to work within it.
        addAction(a);
    }
    connect(m_undo, &QAction::triggered, this, [this] {
        if (m_boards)
            m_boards->Undo();
    });
    connect(m_redo, &QAction::triggered, this, [this] {
        if (m_boards)
            m_boards->Redo();
    });
}

void TBoardArea::updateHistoryActions() {
    // Without a collection both stay disabled.
    m_undo->setEnabled(m_boards && m_boards->CanUndo());
    m_redo->setEnabled(m_boards && m_boards->CanRedo());
}

void TBoardArea::connectCollection() {
    connect(m_boards, &TXAuloraWhiteBoards::historyChanged, this, &TBoardArea::updateHistoryActions);
    connect(m_boxes, &TWhiteBoardBoxes::boxAdded, this, &TBoardArea::onBoardAdded);
    connect(m_boxes, &TWhiteBoardBoxes::boxRemoved, this, &TBoardArea::onBoardRemoved);
    connect(m_boxes, &TWhiteBoardBoxes::currentBoxChanged, this, &TBoardArea::onCurrentChanged);
    connect(m_boxes, &TWhiteBoardBoxes::markupChanged, this, [this](TActivePaintBox* board) {
        // Markup changes on boxes that are not shown leave the button alone.
        if (board == current())
            showMarkupState(board);
    });
    connect(m_boxes, &TWhiteBoardBoxes::modeChanged, this, [this](TActivePaintBox* board, TMode mode) {
        if (board != current())
            return;
        if (mode == TMode::tmBrowse)
            m_strip->showTool(TBoardTool::Browse);
        showMarkupState(board);
    });
    connect(m_boxes, &TWhiteBoardBoxes::selectedItem, this, [this](TActivePaintBox*, TPaintObject* object) {
        // Selecting a text shows its font in the strip; any other selection, or none, turns the
        // strip's text state off.
        const bool text = object && object->Kind() == TPaintObjectKind::pkText;
        if (text)
            m_strip->showFont(object->Font());
        m_strip->setTextSelected(text);
    });
    connect(m_boards, &TXAuloraWhiteBoards::permissionChanged, this, [this](bool mayWrite) {
        updateHistoryActions();
        m_strip->setVisible(mayWrite);
        // When write permission goes, the strip is set to browse as it is hidden.
        if (!mayWrite)
            m_strip->showTool(TBoardTool::Browse);
    });
    // activated is emitted only when the user picks an item, so the list's own updates below do
    // not choose a board.
    connect(m_list, &QComboBox::activated, this, [this](int row) {
        if (!m_boards)
            return;
        // The item's data is the board index that listCaption put into the caption.
        m_boards->ChooseBoard(m_list->itemData(row).toInt());
        if (TActivePaintBox* b = current())
            b->setFocus();
    });
    connect(m_sync, &QPushButton::clicked, this, [this] {
        if (m_boards)
            m_boards->SyncToActiveBoard();
    });
    connect(m_markup, &QToolButton::clicked, this, &TBoardArea::toggleMarkup);
    connect(m_strip, &TBoardToolStrip::toolChosen, this, &TBoardArea::onToolChosen);
    connect(m_strip, &TBoardToolStrip::propertiesChanged, this, &TBoardArea::onPropertiesChanged);
    connect(m_strip, &TBoardToolStrip::pointerChosen, this, [this](int index) {
        if (m_boxes)
            m_boxes->SetPointerIndex(index);
    });
    connect(m_strip->newButton(), &QAbstractButton::clicked, this, &TBoardArea::newBoard);
    connect(m_strip->removeButton(), &QAbstractButton::clicked, this, &TBoardArea::removeBoard);
    connect(m_strip->removeAllButton(), &QAbstractButton::clicked, this, &TBoardArea::removeAllBoards);
    connect(m_strip->eraseButton(), &QAbstractButton::clicked, this, &TBoardArea::eraseMarkup);
}

TXAuloraWhiteBoards* TBoardArea::collection() const {
    return m_boards;
}

TWhiteBoardBoxes* TBoardArea::boxes() const {
    return m_boxes;
}

TActivePaintBox* TBoardArea::current() const {
    // With no set of boxes there is no current box.
    return m_boxes ? m_boxes->Current() : nullptr;
}

// Boards come and go ----------------------------------------------------------------------------------------------

void TBoardArea::onBoardAdded(TActivePaintBox* board) {
    // Blocking the list's signals keeps programmatic changes to its items from reporting a change
    // of current item.
    const QSignalBlocker block(m_list);
    m_list->addItem(listCaption(board->Board()), board->Board().Index());
}

void TBoardArea::onBoardRemoved(TActivePaintBox* board) {
    const QSignalBlocker block(m_list);
    m_list->removeItem(m_list->findData(board->Board().Index()));
}

// The list always names the board shown, without raising its change handler.
void TBoardArea::onCurrentChanged(TActivePaintBox* board) {
    {
        const QSignalBlocker block(m_list);
        // With no box the list shows no item.
        m_list->setCurrentIndex(board ? m_list->findData(board->Board().Index()) : -1);
    }
    layoutBoard();
    if (board) {
        m_strip->showTool(toolOf(board->Mode(), board->CurrentTool()));
        // The new current box takes the strip's present drawing defaults.
        applyProperties(board);
    }
    showMarkupState(board);
}

void TBoardArea::showMarkupState(TActivePaintBox* board) {
    const bool hidden = board && !board->Board().MarkupVisible();
    // The button is checked while markup is hidden, and toggleMarkup reads it the same way.
    m_markup->setChecked(hidden);
    m_markup->setText(hidden ? QStringLiteral("Markup Hidden") : QStringLiteral("Markup Visible"));
    m_markup->setStyleSheet(hidden ? QStringLiteral("background: red") : QStringLiteral("background: silver"));
    // Markup can be toggled only in browse mode on a shown box.
    m_markup->setEnabled(board && board->Mode() == TMode::tmBrowse);
}

// Layout ----------------------------------------------------------------------------------------------------------

QString TBoardArea::scaledTitle(int percent) {
    // A scale of 50 gives "Whiteboard - scaled 50%".
    return QStringLiteral("Whiteboard - scaled ") + QString::number(percent) + u'%';
}

// A 1024 by 768 design in an 800 by 600 client fits to 796 by 597: 797 wide gives 598 high, taller
// than 597, so the height decides and the width becomes 796. Fit to width gives 780 by 585; the
// original size, or an empty design, returns the design unchanged.
QSize TBoardArea::fittedSize(QSize design, QSize client, TBoardScaling scaling) {
    const int w = design.width(), h = design.height();
    if (w <= 0 || h <= 0 || scaling == TBoardScaling::OriginalSize)
        return design;
    const double r = double(w) / h;
    if (scaling == TBoardScaling::FitToWidth) {
        const int width = std::max(client.width() - 20, 1);
        return {width, roundEven(width / r)};
    }
    const int cw = client.width() - 3, ch = client.height() - 3;
    int width = 0, height = 0;
    if (h < w) {
        width = cw;
        height = roundEven(cw / r);
        if (height > ch) {
            width = roundEven(r * ch);
            height = ch;
        }
    } else {
        width = roundEven(r * ch);
        height = ch;
        if (width > cw) {
            height = roundEven(cw / r);
            width = cw;
        }
    }
    // Neither side drops below 1 pixel, however small the client.
    return {std::max(width, 1), std::max(height, 1)};
}

void TBoardArea::setScaling(TBoardScaling scaling) {
    m_scaling = scaling;
    for (std::size_t i = 0; i < std::size(kScaleButtons); ++i)
        m_scaleButtons[i]->setChecked(kScaleButtons[i].scaling == scaling);
    if (m_boxes)
        m_boxes->SetScale(scaling != TBoardScaling::OriginalSize);
    // The setting is stored and written at once only when it changes.
    if (m_boards && m_boards->tdm().settings().WBScaleState != static_cast<int>(scaling)) {
        m_boards->tdm().settings().WBScaleState = static_cast<int>(scaling);
        protocol::writeSettingNow(m_boards->tdm().store(), QStringLiteral("WBScaleState"), static_cast<int>(scaling));
    }
    layoutBoard();
}

void TBoardArea::layoutBoard() {
    TActivePaintBox* b = current();
    if (!b) {
        // With no current box the drawer shrinks to nothing.
        m_drawer->resize(0, 0);
        return;
    }
    // The largest viewport size, as if no scroll bars were shown, is the room the fit is computed
    // in.
    const QSize client = m_scroll->maximumViewportSize();
    const QSize design = b->Board().DesignSize();
    const QSize size = fittedSize(design, client, m_scaling);
    b->setGeometry(0, 0, size.width(), size.height());
    // In fit-in-view the drawer fills the viewport with the box at its top-left; otherwise the
    // drawer is the box's size, so the scroll area scrolls over it.
    m_drawer->resize(m_scaling == TBoardScaling::FitInView ? client : size);
    // The title shows the width ratio: 796 pixels for a 1024 design gives 78 %.
    if (design.width() > 0)
        emit viewTitleChanged(scaledTitle(roundEven(size.width() * 100.0 / design.width())));
}

bool TBoardArea::eventFilter(QObject* watched, QEvent* event) {
    // At the original size the layout does not depend on the viewport, so its resizes are ignored.
    if (watched == m_scroll->viewport() && event->type() == QEvent::Resize && m_scaling != TBoardScaling::OriginalSize)
        layoutBoard();
    return QWidget::eventFilter(watched, event);
}

// Tools and properties --------------------------------------------------------------------------------------------

void TBoardArea::applyProperties(TActivePaintBox* board) const {
    const TBoardProperties& p = m_strip->properties();
    // The strip's fill colour serves as both the default back colour and the highlighter colour.
    board->DefaultPenWidth = p.penWidth;
    board->DefaultHighliteSize = p.highlighterWidth;
    board->DefaultBackColor = p.fillColor;
    board->DefaultHighliteColor = p.fillColor;
    board->DefaultPenColor = p.lineColor;
    board->DefaultFont.Name = p.fontName;
    board->DefaultFont.setSize(p.fontSize);
    board->DefaultFont.Color = p.fontColor;
}

void TBoardArea::onToolChosen(TBoardTool tool) {
    TActivePaintBox* b = current();
    if (!b)
        return;
    applyProperties(b);
    // The pointer index is copied before the mode changes, and the tool is set only for painting
    // modes.
    const TToolAction action = toolAction(tool);
    if (action.mode == TMode::tmPointer)
        b->PointerIndex = m_strip->pointerIndex();
    if (action.mode == TMode::tmPaint)
        b->SetCurrentTool(action.kind);
    b->SetMode(action.mode);
    showMarkupState(b);
}

void TBoardArea::onPropertiesChanged() {
    TActivePaintBox* b = current();
    if (!b || !m_boards)
        return;
    applyProperties(b);
    const TBoardProperties& p = m_strip->properties();
    protocol::Settings& s = m_boards->tdm().settings();
    // The settings are changed in memory only here, unlike the scaling, which is written at once.
    s.DefPenWidth = p.penWidth;
    s.DefPenColor = p.lineColor;
    s.DefBrushWidth = p.highlighterWidth;
    s.DefBrushColor = p.fillColor;
    s.TextBoxFont = p.fontName;
    s.TextBoxFontSize = p.fontSize;
    s.TextBoxFontColor = p.fontColor;
    // A selected text takes the new font, and the room hears of it.
    TPaintObject* selected = b->SelectedObject();
    if (b->Mode() == TMode::tmBrowse && selected && selected->Kind() == TPaintObjectKind::pkText &&
        m_boards->hasBoardPermission())
        selected->SetFont(p.fontName, p.fontColor, p.fontSize, true);
}

// Commands --------------------------------------------------------------------------------------------------------

bool TBoardArea::confirm(const QString& text) {
    // Without a collection nothing is confirmed.
    return m_boards && m_boards->tdm().prompt().messageBox(text, protocol::BoxKind::Confirmation,
                                                           protocol::Yes | protocol::No) == protocol::Yes;
}

void TBoardArea::toggleMarkup() {
    TActivePaintBox* b = current();
    if (!b || !m_boards)
        return;
    // The click has already toggled the checkable button, so unchecked now means the markup is to
    // be shown.
    const bool visible = !m_markup->isChecked();
    b->Board().SetMarkupVisible(visible);
    // The room is told of the change as 1 for visible and 0 for hidden.
    m_boards->SendMarkup(b->Board().Index(), visible ? 1 : 0);
    showMarkupState(b);
}

void TBoardArea::newBoard() {
    if (!m_boards || !askBoardTitle)
        return;
    const std::optional<QString> title = askBoardTitle();
    // A cancelled dialog creates nothing.
    if (!title)
        return;
    // A blank title gets a warning, and no board is created.
    if (title->trimmed().isEmpty()) {
        m_boards->tdm().prompt().messageBox(QStringLiteral("Please type a title for your new whiteboard."),
                                            protocol::BoxKind::Warning, protocol::OK);
        return;
    }
    // The new board is only requested here; it appears in the list once the collection adds its
    // box.
    m_boards->SendNewBoard(*title, kNewBoardWidth, kNewBoardHeight, kColorWhite, QImage(), 0, true);
}

void TBoardArea::removeBoard() {
    TActivePaintBox* b = current();
    if (!b || !confirm(QStringLiteral("You are about to delete the current whiteboard.\r\nThis action cannot be "
                                      "undone. Please confirm.")))
        return;
    // The confirmation ran an event loop: the board may be gone.
    if (!(b = current()) || !m_boards)
        return;
    // The second index is 0 when the board removed is the first one, and the first board's index
    // otherwise.
    const TBoardModel* first = m_boards->First();
    m_boards->SendRemoveBoards(b->Board().Index(), first == &b->Board() ? 0 : first->Index());
}

void TBoardArea::removeAllBoards() {
    if (confirm(QStringLiteral("You are about to delete multiple whiteboards at a time.\r\nThe only whiteboard left "
                               "after that will be the Default Whieboard.\r\nThis action cannot be undone. Please "
                               "confirm.")) &&
        m_boards)
        m_boards->SendRemoveBoards(wire::kRemoveAllBoards, wire::kDefaultBoardIndex);
}

void TBoardArea::eraseMarkup() {
    if (!current() || !m_boards)
        return;
    const QString text =
        QStringLiteral("You are about to erase ALL markup objects from this whiteboard.\r\nIf you wish to continue "
                       "please click Yes.\r\n\r\nIf you just need to delete one single object click Cancel and then "
                       "use the \r\nselection tool and then press the Del key.");
    // Anything but Yes, including Cancel, leaves the markup alone.
    if (m_boards->tdm().prompt().messageBox(text, protocol::BoxKind::Confirmation, protocol::Yes | protocol::Cancel) !=
        protocol::Yes)
        return;
    // The confirmation ran an event loop, so the current box and the collection are looked up
    // again.
    if (TActivePaintBox* b = current(); b && m_boards) {
        m_boards->SendMarkup(b->Board().Index(), wire::BoardMarkupRecord::Erased);
        // The erase is sent first, then the markup is cleared on this board.
        b->Board().ClearMarkup(false);
    }
}

TBoardArea* addBoardArea(protocol::TDM& tdm, QWidget* parent) {
    auto boxes = std::make_unique<TWhiteBoardBoxes>();
    // The reference is taken before the move: the collection then owns the boxes, which stay at
    // the same address.
    TWhiteBoardBoxes& ref = *boxes;
    auto& boards = tdm.addSubsystem<TXAuloraWhiteBoards>(tdm, std::move(boxes));
    // The area is created with the given parent.
    return new TBoardArea(boards, ref, parent);
}

} // namespace whiteboard::ui
