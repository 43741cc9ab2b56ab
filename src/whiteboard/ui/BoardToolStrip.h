#pragma once
// TBoardToolStrip: the whiteboard window's left tool bar: the board commands ("New", "Remove the board", "Erase
// markup and objects", saving, the library, captures, clip art) and the tools of the paint box, each an action
// with its name and hint, and the pointer pictures in the pointer button's drop-down. It only reports what the
// user picks; the window acts on the current board. Main thread only.

#include "whiteboard/ui/BoardTools.h"

#include <QWidget>

#include <array>

class QAction;
class QActionGroup;
class QToolButton;

namespace whiteboard::ui {

class TBoardToolStrip : public QWidget {
    Q_OBJECT
public:
    /// The pointer picture the pointer tool starts with.
    static constexpr int kInitialPointerIndex = 2;

    explicit TBoardToolStrip(QWidget* parent = nullptr);

    TBoardTool tool() const { return m_tool; }
    /// Checks a tool's action without reporting it.
    void showTool(TBoardTool tool);
    QAction* action(TBoardTool tool) const { return m_toolActions[static_cast<std::size_t>(tool)]; }
    QAction* action(TBoardCommand command) const { return m_commands[static_cast<std::size_t>(command)]; }
    /// The button of a tool; none for the rounded rectangle, which has no button.
    QToolButton* toolButton(TBoardTool tool) const { return m_toolButtons[static_cast<std::size_t>(tool)]; }
    QToolButton* commandButton(TBoardCommand command) const;
    int pointerIndex() const { return m_pointerIndex; }
    /// Tool actions work only with the board permission.
    void setToolsEnabled(bool enabled);

signals:
    void toolChosen(whiteboard::ui::TBoardTool tool);
    /// A pointer picture was picked; the pointer tool follows.
    void pointerChosen(int index);

private:
    void addCommands(std::initializer_list<TBoardCommand> commands);
    void buildTools();
    void buildPointerMenu();

    TBoardTool m_tool = TBoardTool::Browse;
    int m_pointerIndex = kInitialPointerIndex;
    QActionGroup* m_toolGroup = nullptr;
    std::array<QAction*, kBoardToolCount> m_toolActions{};
    std::array<QToolButton*, kBoardToolCount> m_toolButtons{};
    std::array<QAction*, kBoardCommandCount> m_commands{};
};

} // namespace whiteboard::ui
