#pragma once
// TRoomPicture: the room of a playback drawn into one picture for a video, without widgets. It is the board
// collection's view (it learns the board shown and the remote pointer as the paint boxes do) and follows the
// shared screen. The layout: a shared screen while one runs, the board shown otherwise, fitted into the area above
// a caption bar; the bar names the board or the share on the left and who is talking on the right. Recordings
// carry no webcam pictures (they travel on their own connections), so there is no place for them.
//
// The board is drawn as the paint boxes draw it, by a board scene kept between pictures: a new stroke is drawn on
// top of the pixels already there, a changed or removed object repaints only the area it covered, and a pointer
// move or a new caption costs a copy. Main thread only.

#include "whiteboard/BoardScene.h"
#include "whiteboard/BoardView.h"

#include <QImage>
#include <QMetaObject>
#include <QObject>

#include <vector>

namespace appshare {
class TAppShareSession;
}

namespace exporting {

class TRoomPicture : public QObject, public whiteboard::TBoardView {
    Q_OBJECT
public:
    explicit TRoomPicture(QSize size);
    ~TRoomPicture() override;

    /// Follows the shared screen of this session.
    void watchShare(const appshare::TAppShareSession& share);
    /// Who is talking, as the caption shows it; empty for nobody.
    void setSpeakers(const QString& names);

    /// Something shown changed since the last picture().
    bool changed() const { return m_changed; }
    /// The picture as the room stands, drawn again only when something changed.
    const QImage& picture();
    whiteboard::TBoardModel* board() const { return m_board; }

    /// The area above the caption bar, where the board or the share goes.
    QRect stage() const;
    /// A picture of this size fitted into the area: as large as it fits with its aspect kept, centred.
    static QRect fitted(const QRect& area, const QSize& picture);

    // whiteboard::TBoardView
    void attach(whiteboard::TXAuloraWhiteBoards*) override {}
    void boardAdded(const std::shared_ptr<whiteboard::TBoardModel>&) override {}
    void boardRemoved(whiteboard::TBoardModel& board) override;
    void currentChanged(whiteboard::TBoardModel* board) override;
    void showPointer(whiteboard::TBoardModel& board, int x, int y, int pointerIndex) override;
    void setReadOnly(bool) override {}

signals:
    /// Another board is shown (nullptr: none); an export starts a chapter there.
    void boardShown(whiteboard::TBoardModel* board);

private:
    void touch() { m_changed = true; }
    void draw();
    void drawBoard(QPainter& p);
    void resetScene();
    void drawCaption(QPainter& p, const QString& left);

    const QSize m_size;
    QImage m_picture;
    bool m_changed = true;
    whiteboard::TBoardModel* m_board = nullptr;
    std::vector<QMetaObject::Connection> m_boardSignals;
    whiteboard::TBoardScene m_scene; ///< the board shown, fitted to the stage
    QPoint m_pointer;                ///< in board units
    int m_pointerIndex = -1;
    std::vector<QImage> m_pointers;
    const appshare::TAppShareSession* m_share = nullptr;
    QString m_speakers;
};

} // namespace exporting
