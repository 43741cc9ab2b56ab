// The bot's whiteboard part: the board collection with no view, drawn on through the boards' models. It makes new
// boards, shows boards to the room, and draws every kind of object a paint box's tools make.

#include "bot/BotParts.h"

#include "protocol/TDM.h"
#include "whiteboard/WhiteBoards.h"

namespace bot {
namespace {

using whiteboard::TPaintObjectKind;

// Maps each script tool to the paint-object kind a paint box would make; pkNone is returned only
// for a value outside the listed tools.
TPaintObjectKind kindOf(BotTool tool) {
    switch (tool) {
    case BotTool::Pencil:
        return TPaintObjectKind::pkPencil;
    case BotTool::Highlight:
        return TPaintObjectKind::pkHighlighter;
    case BotTool::Line:
        return TPaintObjectKind::pkLine;
    case BotTool::Rect:
        return TPaintObjectKind::pkRectangle;
    case BotTool::Ellipse:
        return TPaintObjectKind::pkEllipse;
    case BotTool::RoundRect:
        return TPaintObjectKind::pkRoundRect;
    case BotTool::FillRect:
        return TPaintObjectKind::pkFilledRectangle;
    case BotTool::FillEllipse:
        return TPaintObjectKind::pkFilledEllipse;
    case BotTool::Grid:
        return TPaintObjectKind::pkCoordSystem;
    case BotTool::Text:
        return TPaintObjectKind::pkText;
    case BotTool::Image:
        return TPaintObjectKind::pkImage;
    }
    return TPaintObjectKind::pkNone;
}

class TBotBoards : public TBotPart {
public:
    TBotBoards(protocol::TDM& tdm, QTextStream& log)
        : m_boards(tdm.addSubsystem<whiteboard::TXAuloraWhiteBoards>(tdm)), m_log(log) {}

    // Every board verb returns true even when refused, so no later part is offered it; refusals
    // only show up in the log.
    bool run(const BotAction& action) override {
        switch (action.kind) {
        case BotActionKind::Draw:
            // Drawing needs both write permission and a shown board, and the permission check runs
            // first, so only one reason is logged.
            if (mayWrite("draw") && boardShown())
                draw(action);
            return true;
        case BotActionKind::BoardNew:
            // A new board is only sent to the room here; it is not chosen as the shown board by
            // this call.
            if (mayWrite("board new"))
                m_boards.SendNewBoard(action.text, action.size.width(), action.size.height(), whiteboard::kColorWhite,
                                      QImage(), 0, true);
            return true;
        case BotActionKind::BoardShow:
            // The index is looked up before choosing, so an unknown board index is only logged and
            // the shown board stays as it was.
            if (m_boards.FindByIndex(action.number))
                m_boards.ChooseBoard(action.number);
            else
                m_log << "board show: there is no board " << action.number << Qt::endl;
            return true;
        case BotActionKind::Undo:
            if (!m_boards.Undo())
                m_log << "undo: nothing of its own to undo on the board shown" << Qt::endl;
            return true;
        case BotActionKind::Redo:
            if (!m_boards.Redo())
                m_log << "redo: nothing to redo on the board shown" << Qt::endl;
            return true;
        default:
            return false;
        }
    }

    // Logs one line per board with its object count, and marks the board that is the current one.
    void summarize() override {
        for (const auto& board : m_boards.Boards())
            m_log << "board " << board->Index() << " \"" << board->BoardTitle << "\": " << board->ObjectsCount()
                  << " objects" << (board.get() == m_boards.Current() ? ", shown" : "") << Qt::endl;
    }

private:
    // Logs the refusal with the script verb and returns the permission, so callers just test the
    // result.
    bool mayWrite(const char* verb) {
        if (!m_boards.mayWrite())
            m_log << verb << ": no permission to write on the boards" << Qt::endl;
        return m_boards.mayWrite();
    }

    bool boardShown() {
        if (!m_boards.Current())
            m_log << "draw: no board is shown" << Qt::endl;
        return m_boards.Current() != nullptr;
    }

    // The board makes and announces the object exactly as from a paint box's mouse, at scale 1: a line or a shape
    // from the first point to the last, a stroke through them all, a text or a picture at the first.
    void draw(const BotAction& action) {
        // The action must carry at least one point; with a single point, down and up are the same
        // point.
        whiteboard::TDrawGesture gesture;
        gesture.kind = kindOf(action.tool);
        gesture.down = action.points.front();
        gesture.up = action.points.back();
        // Only freehand kinds keep every point; shapes and lines use just the first and last.
        if (whiteboard::isFreehand(gesture.kind))
            gesture.points.assign(action.points.begin(), action.points.end());
        whiteboard::TDrawDefaults defaults;
        // A number of 0 leaves every default as the board's own; any other number is used at once
        // as pen width, highlighter size and font size, with the action's colour for pen,
        // highlighter, background and font.
        const bool plainStroke = action.number == 0;
        if (!plainStroke) {
            defaults.DefaultPenColor = action.colour;
            defaults.DefaultPenWidth = action.number;
            defaults.DefaultHighliteColor = action.colour;
            defaults.DefaultHighliteSize = action.number;
            defaults.DefaultBackColor = action.colour;
            defaults.DefaultFont.Color = action.colour;
            defaults.DefaultFont.setSize(action.number);
        }
        if (action.tool == BotTool::Text)
            gesture.text = action.text;
        if (action.tool == BotTool::Image) {
            gesture.pictureFile = action.text;
            gesture.ctrl = true; // at the picture's own size
        }
        // Current() is not null here because run calls draw only after boardShown succeeded.
        if (!m_boards.Current()->Draw(gesture, defaults))
            m_log << "draw: nothing was drawn" << Qt::endl;
    }

    whiteboard::TXAuloraWhiteBoards& m_boards;
    QTextStream& m_log;
};

} // namespace

std::unique_ptr<TBotPart> makeBotBoards(protocol::TDM& tdm, QTextStream& log) {
    return std::make_unique<TBotBoards>(tdm, log);
}

} // namespace bot
