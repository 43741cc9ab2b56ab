#pragma once
// The tools and commands of the whiteboard window: which mode and kind each tool gives the board, their action
// names, hints and pictures, and which property panels each tool shows. Main thread only (icons).

#include "whiteboard/PaintTypes.h"
#include "whiteboard/PointerImages.h"

#include <QIcon>
#include <QImage>
#include <QList>

namespace whiteboard::ui {

/// The tools, in the order of the window's tool actions.
enum class TBoardTool {
    Browse,
    Line,
    Rectangle,
    Ellipse,
    Text,
    RoundRectangle,
    Image,
    Pencil,
    Highlighter,
    FilledRectangle,
    FilledEllipse,
    CoordSystem,
    Pointer,
    Eraser,
};
inline constexpr int kBoardToolCount = 14;

/// The window's commands.
enum class TBoardCommand {
    NewBoard,
    RemoveBoard,
    RemoveAllBoards,
    EraseMarkup,
    SaveBoard,
    SaveAllBoards,
    StoreToLibrary,
    Capture,
    ClipArt,
};
inline constexpr int kBoardCommandCount = 9;

/// What a tool makes the board do: a mode and, in paint mode, the kind it draws.
struct TToolAction {
    TMode mode;
    TPaintObjectKind kind;
};
TToolAction toolAction(TBoardTool tool);
/// The tool that shows a board's mode and current kind.
TBoardTool toolOf(TMode mode, TPaintObjectKind kind);
/// The action's name ("acxLine") and hint ("Draws a straight line", in the user's language).
QString toolActionName(TBoardTool tool);
QString toolHint(TBoardTool tool);
/// The rounded rectangle is a tool without a button.
bool toolHasButton(TBoardTool tool);
QString commandActionName(TBoardCommand command);
QString commandHint(TBoardCommand command);

/// The property panels a tool shows.
enum TPropertyPanel : unsigned {
    LineColourPanel = 1u << 0,
    PenWidthPanel = 1u << 1,
    FillColourPanel = 1u << 2,
    HighlighterWidthPanel = 1u << 3,
    FontPanel = 1u << 4,
};
/// The panels for a tool; the font panel also while a text is selected, the pencil's width only when pencil widths
/// are enabled.
unsigned propertyPanels(TBoardTool tool, bool textSelected, bool pencilWidths);

/// The pictures of the tool and command buttons, drawn.
QIcon toolIcon(TBoardTool tool);
QIcon commandIcon(TBoardCommand command);
} // namespace whiteboard::ui
