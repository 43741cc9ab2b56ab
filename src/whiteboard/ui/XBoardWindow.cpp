/*
 * Builds the whiteboard window and keeps it in step with the board collection and its paint boxes.
 * The constructor lays out a top row (sync button, board list, markup label and toggle, scaling
 * buttons), the tool strip beside a scroll area whose drawer panel holds the boards, and the
 * property bar below. It then hands the drawer, pointer images and object menu to the boxes.
 * Collection and box signals drive the handlers, and each one re-reads the shown board through
 * current() before it refreshes the tools, markup state, panels and commands. Scaling lives in
 * m_scaling, is mirrored into the settings and applied by layoutBoard.
 */
#include "whiteboard/ui/XBoardWindow.h"

#include "protocol/TDM.h"
#include "whiteboard/WhiteBoards.h"
#include "whiteboard/ui/ActivePaintBox.h"
#include "whiteboard/ui/ClipArtWindow.h"
#include "whiteboard/ui/WhiteBoardBoxes.h"
#include "wire/BoardRecords.h"

#include <QAction>
#include <QApplication>
#include <QButtonGroup>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWheelEvent>

namespace whiteboard::ui {

namespace {

struct ScaleButton {
    TBoardScaling scaling;
    const char* text;
    const char* hint;
};

// Indexed by TBoardScaling.
constexpr ScaleButton kScaleButtons[] = {
    {TBoardScaling::OriginalSize, "1:1", "Show the original size"},
    {TBoardScaling::FitInView, "Fit", "Scale to fit in view"},
    {TBoardScaling::FitToWidth, "Width", "Scale to fit to the width"},
};

// For a board titled "Maths" with index 3 the list shows "Maths (3)".
QString listCaption(const TBoardModel& board) {
    return board.BoardTitle + QStringLiteral(" (") + QString::number(board.Index()) + u')';
}

} // namespace

TfrmXBoard::TfrmXBoard(TXAuloraWhiteBoards& boards, TWhiteBoardBoxes& boxes, QWidget* parent)
    : QWidget(parent), m_boards(&boards), m_boxes(&boxes),
      m_settings(TBoardWindowSettings::load(boards.tdm().store())) {
    setObjectName(QStringLiteral("frmXBoard"));
    setDefaultDialogs();
    auto* root = new QVBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);
    root->setSpacing(0);
    // buildTopStrip adds its row through layout(), so it needs the root layout just made, and it
    // must run before the body is added so the row sits on top.
    buildTopStrip();
    auto* body = new QHBoxLayout;
    body->setSpacing(0);
    m_strip = new TBoardToolStrip(this);
    body->addWidget(m_strip);
    m_scroll = new QScrollArea(this);
    // The drawer keeps whatever size layoutBoard gives it; when that is larger than the viewport
    // the scroll area shows scroll bars.
    m_scroll->setWidgetResizable(false);
    m_scroll->setBackgroundRole(QPalette::Dark);
    m_drawer = new QWidget;
    m_drawer->setObjectName(QStringLiteral("pxDrawer"));
    m_scroll->setWidget(m_drawer);
    // The viewport's own events are watched: a resize lays the board out again and the wheel
    // scrolls (see eventFilter).
    m_scroll->viewport()->installEventFilter(this);
    body->addWidget(m_scroll, 1);
    root->addLayout(body, 1);
    m_properties = new TBoardPropertyBar(this);
    root->addWidget(m_properties);
    // The menu must exist before SetObjectMenu below receives it.
    buildObjectMenu();

    const protocol::Settings& s = boards.tdm().settings();
    m_properties->setProperties({s.DefPenColor, s.DefBrushColor, s.DefPenWidth, s.DefBrushWidth, s.TextBoxFont,
                                 s.TextBoxFontSize, s.TextBoxFontColor});
    boxes.setPanel(m_drawer);
    boxes.SetPointerImages(boardPointerImages());
    boxes.SetObjectMenu(m_objectMenu);
    // The signals are connected before the boards that already exist are listed, and
    // connectCommands needs the strip's actions, which exist from here on.
    connectCollection();
    connectCommands();
    // Boards that existed before this window go through the same handler that boxAdded later uses.
    for (TActivePaintBox* board : boxes.Boards())
        onBoardAdded(board);
    onPermissionChanged(boards.mayWrite());
    // The clamp keeps a bad stored value from indexing past m_scaleButtons: a stored 7 becomes
    // FitToWidth (2) and -1 becomes OriginalSize. Since 7 differs from 2, setScaling then writes 2
    // back.
    setScaling(static_cast<TBoardScaling>(std::clamp(s.WBScaleState, 0, 2)));
    // Runs last, so the list selection, layout, tool and properties match whichever board is
    // current.
    onCurrentChanged(boxes.Current());
}

// m_clipArt is a QPointer, so if the clip-art window was destroyed elsewhere it reads null and the
// delete does nothing.
TfrmXBoard::~TfrmXBoard() {
    // The clip-art window floats beside the main window, outside this one.
    delete m_clipArt;
}

void TfrmXBoard::buildTopStrip() {
    auto* top = new QHBoxLayout;
    top->setContentsMargins(4, 3, 4, 3);
    top->setSpacing(6);
    m_sync = new QPushButton(tr("Whiteboards"), this);
    m_sync->setObjectName(QStringLiteral("pnSync"));
    m_sync->setToolTip(tr("Click here to synchronize with the current active whiteboard"));
    m_sync->setFlat(true);
    QFont bold = m_sync->font();
    bold.setBold(true);
    m_sync->setFont(bold);
    m_list = new QComboBox(this);
    m_list->setObjectName(QStringLiteral("cbXBoardList"));
    m_list->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    m_list->setMinimumWidth(160);
    m_markupPanel = new QLabel(this);
    m_markupPanel->setObjectName(QStringLiteral("pnMarkup"));
    m_markupPanel->setAlignment(Qt::AlignCenter);
    m_markupPanel->setMinimumWidth(110);
    m_markup = new QToolButton(this);
    m_markup->setObjectName(QStringLiteral("acMarkup"));
    m_markup->setCheckable(true);
    m_markup->setText(tr("Hide"));
    m_markup->setToolTip(tr("Hide/Show markup and objects"));
    top->addWidget(m_sync);
    top->addWidget(m_list);
    top->addSpacing(8);
    top->addWidget(m_markupPanel);
    top->addWidget(m_markup);
    top->addStretch(1);
    // A QButtonGroup is exclusive by default, so only one scaling button stays checked.
    auto* group = new QButtonGroup(this);
    for (const ScaleButton& sb : kScaleButtons) {
        auto* b = new QToolButton(this);
        b->setCheckable(true);
        b->setText(QString::fromLatin1(sb.text));
        b->setToolTip(QString::fromLatin1(sb.hint));
        group->addButton(b);
        top->addWidget(b);
        m_scaleButtons[static_cast<int>(sb.scaling)] = b;
        // The scaling is captured by value, so each button always asks for its own mode.
        connect(b, &QToolButton::clicked, this, [this, scaling = sb.scaling] { setScaling(scaling); });
    }
    static_cast<QVBoxLayout*>(layout())->addLayout(top);
}

void TfrmXBoard::buildObjectMenu() {
    m_objectMenu = new QMenu(this);
    m_objectMenu->setObjectName(QStringLiteral("pmXboard"));
    // The paint box writes the object's ids into the first entry.
    m_objectMenu->addAction(tr("Object:"))->setEnabled(false);
    // Each entry acts on whichever board is current when it is triggered, not when the menu was
    // built.
    QAction* remove = m_objectMenu->addAction(tr("Delete this object"), this, [this] {
        if (TActivePaintBox* b = current())
            b->DeleteSelected(true);
    });
    QAction* front = m_objectMenu->addAction(tr("Bring to front"), this, [this] {
        if (TActivePaintBox* b = current())
            b->BringToFront(true);
    });
    QAction* back = m_objectMenu->addAction(tr("Send to back"), this, [this] {
        if (TActivePaintBox* b = current())
            b->SendToBack(true);
    });
    m_objectMenu->addAction(tr("Paste text from clipboard"), this, [this] {
        if (TActivePaintBox* b = current()) {
            // The menu's top-left corner, in global coordinates, is mapped into the board. It is
            // clamped to at least 5, so a menu opened left of the board at x = -12 pastes at x =
            // 5.
            const QPoint at = b->mapFromGlobal(m_objectMenu->pos());
            b->Paste(std::max(at.x(), 5), std::max(at.y(), 5));
        }
    });
    // Must come before addActions, which would otherwise add null actions.
    buildHistoryActions();
    m_objectMenu->addSeparator();
    m_objectMenu->addActions({m_undo, m_redo});
    // Recomputed each time the menu opens; only delete, front and back depend on a selection and
    // write permission, while paste and undo/redo keep their own state.
    connect(m_objectMenu, &QMenu::aboutToShow, this, [this, remove, front, back] {
        const TActivePaintBox* b = current();
        const bool enabled = m_boards && m_boards->mayWrite() && b && b->SelectedObject();
        for (QAction* a : {remove, front, back})
            a->setEnabled(enabled);
    });
}

void TfrmXBoard::buildHistoryActions() {
    m_undo = new QAction(tr("Undo"), this);
    m_undo->setShortcut(QKeySequence::Undo);
    m_redo = new QAction(tr("Redo"), this);
    // Ctrl+Y first, so the menu shows it, then the desktop's own redo keys (one of them may be Ctrl+Y as well).
    QList<QKeySequence> redoKeys = QKeySequence::keyBindings(QKeySequence::Redo);
    // If the desktop lists Ctrl+Shift+Z and Ctrl+Y, the result is Ctrl+Y then Ctrl+Shift+Z, with
    // no duplicate.
    redoKeys.removeAll(QKeySequence(Qt::CTRL | Qt::Key_Y));
    redoKeys.prepend(QKeySequence(Qt::CTRL | Qt::Key_Y));
    m_redo->setShortcuts(redoKeys);
    for (QAction* a : {m_undo, m_redo}) {
        // The chat composer keeps its own Ctrl+Z: the keys belong to the board only while it has the focus.
        a->setShortcutContext(Qt::WidgetWithChildrenShortcut);
        // Both start disabled until updateHistoryActions reads the collection's history.
        a->setEnabled(false);
        // Added to the window itself, so their shortcuts work without the menu being open.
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

void TfrmXBoard::updateHistoryActions() {
    // A collection gone with the session leaves both actions disabled.
    m_undo->setEnabled(m_boards && m_boards->CanUndo());
    m_redo->setEnabled(m_boards && m_boards->CanRedo());
}

void TfrmXBoard::connectCollection() {
    connect(m_boards, &TXAuloraWhiteBoards::historyChanged, this, &TfrmXBoard::updateHistoryActions);
    connect(m_boxes, &TWhiteBoardBoxes::boxAdded, this, &TfrmXBoard::onBoardAdded);
    connect(m_boxes, &TWhiteBoardBoxes::boxRemoved, this, &TfrmXBoard::onBoardRemoved);
    connect(m_boxes, &TWhiteBoardBoxes::currentBoxChanged, this, &TfrmXBoard::onCurrentChanged);
    // Changes to other boards are ignored; onCurrentChanged shows their state when one of them
    // becomes current.
    connect(m_boxes, &TWhiteBoardBoxes::markupChanged, this, [this](TActivePaintBox* board) {
        if (board == current())
            showMarkupState(board);
    });
    connect(m_boxes, &TWhiteBoardBoxes::modeChanged, this, [this](TActivePaintBox* board, TMode mode) {
        if (board != current())
            return;
        // Only a switch to browse moves the strip's tool; other modes leave it unchanged.
        if (mode == TMode::tmBrowse)
            m_strip->showTool(TBoardTool::Browse);
        showMarkupState(board);
        updatePanels();
    });
    // Selecting text loads its font into the property bar; the panels are refreshed on every
    // selection, including a null one.
    connect(m_boxes, &TWhiteBoardBoxes::selectedItem, this, [this](TActivePaintBox*, TPaintObject* object) {
        if (object && object->Kind() == TPaintObjectKind::pkText)
            m_properties->showFont(object->Font());
        updatePanels();
    });
    connect(m_boards, &TXAuloraWhiteBoards::permissionChanged, this, &TfrmXBoard::onPermissionChanged);
    // activated fires only on a user's choice, so the programmatic selections under signal
    // blockers never reach here. The item data is the board index stored by onBoardAdded.
    connect(m_list, &QComboBox::activated, this, [this](int row) {
        if (!m_boards)
            return;
        m_boards->ChooseBoard(m_list->itemData(row).toInt());
        if (TActivePaintBox* b = current())
            b->setFocus();
    });
    connect(m_sync, &QPushButton::clicked, this, [this] {
        if (m_boards)
            m_boards->SyncToActiveBoard();
    });
    connect(m_markup, &QToolButton::clicked, this, &TfrmXBoard::toggleMarkup);
    connect(m_strip, &TBoardToolStrip::toolChosen, this, &TfrmXBoard::onToolChosen);
    connect(m_strip, &TBoardToolStrip::pointerChosen, this, [this](int index) {
        if (m_boxes)
            m_boxes->SetPointerIndex(index);
    });
    connect(m_properties, &TBoardPropertyBar::propertiesChanged, this, &TfrmXBoard::onPropertiesChanged);
    // Forwarded as this window's own signal.
    connect(m_properties, &TBoardPropertyBar::slideChosen, this, &TfrmXBoard::slideChosen);
}

void TfrmXBoard::connectCommands() {
    // Each board command is paired with the member that runs it, and each strip action's triggered
    // signal calls that member.
    const std::pair<TBoardCommand, void (TfrmXBoard::*)()> commands[] = {
        {TBoardCommand::NewBoard, &TfrmXBoard::newBoard},
        {TBoardCommand::RemoveBoard, &TfrmXBoard::removeBoard},
        {TBoardCommand::RemoveAllBoards, &TfrmXBoard::removeAllBoards},
        {TBoardCommand::EraseMarkup, &TfrmXBoard::eraseMarkup},
        {TBoardCommand::SaveBoard, &TfrmXBoard::saveBoard},
        {TBoardCommand::SaveAllBoards, &TfrmXBoard::saveAllBoards},
        {TBoardCommand::StoreToLibrary, &TfrmXBoard::storeToLibrary},
        {TBoardCommand::Capture, &TfrmXBoard::captureScreen},
        {TBoardCommand::ClipArt, &TfrmXBoard::showClipArt},
    };
    for (const auto& [command, handler] : commands)
        connect(m_strip->action(command), &QAction::triggered, this, handler);
}

TXAuloraWhiteBoards* TfrmXBoard::collection() const {
    return m_boards;
}

TWhiteBoardBoxes* TfrmXBoard::boxes() const {
    return m_boxes;
}

TfrmClipArt* TfrmXBoard::clipArtWindow() const {
    return m_clipArt;
}

TActivePaintBox* TfrmXBoard::current() const {
    // m_boxes is a QPointer, so this yields null once the boxes are destroyed.
    return m_boxes ? m_boxes->Current() : nullptr;
}

// Boards come and go ----------------------------------------------------------------------------------------------

void TfrmXBoard::onBoardAdded(TActivePaintBox* board) {
    // No list signal fires while the item is added.
    const QSignalBlocker block(m_list);
    // The board index is the item data; findData in onCurrentChanged and onBoardRemoved looks the
    // row up by it.
    m_list->addItem(listCaption(board->Board()), board->Board().Index());
    // The erase command follows the objects of the board shown.
    connect(&board->Board(), &TBoardModel::changed, this, [this, board] {
        if (board == current())
            updateCommands();
    });
    updateCommands();
}

void TfrmXBoard::onBoardRemoved(TActivePaintBox* board) {
    const QSignalBlocker block(m_list);
    m_list->removeItem(m_list->findData(board->Board().Index()));
    // Drops every connection from that board model to this window, including the changed handler
    // made in onBoardAdded.
    disconnect(&board->Board(), nullptr, this, nullptr);
    updateCommands();
}

// The list always names the board shown, without raising its change handler; a board that has not arrived is
// never selected in it.
void TfrmXBoard::onCurrentChanged(TActivePaintBox* board) {
    {
        // The blocker lives only inside these braces, so the layout and refresh calls below run
        // unblocked.
        const QSignalBlocker block(m_list);
        m_list->setCurrentIndex(board ? m_list->findData(board->Board().Index()) : -1);
    }
    layoutBoard();
    // The scroll box keeps its offsets across boards; another board starts at its own top-left corner.
    m_scroll->horizontalScrollBar()->setValue(0);
    m_scroll->verticalScrollBar()->setValue(0);
    if (board) {
        m_strip->showTool(toolOf(board->Mode(), board->CurrentTool()));
        // A newly shown board takes the property bar's current defaults.
        applyProperties(board);
    }
    showMarkupState(board);
    updatePanels();
    updateCommands();
}

void TfrmXBoard::onPermissionChanged(bool mayWrite) {
    updateHistoryActions();
    // Without write permission the tools and properties are hidden and disabled, and the strip
    // falls back to Browse.
    m_strip->setVisible(mayWrite);
    m_properties->setVisible(mayWrite);
    m_strip->setToolsEnabled(mayWrite);
    if (!mayWrite)
        m_strip->showTool(TBoardTool::Browse);
    showMarkupState(current());
    updatePanels();
    updateCommands();
}

void TfrmXBoard::showMarkupState(TActivePaintBox* board) {
    // No board counts as visible: the button reads "Hide" on a silver panel.
    const bool hidden = board && !board->Board().MarkupVisible();
    m_markup->setChecked(hidden);
    m_markup->setText(hidden ? tr("Show") : tr("Hide"));
    m_markupPanel->setText(hidden ? tr("Markup Hidden") : tr("Markup Visible"));
    m_markupPanel->setStyleSheet(hidden ? QStringLiteral("background: red; color: white; padding: 2px 6px")
                                        : QStringLiteral("background: silver; padding: 2px 6px"));
    // Toggling needs a board in browse mode and write permission.
    m_markup->setEnabled(board && board->Mode() == TMode::tmBrowse && m_boards && m_boards->mayWrite());
}

// Each command works only when it can: the board permission for what changes the room, a board to act on.
void TfrmXBoard::updateCommands() {
    const bool mayWrite = m_boards && m_boards->mayWrite();
    const TActivePaintBox* b = current();
    const bool haveBoards = m_boxes && !m_boxes->Boards().isEmpty();
    const auto enable = [this](TBoardCommand c, bool on) { m_strip->action(c)->setEnabled(on); };
    enable(TBoardCommand::NewBoard, mayWrite);
    // The default board can never be removed.
    enable(TBoardCommand::RemoveBoard, mayWrite && b && b->Board().Index() != wire::kDefaultBoardIndex);
    enable(TBoardCommand::RemoveAllBoards, mayWrite && haveBoards);
    enable(TBoardCommand::EraseMarkup, mayWrite && b && b->Board().ObjectsCount() > 0);
    enable(TBoardCommand::SaveBoard, b != nullptr);
    enable(TBoardCommand::SaveAllBoards, haveBoards);
    enable(TBoardCommand::StoreToLibrary,
           mayWrite && b && m_boards && static_cast<bool>(m_boards->tdm().hooks().uploadPresentation));
    // Disabled while a capture is running.
    enable(TBoardCommand::Capture, mayWrite && !m_capturing);
    enable(TBoardCommand::ClipArt, mayWrite && b);
}

void TfrmXBoard::updatePanels() {
    const TActivePaintBox* b = current();
    const TPaintObject* selected = b ? b->SelectedObject() : nullptr;
    const bool text = selected && selected->Kind() == TPaintObjectKind::pkText;
    // With no board the pencil width panel is treated as enabled.
    m_properties->showPanels(propertyPanels(m_strip->tool(), text, b ? b->Board().EnablePencilWidth() : true));
}

// Layout ----------------------------------------------------------------------------------------------------------

QString TfrmXBoard::scaledTitle(int percent) {
    // For 75 this gives "Whiteboard - scaled 75%".
    return tr("Whiteboard - scaled ") + QString::number(percent) + u'%';
}

QSize TfrmXBoard::fittedSize(QSize design, QSize client, TBoardScaling scaling) {
    const int w = design.width(), h = design.height();
    // A degenerate design size, or original size, is returned unchanged.
    if (w <= 0 || h <= 0 || scaling == TBoardScaling::OriginalSize)
        return design;
    const double r = double(w) / h;
    if (scaling == TBoardScaling::FitToWidth) {
        // The width is 20 pixels under the client's, and never below 1. A design of 800x600 in a
        // client 1020 wide gives width 1000 and height roundEven of 750.
        const int width = std::max(client.width() - 20, 1);
        return {width, std::max(roundEven(width / r), 1)};
    }
    // Fit in view keeps a 3-pixel margin on each axis.
    const int cw = client.width() - 3, ch = client.height() - 3;
    int width = 0, height = 0;
    // A landscape board fits the width first and falls back to the height if too tall. With design
    // 800x600 and client 503x303, cw 500 gives height 375, which exceeds ch 300, so the result is
    // roundEven(400) by 300. Square or portrait boards fit the height first.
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
    // At least 1x1, even when the client is smaller than the margin.
    return {std::max(width, 1), std::max(height, 1)};
}

void TfrmXBoard::setScaling(TBoardScaling scaling) {
    m_scaling = scaling;
    for (const ScaleButton& sb : kScaleButtons)
        m_scaleButtons[static_cast<int>(sb.scaling)]->setChecked(sb.scaling == scaling);
    if (m_boxes)
        m_boxes->SetScale(scaling != TBoardScaling::OriginalSize);
    if (m_boards && m_boards->tdm().settings().WBScaleState != static_cast<int>(scaling)) {
        m_boards->tdm().settings().WBScaleState = static_cast<int>(scaling);
        // Written to the store at once, but only when it differs, so repeated calls with the same
        // mode write nothing.
        protocol::writeSettingNow(m_boards->tdm().store(), QStringLiteral("WBScaleState"), static_cast<int>(scaling));
    }
    layoutBoard();
}

void TfrmXBoard::layoutBoard() {
    TActivePaintBox* b = current();
    if (!b) {
        // With no board the drawer collapses and no title is emitted.
        m_drawer->resize(0, 0);
        return;
    }
    // The viewport size as if no scroll bars were shown.
    const QSize client = m_scroll->maximumViewportSize();
    const QSize design = b->Board().DesignSize();
    const QSize size = fittedSize(design, client, m_scaling);
    b->setGeometry(0, 0, size.width(), size.height());
    // In fit-in-view the drawer fills the whole client, so no scroll bars appear; otherwise it
    // matches the board so the scroll area can scroll it.
    m_drawer->resize(m_scaling == TBoardScaling::FitInView ? client : size);
    if (design.width() > 0) {
        // The percentage follows the width: 400 shown of an 800-wide design gives roundEven(50.0).
        // A zero width is skipped to avoid dividing by it.
        m_viewTitle = scaledTitle(roundEven(size.width() * 100.0 / design.width()));
        emit viewTitleChanged(m_viewTitle);
    }
}

// The wheel scrolls by the system's wheel lines, twice over, whatever the board under it would do with it.
bool TfrmXBoard::scrollByWheel(int delta) {
    // A zero vertical delta, as from a horizontal wheel, is not consumed and passes on.
    if (delta == 0)
        return false;
    QScrollBar* bar = m_scroll->verticalScrollBar();
    const int lines = QApplication::wheelScrollLines() * 2;
    // Only the sign of the delta counts. With 3 wheel lines and a single step of 20, one notch up
    // lowers the value by 120.
    bar->setValue(bar->value() - (delta > 0 ? 1 : -1) * lines * bar->singleStep());
    return true;
}

bool TfrmXBoard::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_scroll->viewport()) {
        // In original size the layout does not depend on the client, so resizes are ignored.
        if (event->type() == QEvent::Resize && m_scaling != TBoardScaling::OriginalSize)
            layoutBoard();
        // A consumed wheel event never reaches the board.
        if (event->type() == QEvent::Wheel && scrollByWheel(static_cast<QWheelEvent*>(event)->angleDelta().y()))
            return true;
    }
    return QWidget::eventFilter(watched, event);
}

// Tools and properties --------------------------------------------------------------------------------------------

void TfrmXBoard::applyProperties(TActivePaintBox* board) const {
    const TBoardProperties& p = m_properties->properties();
    board->DefaultPenWidth = p.penWidth;
    board->DefaultHighliteSize = p.highlighterWidth;
    // Fill colour serves both as the background and as the highlighter colour.
    board->DefaultBackColor = p.fillColor;
    board->DefaultHighliteColor = p.fillColor;
    board->DefaultPenColor = p.lineColor;
    board->DefaultFont.Name = p.fontName;
    board->DefaultFont.setSize(p.fontSize);
    board->DefaultFont.Color = p.fontColor;
}

void TfrmXBoard::onToolChosen(TBoardTool tool) {
    updatePanels();
    TActivePaintBox* b = current();
    if (!b)
        return;
    applyProperties(b);
    const TToolAction action = toolAction(tool);
    if (action.mode == TMode::tmPointer)
        b->PointerIndex = m_strip->pointerIndex();
    if (action.mode == TMode::tmPaint) {
        // From one paint tool to another the board is not redrawn in between.
        const bool switching = b->Mode() == TMode::tmPaint;
        // The tool is set before the mode; both happen inside the lock only when the board is
        // already painting.
        if (switching)
            b->SetUpdateLock(true);
        b->SetCurrentTool(action.kind);
        b->SetMode(action.mode);
        if (switching)
            b->SetUpdateLock(false);
    } else {
        // Non-paint modes leave the board's current tool as it was.
        b->SetMode(action.mode);
    }
    showMarkupState(b);
}

void TfrmXBoard::onPropertiesChanged() {
    TActivePaintBox* b = current();
    // The settings are updated even with no board shown; only the board's own defaults need one.
    if (!m_boards)
        return;
    const TBoardProperties& p = m_properties->properties();
    protocol::Settings& s = m_boards->tdm().settings();
    s.DefPenWidth = p.penWidth;
    s.DefPenColor = p.lineColor;
    s.DefBrushWidth = p.highlighterWidth;
    s.DefBrushColor = p.fillColor;
    s.TextBoxFont = p.fontName;
    s.TextBoxFontSize = p.fontSize;
    s.TextBoxFontColor = p.fontColor;
    if (!b)
        return;
    applyProperties(b);
    // A selected text takes the new font, and the room hears of it.
    TPaintObject* selected = b->SelectedObject();
    if (b->Mode() == TMode::tmBrowse && selected && selected->Kind() == TPaintObjectKind::pkText &&
        m_boards->hasBoardPermission())
        selected->SetFont(p.fontName, p.fontColor, p.fontSize, true);
}

// Ownership of the boxes moves to the collection, which the hub keeps. The reference taken before
// the move stays valid, because moving a unique_ptr does not move the object it holds.
TfrmXBoard* addBoardWindow(protocol::TDM& tdm, QWidget* parent) {
    auto boxes = std::make_unique<TWhiteBoardBoxes>();
    TWhiteBoardBoxes& ref = *boxes;
    auto& boards = tdm.addSubsystem<TXAuloraWhiteBoards>(tdm, std::move(boxes));
    return new TfrmXBoard(boards, ref, parent);
}

} // namespace whiteboard::ui
