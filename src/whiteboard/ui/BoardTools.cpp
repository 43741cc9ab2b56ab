/*
 * Maps each board tool to the board mode and paint kind it selects, and to its action name,
 * translated hint, drawn icon and property panels; it also holds each command's name, hint and
 * icon. The two constant tables are indexed directly by enum value, and toolOf runs the reverse
 * lookup over the tool table. Icons are painted in code by one shared routine: a transparent
 * 20-pixel square with a default pen, after which a per-tool or per-command switch draws the
 * glyph.
 */
#include "whiteboard/ui/BoardTools.h"

#include <QCoreApplication>
#include <QPainter>
#include <QPainterPath>

namespace whiteboard::ui {

namespace {

using K = TPaintObjectKind;
using T = TBoardTool;

// One row per tool. row() indexes kTools by the enum value, so the rows must stay in TBoardTool
// order, and kCommands in TBoardCommand order.
struct ToolRow {
    TBoardTool tool;
    TMode mode;
    TPaintObjectKind kind;
    const char* action;
    const char* hint;
};

// Hints are stored as untranslated source text, marked under the tool strip's context, and
// toolHint translates them in that same context when they are looked up.
constexpr ToolRow kTools[kBoardToolCount] = {
    {T::Browse, TMode::tmBrowse, K::pkNone, "acxBrowse",
     QT_TRANSLATE_NOOP("whiteboard::ui::TBoardToolStrip", "Object selection tool")},
    {T::Line, TMode::tmPaint, K::pkLine, "acxLine",
     QT_TRANSLATE_NOOP("whiteboard::ui::TBoardToolStrip", "Draws a straight line")},
    {T::Rectangle, TMode::tmPaint, K::pkRectangle, "acxRectangle",
     QT_TRANSLATE_NOOP("whiteboard::ui::TBoardToolStrip", "Draws a rectangle")},
    {T::Ellipse, TMode::tmPaint, K::pkEllipse, "acxElips",
     QT_TRANSLATE_NOOP("whiteboard::ui::TBoardToolStrip", "Draws an ellipse or a circle")},
    {T::Text, TMode::tmPaint, K::pkText, "acxTextTyper",
     QT_TRANSLATE_NOOP("whiteboard::ui::TBoardToolStrip", "Type text on the whiteboard")},
    {T::RoundRectangle, TMode::tmPaint, K::pkRoundRect, "acxRoundRectangle",
     QT_TRANSLATE_NOOP("whiteboard::ui::TBoardToolStrip", "Draws a rounded rectangle")},
    {T::Image, TMode::tmPaint, K::pkImage, "acxImage",
     QT_TRANSLATE_NOOP("whiteboard::ui::TBoardToolStrip", "Place an image on the whiteboard")},
    {T::Pencil, TMode::tmPaint, K::pkPencil, "acxPencil",
     QT_TRANSLATE_NOOP("whiteboard::ui::TBoardToolStrip", "Handwriting Tool")},
    {T::Highlighter, TMode::tmPaint, K::pkHighlighter, "acxHighliter",
     QT_TRANSLATE_NOOP("whiteboard::ui::TBoardToolStrip", "Highlighter Tool")},
    {T::FilledRectangle, TMode::tmPaint, K::pkFilledRectangle, "acxFilledRectangle",
     QT_TRANSLATE_NOOP("whiteboard::ui::TBoardToolStrip", "Draws a filled rectangle")},
    {T::FilledEllipse, TMode::tmPaint, K::pkFilledEllipse, "acxFilledElips",
     QT_TRANSLATE_NOOP("whiteboard::ui::TBoardToolStrip", "Draws a filled ellipse or circle")},
    {T::CoordSystem, TMode::tmPaint, K::pkCoordSystem, "acxCoordSystem",
     QT_TRANSLATE_NOOP("whiteboard::ui::TBoardToolStrip", "Draws a coordinate system")},
    {T::Pointer, TMode::tmPointer, K::pkNone, "acxPointer",
     QT_TRANSLATE_NOOP("whiteboard::ui::TBoardToolStrip", "Point to areas of interest on the whiteboard")},
    {T::Eraser, TMode::tmMultipleEraser, K::pkNone, "acMultipleEraser",
     QT_TRANSLATE_NOOP("whiteboard::ui::TBoardToolStrip",
                       "Erase multiple objects at a time. Click and drag over the whiteboard.")},
};

struct CommandRow {
    const char* action;
    const char* hint;
};

constexpr CommandRow kCommands[kBoardCommandCount] = {
    {"acNewBoard", QT_TRANSLATE_NOOP("whiteboard::ui::TBoardToolStrip", "New Whiteboard")},
    {"acRemoveBoard", QT_TRANSLATE_NOOP("whiteboard::ui::TBoardToolStrip", "Remove the board")},
    {"acRemoveAllBoards", QT_TRANSLATE_NOOP("whiteboard::ui::TBoardToolStrip", "Remove all whiteboards")},
    {"acEraseMarkup", QT_TRANSLATE_NOOP("whiteboard::ui::TBoardToolStrip", "Erase markup and objects")},
    {"acSaveBoard", QT_TRANSLATE_NOOP("whiteboard::ui::TBoardToolStrip", "Save current whiteboard")},
    {"acSaveAllBoards", QT_TRANSLATE_NOOP("whiteboard::ui::TBoardToolStrip", "Save All Whiteboards")},
    {"acStoreToLibrary", QT_TRANSLATE_NOOP("whiteboard::ui::TBoardToolStrip", "Store current whiteboard to library")},
    {"acCapture", QT_TRANSLATE_NOOP("whiteboard::ui::TBoardToolStrip", "Capture parts of the screen")},
    {"acClipArt", QT_TRANSLATE_NOOP("whiteboard::ui::TBoardToolStrip", "Insert clipart or mathematical symbols")},
};

constexpr int kIconSize = 20;
// A 12 by 10 box shared by the shape glyphs, centred in the 20-pixel icon: starting at x=4 leaves
// 4 pixels on the right, and starting at y=5 leaves 5 below.
const QRectF kBox(4, 5, 12, 10);

const ToolRow& row(TBoardTool tool) {
    return kTools[static_cast<int>(tool)];
}

template <class Paint>
QIcon drawnIcon(Paint paint) {
    // Each icon starts transparent with an antialiased black pen of width 1.5. A glyph painter
    // changes the pen or brush only where it needs something else.
    QPixmap pixmap(kIconSize, kIconSize);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(Qt::black, 1.5));
    paint(p);
    return QIcon(pixmap);
}

void paintToolGlyph(QPainter& p, TBoardTool tool) {
    switch (tool) {
    case T::Browse:
        p.setBrush(Qt::white);
        // The Pointer glyph below uses this same arrow outline, shifted one pixel right and filled
        // red.
        p.drawPolygon(QPolygonF({{5, 3}, {5, 16}, {8, 13}, {11, 18}, {13, 17}, {10, 12}, {14, 12}}));
        break;
    case T::Line:
        p.drawLine(4, 16, 16, 4);
        break;
    case T::Rectangle:
        p.drawRect(kBox);
        break;
    case T::Ellipse:
        p.drawEllipse(kBox);
        break;
    case T::Text:
        p.setFont(QFont(QStringLiteral("Serif"), 12, QFont::Bold));
        p.drawText(QRect(0, 0, kIconSize, kIconSize), Qt::AlignCenter, QStringLiteral("T"));
        break;
    case T::RoundRectangle:
        p.drawRoundedRect(kBox, 3, 3);
        break;
    case T::Image:
        p.drawRect(kBox);
        p.drawPolyline(QPolygonF({{4, 14}, {8, 9}, {11, 12}, {13, 10}, {16, 14}}));
        break;
    case T::Pencil: {
        QPainterPath path(QPointF(3, 14));
        path.cubicTo(7, 2, 10, 20, 17, 6);
        p.drawPath(path);
        break;
    }
    case T::Highlighter:
        // A wide, translucent yellow round-capped stroke stands in for the highlighter's mark.
        p.setPen(QPen(QColor(255, 220, 0, 200), 6, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(4, 12, 16, 8);
        break;
    case T::FilledRectangle:
        p.setBrush(Qt::yellow);
        p.drawRect(kBox);
        break;
    case T::FilledEllipse:
        p.setBrush(Qt::yellow);
        p.drawEllipse(kBox);
        break;
    case T::CoordSystem:
        p.setPen(QPen(QColor(0xE0, 0xE0, 0xE0), 1));
        // Light grey grid lines are drawn at 7, 10 and 13. The dark blue axes drawn afterwards at
        // 10 cover the middle pair.
        for (int i = 7; i <= 13; i += 3) {
            p.drawLine(3, i, 17, i);
            p.drawLine(i, 3, i, 17);
        }
        p.setPen(QPen(Qt::darkBlue, 1.5));
        p.drawLine(3, 10, 17, 10);
        p.drawLine(10, 3, 10, 17);
        break;
    case T::Pointer:
        p.setBrush(Qt::red);
        p.drawPolygon(QPolygonF({{6, 3}, {6, 16}, {9, 13}, {12, 18}, {14, 17}, {11, 12}, {15, 12}}));
        break;
    case T::Eraser:
        p.setBrush(QColor(255, 170, 190));
        // Moves the origin to the icon centre before rotating, so the eraser turns about its own
        // middle.
        p.translate(10, 10);
        p.rotate(-35);
        p.drawRoundedRect(QRectF(-7, -4, 14, 8), 2, 2);
        p.drawLine(QPointF(-2, -4), QPointF(-2, 4));
        break;
    }
}

void paintPage(QPainter& p) {
    p.setBrush(Qt::white);
    // A page whose top-right corner is cut off between (12,2) and (16,6), with a white fill so
    // shapes drawn behind it are hidden.
    p.drawPolygon(QPolygonF({{4, 2}, {12, 2}, {16, 6}, {16, 18}, {4, 18}}));
}

void paintCommandGlyph(QPainter& p, TBoardCommand command) {
    switch (command) {
    case TBoardCommand::NewBoard:
        paintPage(p);
        p.setPen(QPen(QColor(0, 140, 0), 2));
        p.drawLine(10, 8, 10, 15);
        p.drawLine(6, 11, 14, 11);
        break;
    case TBoardCommand::RemoveBoard:
    case TBoardCommand::RemoveAllBoards:
        // The back page is drawn at an offset of (-2,-1), and translate(3,2) then puts the front
        // page at a net offset of (1,1). The red cross is drawn on the front page only.
        if (command == TBoardCommand::RemoveAllBoards) {
            p.translate(-2, -1);
            paintPage(p);
            p.translate(3, 2);
        }
        paintPage(p);
        p.setPen(QPen(Qt::red, 2));
        p.drawLine(6, 7, 14, 15);
        p.drawLine(14, 7, 6, 15);
        break;
    case TBoardCommand::EraseMarkup:
        paintPage(p);
        p.setPen(QPen(QColor(255, 170, 190), 4, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(6, 14, 14, 8);
        break;
    case TBoardCommand::SaveBoard:
    case TBoardCommand::SaveAllBoards:
        // Save-all adds an unfilled square behind and above the single save picture.
        if (command == TBoardCommand::SaveAllBoards)
            p.drawRect(QRectF(5, 1, 13, 13));
        p.setBrush(QColor(60, 90, 170));
        p.drawRect(QRectF(2, 5, 13, 13));
        p.setBrush(Qt::white);
        p.drawRect(QRectF(5, 5, 7, 5));
        break;
    case TBoardCommand::StoreToLibrary:
        p.setBrush(QColor(230, 200, 120));
        p.drawRect(QRectF(3, 10, 14, 8));
        p.setPen(QPen(QColor(0, 100, 200), 2));
        p.drawLine(10, 3, 10, 12);
        p.drawLine(6, 7, 10, 3);
        p.drawLine(14, 7, 10, 3);
        break;
    case TBoardCommand::Capture:
        p.setBrush(QColor(80, 80, 80));
        p.drawRoundedRect(QRectF(2, 6, 16, 11), 2, 2);
        p.drawRect(QRectF(7, 3, 6, 3));
        p.setBrush(QColor(160, 200, 255));
        p.drawEllipse(QPointF(10, 11.5), 3.5, 3.5);
        break;
    case TBoardCommand::ClipArt: {
        p.setFont(QFont(QStringLiteral("Serif"), 13, QFont::Bold));
        p.setPen(QColor(120, 0, 120));
        p.drawText(QRect(0, 0, kIconSize, kIconSize), Qt::AlignCenter, QString(QChar(0x03A3)));
        break;
    }
    }
}

} // namespace

// Both parts come from the tool's table row. The kind is pkNone for tools that do not paint.
TToolAction toolAction(TBoardTool tool) {
    return {row(tool).mode, row(tool).kind};
}

// Returns the first row whose mode matches. The kind is compared only in paint mode, so
// (tmPointer, any kind) gives Pointer and (tmPaint, pkRoundRect) gives RoundRectangle. A pair
// found in no row falls back to Browse.
TBoardTool toolOf(TMode mode, TPaintObjectKind kind) {
    for (const ToolRow& r : kTools) {
        if (r.mode == mode && (mode != TMode::tmPaint || r.kind == kind))
            return r.tool;
    }
    return T::Browse;
}

QString toolActionName(TBoardTool tool) {
    return QLatin1String(row(tool).action);
}

QString toolHint(TBoardTool tool) {
    return QCoreApplication::translate("whiteboard::ui::TBoardToolStrip", row(tool).hint);
}

// Only the rounded rectangle lacks a button; the tool strip still makes an action for it.
bool toolHasButton(TBoardTool tool) {
    return tool != T::RoundRectangle;
}

QString commandActionName(TBoardCommand command) {
    return QLatin1String(kCommands[static_cast<int>(command)].action);
}

QString commandHint(TBoardCommand command) {
    return QCoreApplication::translate("whiteboard::ui::TBoardToolStrip", kCommands[static_cast<int>(command)].hint);
}

// Builds a bit set. For example, Pencil with pencil widths off and a text selected gives
// LineColourPanel | FontPanel = 1 | 16 = 17. Tools not listed in the switch get no panels, apart
// from the font panel for Text or a selected text.
unsigned propertyPanels(TBoardTool tool, bool textSelected, bool pencilWidths) {
    unsigned panels = 0;
    switch (tool) {
    case T::Rectangle:
    case T::Line:
    case T::Ellipse:
        panels = LineColourPanel | PenWidthPanel;
        break;
    case T::FilledRectangle:
    case T::FilledEllipse:
        panels = LineColourPanel | PenWidthPanel | FillColourPanel;
        break;
    case T::Pencil:
        panels = LineColourPanel | (pencilWidths ? PenWidthPanel : 0u);
        break;
    case T::Highlighter:
        panels = FillColourPanel | HighlighterWidthPanel;
        break;
    default:
        break;
    }
    if (tool == T::Text || textSelected)
        panels |= FontPanel;
    return panels;
}

QIcon toolIcon(TBoardTool tool) {
    return drawnIcon([tool](QPainter& p) { paintToolGlyph(p, tool); });
}

QIcon commandIcon(TBoardCommand command) {
    return drawnIcon([command](QPainter& p) { paintCommandGlyph(p, command); });
}

} // namespace whiteboard::ui
