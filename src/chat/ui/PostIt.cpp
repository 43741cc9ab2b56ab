/*
 * Builds the pop-up note window and moves it with three timers. popUp places it just below the
 * work area and starts the display and slide-in timers together. stepIn raises it 10 pixels every
 * 25 ms until it reaches its resting place. When the display time runs out, or slideOut is called,
 * stepOut lowers it the same way until it leaves the screen, then closes it, which deletes it.
 * TPostItBoard filters chat pop-ups by settings and playback and forwards each note's check-box
 * clicks to onDoNotPopup.
 */
#include "chat/ui/PostIt.h"

#include "protocol/Settings.h"
#include "ui/DragHandle.h"

#include <QCheckBox>
#include <QFrame>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QPlainTextEdit>
#include <QScreen>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace chat::ui {
namespace {

constexpr int kWidth = 280;
constexpr int kHeight = 170;
const QColor kPaper(0xFF, 0xF7, 0xB2);
const QColor kCaptionPaper(0xF3, 0xD2, 0x4C);

// Builds the caption strip on the darker colour: the caption, then a button that closes the whole
// note window.
QWidget* captionPanel(QWidget* parent, QLabel* caption, QWidget* window) {
    auto* panel = new QWidget(parent);
    panel->setAutoFillBackground(true);
    QPalette p = panel->palette();
    p.setColor(QPalette::Window, kCaptionPaper);
    panel->setPalette(p);
    auto* close = new QToolButton(panel);
    close->setText(QStringLiteral("\u00D7"));
    close->setAccessibleName(TfrmPostIt::tr("Close"));
    close->setAutoRaise(true);
    QObject::connect(close, &QToolButton::clicked, window, &QWidget::close);
    auto* row = new QHBoxLayout(panel);
    row->setContentsMargins(6, 1, 1, 1);
    row->addWidget(caption, 1);
    row->addWidget(close);
    new ::ui::TDragHandle(panel);
    return panel;
}

} // namespace

TfrmPostIt::TfrmPostIt(Kind kind, const QString& label, const QString& text, const QTime& time, bool doNotPopup)
    : QWidget(nullptr, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint),
      m_caption(new QLabel(kind == Kind::SessionNote ? tr("Session Note") : tr("New Chat Message"))),
      m_doNotPopup(new QCheckBox(tr("Do not popup any more in this session"))) {
    setAttribute(Qt::WA_DeleteOnClose);
    // Showing without activation leaves keyboard focus in the window the user is working in.
    setAttribute(Qt::WA_ShowWithoutActivating);
    setAutoFillBackground(true);
    QPalette p = palette();
    p.setColor(QPalette::Window, kPaper);
    // Base as well, so the read-only text area has the same paper colour as the note.
    p.setColor(QPalette::Base, kPaper);
    setPalette(p);

    QFont bold = font();
    bold.setBold(true);
    m_caption->setFont(bold);
    auto* sender = new QLabel(label);
    sender->setFont(bold);
    auto* when = new QLabel(QLocale::system().toString(time, QLocale::ShortFormat));
    auto* body = new QPlainTextEdit(text);
    body->setAccessibleName(tr("Message"));
    body->setReadOnly(true);
    body->setFrameShape(QFrame::NoFrame);
    auto* closeLink = new QLabel(tr("<a href=\"close\">[Close]</a>"));
    connect(closeLink, &QLabel::linkActivated, this, &QWidget::close);
    m_doNotPopup->setChecked(doNotPopup);
    connect(m_doNotPopup, &QCheckBox::clicked, this, &TfrmPostIt::doNotPopupClicked);

    auto* frame = new QFrame(this);
    frame->setFrameShape(QFrame::Box);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(frame);
    auto* layout = new QVBoxLayout(frame);
    layout->setContentsMargins(1, 1, 1, 4);
    layout->setSpacing(2);
    layout->addWidget(captionPanel(frame, m_caption, this));
    auto* header = new QHBoxLayout;
    header->setContentsMargins(6, 0, 6, 0);
    header->addWidget(sender, 1);
    header->addWidget(when);
    layout->addLayout(header);
    layout->addWidget(body, 1);
    layout->addWidget(closeLink, 0, Qt::AlignRight);
    closeLink->setContentsMargins(0, 0, 6, 0);
    m_doNotPopup->setContentsMargins(6, 0, 0, 0);
    layout->addWidget(m_doNotPopup);
    // Wider only where a translation needs it.
    setFixedSize(std::max(kWidth, minimumSizeHint().width()), kHeight);

    m_tmrDisplay.setSingleShot(true);
    m_tmrDisplay.setInterval(kind == Kind::SessionNote ? kNoteDisplayMs : kChatDisplayMs);
    m_tmrSlideIn.setInterval(kSlideStepMs);
    m_tmrSlideOut.setInterval(kSlideStepMs);
    connect(&m_tmrDisplay, &QTimer::timeout, this, &TfrmPostIt::slideOut);
    connect(&m_tmrSlideIn, &QTimer::timeout, this, &TfrmPostIt::stepIn);
    connect(&m_tmrSlideOut, &QTimer::timeout, this, &TfrmPostIt::stepOut);
}

QRect TfrmPostIt::workArea() const {
    const QScreen* s = QGuiApplication::primaryScreen();
    // Without a primary screen a 1024x768 area is assumed.
    return s ? s->availableGeometry() : QRect(0, 0, 1024, 768);
}

QRect TfrmPostIt::screenArea() const {
    const QScreen* s = QGuiApplication::primaryScreen();
    return s ? s->geometry() : QRect(0, 0, 1024, 768);
}

QPoint TfrmPostIt::restingPlace() const {
    const QRect wa = workArea();
    // Example: a work area 0,0,1920x1040 and a 280x170 note give (1920-280-5, 1040-170-5) = (1635,
    // 865).
    return {wa.x() + wa.width() - width() - kMarginPx, wa.y() + wa.height() - height() - kMarginPx};
}

void TfrmPostIt::popUp() {
    const QRect wa = workArea();
    // y is the work area's bottom edge, so the note starts just out of the work area, in the
    // column of its resting place.
    move(restingPlace().x(), wa.y() + wa.height());
    show();
    m_tmrDisplay.start();
    m_tmrSlideIn.start();
}

void TfrmPostIt::stepIn() {
    // The last step stops at the resting place instead of overshooting it.
    const int target = restingPlace().y();
    // Example: from y 1040 towards 865 the steps reach 870 after 17 ticks, and the 18th clamps to
    // 865, about 450 ms in all.
    move(x(), std::max(target, y() - kSlideStepPx));
    if (y() <= target)
        m_tmrSlideIn.stop();
}

void TfrmPostIt::slideOut() {
    // Stopping the slide-in lets slideOut be called early without the two moves working against
    // each other.
    m_tmrDisplay.stop();
    m_tmrSlideIn.stop();
    m_tmrSlideOut.start();
}

void TfrmPostIt::stepOut() {
    move(x(), y() + kSlideStepPx);
    const QRect screen = screenArea();
    // The note ends against the full screen, not the work area, so it has left any strip reserved
    // below the work area before closing.
    if (y() >= screen.y() + screen.height()) {
        m_tmrSlideOut.stop();
        // Closing deletes the note, because of WA_DeleteOnClose.
        close();
    }
}

TPostItBoard::TPostItBoard(const protocol::Settings& settings, std::function<bool()> inPlayback, QObject* parent)
    : QObject(parent), m_settings(settings), m_inPlayback(std::move(inPlayback)) {}

// Session notes are not filtered here; the caller checks NoPopUpsOnPostIt.
TfrmPostIt* TPostItBoard::ShowNotePopup(const QString& label, const QString& text, const QTime& time) {
    return show(TfrmPostIt::Kind::SessionNote, label, text, time);
}

TfrmPostIt* TPostItBoard::ShowChatPopup(const QString& text, const QString& label) {
    // m_inPlayback may be empty, and then playback never suppresses a pop-up.
    if (m_settings.DonPopUpChatMessages || (m_inPlayback && m_inPlayback()))
        return nullptr;
    return show(TfrmPostIt::Kind::ChatMessage, label, text, QTime::currentTime());
}

TfrmPostIt* TPostItBoard::show(TfrmPostIt::Kind kind, const QString& label, const QString& text, const QTime& time) {
    // For both kinds the check box starts from NoPopUpsOnPostIt.
    auto* note = new TfrmPostIt(kind, label, text, time, m_settings.NoPopUpsOnPostIt);
    // onDoNotPopup is looked up at click time, so setting it after the note was shown still works.
    connect(note, &TfrmPostIt::doNotPopupClicked, this, [this](bool checked) {
        if (onDoNotPopup)
            onDoNotPopup(checked);
    });
    note->popUp();
    // The note deletes itself when it closes, so the returned pointer is good only until then.
    return note;
}

} // namespace chat::ui
