#pragma once
// TAuloraUserList: the participants column. It paints every TUserNode of a TParticipantModel as a 20-pixel
// row that expands into a 75-pixel card, and turns the mouse and the keyboard into calls on the model
// (selection, expansion) and into signals (microphone and webcam icon clicks). The entries' data and state
// rules live in the model; this control only draws them and hit-tests their parts. The model must outlive the
// control. Main thread only.

#include "session/ParticipantModel.h"

#include <QAbstractScrollArea>
#include <QFont>
#include <QImage>
#include <QPointer>

class QMenu;

namespace session::ui {

class TImageList;

/// Images of the microphone and webcam icons for their states; -1 shows the icon blank.
struct TUserListImages {
    int MikeRequestIndex = -1;
    int MikeSpeakIndex = -1;
    int MikeGrantedIndex = -1;
    int MikeForbiddenIndex = -1;
    int CamRequestIndex = -1;
    int CamGrantedIndex = -1;
    int CamBroadcastIndex = -1;
    int CamForbiddenIndex = -1;
};

/// The parts of an entry that react to the mouse or carry a hint.
enum class TEntryPart { None, Panel, Microphone, Camera, Motion, Sharing, Typing, Activity, MoreOptions };

class TAuloraUserList : public QAbstractScrollArea {
    Q_OBJECT
public:
    static constexpr int kRowHeight = 20;
    static constexpr int kCardHeight = 75;

    explicit TAuloraUserList(TParticipantModel& model, QWidget* parent = nullptr);

    TParticipantModel& model() const { return m_model; }
    /// The shared 16-pixel icons; not owned.
    void setImageList(const TImageList* list);
    void setImages(const TUserListImages& images);
    const TUserListImages& images() const { return m_images; }
    /// The menu offered for an entry (right click, "More Options"); not owned.
    void setUserMenu(QMenu* menu);
    QMenu* userMenu() const;

    /// The entry's panel in viewport coordinates (empty for entries not in the list).
    QRect entryRect(const TUserNode* entry) const;
    /// The rectangle of one part of an entry in viewport coordinates, whether shown or not.
    QRect partRect(const TUserNode* entry, TEntryPart part) const;
    /// The entry and its shown part under a viewport point.
    std::pair<TUserNode*, TEntryPart> hitTest(const QPoint& pos) const;
    /// The hint at a viewport point; empty where the list's own hint applies.
    QString hintAt(const QPoint& pos) const;

signals:
    /// The microphone icon of an entry was clicked.
    void mikeImageClicked(session::TUserNode* entry);
    /// The webcam icon of an entry was clicked.
    void camImageClicked(session::TUserNode* entry);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    bool viewportEvent(QEvent* event) override;

private:
    void updateScrollRange();
    int entryTop(const TUserNode* entry) const;
    QRect partRectAt(TEntryPart part, const QRect& panel) const;
    bool partShown(const TUserNode& entry, TEntryPart part) const;
    /// The panel receives the focus: it becomes the selected entry.
    void activate(TUserNode* entry);
    void scrollTo(const TUserNode* entry);
    void popupUserMenu(const QPoint& globalPos);

    void paintEntry(QPainter& p, const TUserNode& entry, const QRect& panel) const;
    void paintIcons(QPainter& p, const TUserNode& entry, const QRect& panel) const;
    void paintName(QPainter& p, const TUserNode& entry, const QRect& panel) const;
    void paintCard(QPainter& p, const TUserNode& entry, const QRect& panel) const;
    void drawIcon(QPainter& p, const QRect& place, int index) const;

    TParticipantModel& m_model;
    const TImageList* m_imageList = nullptr;
    TUserListImages m_images;
    QPointer<QMenu> m_userMenu;
    QFont m_nameFont;
    QFont m_smallFont;
    QFont m_badgeFont;
    QImage m_noFace;
    // What the left button went down on; a click fires only when it comes up on the same part.
    TUserNode* m_pressedEntry = nullptr;
    TEntryPart m_pressedPart = TEntryPart::None;
};

} // namespace session::ui
