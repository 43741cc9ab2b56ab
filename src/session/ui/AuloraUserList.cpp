/*
 * Paints a scrollable column of participant entries taken from a TParticipantModel, each one a
 * collapsed row or, when expanded, a taller card, and turns mouse and key input into model calls
 * and the two icon-click signals. No layout is cached. entryTop, hitTest, paintEvent and
 * updateScrollRange each walk the model in order and add up kRowHeight or kCardHeight per entry,
 * so they must keep agreeing on the heights. partRectAt places each icon against the panel's right
 * edge and partShown decides whether it is present, and painting, hit testing and the name's width
 * all consult that pair. A left click is recorded on press and acted on only at release over the
 * same part.
 */
#include "session/ui/AuloraUserList.h"

#include "session/ui/ImageList.h"

#include <QCoreApplication>
#include <QFile>
#include <QHelpEvent>
#include <QMenu>
#include <QPainter>
#include <QScrollBar>
#include <QToolTip>

#include <algorithm>

namespace session::ui {
namespace {

// Icon rectangles are squares of the image list's icon size, so hit areas match the drawn images.
constexpr int kIcon = TImageList::kIconSize;
constexpr int kIconTop = 2;
// Offsets of the row's icons from the panel's right edge.
constexpr int kMicrophoneRight = 17;
constexpr int kIconStep = 17;
constexpr int kHandNumberWidth = 10;
constexpr int kTextIconStep = 18;
// The card.
constexpr QRect kPictureFrame(4, 21, 62, 47);
// The picture box is the frame shrunk by one pixel on each side (4+1, 21+1, 62-2, 47-2), leaving
// the frame's outline around it.
constexpr QRect kPicture(5, 22, 60, 45);
constexpr int kCardTextLeft = 70;
constexpr int kRoleTop = 20;
constexpr int kBadgeWidth = 45;
constexpr int kBadgeHeight = 13;
// Measured from the panel's top, exclusive: a 13-pixel badge covers y 58 to 70 of the 75-pixel
// card.
constexpr int kBadgeBottom = 71;
constexpr int kBadgeRightMargin = 4;

const QColor kSelectedColor(232, 232, 232);
const QColor kSilver(192, 192, 192);
const QColor kOnlineBadge(202, 0, 0);
const QColor kPictureGround(248, 248, 248);
const QColor kMaroon(128, 0, 0);

// States 1 to 4 are the ones with an icon and a hint. This check also keeps the five-entry hint
// tables below from being indexed out of range.
bool inStateRange(int state) {
    return state >= 1 && state <= 4;
}

// Returns -1 for a status with no image, and drawIcon then leaves the place blank.
int microphoneImage(const TUserListImages& i, TMicrophoneStatus s) {
    switch (s) {
    case TMicrophoneStatus::msRequesting:
        return i.MikeRequestIndex;
    case TMicrophoneStatus::msGranted:
        return i.MikeGrantedIndex;
    case TMicrophoneStatus::msForbidden:
        return i.MikeForbiddenIndex;
    case TMicrophoneStatus::msSpeaking:
        return i.MikeSpeakIndex;
    default:
        return -1;
    }
}

int cameraImage(const TUserListImages& i, TCameraStatus s) {
    switch (s) {
    case TCameraStatus::csRequesting:
        return i.CamRequestIndex;
    case TCameraStatus::csGranted:
        return i.CamGrantedIndex;
    case TCameraStatus::csForbidden:
        return i.CamForbiddenIndex;
    case TCameraStatus::csBroadcast:
        return i.CamBroadcastIndex;
    default:
        return -1;
    }
}

QString microphoneHint(TMicrophoneStatus s) {
    // Entry 0 is a placeholder, so a status value indexes the table directly. The strings are only
    // marked for translation under the class's context, which lets tr() at the return find them.
    static const char* const kHints[] = {
        "", QT_TRANSLATE_NOOP("session::ui::TAuloraUserList", "The user is requesting a microphone"),
        QT_TRANSLATE_NOOP("session::ui::TAuloraUserList", "The user is allowed to speak"),
        QT_TRANSLATE_NOOP("session::ui::TAuloraUserList", "The user's microphone is forbidden."),
        QT_TRANSLATE_NOOP("session::ui::TAuloraUserList", "The user is currently speaking")};
    return inStateRange(int(s)) ? TAuloraUserList::tr(kHints[int(s)]) : QString();
}

QString cameraHint(TCameraStatus s) {
    static const char* const kHints[] = {
        "", QT_TRANSLATE_NOOP("session::ui::TAuloraUserList", "The user is requesting to start his/her webcam"),
        QT_TRANSLATE_NOOP("session::ui::TAuloraUserList", "The user is given a webcam access"),
        QT_TRANSLATE_NOOP("session::ui::TAuloraUserList", "The user's webcam is forbidden"),
        QT_TRANSLATE_NOOP("session::ui::TAuloraUserList", "The user is broadcasting video")};
    return inStateRange(int(s)) ? TAuloraUserList::tr(kHints[int(s)]) : QString();
}

// Only statuses 1 and 2 carry a hint; any other value gives an empty string, so the list's own
// tooltip applies.
QString sharingHint(int status) {
    if (status == 1)
        return TAuloraUserList::tr("The user is sharing his desktop (or an application)");
    if (status == 2)
        return TAuloraUserList::tr("The user has been given a remote control. ");
    return {};
}

// A result of -1 means no sharing icon. partShown tests for >= 0, so hit testing and painting
// agree.
int sharingImage(int status) {
    return status == 1 ? images::kSharing : status == 2 ? images::kRemoteControl : -1;
}

int typingImage(int status) {
    return status == 1 ? images::kTyping : status == 2 ? images::kTypingSecond : -1;
}

// The SansSerif style hint gives a fallback family where Tahoma is not installed.
QFont tahoma(qreal points) {
    QFont font(QStringLiteral("Tahoma"));
    font.setStyleHint(QFont::SansSerif);
    font.setPointSizeF(points);
    return font;
}

} // namespace

// If the fallback picture is absent from the application directory, m_noFace stays null and cards
// without a picture show only the empty frame.
TAuloraUserList::TAuloraUserList(TParticipantModel& model, QWidget* parent)
    : QAbstractScrollArea(parent), m_model(model), m_nameFont(tahoma(8)), m_smallFont(tahoma(7)),
      m_badgeFont(QStringLiteral("Arial")) {
    m_badgeFont.setStyleHint(QFont::SansSerif);
    m_badgeFont.setPointSizeF(7);
    m_badgeFont.setBold(true);
    m_badgeFont.setItalic(true);
    const QString noFace = QCoreApplication::applicationDirPath() + QStringLiteral("/noface.jpg");
    if (QFile::exists(noFace))
        m_noFace.load(noFace);

    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setFocusPolicy(Qt::StrongFocus);
    QPalette pal = viewport()->palette();
    pal.setColor(QPalette::Base, Qt::white);
    pal.setColor(QPalette::Window, Qt::white);
    viewport()->setPalette(pal);
    viewport()->setMouseTracking(true);
    // One scroll-bar arrow step moves exactly one collapsed row.
    verticalScrollBar()->setSingleStep(kRowHeight);

    // After a layout change the pressed entry may no longer be in the model. Keeping the pointer
    // would let a later release compare against a stale entry, so it is dropped when indexOf no
    // longer finds it. Expansion or count changes alter the total height, hence the new scroll
    // range.
    connect(&m_model, &TParticipantModel::layoutChanged, this, [this] {
        if (m_pressedEntry && m_model.indexOf(m_pressedEntry) < 0)
            m_pressedEntry = nullptr;
        updateScrollRange();
        viewport()->update();
    });
    // Repaints only the changed entry's panel rather than the whole viewport.
    connect(&m_model, &TParticipantModel::entryChanged, this,
            [this](TUserNode* entry) { viewport()->update(entryRect(entry)); });
    updateScrollRange();
}

void TAuloraUserList::setImageList(const TImageList* list) {
    m_imageList = list;
    viewport()->update();
}

void TAuloraUserList::setImages(const TUserListImages& images) {
    m_images = images;
    viewport()->update();
}

void TAuloraUserList::setUserMenu(QMenu* menu) {
    m_userMenu = menu;
}

QMenu* TAuloraUserList::userMenu() const {
    return m_userMenu;
}

// Returns the entry's top in content coordinates (before scrolling) by summing the heights of the
// entries above it. For example, two collapsed rows give a third entry a top of 40. Returns -1
// when the entry is not in the model. The walk is linear in the entry count.
int TAuloraUserList::entryTop(const TUserNode* entry) const {
    int top = 0;
    for (int i = 0; i < m_model.participantCount(); ++i) {
        const TUserNode* e = m_model.entryAt(i);
        if (e == entry)
            return top;
        top += e->isExpanded() ? kCardHeight : kRowHeight;
    }
    return -1;
}

// Subtracting the scroll value turns content coordinates into viewport coordinates. A missing
// entry yields a null rectangle, which partRect checks for.
QRect TAuloraUserList::entryRect(const TUserNode* entry) const {
    const int top = entryTop(entry);
    if (top < 0)
        return {};
    const int height = entry->isExpanded() ? kCardHeight : kRowHeight;
    return QRect(0, top - verticalScrollBar()->value(), viewport()->width(), height);
}

// For a panel 200 pixels wide, right is 200. The microphone sits at x 183, the camera at 166,
// motion at 200-17-34 = 149, sharing at 149-10-18 = 121, typing at 103 and activity at 85. The
// extra kHandNumberWidth between motion and sharing leaves room for the hand number. Every icon
// sits 2 pixels below the panel top.
QRect TAuloraUserList::partRectAt(TEntryPart part, const QRect& panel) const {
    const int right = panel.right() + 1;
    const int motionLeft = right - kMicrophoneRight - 2 * kIconStep;
    const int sharingLeft = motionLeft - kHandNumberWidth - kTextIconStep;
    auto icon = [&](int left) { return QRect(left, panel.top() + kIconTop, kIcon, kIcon); };
    switch (part) {
    case TEntryPart::Panel:
        return panel;
    case TEntryPart::Microphone:
        return icon(right - kMicrophoneRight);
    case TEntryPart::Camera:
        return icon(right - kMicrophoneRight - kIconStep);
    case TEntryPart::Motion:
        return icon(motionLeft);
    case TEntryPart::Sharing:
        return icon(sharingLeft);
    case TEntryPart::Typing:
        return icon(sharingLeft - kTextIconStep);
    case TEntryPart::Activity:
        return icon(sharingLeft - 2 * kTextIconStep);
    // The link's bottom lines up with the picture's bottom (kPicture.bottom()+1 = 67 below the
    // panel top). Its width is the advance of the translated label, so the hit area matches the
    // text paintCard draws.
    case TEntryPart::MoreOptions: {
        const QFontMetrics fm(m_smallFont);
        const int height = fm.height();
        return QRect(panel.left() + kCardTextLeft, panel.top() + kPicture.bottom() + 1 - height,
                     fm.horizontalAdvance(tr("More Options")), height);
    }
    case TEntryPart::None:
        break;
    }
    return {};
}

// Returns a null rectangle for an entry the model does not hold.
QRect TAuloraUserList::partRect(const TUserNode* entry, TEntryPart part) const {
    const QRect panel = entryRect(entry);
    return panel.isNull() ? QRect() : partRectAt(part, panel);
}

// Hidden parts are not hit-tested, so their area counts as the plain panel. "More Options" exists
// only on expanded cards.
bool TAuloraUserList::partShown(const TUserNode& entry, TEntryPart part) const {
    switch (part) {
    case TEntryPart::Panel:
        return true;
    case TEntryPart::Microphone:
        return inStateRange(int(entry.microphoneStatus()));
    case TEntryPart::Camera:
        return inStateRange(int(entry.cameraStatus()));
    case TEntryPart::Motion:
        return entry.motionIconVisible();
    case TEntryPart::Sharing:
        return sharingImage(entry.appShareStatus()) >= 0;
    case TEntryPart::Typing:
        return typingImage(entry.typingStatus()) >= 0;
    case TEntryPart::Activity:
        return entry.activityImageIndex() >= 0;
    case TEntryPart::MoreOptions:
        return entry.isExpanded();
    case TEntryPart::None:
        break;
    }
    return false;
}

// Walks the entries from the scrolled top and stops once an entry starts below the point. Inside
// the hit panel, parts are tried in a fixed order and the first shown part containing the point
// wins. A point inside a panel but on no shown part gives Panel; a point below every entry gives a
// null entry with None.
std::pair<TUserNode*, TEntryPart> TAuloraUserList::hitTest(const QPoint& pos) const {
    int top = -verticalScrollBar()->value();
    for (int i = 0; i < m_model.participantCount() && top <= pos.y(); ++i) {
        TUserNode* entry = m_model.entryAt(i);
        const QRect panel(0, top, viewport()->width(), entry->isExpanded() ? kCardHeight : kRowHeight);
        // The running top advances for every entry passed, hit or not, so later panels get the
        // right position.
        top = panel.bottom() + 1;
        if (!panel.contains(pos))
            continue;
        for (const TEntryPart part :
             {TEntryPart::Microphone, TEntryPart::Camera, TEntryPart::Motion, TEntryPart::Sharing, TEntryPart::Typing,
              TEntryPart::Activity, TEntryPart::MoreOptions})
            if (partShown(*entry, part) && partRectAt(part, panel).contains(pos))
                return {entry, part};
        return {entry, TEntryPart::Panel};
    }
    return {nullptr, TEntryPart::None};
}

// Panel, Motion, MoreOptions and None give an empty hint. The entry is dereferenced only for parts
// that imply hitTest found one.
QString TAuloraUserList::hintAt(const QPoint& pos) const {
    const auto [entry, part] = hitTest(pos);
    switch (part) {
    case TEntryPart::Microphone:
        return microphoneHint(entry->microphoneStatus());
    case TEntryPart::Camera:
        return cameraHint(entry->cameraStatus());
    case TEntryPart::Sharing:
        return sharingHint(entry->appShareStatus());
    case TEntryPart::Typing:
        return tr("The user is typing a message");
    case TEntryPart::Activity:
        return tr("Indicates that the content is already on the user's screen");
    default:
        return {};
    }
}

// The range is the content height minus the viewport height, never below 0. For example, ten
// collapsed rows (200 pixels) in a 150-pixel viewport scroll from 0 to 50; if everything fits, the
// range is 0 to 0.
void TAuloraUserList::updateScrollRange() {
    int total = 0;
    for (int i = 0; i < m_model.participantCount(); ++i)
        total += m_model.entryAt(i)->isExpanded() ? kCardHeight : kRowHeight;
    const int visible = viewport()->height();
    verticalScrollBar()->setPageStep(visible);
    verticalScrollBar()->setRange(0, std::max(0, total - visible));
}

void TAuloraUserList::resizeEvent(QResizeEvent* event) {
    QAbstractScrollArea::resizeEvent(event);
    // A new viewport height changes both the page step and the maximum.
    updateScrollRange();
}

// A wheel notch (120) moves ten pixels, half a row, as the list always has.
void TAuloraUserList::wheelEvent(QWheelEvent* event) {
    QScrollBar* bar = verticalScrollBar();
    // Wheel movement away from the user gives a positive delta and scrolls up. The scroll bar
    // clamps the value, so overscrolling stops at either end.
    bar->setValue(bar->value() - event->angleDelta().y() / 12);
    event->accept();
}

// When the entry is already selected, re-selecting it through the model is skipped and only its
// selected look is restored, since focusOutEvent clears that look without changing the selection.
void TAuloraUserList::activate(TUserNode* entry) {
    if (m_model.selected() == entry)
        entry->setSelected(true);
    else
        m_model.select(entry);
    setFocus(Qt::OtherFocusReason);
}

void TAuloraUserList::popupUserMenu(const QPoint& globalPos) {
    if (m_userMenu)
        m_userMenu->popup(globalPos);
}

// Any button selects the entry. Only the left button arms a click, and the right button opens the
// user menu at the cursor. Presses on empty space below the entries do nothing.
void TAuloraUserList::mousePressEvent(QMouseEvent* event) {
    const auto [entry, part] = hitTest(event->position().toPoint());
    if (!entry)
        return;
    activate(entry);
    if (event->button() == Qt::LeftButton) {
        m_pressedEntry = entry;
        m_pressedPart = part;
    } else if (event->button() == Qt::RightButton) {
        popupUserMenu(event->globalPosition().toPoint());
    }
}

void TAuloraUserList::mouseReleaseEvent(QMouseEvent* event) {
    const auto [entry, part] = hitTest(event->position().toPoint());
    // A click needs the left button to come up over the same entry and the same part it went down
    // on. Releasing on a different icon of the same entry is not a click.
    const bool click = event->button() == Qt::LeftButton && entry && entry == m_pressedEntry && part == m_pressedPart;
    // The press state is cleared before acting, so every release ends the press whatever it hits.
    m_pressedEntry = nullptr;
    m_pressedPart = TEntryPart::None;
    if (!click)
        return;
    if (part == TEntryPart::Microphone) {
        emit mikeImageClicked(entry);
    } else if (part == TEntryPart::Camera) {
        emit camImageClicked(entry);
    } else if (part == TEntryPart::MoreOptions) {
        // The menu opens left-aligned 2 pixels under the link, mapped from viewport to screen
        // coordinates.
        const QRect link = partRect(entry, part);
        popupUserMenu(viewport()->mapToGlobal(QPoint(link.left(), link.bottom() + 2)));
    }
}

// A double click toggles the card open or closed and always selects through the model, bypassing
// activate.
void TAuloraUserList::mouseDoubleClickEvent(QMouseEvent* event) {
    const auto [entry, part] = hitTest(event->position().toPoint());
    // The second release of a double click is not a click of its own.
    m_pressedEntry = nullptr;
    m_pressedPart = TEntryPart::None;
    if (!entry)
        return;
    entry->setExpanded(!entry->isExpanded());
    m_model.select(entry);
    setFocus(Qt::OtherFocusReason);
}

void TAuloraUserList::mouseMoveEvent(QMouseEvent* event) {
    const auto [entry, part] = hitTest(event->position().toPoint());
    // The pointing hand marks the clickable icons and the link. Sharing counts only in state 2.
    // The entry is dereferenced only after part is Sharing, which implies a hit.
    const bool link = part == TEntryPart::Microphone || part == TEntryPart::Camera || part == TEntryPart::MoreOptions ||
                      (part == TEntryPart::Sharing && entry->appShareStatus() == 2);
    if (link)
        viewport()->setCursor(Qt::PointingHandCursor);
    else
        viewport()->unsetCursor();
}

// Scrolls as little as needed. An entry above the view is aligned to the top and one below to the
// bottom: with a 100-pixel viewport at value 0, an entry at 100 of height 20 moves the value to
// 20.
void TAuloraUserList::scrollTo(const TUserNode* entry) {
    const int top = entryTop(entry);
    const int height = entry->isExpanded() ? kCardHeight : kRowHeight;
    QScrollBar* bar = verticalScrollBar();
    if (top < bar->value())
        bar->setValue(top);
    else if (top + height > bar->value() + viewport()->height())
        bar->setValue(top + height - viewport()->height());
}

void TAuloraUserList::keyPressEvent(QKeyEvent* event) {
    TUserNode* selected = m_model.selected();
    switch (event->key()) {
    // Toggling the expansion changes the entry's height, so it is scrolled back fully into view
    // afterwards.
    case Qt::Key_Return:
    case Qt::Key_Enter:
        if (selected) {
            selected->setExpanded(!selected->isExpanded());
            selected->setSelected(true);
            scrollTo(selected);
        }
        return;
    case Qt::Key_Up:
    case Qt::Key_Down: {
        const int step = event->key() == Qt::Key_Up ? -1 : 1;
        // Steps one entry and clamps at both ends, so Up on the first entry stays put. An index
        // below zero, as when nothing is selected, clamps to the first entry.
        const int index = std::clamp(m_model.indexOf(selected) + step, 0, m_model.participantCount() - 1);
        if (index >= 0) {
            activate(m_model.entryAt(index));
            scrollTo(m_model.entryAt(index));
        }
        return;
    }
    default:
        // Other keys, such as Page Up and Page Down, fall through to the scroll area's own
        // scrolling.
        QAbstractScrollArea::keyPressEvent(event);
    }
}

void TAuloraUserList::focusInEvent(QFocusEvent* event) {
    QAbstractScrollArea::focusInEvent(event);
    // Restores the selected look that focusOutEvent removed.
    if (TUserNode* selected = m_model.selected())
        selected->setSelected(true);
}

// Losing the focus takes the selected look away but keeps the selection; a popup (the entry menu) does not.
void TAuloraUserList::focusOutEvent(QFocusEvent* event) {
    QAbstractScrollArea::focusOutEvent(event);
    // A popup taking focus, such as the user menu, keeps the highlight.
    if (event->reason() == Qt::PopupFocusReason)
        return;
    if (TUserNode* selected = m_model.selected())
        selected->setSelected(false);
}

// Tooltips are resolved per point. Where the point has no hint, the widget's own toolTip is used,
// and returning true stops the base class from showing one of its own.
bool TAuloraUserList::viewportEvent(QEvent* event) {
    if (event->type() != QEvent::ToolTip)
        return QAbstractScrollArea::viewportEvent(event);
    const auto* help = static_cast<QHelpEvent*>(event);
    QString hint = hintAt(help->pos());
    if (hint.isEmpty())
        hint = toolTip();
    if (hint.isEmpty())
        QToolTip::hideText();
    else
        QToolTip::showText(help->globalPos(), hint, viewport());
    return true;
}

void TAuloraUserList::paintEvent(QPaintEvent* event) {
    QPainter p(viewport());
    p.fillRect(event->rect(), Qt::white);
    // Entries above the view are still walked to work out their tops, but the loop stops at the
    // first entry starting below the viewport.
    int top = -verticalScrollBar()->value();
    const int width = viewport()->width();
    for (int i = 0; i < m_model.participantCount() && top < viewport()->height(); ++i) {
        const TUserNode& entry = *m_model.entryAt(i);
        const QRect panel(0, top, width, entry.isExpanded() ? kCardHeight : kRowHeight);
        top = panel.bottom() + 1;
        // Only panels touching the exposed area are repainted, which keeps the per-entry updates
        // from entryChanged cheap.
        if (panel.intersects(event->rect()))
            paintEntry(p, entry, panel);
    }
}

void TAuloraUserList::paintEntry(QPainter& p, const TUserNode& entry, const QRect& panel) const {
    p.save();
    // The clip keeps rounded borders, text and icons from spilling into neighbouring entries. save
    // and restore keep it, and any render hints, from leaking into the next entry.
    p.setClipRect(panel);
    if (entry.isExpanded()) {
        p.fillRect(panel, Qt::white);
        // Round corners of min(width, height) / 7 in diameter, over all but the panel's last pixel row.
        const QRectF border(panel.left() + 0.5, panel.top() + 0.5, panel.width() - 1, kCardHeight - 2);
        const qreal radius = std::min(border.width(), border.height()) / 14.0;
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(kSilver);
        p.setBrush(entry.isSelected() ? kSelectedColor : QColor(Qt::white));
        p.drawRoundedRect(border, radius, radius);
        // Antialiasing is only for the rounded outline; the card's rectangles and text are drawn
        // without it.
        p.setRenderHint(QPainter::Antialiasing, false);
        // The card is painted first so the name and icons drawn afterwards lie on top of it.
        paintCard(p, entry, panel);
    } else {
        p.fillRect(panel, entry.isSelected() ? kSelectedColor : QColor(Qt::white));
    }
    paintName(p, entry, panel);
    paintIcons(p, entry, panel);
    p.restore();
}

// Does nothing without an image list or for a negative index, which is how "no image" is drawn.
void TAuloraUserList::drawIcon(QPainter& p, const QRect& place, int index) const {
    if (m_imageList && index >= 0)
        m_imageList->draw(p, place.topLeft(), index);
}

void TAuloraUserList::paintIcons(QPainter& p, const TUserNode& entry, const QRect& panel) const {
    if (partShown(entry, TEntryPart::Microphone))
        drawIcon(p, partRectAt(TEntryPart::Microphone, panel), microphoneImage(m_images, entry.microphoneStatus()));
    if (partShown(entry, TEntryPart::Camera))
        drawIcon(p, partRectAt(TEntryPart::Camera, panel), cameraImage(m_images, entry.cameraStatus()));
    if (partShown(entry, TEntryPart::Motion))
        drawIcon(p, partRectAt(TEntryPart::Motion, panel), entry.motionImageIndex());
    // These three skip partShown because it tests the same image index that drawIcon already
    // ignores when it is negative.
    drawIcon(p, partRectAt(TEntryPart::Sharing, panel), sharingImage(entry.appShareStatus()));
    drawIcon(p, partRectAt(TEntryPart::Typing, panel), typingImage(entry.typingStatus()));
    drawIcon(p, partRectAt(TEntryPart::Activity, panel), entry.activityImageIndex());

    if (entry.motionIndex() > 0) {
        // Right-aligned against the motion icon; wider numbers grow to the left.
        const QRect motion = partRectAt(TEntryPart::Motion, panel);
        const int height = QFontMetrics(m_smallFont).height();
        // The label is 30 pixels wide and ends at the motion icon's left edge. With the icon at
        // 149, the label covers x 119 to 148, bottom-aligned on the first row even on an expanded
        // card.
        const QRect label(motion.left() - 3 * kHandNumberWidth, panel.top() + kRowHeight - height, 3 * kHandNumberWidth,
                          height);
        p.setFont(m_smallFont);
        p.setPen(kMaroon);
        p.drawText(label, Qt::AlignRight | Qt::AlignBottom, QString::number(entry.motionIndex()));
    }
}

void TAuloraUserList::paintName(QPainter& p, const TUserNode& entry, const QRect& panel) const {
    // The prefixes and the colours are indexed by online status 0 to 2. Any other status gets no
    // prefix and black text. Statuses 1 and 2 are also drawn in italics.
    static const char* const kPrefixes[] = {"", "Away - ", "(In Audio Test) - "};
    const int status = int(entry.onlineStatus());
    const bool known = status >= 0 && status <= 2;
    QFont font = m_nameFont;
    font.setBold(entry.userType() == TUserType::utModerator || entry.userType() == TUserType::utSuperModerator);
    font.setItalic(known && status > 0);
    const QColor colours[] = {Qt::black, QColor(128, 128, 128), QColor(255, 0, 0)};

    // The name ends before the first icon in use so the two never overlap.
    int right = panel.right() - 3;
    for (const TEntryPart part :
         {TEntryPart::Microphone, TEntryPart::Camera, TEntryPart::Sharing, TEntryPart::Typing, TEntryPart::Activity})
        if (partShown(entry, part))
            right = std::min(right, partRectAt(part, panel).left() - 3);
    // Measured on the mask, not the blinking icon, so the name does not jitter while it blinks.
    if (entry.motionMask() > 0 || entry.motionIconVisible())
        right = std::min(right, partRectAt(TEntryPart::Motion, panel).left() - 3);
    if (entry.motionIndex() > 0)
        right = std::min(right, partRectAt(TEntryPart::Motion, panel).left() - kHandNumberWidth - 3);

    // The width never drops below 0, so a very narrow panel elides the name to nothing instead of
    // drawing into the icons.
    const QRect place(panel.left() + 4, panel.top() + 3, std::max(0, right - panel.left() - 4), kRowHeight - 3);
    // The prefixes are plain Latin-1 and are not passed through tr().
    const QString text = QString::fromLatin1(known ? kPrefixes[status] : "") + entry.userName();
    p.setFont(font);
    p.setPen(known ? colours[status] : colours[0]);
    p.drawText(place, Qt::AlignLeft | Qt::AlignTop, QFontMetrics(font).elidedText(text, Qt::ElideRight, place.width()));
}

void TAuloraUserList::paintCard(QPainter& p, const TUserNode& entry, const QRect& panel) const {
    const QPoint origin = panel.topLeft();
    p.setPen(kSilver);
    p.setBrush(kPictureGround);
    // With a one-pixel pen an outline covers one pixel more than the rectangle, so the frame is
    // shrunk by one to stay 62 by 47.
    p.drawRect(kPictureFrame.translated(origin).adjusted(0, 0, -1, -1));
    const QImage& picture = entry.picture().isNull() ? m_noFace : entry.picture();
    if (!picture.isNull()) {
        const QRect box = kPicture.translated(origin);
        // The picture is scaled to fit the 60 by 45 box keeping its aspect and centred in it: a
        // square image becomes 45 by 45 with 7 pixels free on the left.
        QRect target(QPoint(), picture.size().scaled(box.size(), Qt::KeepAspectRatio));
        target.moveCenter(box.center());
        p.setRenderHint(QPainter::SmoothPixmapTransform);
        p.drawImage(target, picture);
    }

    static const char* const kBadges[] = {QT_TR_NOOP("ONLINE"), QT_TR_NOOP("AWAY"), QT_TR_NOOP("Audio Test")};
    const int status = int(entry.onlineStatus());
    // An unknown status shows the first badge text.
    const QString badgeText = tr(kBadges[status >= 0 && status <= 2 ? status : 0]);
    // A longer language widens the badge to the left.
    const int badgeWidth = std::max(kBadgeWidth, QFontMetrics(m_badgeFont).horizontalAdvance(badgeText) + 6);
    const QFontMetrics fm(m_smallFont);
    const int line = fm.height();
    // For a 200-pixel panel with the minimum width, the badge starts at x 200-4-45 = 151 and at 58
    // below the panel top.
    const QRect badge(panel.right() + 1 - kBadgeRightMargin - badgeWidth, panel.top() + kBadgeBottom - kBadgeHeight,
                      badgeWidth, kBadgeHeight);
    // Lines that reach down to the badge stop short of it.
    auto textLine = [&](int top, const QString& text) {
        // A line whose bottom would pass the badge's top stops 4 pixels before the badge. With a
        // 13-pixel line height, the third line starts at 47, ends at 60 past 58, and is cut short.
        const int right = panel.top() + top + line > badge.top() ? badge.left() - 4 : panel.right() - 4;
        const QRect place(panel.left() + kCardTextLeft, panel.top() + top, right - panel.left() - kCardTextLeft, line);
        p.drawText(place, Qt::AlignLeft | Qt::AlignTop, fm.elidedText(text, Qt::ElideRight, place.width()));
    };
    const bool moderator =
        entry.userType() == TUserType::utModerator || entry.userType() == TUserType::utSuperModerator;
    p.setFont(m_smallFont);
    p.setPen(Qt::black);
    textLine(kRoleTop, moderator ? tr("Moderator") : tr("Participant"));
    textLine(kRoleTop + line, entry.infoText());
    // The third line sits one pixel lower than a plain line spacing would put it.
    textLine(kRoleTop + 2 * line + 1, entry.additionalInfo());

    QFont link = m_smallFont;
    link.setUnderline(true);
    p.setFont(link);
    p.setPen(Qt::blue);
    // The link is drawn into the same rectangle hitTest uses, so the clickable area matches the
    // text.
    p.drawText(partRectAt(TEntryPart::MoreOptions, panel), Qt::AlignLeft | Qt::AlignBottom, tr("More Options"));

    // The badge is silver for statuses 1 and 2 and kOnlineBadge for everything else, unknown
    // statuses included.
    p.fillRect(badge, status == 1 || status == 2 ? kSilver : kOnlineBadge);
    p.setFont(m_badgeFont);
    p.setPen(Qt::white);
    p.drawText(badge, Qt::AlignCenter, badgeText);
}

} // namespace session::ui
