/*
 * A floating panel that shows and sets another participant's speaker, microphone and boost levels
 * through TRemoteAudio. open() records the target, disables the controls, starts the reply timer
 * and requests a report. showReply then fills the controls from the matching reply and enables
 * those the participant's devices support. Slider releases and boost clicks send requestApply with
 * both slider values, and Reconnect sends requestRestore. If no reply arrives, the single-shot
 * timer switches the status to the timeout text, and hiding the panel stops the timer.
 */
#include "audio/ui/RemoteAudioControl.h"

#include "audio/RemoteAudio.h"
#include "audio/ui/AudioIcons.h"
#include "ui/BuddyLabel.h"
#include "ui/DragHandle.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSlider>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace audio::ui {

namespace {

// The window's status colours, 0x00BBGGRR.
constexpr std::uint32_t kGrey = 0x00808080;
constexpr std::uint32_t kMaroon = 0x00000080;
constexpr std::uint32_t kGreen = 0x00008000;
constexpr std::uint32_t kRed = 0x000000FF;

// Unpacks 0x00BBGGRR: kMaroon, 0x00000080, gives red 128, green 0 and blue 0.
QColor colourOf(std::uint32_t bgr) {
    return QColor(int(bgr & 0xFF), int((bgr >> 8) & 0xFF), int((bgr >> 16) & 0xFF));
}

QSlider* levelSlider(QWidget* parent) {
    auto* s = new QSlider(Qt::Horizontal, parent);
    // The full range of the std::uint16_t that sendLevels sends. A page step is a tenth of it, and
    // a single step about a fiftieth.
    s->setRange(0, 65535);
    s->setPageStep(6553);
    s->setSingleStep(1310);
    // One request when the user lets go, not one per pixel of a drag.
    s->setTracking(false);
    return s;
}

QLabel* iconLabel(const QIcon& icon, QWidget* parent) {
    auto* l = new QLabel(parent);
    l->setPixmap(icon.pixmap(18, 18));
    return l;
}

} // namespace

TfrmRemoteAudioControl::TfrmRemoteAudioControl(TRemoteAudio& remote, QWidget* parent)
    : QWidget(parent, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint), m_remote(remote),
      m_name(new QLabel(this)), m_status(new QLabel(this)), m_note(new QLabel(tr(kRemoteNoteText), this)),
      m_speaker(levelSlider(this)), m_mic(levelSlider(this)), m_boost(new QCheckBox(tr("Microphone Boost"), this)),
      m_reconnect(new QPushButton(tr("Reconnect Audio"), this)) {
    setWindowTitle(tr("Remote Volume Control"));
    setObjectName(QStringLiteral("frmRemoteAudioControl"));
    setAttribute(Qt::WA_StyledBackground);
    setStyleSheet(QStringLiteral("#frmRemoteAudioControl { border: 1px solid palette(dark); }"));
    m_tmrTimeout.setSingleShot(true);
    m_tmrTimeout.setInterval(kReplyTimeoutMs);
    // Single-shot, and start() restarts it, so only the latest wait can time out.
    connect(&m_tmrTimeout, &QTimer::timeout, this, [this] { setStatus(kRemoteTimeoutText, kMaroon); });

    QFont bold = m_name->font();
    bold.setBold(true);
    m_name->setFont(bold);
    m_note->setWordWrap(true);
    m_status->setWordWrap(true);
    m_note->setStyleSheet(QStringLiteral("color: #800000;"));
    m_speaker->setObjectName(QStringLiteral("remoteSpeaker"));
    m_mic->setObjectName(QStringLiteral("remoteMic"));
    m_reconnect->setToolTip(tr("Reconnect the participant's audio"));
    auto* close = new QPushButton(tr("Close"), this);

    connect(m_speaker, &QSlider::valueChanged, this, &TfrmRemoteAudioControl::sendLevels);
    connect(m_mic, &QSlider::valueChanged, this, &TfrmRemoteAudioControl::sendLevels);
    connect(m_boost, &QCheckBox::clicked, this, &TfrmRemoteAudioControl::sendBoost);
    connect(m_reconnect, &QPushButton::clicked, this, [this] {
        m_remote.requestRestore(m_target);
        waitForReply();
    });
    connect(close, &QPushButton::clicked, this, &QWidget::hide);
    connect(&m_remote, &TRemoteAudio::replyReceived, this, &TfrmRemoteAudioControl::showReply);

    auto* body = new QGridLayout;
    body->setContentsMargins(12, 10, 12, 6);
    body->setVerticalSpacing(8);
    body->setHorizontalSpacing(8);
    body->addWidget(new QLabel(tr("Participant:"), this), 0, 0);
    body->addWidget(m_name, 0, 1, 1, 2);
    body->addWidget(new QLabel(tr("Audio Status:"), this), 1, 0);
    body->addWidget(m_status, 1, 1, 1, 2);
    body->addWidget(::ui::buddyLabel(tr("Speakers:"), m_speaker, this), 2, 0);
    body->addWidget(iconLabel(icons::speakerLevel(), this), 2, 1);
    body->addWidget(m_speaker, 2, 2);
    body->addWidget(::ui::buddyLabel(tr("Microphone:"), m_mic, this), 3, 0);
    body->addWidget(iconLabel(icons::microphoneLevel(), this), 3, 1);
    body->addWidget(m_mic, 3, 2);
    body->addWidget(m_boost, 4, 1, 1, 2);
    body->addWidget(m_note, 5, 0, 1, 3);
    body->setColumnStretch(2, 1);

    auto* buttons = new QHBoxLayout;
    buttons->setContentsMargins(12, 0, 12, 10);
    buttons->addWidget(m_reconnect);
    buttons->addStretch(1);
    buttons->addWidget(close);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(1, 1, 1, 1);
    layout->setSpacing(0);
    layout->addWidget(buildPanel());
    layout->addLayout(body);
    layout->addLayout(buttons);
    // Wider only where a translation needs it.
    setFixedWidth(std::max(360, minimumSizeHint().width()));
    // Disabled until a reply says which devices exist.
    setControlsEnabled(false, false, false);
}

QWidget* TfrmRemoteAudioControl::buildPanel() {
    auto* panel = new QWidget(this);
    panel->setAutoFillBackground(true);
    panel->setBackgroundRole(QPalette::Mid);
    auto* caption = new QLabel(tr("Remote Audio Control"), panel);
    QFont bold = caption->font();
    bold.setBold(true);
    caption->setFont(bold);
    auto* close = new QToolButton(panel);
    close->setObjectName(QStringLiteral("panelClose"));
    close->setIcon(style()->standardIcon(QStyle::SP_TitleBarCloseButton));
    close->setAutoRaise(true);
    close->setToolTip(tr("Close"));
    close->setAccessibleName(close->toolTip());
    connect(close, &QToolButton::clicked, this, &QWidget::hide);
    auto* row = new QHBoxLayout(panel);
    row->setContentsMargins(8, 3, 3, 3);
    row->addWidget(caption, 1);
    row->addWidget(close);
    // No pointer is kept; the panel owns it as its parent.
    new ::ui::TDragHandle(panel);
    return panel;
}

QString TfrmRemoteAudioControl::statusText() const {
    return m_status->text();
}

void TfrmRemoteAudioControl::setStatus(const char* text, std::uint32_t colour) {
    m_statusColour = colour;
    m_status->setText(tr(text));
    // The colour's name gives the #rrggbb string for the style sheet.
    m_status->setStyleSheet(QStringLiteral("color: %1; font-weight: bold;").arg(colourOf(colour).name()));
    // The status text wraps, so the window height follows its length.
    adjustSize();
}

void TfrmRemoteAudioControl::setControlsEnabled(bool speaker, bool mic, bool boost) {
    m_speaker->setEnabled(speaker);
    m_mic->setEnabled(mic);
    m_boost->setEnabled(boost);
}

void TfrmRemoteAudioControl::waitForReply() {
    setStatus(kRemoteRetrievingText, kGrey);
    showNote(false);
    // Restarts the timer if a previous wait is still running.
    m_tmrTimeout.start();
}

void TfrmRemoteAudioControl::open(std::int32_t target, const QString& name) {
    m_target = target;
    m_name->setText(name);
    // Controls left from the previous participant stay disabled until the new reply arrives.
    setControlsEnabled(false, false, false);
    m_reconnect->setEnabled(true);
    show();
    raise();
    waitForReply();
    m_remote.requestReport(target);
}

void TfrmRemoteAudioControl::showReply(const wire::RemoteAudioRecord& reply) {
    // A late answer about somebody this window no longer shows is not for it.
    if (reply.target() != m_target || isHidden())
        return;
    // Stopped before the reply is shown so that the timeout cannot replace this status later.
    m_tmrTimeout.stop();
    const bool operational = reply.audioState() == 1;
    setStatus(operational ? kRemoteOperationalText : kRemoteNonFunctionalText, operational ? kGreen : kRed);
    // A negative device index means the participant has no such device; its slider stays disabled,
    // and the note below explains why.
    const bool speaker = reply.playbackDevice() >= 0, mic = reply.captureDevice() >= 0;
    const bool boost = reply.boost() != wire::RemoteAudioRecord::kNoBoost;
    setControlsEnabled(speaker, mic, boost);
    {
        // setValue emits valueChanged even with tracking off, so the blockers keep these values
        // from being sent back as a requestApply.
        const QSignalBlocker blockSpeaker(m_speaker), blockMic(m_mic), blockBoost(m_boost);
        m_speaker->setValue(reply.speakerVolume());
        m_mic->setValue(reply.micLevel());
        m_boost->setChecked(reply.boost() == 1);
    }
    showNote(!speaker || !mic);
}

// The window takes the height of what it shows, so a hidden note leaves no gap.
void TfrmRemoteAudioControl::showNote(bool shown) {
    m_note->setVisible(shown);
    adjustSize();
}

void TfrmRemoteAudioControl::sendLevels() {
    // Sends both levels together, whichever slider moved, and no boost value.
    m_remote.requestApply(m_target, std::uint16_t(m_speaker->value()), std::uint16_t(m_mic->value()));
}

void TfrmRemoteAudioControl::sendBoost(bool on) {
    // The boost request carries the current slider values as well.
    m_remote.requestApply(m_target, std::uint16_t(m_speaker->value()), std::uint16_t(m_mic->value()), on ? 1 : 0);
}

void TfrmRemoteAudioControl::hideEvent(QHideEvent* event) {
    // With this and showReply's isHidden check, a hidden panel neither times out nor takes
    // replies.
    m_tmrTimeout.stop();
    QWidget::hideEvent(event);
}

} // namespace audio::ui
