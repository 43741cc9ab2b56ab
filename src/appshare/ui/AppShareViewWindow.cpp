/*
 * Builds the viewer window and the main window's sharing view that hosts it. The window follows
 * the session's signals: a start lays the picture out fitted, each applied frame repaints it, a
 * stop clears and docks it, and forwarding changes decide whether the picture sends input through
 * the session. Fit and original size move the one picture widget between the holder's layout and
 * the scroll area. Floating reparents the window as a top-level window and shows the view's notes,
 * and docking reverses both.
 */
#include "appshare/ui/AppShareViewWindow.h"

#include "appshare/AppShareSession.h"
#include "appshare/FrameBitmap.h"
#include "appshare/RemoteControl.h"
#include "appshare/ui/SharePicture.h"

#include <QCloseEvent>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QScreen>
#include <QScrollArea>
#include <QStyle>
#include <QStyleOptionFocusRect>
#include <QStylePainter>
#include <QVBoxLayout>

namespace appshare::ui {
namespace {

constexpr int kToolStripHeight = 25;
const QColor kHolderColour(0xE8, 0xE8, 0xE8);

constexpr char kLinkColour[] = "#0645AD";

// A link that is a command: Tab reaches it, Enter or Space follows it as a click does, and a screen reader reads
// its caption as its name.
class TCommandLink : public QLabel {
public:
    TCommandLink(const QString& objectName, QWidget* parent) : QLabel(parent) {
        setObjectName(objectName);
        // Mouse clicks on the anchor emit linkActivated; keyPressEvent emits the same signal for
        // the keyboard.
        setTextInteractionFlags(Qt::LinksAccessibleByMouse);
        setFocusPolicy(Qt::StrongFocus);
    }

protected:
    void keyPressEvent(QKeyEvent* event) override {
        if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter || event->key() == Qt::Key_Space)
            emit linkActivated(QStringLiteral("#"));
        else
            QLabel::keyPressEvent(event);
    }
    void paintEvent(QPaintEvent* event) override {
        QLabel::paintEvent(event);
        // The focus frame is painted over the label's own painting, and only while focused, so the
        // Tab stop can be seen.
        if (!hasFocus())
            return;
        QStylePainter p(this);
        QStyleOptionFocusRect focus;
        focus.initFrom(this);
        p.drawPrimitive(QStyle::PE_FrameFocusRect, focus);
    }
};

void setLinkCaption(QLabel* link, const QString& caption, const char* colour = kLinkColour) {
    // The caption is HTML-escaped inside the anchor while the accessible name gets it plain, so a
    // caption with & or < both shows and reads as written.
    link->setText(
        QStringLiteral("<a href=\"#\" style=\"color:%1\">%2</a>").arg(QLatin1String(colour), caption.toHtmlEscaped()));
    link->setAccessibleName(caption);
}

QLabel* link(const QString& objectName, const QString& caption, QWidget* parent, const char* colour = kLinkColour) {
    auto* label = new TCommandLink(objectName, parent);
    setLinkCaption(label, caption, colour);
    return label;
}

void paintBackground(QWidget* w, const QColor& colour) {
    QPalette p = w->palette();
    p.setColor(QPalette::Window, colour);
    w->setPalette(p);
    // Without autoFillBackground the Window colour set above would not be painted behind a child
    // widget.
    w->setAutoFillBackground(true);
}

} // namespace

TfrmAppShareViewWindow::TfrmAppShareViewWindow(TAppShareSession& session, TSharingView& view)
    : m_session(session), m_view(view) {
    setWindowTitle(tr("Application Sharing"));
    setMinimumSize(kMinimumSize);
    setFocusPolicy(Qt::StrongFocus);
    setAccessibleName(tr("Shared Screen"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    m_toolStrip = buildToolStrip();
    layout->addWidget(m_toolStrip);

    m_holder = new QWidget(this);
    paintBackground(m_holder, kHolderColour);
    auto* holderLayout = new QVBoxLayout(m_holder);
    holderLayout->setContentsMargins(0, 0, 0, 0);
    m_scroll = new QScrollArea(m_holder);
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setAccessibleName(tr("Shared Screen"));
    m_scroll->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    paintBackground(m_scroll->viewport(), kHolderColour);
    // The scroll area starts hidden because a session starts in fit mode, where the picture sits
    // directly in the holder.
    m_scroll->hide();
    m_picture = new TSharePicture(m_holder);
    // The picture goes first in the holder's layout; LayoutViewer puts it back at index 0 when
    // returning to fit mode.
    holderLayout->addWidget(m_picture);
    holderLayout->addWidget(m_scroll);
    layout->addWidget(m_holder, 1);

    // A click on the picture gives the window focus, so keys reach event() and can be forwarded.
    connect(m_picture, &TSharePicture::clicked, this, [this] { setFocus(Qt::MouseFocusReason); });
    connect(&session, &TAppShareSession::viewerStarted, this, [this] {
        m_fit = true; // every session starts fitted
        m_picture->setPicture(m_session.picture());
        LayoutViewer();
    });
    connect(&session, &TAppShareSession::frameApplied, this, &TfrmAppShareViewWindow::RepaintViewer);
    connect(&session, &TAppShareSession::viewerStopped, this, [this] {
        m_picture->setPicture(nullptr);
        DockViewer();
    });
    connect(&session, &TAppShareSession::forwardingChanged, this, [this](bool on) {
        if (on)
            m_picture->setForwarding([this](const wire::InputRecord& r) { m_session.SendInput(r); });
        else
            m_picture->setForwarding(nullptr);
    });
    connect(&view, &TSharingView::dockRequested, this, &TfrmAppShareViewWindow::DockViewer);
    // Starts docked: the view makes the window its plain child and adds it to its layout.
    view.dock(this);
}

QWidget* TfrmAppShareViewWindow::buildToolStrip() {
    auto* strip = new QWidget(this);
    strip->setFixedHeight(kToolStripHeight);
    paintBackground(strip, Qt::white);
    auto* row = new QHBoxLayout(strip);
    row->setContentsMargins(8, 0, 8, 0);
    row->setSpacing(14);
    auto* caption = new QLabel(tr("Scaling Options"), strip);
    QFont bold = caption->font();
    bold.setBold(true);
    caption->setFont(bold);
    row->addWidget(caption);
    QLabel* original = link(QStringLiteral("originalSizeLink"), tr("Show Original Size"), strip);
    QLabel* fit = link(QStringLiteral("fitToWindowLink"), tr("Fit to Window"), strip);
    m_floatLink = link(QStringLiteral("floatLink"), tr("Float"), strip);
    QLabel* hide = link(QStringLiteral("hideToolboxLink"), tr("Hide This Toolbox"), strip, "#CC0000");
    for (QLabel* l : {original, fit, m_floatLink})
        row->addWidget(l);
    // The stretch pushes the red hide link to the strip's right end.
    row->addStretch(1);
    row->addWidget(hide);
    connect(original, &QLabel::linkActivated, this, &TfrmAppShareViewWindow::showOriginalSize);
    connect(fit, &QLabel::linkActivated, this, &TfrmAppShareViewWindow::fitToWindow);
    // The one link toggles both ways; DockViewer and FloatViewer switch its caption between Float
    // and Dock.
    connect(m_floatLink, &QLabel::linkActivated, this, [this] { m_floating ? DockViewer() : FloatViewer(); });
    connect(hide, &QLabel::linkActivated, strip, &QWidget::hide);
    return strip;
}

bool TfrmAppShareViewWindow::toolStripVisible() const {
    return !m_toolStrip->isHidden();
}

void TfrmAppShareViewWindow::showOriginalSize() {
    setMode(false);
}

void TfrmAppShareViewWindow::fitToWindow() {
    setMode(true);
}

void TfrmAppShareViewWindow::setMode(bool fit) {
    m_fit = fit;
    // With no share running only the mode is stored, and the next viewerStarted sets it back to
    // fit.
    if (m_session.shareState() != 0)
        LayoutViewer();
}

void TfrmAppShareViewWindow::LayoutViewer() {
    const TFrameBitmap* picture = m_session.picture();
    if (m_fit) {
        // takeWidget gives the picture back without the scroll area deleting it; it is then
        // reparented and inserted above the hidden scroll area.
        if (m_scroll->widget() == m_picture) {
            m_scroll->takeWidget();
            m_picture->setParent(m_holder);
            static_cast<QVBoxLayout*>(m_holder->layout())->insertWidget(0, m_picture);
        }
        // Clears the fixed size set in original-size mode so the holder's layout can stretch the
        // picture.
        m_picture->setMinimumSize(0, 0);
        m_picture->setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
        m_scroll->hide();
    } else {
        // Original size is the bitmap's pixel size, so a 1280 by 1024 frame in a smaller window is
        // reached with the scroll bars.
        const QSize size = picture ? QSize(picture->width(), picture->height()) : QSize();
        // The picture is taken out of the holder's layout first, so that layout no longer manages
        // it once the scroll area holds it.
        m_holder->layout()->removeWidget(m_picture);
        m_picture->setFixedSize(size);
        if (m_scroll->widget() != m_picture)
            m_scroll->setWidget(m_picture);
        m_scroll->show();
    }
    m_picture->show();
    m_picture->repaintPicture();
}

void TfrmAppShareViewWindow::RepaintViewer() {
    m_picture->repaintPicture();
}

void TfrmAppShareViewWindow::DockViewer() {
    // Already docked inside the view: nothing changes and floatingChanged is not emitted again.
    if (!m_floating && parentWidget() == &m_view)
        return;
    m_floating = false;
    m_view.dock(this);
    setLinkCaption(m_floatLink, tr("Float"));
    m_view.setFloating(false);
    emit floatingChanged(false);
}

void TfrmAppShareViewWindow::FloatViewer() {
    if (m_floating)
        return;
    m_floating = true;
    // With no parent and the Window flag, the viewer becomes its own top-level window that stays
    // on top.
    setParent(nullptr, Qt::Window | Qt::WindowStaysOnTopHint);
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    // Two thirds of the available area, at least 320 by 240: a 1920 by 1040 area gives 1280 by
    // 693, then centred on it.
    const QSize size = (screen.size() * 2 / 3).expandedTo(kMinimumSize);
    setGeometry(QStyle::alignedRect(Qt::LeftToRight, Qt::AlignCenter, size, screen));
    setLinkCaption(m_floatLink, tr("Dock"));
    m_view.setFloating(true);
    show();
    raise();
    emit floatingChanged(true);
}

void TfrmAppShareViewWindow::closeEvent(QCloseEvent* event) {
    if (m_floating) {
        // Closing a floating viewer is refused and docks it instead, so it goes back into the view
        // rather than closing.
        event->ignore();
        DockViewer();
        return;
    }
    QWidget::closeEvent(event);
}

void TfrmAppShareViewWindow::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // Repaints only while a share runs, so the picture is redrawn for the new size.
    if (m_session.shareState() != 0)
        m_picture->repaintPicture();
}

// Keys reach the viewer before its controls see them (Tab included) while it forwards them; a key held down
// repeats its key-down records as the system repeats it.
bool TfrmAppShareViewWindow::event(QEvent* event) {
    // m_picture is checked first because events can arrive during construction, while it is still
    // null.
    if (m_picture && m_picture->forwarding() &&
        (event->type() == QEvent::KeyPress || event->type() == QEvent::KeyRelease)) {
        auto* key = static_cast<QKeyEvent*>(event);
        if (!(event->type() == QEvent::KeyRelease && key->isAutoRepeat()))
            forwardKey(key, event->type() == QEvent::KeyPress);
        return true;
    }
    return QWidget::event(event);
}

void TfrmAppShareViewWindow::forwardKey(QKeyEvent* event, bool down) {
    const std::uint8_t vk = virtualKeyFor(event->key(), event->modifiers());
    // A key with no mapping, virtual key 0, is swallowed without sending anything.
    if (vk == 0)
        return;
    m_session.SendInput(
        wire::InputRecord::key(down ? wire::InputRecord::kKeyDown : wire::InputRecord::kKeyUp, vk, scanCodeFor(vk)));
}

TSharingView::TSharingView(QWidget* parent) : QWidget(parent) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_notes = new QWidget(this);
    auto* notes = new QVBoxLayout(m_notes);
    notes->addStretch(1);
    auto* floating = new QLabel(tr("The application sharing viewer is floating."), m_notes);
    QLabel* dockIt = link(QStringLiteral("dockLink"), tr("Click here to dock the viewer."), m_notes);
    for (QLabel* l : {floating, dockIt}) {
        QFont larger = l->font();
        // Both notes get 1.3 times the default point size and sit centred between the two
        // stretches.
        larger.setPointSizeF(larger.pointSizeF() * 1.3);
        l->setFont(larger);
        l->setAlignment(Qt::AlignCenter);
        notes->addWidget(l);
    }
    notes->addStretch(1);
    connect(dockIt, &QLabel::linkActivated, this, &TSharingView::dockRequested);
    layout->addWidget(m_notes);
    m_notes->hide();
}

void TSharingView::dock(QWidget* viewer) {
    // Qt::Widget replaces the Window and stay-on-top flags that FloatViewer set, making the viewer
    // a child again.
    viewer->setParent(this, Qt::Widget);
    layout()->addWidget(viewer);
    viewer->show();
}

void TSharingView::setFloating(bool floating) {
    // Only the notes are toggled; the viewer itself is moved by dock and by FloatViewer's
    // reparenting.
    m_notes->setVisible(floating);
}

bool TSharingView::notesVisible() const {
    return !m_notes->isHidden();
}

} // namespace appshare::ui
