#pragma once
// TBoardHost: the boards themselves, as the board collection's message side drives them. A board is a paint box,
// which is a widget, so the core reaches it only through this interface; ui::TWhiteBoardBoxes implements it.
// Boards are named by their server-assigned index. Main thread only.

#include "whiteboard/PaintTypes.h"

#include <QImage>
#include <QString>

#include <cstdint>
#include <span>

namespace whiteboard {

class TXAuloraWhiteBoards;

/// Everything a board is created with (codes 156 and 159).
struct TBoardInfo {
    int index = 0;
    quint32 presentationId = 0;
    int slideNo = 0;
    int creatorId = 0;
    /// Design size; a decoded picture of a loaded board replaces it.
    int width = 0;
    int height = 0;
    TColor backColor = kColorWhite;
    bool markupVisible = true;
    QString title;
    /// The decoded background; null when none came or it did not decode.
    QImage picture;
    bool useSmoothing = true;
    bool enablePencilWidth = true;
};

class TBoardHost {
public:
    virtual ~TBoardHost() = default;

    /// The collection the boards report their events to; nullptr while it goes away.
    virtual void attach(TXAuloraWhiteBoards* boards) = 0;

    /// Uses the board with that index, or creates it (hidden, behind the others); then sets whether its content
    /// has arrived and, with a picture and loaded, its background. True when it was created.
    virtual bool addOrGetBoard(const TBoardInfo& info, bool loaded, bool makeCurrent) = 0;
    virtual bool hasBoard(int index) const = 0;
    virtual int count() const = 0;
    virtual bool boardLoaded(int index) const = 0;
    /// The index of the board shown, 0 when none is.
    virtual int currentIndex() const = 0;
    /// Shows the board with that index and hides the one shown before; an unknown index shows none.
    virtual void setCurrentIndex(int index) = 0;
    virtual void removeByIndex(int index) = 0;
    /// Removes every board but the one with that index, wherever it stands.
    virtual void removeAllExcept(int index) = 0;
    virtual void removeAll() = 0;

    /// A received object stream for (userId, objectId), created when the board lacks it. False when the board is
    /// unknown or the stream is malformed.
    virtual bool applyObject(int board, std::span<const std::uint8_t> stream, int userId, int objectId,
                             bool redraw) = 0;
    virtual void deleteObject(int board, int userId, int objectId) = 0;
    /// To the front (-1) or to a position, without announcing it again.
    virtual void moveObject(int board, int objectId, int moveTo, int userId) = 0;
    /// Draws the board again after objects were applied without redrawing.
    virtual void refresh(int board) = 0;
    virtual void setMarkupVisible(int board, bool visible) = 0;
    /// Frees every object of the board without announcing it.
    virtual void eraseMarkup(int board) = 0;
    /// A remote pointer at board coordinates on the shown board.
    virtual void showPointer(int board, int x, int y, int pointerIndex) = 0;
    /// Read-only boards take no input and return to browse mode.
    virtual void setReadOnly(bool readOnly) = 0;
};

} // namespace whiteboard
