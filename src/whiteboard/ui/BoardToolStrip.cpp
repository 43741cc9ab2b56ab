/*
 * Builds the whiteboard window's tool strip: a grid of command buttons, the exclusive group of
 * paint tools, and a second command grid, each button bound to a QAction kept in an array indexed
 * by its enum value. Tool actions carry their index as data, so one handler on the group turns a
 * user's pick into m_tool and a toolChosen signal. The pointer button also opens a menu of pointer
 * pictures, and a pick there sets m_pointerIndex, the button's icon and the pointer tool itself.
 * Setting a tool from code with showTool checks its action but reports nothing.
 */
#include "whiteboard/ui/BoardToolStrip.h"

#include <QAction>
#include <QActionGroup>
#include <QBitmap>
#include <QFrame>
#include <QGridLayout>
#include <QMenu>
#include <QToolButton>
#include <QVBoxLayout>

namespace whiteboard::ui {

namespace {

constexpr int kIconSize = 20;
constexpr int kColumns = 2;

QToolButton* buttonFor(QAction* action, QWidget* parent) {
    auto* b = new QToolButton(parent);
    b->setDefaultAction(action);
    b->setIconSize(QSize(kIconSize, kIconSize));
    b->setAutoRaise(true);
    return b;
}

QFrame* separator(QWidget* parent) {
    auto* line = new QFrame(parent);
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Sunken);
    return line;
}

} // namespace

// Every command action is made before addCommands runs, because addCommands finds each button's
// action through action(command). The layout then stacks the first command grid, a separator, the
// tool grid, a separator and the second command grid, and the final stretch keeps them all at the
// top.
TBoardToolStrip::TBoardToolStrip(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("tbXBoardTools"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(2, 2, 2, 2);
    layout->setSpacing(2);
    for (int i = 0; i < kBoardCommandCount; ++i) {
        const auto command = static_cast<TBoardCommand>(i);
        auto* a = new QAction(commandIcon(command), commandHint(command), this);
        a->setObjectName(commandActionName(command));
        a->setToolTip(commandHint(command));
        m_commands[static_cast<std::size_t>(i)] = a;
    }
    addCommands({TBoardCommand::NewBoard, TBoardCommand::RemoveBoard, TBoardCommand::RemoveAllBoards,
                 TBoardCommand::EraseMarkup});
    layout->addWidget(separator(this));
    buildTools();
    layout->addWidget(separator(this));
    addCommands({TBoardCommand::SaveBoard, TBoardCommand::SaveAllBoards, TBoardCommand::StoreToLibrary,
                 TBoardCommand::Capture, TBoardCommand::ClipArt});
    layout->addStretch(1);
}

// Places the commands two to a row in the order given, so the five-command list fills cells (0,0),
// (0,1), (1,0), (1,1) and (2,0). The grid is appended to the QVBoxLayout that the constructor
// installed, which the cast relies on.
void TBoardToolStrip::addCommands(std::initializer_list<TBoardCommand> commands) {
    auto* grid = new QGridLayout;
    grid->setSpacing(1);
    int i = 0;
    for (TBoardCommand c : commands) {
        grid->addWidget(buttonFor(action(c), this), i / kColumns, i % kColumns);
        ++i;
    }
    static_cast<QVBoxLayout*>(layout())->addLayout(grid);
}

void TBoardToolStrip::buildTools() {
    auto* grid = new QGridLayout;
    grid->setSpacing(1);
    m_toolGroup = new QActionGroup(this);
    m_toolGroup->setExclusive(true);
    int cell = 0;
    for (int i = 0; i < kBoardToolCount; ++i) {
        const auto tool = static_cast<TBoardTool>(i);
        auto* a = new QAction(toolIcon(tool), toolHint(tool), m_toolGroup);
        a->setObjectName(toolActionName(tool));
        a->setToolTip(toolHint(tool));
        a->setCheckable(true);
        a->setData(i);
        m_toolActions[static_cast<std::size_t>(i)] = a;
        // A tool with no button still gets its checkable action in the group. The cell counter
        // only moves on for placed buttons, so the grid has no gap: Image, index 6, lands in cell
        // 5, which is row 2, column 1.
        if (!toolHasButton(tool))
            continue;
        QToolButton* b = buttonFor(a, this);
        m_toolButtons[static_cast<std::size_t>(i)] = b;
        grid->addWidget(b, cell / kColumns, cell % kColumns);
        ++cell;
    }
    // Checking an action from code does not fire QActionGroup::triggered, so no tool is reported
    // at start-up. Only user picks reach the handler below, which maps the action back to its tool
    // through the stored index.
    action(TBoardTool::Browse)->setChecked(true);
    connect(m_toolGroup, &QActionGroup::triggered, this, [this](QAction* a) {
        m_tool = static_cast<TBoardTool>(a->data().toInt());
        emit toolChosen(m_tool);
    });
    // Has to run after the loop, because it reads the pointer's button and action from the arrays
    // filled above.
    buildPointerMenu();
    static_cast<QVBoxLayout*>(layout())->addLayout(grid);
}

// The pointer tool's drop-down offers the pointer pictures; the one picked becomes the button's picture.
void TBoardToolStrip::buildPointerMenu() {
    // The pointer tool has a button, since toolHasButton excludes only the rounded rectangle.
    QToolButton* pointer = toolButton(TBoardTool::Pointer);
    QAction* pointerAction = action(TBoardTool::Pointer);
    auto* menu = new QMenu(pointer);
    // White is the pictures' transparent colour, on the board and on the button alike.
    QList<QIcon> icons;
    for (const QImage& picture : boardPointerImages()) {
        QPixmap pixmap = QPixmap::fromImage(picture);
        pixmap.setMask(pixmap.createMaskFromColor(Qt::white));
        icons << QIcon(pixmap);
    }
    for (int i = 0; i < icons.size(); ++i) {
        const QIcon icon = icons[i];
        // A pick in this menu does not pass through the group's triggered signal. So the lambda
        // checks the pointer action itself, and the exclusive group unchecks the others. It then
        // emits both signals, the picture first.
        menu->addAction(icon, tr("Pointer %1").arg(i + 1), this, [this, pointerAction, icon, i] {
            m_pointerIndex = i;
            pointerAction->setIcon(icon);
            pointerAction->setChecked(true);
            m_tool = TBoardTool::Pointer;
            emit pointerChosen(i);
            emit toolChosen(m_tool);
        });
    }
    pointer->setMenu(menu);
    pointer->setPopupMode(QToolButton::MenuButtonPopup);
    // The initial index is used without a check, so boardPointerImages() must yield more than
    // m_pointerIndex pictures.
    pointerAction->setIcon(icons[m_pointerIndex]);
}

QToolButton* TBoardToolStrip::commandButton(TBoardCommand command) const {
    // Searches the child buttons for the one whose default action is the command's action, and
    // returns nullptr when none matches.
    for (auto* b : findChildren<QToolButton*>()) {
        if (b->defaultAction() == action(command))
            return b;
    }
    return nullptr;
}

void TBoardToolStrip::showTool(TBoardTool tool) {
    m_tool = tool;
    action(tool)->setChecked(true);
}

// Disabling the group disables every tool action, the buttonless rounded rectangle included, and
// through their default actions the buttons follow.
void TBoardToolStrip::setToolsEnabled(bool enabled) {
    m_toolGroup->setEnabled(enabled);
}

} // namespace whiteboard::ui
