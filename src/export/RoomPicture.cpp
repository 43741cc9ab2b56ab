/*
 * Draws a playback's room into one fixed-size RGB32 image for each video frame. Board and share
 * signals only mark the picture changed through touch(); picture() redraws only when that mark is
 * set and then clears it, so many frames between two events cost one draw. currentChanged moves
 * the board connections to the newly shown board, rebuilds the scene and emits boardShown. draw()
 * prefers a viewed shared screen over the board and always paints the caption bar last, across the
 * bottom.
 */
#include "export/RoomPicture.h"

#include "appshare/AppShareSession.h"
#include "appshare/FrameBitmap.h"
#include "whiteboard/BoardModel.h"
#include "whiteboard/PointerImages.h"

#include <QPainter>

namespace exporting {

namespace {

const QColor kBackdrop(32, 34, 38);
const QColor kCaptionBar(18, 19, 22);
const QColor kCaptionText(235, 235, 235);
const QColor kSpeakerText(120, 210, 140);
// The caption bar takes this share of the height, and at least kMinCaptionPixels.
constexpr int kCaptionShare = 20;
constexpr int kMinCaptionPixels = 20;

} // namespace

// The image is allocated once at the output size and every draw overwrites it in place; pointer
// images are masked once here so drawBoard only copies them.
TRoomPicture::TRoomPicture(QSize size) : m_size(size), m_picture(size, QImage::Format_RGB32) {
    for (const QImage& image : whiteboard::boardPointerImages())
        m_pointers.push_back(whiteboard::maskedPointer(image));
}

TRoomPicture::~TRoomPicture() = default;

void TRoomPicture::watchShare(const appshare::TAppShareSession& share) {
    // Kept as a raw pointer, so the share session must outlive this picture. Its signals only mark
    // a change; the frame itself is read from the share when draw() runs.
    m_share = &share;
    for (auto signal : {&appshare::TAppShareSession::viewerStarted, &appshare::TAppShareSession::viewerTitleChanged})
        connect(&share, signal, this, [this] { touch(); });
    connect(&share, &appshare::TAppShareSession::frameApplied, this, [this] { touch(); });
    connect(&share, &appshare::TAppShareSession::viewerStopped, this, [this] { touch(); });
}

void TRoomPicture::setSpeakers(const QString& names) {
    // The exporter calls this before every frame, so comparing first keeps an unchanged speaker
    // list from forcing a redraw each time.
    if (names != m_speakers) {
        m_speakers = names;
        touch();
    }
}

void TRoomPicture::boardRemoved(whiteboard::TBoardModel& board) {
    // Losing the shown board falls back to none, which drops its connections and scene before the
    // model is gone.
    if (&board == m_board)
        currentChanged(nullptr);
}

void TRoomPicture::currentChanged(whiteboard::TBoardModel* board) {
    // The same board again changes nothing and emits no boardShown, so an export starts a chapter
    // only on a real switch.
    if (board == m_board)
        return;
    // The old board's connections are cut first, so its late signals cannot invalidate a scene
    // that now holds another board.
    for (const auto& c : m_boardSignals)
        disconnect(c);
    m_boardSignals.clear();
    m_board = board;
    // The old board's pointer is hidden until the new board reports one.
    m_pointerIndex = -1;
    touch();
    if (board) {
        using M = whiteboard::TBoardModel;
        const auto redraw = [this] { touch(); };
        m_boardSignals.push_back(connect(board, &M::changed, this, redraw));
        // A changed or removed object invalidates only its own area in the scene, unlike the three
        // signals below, which rebuild it whole.
        m_boardSignals.push_back(connect(board, &M::objectChanged, this, [this](const whiteboard::TPaintObject& o) {
            m_scene.objectInvalidated(o);
            touch();
        }));
        m_boardSignals.push_back(connect(board, &M::objectRemoving, this, [this](whiteboard::TPaintObject* o) {
            m_scene.objectRemoved(*o);
            touch();
        }));
        for (auto all : {&M::cleared, &M::restyled, &M::backgroundChanged})
            m_boardSignals.push_back(connect(board, all, this, [this] {
                resetScene();
                touch();
            }));
        m_boardSignals.push_back(connect(board, &M::markupChanged, this, redraw));
        // Runs after m_board is set, since resetScene reads the background from it.
        resetScene();
    } else {
        // With no board only the backdrop and caption are drawn, unless a share is being viewed.
        m_scene.release();
    }
    emit boardShown(board);
}

// The whole board is drawn again: another board, background or stroke style.
void TRoomPicture::resetScene() {
    // Needs m_board to be non-null; both callers reach it only while a board is shown.
    m_scene.release();
    m_scene.setBackground(m_board->BackgroundPicture());
    m_scene.invalidateAll();
}

void TRoomPicture::showPointer(whiteboard::TBoardModel& board, int x, int y, int pointerIndex) {
    if (&board != m_board)
        return;
    // Kept in board units; drawBoard scales it with the board at each draw.
    m_pointer = QPoint(x, y);
    m_pointerIndex = pointerIndex;
    touch();
}

QRect TRoomPicture::stage() const {
    // At 1280x720 the bar is 720 / 20 = 36 pixels and the stage 1280x684; at 160x120 the share
    // gives 6, so the 20-pixel minimum holds.
    const int bar = std::max(kMinCaptionPixels, m_size.height() / kCaptionShare);
    return QRect(0, 0, m_size.width(), m_size.height() - bar);
}

QRect TRoomPicture::fitted(const QRect& area, const QSize& picture) {
    if (picture.isEmpty())
        return area;
    // Example: a 1024x768 picture in a 1280x684 area scales to 912x684 and is placed at x 184, y
    // 0.
    const QSize size = picture.scaled(area.size(), Qt::KeepAspectRatio);
    return QRect(area.x() + (area.width() - size.width()) / 2, area.y() + (area.height() - size.height()) / 2,
                 size.width(), size.height());
}

const QImage& TRoomPicture::picture() {
    if (m_changed)
        draw();
    // Cleared even when nothing was drawn, so the exporter must read changed() before calling
    // this.
    m_changed = false;
    return m_picture;
}

void TRoomPicture::draw() {
    m_picture.fill(kBackdrop);
    QPainter p(&m_picture);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    QString title;
    if (m_share && m_share->viewing() && m_share->picture()) {
        const QImage screen = appshare::frameImage(*m_share->picture());
        p.drawImage(fitted(stage(), screen.size()), screen);
        title = m_share->viewTitle();
    } else if (m_board) {
        drawBoard(p);
        title = m_board->BoardTitle;
    }
    drawCaption(p, title);
}

void TRoomPicture::drawBoard(QPainter& p) {
    const QRect area = fitted(stage(), m_board->DesignSize());
    // The design size is clamped to 1 so an empty size cannot divide by zero.
    const double sx = double(area.width()) / std::max(1, m_board->DesignSize().width());
    const double sy = double(area.height()) / std::max(1, m_board->DesignSize().height());
    m_scene.setSize(area.size());
    m_scene.setScale(sx, sy);
    m_scene.setBackColor(m_board->BackColor());
    m_scene.setObjectsVisible(m_board->MarkupVisible());
    p.drawImage(area.topLeft(), m_scene.updateAll(m_board->Objects()));
    // An index outside the masked images draws no pointer.
    if (m_pointerIndex >= 0 && std::size_t(m_pointerIndex) < m_pointers.size()) {
        // The hotspot is subtracted so the pointer image's tip, not its corner, lands on the
        // scaled point.
        const QPoint at(area.x() + int(std::lround(m_pointer.x() * sx)) - whiteboard::kPointerHotspot,
                        area.y() + int(std::lround(m_pointer.y() * sy)) - whiteboard::kPointerHotspot);
        p.drawImage(at, m_pointers[std::size_t(m_pointerIndex)]);
    }
}

void TRoomPicture::drawCaption(QPainter& p, const QString& left) {
    // QRect::bottom() is the stage's last row, so the bar starts just below it and fills the rest
    // of the height.
    const QRect bar(0, stage().bottom() + 1, m_size.width(), m_size.height() - stage().height());
    p.fillRect(bar, kCaptionBar);
    QFont font = p.font();
    // Half the bar height, at least 10 pixels: 18 pixels at 720p, with a margin of 18 on each
    // side.
    font.setPixelSize(std::max(10, bar.height() / 2));
    p.setFont(font);
    const int margin = bar.height() / 2;
    const QRect text = bar.adjusted(margin, 0, -margin, 0);
    QString speaking;
    if (!m_speakers.isEmpty())
        speaking = QStringLiteral("Speaking: ") + m_speakers;
    // The speakers are measured first and drawn whole; the title is elided to the width left over,
    // which is never below zero.
    const int rightWidth = p.fontMetrics().horizontalAdvance(speaking);
    p.setPen(kSpeakerText);
    p.drawText(text, Qt::AlignRight | Qt::AlignVCenter, speaking);
    p.setPen(kCaptionText);
    const QString shown =
        p.fontMetrics().elidedText(left, Qt::ElideRight, std::max(0, text.width() - rightWidth - margin));
    p.drawText(text, Qt::AlignLeft | Qt::AlignVCenter, shown);
}

} // namespace exporting
