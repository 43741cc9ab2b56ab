// The bot's whiteboard part: the board collection with no view, drawn on through the boards' models.

#include "bot/BotParts.h"

#include "protocol/TDM.h"
#include "whiteboard/WhiteBoards.h"

namespace bot {
namespace {

class TBotBoards : public TBotPart {
public:
    TBotBoards(protocol::TDM& tdm, QTextStream& log)
        : m_boards(tdm.addSubsystem<whiteboard::TXAuloraWhiteBoards>(tdm)), m_log(log) {}

    bool run(const BotAction& action) override {
        switch (action.kind) {
        case BotActionKind::Draw:
            draw(whiteboard::TPaintObjectKind::pkPencil, action.points);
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

private:
    // The board makes and announces the object exactly as from a paint box's mouse, at scale 1. Any tool of the
    // paint box draws this way: a line or a shape from the first point to the last, a stroke through them all.
    void draw(whiteboard::TPaintObjectKind tool, const QList<QPoint>& points) {
        whiteboard::TBoardModel* board = m_boards.Current();
        if (!board) {
            m_log << "draw: no board is shown" << Qt::endl;
            return;
        }
        if (!m_boards.mayWrite()) {
            m_log << "draw: no permission to write on the boards" << Qt::endl;
            return;
        }
        whiteboard::TDrawGesture gesture;
        gesture.kind = tool;
        gesture.down = points.front();
        gesture.up = points.back();
        if (whiteboard::isFreehand(tool))
            gesture.points.assign(points.begin(), points.end());
        board->Draw(gesture, m_defaults);
    }

    whiteboard::TXAuloraWhiteBoards& m_boards;
    QTextStream& m_log;
    whiteboard::TDrawDefaults m_defaults;
};

} // namespace

std::unique_ptr<TBotPart> makeBotBoards(protocol::TDM& tdm, QTextStream& log) {
    return std::make_unique<TBotBoards>(tdm, log);
}

} // namespace bot
