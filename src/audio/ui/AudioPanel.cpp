/*
 * Builds the audio panel's widgets and maps a microphone state plus a failure flag to a MicLook:
 * icon, hint, balloon title and whether the header carries the title. applyLook pushes the current
 * look to the button, the header and a balloon already on screen. The speak and reconnectAudio
 * actions drive their buttons, and the buttons follow the actions' enabled state. The event filter
 * replaces the button's normal tooltip with a balloon that a single-shot timer shows below it.
 */
#include "audio/ui/AudioPanel.h"

#include "audio/ui/AudioIcons.h"
#include "ui/LevelSlider.h"

#include <QAction>
#include <QEvent>
#include <QGridLayout>
#include <QLabel>
#include <QSlider>
#include <QToolButton>
#include <QToolTip>
#include <QVBoxLayout>

namespace audio::ui {

// failed returns the failed look before the state is looked at, so even an unknown state then gets
// a look. Otherwise the state numbers 0, 2, 3 and 4 are mapped, and any other number, 1 included,
// gives nullopt.
std::optional<MicLook> micLook(int state, bool failed) {
    if (failed)
        return MicLook{icons::kMicFailed,
                       TAudioPanel::tr("Your microphone failed to initialize. Run the Audio Setup to configure the "
                                       "microphone."),
                       TAudioPanel::tr("Microphone Failed"), false};
    switch (state) {
    // Not broadcasting has no title, so the balloon falls back to "Microphone Status" and the
    // header stays bare.
    case kMicNotBroadcasting:
        // The misspelling is the text users have always seen.
        return MicLook{icons::kMicOff, TAudioPanel::tr("Your microphone is not boradcasting."), {}, false};
    case kMicMuted:
        return MicLook{icons::kMicMuted,
                       TAudioPanel::tr("Your microphone is muted. Click the button to activate the microphone."),
                       TAudioPanel::tr("Microphone Muted"), true};
    case kMicDisabled:
        return MicLook{icons::kMicOff,
                       TAudioPanel::tr("Your microphone is disabled. Only a moderator can give you access: ask "
                                       "for the microphone with Session - Request a microphone."),
                       TAudioPanel::tr("Microphone Disabled"), false};
    case kMicActive:
        return MicLook{icons::kMicActive, TAudioPanel::tr("Your microphone is active and broadcasting."),
                       TAudioPanel::tr("Microphone Active"), true};
    default:
        return std::nullopt;
    }
}

// Muted gives "Audio Control " + " - " + "Microphone Muted", that is "Audio Control  - Microphone
// Muted" with two spaces before the dash.
QString audioHeaderText(const MicLook& look) {
    QString text = TAudioPanel::tr("Audio Control ");
    if (look.titleInHeader)
        text += QStringLiteral(" - ") + look.title;
    return text;
}

namespace {

QToolButton* levelIcon(const QIcon& icon, const QString& hint, QWidget* parent) {
    auto* button = new QToolButton(parent);
    button->setIcon(icon);
    button->setIconSize(QSize(18, 18));
    button->setFixedSize(24, 24);
    button->setAutoRaise(true);
    button->setToolTip(hint);
    button->setAccessibleName(hint);
    return button;
}

} // namespace

// Both actions are dereferenced below, so neither may be null.
TAudioPanel::TAudioPanel(QAction* speak, QAction* reconnectAudio, QWidget* parent)
    : QWidget(parent), m_header(new QLabel(this)), m_micButton(new QToolButton(this)),
      m_speakButton(new QToolButton(this)), m_reconnectButton(new QToolButton(this)),
      m_micSlider(new ::ui::TLevelSlider(this)), m_speakerSlider(new ::ui::TLevelSlider(this)),
      m_speakerIcon(levelIcon(icons::speakerLevel(), tr("Volume Control"), this)) {
    setProperty("paneRole", QStringLiteral("pane"));
    m_header->setProperty("paneRole", QStringLiteral("header"));
    m_header->setObjectName(QStringLiteral("audioHeader"));

    m_micButton->setObjectName(QStringLiteral("micButton"));
    m_micButton->setAccessibleName(tr("Microphone Status"));
    m_micButton->setIconSize(QSize(40, 40));
    m_micButton->setAutoRaise(true);
    // The filter takes over the button's Enter, Leave and ToolTip events to run the balloon.
    m_micButton->installEventFilter(this);
    connect(m_micButton, &QToolButton::clicked, speak, &QAction::trigger);
    // The button works exactly when the "Speak" action does.
    m_micButton->setEnabled(speak->isEnabled());
    connect(speak, &QAction::enabledChanged, m_micButton, &QWidget::setEnabled);

    m_speakButton->setObjectName(QStringLiteral("speakButton"));
    // With a default action, the button shows speak's text and icon and follows its enabled state
    // without further wiring.
    m_speakButton->setDefaultAction(speak);
    m_speakButton->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    m_speakButton->setMinimumHeight(28);

    m_reconnectButton->setObjectName(QStringLiteral("audioReconnectButton"));
    m_reconnectButton->setText(tr("Audio Disconnected. Click to Reconnect."));
    m_reconnectButton->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    m_reconnectButton->setMinimumHeight(28);
    // Hidden until setAudioDisconnected(true), which also hides the speak button, so the two share
    // the grid's bottom rows.
    m_reconnectButton->setVisible(false);
    connect(m_reconnectButton, &QToolButton::clicked, reconnectAudio, &QAction::trigger);
    m_reconnectButton->setEnabled(reconnectAudio->isEnabled());
    connect(reconnectAudio, &QAction::enabledChanged, m_reconnectButton, &QWidget::setEnabled);

    // Disabled until the audio subsystem could read a level.
    m_micSlider->setObjectName(QStringLiteral("micSlider"));
    m_micSlider->setEnabled(false);
    m_speakerSlider->setObjectName(QStringLiteral("speakerSlider"));
    m_speakerSlider->setEnabled(false);
    m_micSlider->slider()->setAccessibleName(tr("Microphone Volume"));
    m_speakerSlider->slider()->setAccessibleName(tr("Speaker Volume"));

    auto* micIcon = levelIcon(icons::microphoneLevel(), tr("Microphone Sensitivity Control"), this);
    connect(micIcon, &QToolButton::clicked, this, &TAudioPanel::micLevelIconClicked);
    // Enabled by whoever knows a volume control to open.
    m_speakerIcon->setObjectName(QStringLiteral("speakerIcon"));
    m_speakerIcon->setEnabled(false);
    connect(m_speakerIcon, &QToolButton::clicked, this, &TAudioPanel::speakerIconClicked);

    auto* body = new QGridLayout;
    body->setContentsMargins(8, 6, 8, 8);
    body->setHorizontalSpacing(6);
    body->setVerticalSpacing(4);
    // The microphone button spans rows 0 and 1 of column 0; the pictures sit in column 1 and the
    // sliders in column 2, which takes all extra width.
    body->addWidget(m_micButton, 0, 0, 2, 1, Qt::AlignCenter);
    body->addWidget(micIcon, 0, 1);
    body->addWidget(m_micSlider, 0, 2);
    body->addWidget(m_speakerIcon, 1, 1);
    body->addWidget(m_speakerSlider, 1, 2);
    body->addWidget(m_speakButton, 2, 0, 1, 3);
    body->addWidget(m_reconnectButton, 3, 0, 1, 3);
    body->setColumnStretch(2, 1);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_header);
    layout->addLayout(body);

    // Single-shot, so each entry onto the button shows the balloon at most once.
    m_balloonDelay.setSingleShot(true);
    m_balloonDelay.setInterval(kBalloonDelayMs);
    connect(&m_balloonDelay, &QTimer::timeout, this, &TAudioPanel::showBalloon);

    // This replaces the default kMicDisabled and fills m_look, so the getters and the header are
    // valid once the constructor returns.
    setMicState(kMicNotBroadcasting);
}

bool TAudioPanel::setMicState(int state) {
    // The state is checked with failed false, so an unknown state is refused even while the
    // failure look would hide it.
    if (!micLook(state, false))
        return false;
    m_state = state;
    applyLook();
    return true;
}

void TAudioPanel::setMicrophoneFailed(bool failed) {
    m_failed = failed;
    applyLook();
}

void TAudioPanel::applyLook() {
    // m_state only ever holds a state that micLook accepts, since the constructor and setMicState
    // check it first, so the optional has a value here.
    m_look = *micLook(m_state, m_failed);
    m_micButton->setIcon(icons::microphoneButton(m_look.image));
    m_micButton->setAccessibleDescription(m_look.hint);
    m_header->setText(audioHeaderText(m_look));
    // A balloon showing while the pointer is on the button is redrawn, so its text follows a state
    // change at once.
    if (QToolTip::isVisible() && m_micButton->underMouse())
        showBalloon();
}

void TAudioPanel::setAudioDisconnected(bool disconnected) {
    m_disconnected = disconnected;
    m_speakButton->setVisible(!disconnected);
    m_reconnectButton->setVisible(disconnected);
}

QString TAudioPanel::headerText() const {
    return m_header->text();
}

QString TAudioPanel::balloonText() const {
    // States without a title get "Microphone Status" as the balloon's heading.
    const QString title = m_look.title.isEmpty() ? tr("Microphone Status") : m_look.title;
    // Both parts are escaped, so characters such as < or & in a translation show as written in the
    // rich-text balloon.
    return QStringLiteral("<b>%1</b><br>%2").arg(title.toHtmlEscaped(), m_look.hint.toHtmlEscaped());
}

void TAudioPanel::showBalloon() {
    // The balloon is anchored at the bottom centre of the button, in screen coordinates.
    const QPoint below = m_micButton->mapToGlobal(QPoint(m_micButton->width() / 2, m_micButton->height()));
    QToolTip::showText(below, balloonText(), m_micButton, {}, kBalloonShowMs);
}

// The balloon keeps its own timing (shown 500 ms after the pointer arrives, for 3 s) instead of the style's.
bool TAudioPanel::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_micButton) {
        switch (event->type()) {
        case QEvent::Enter:
            m_balloonDelay.start();
            break;
        case QEvent::Leave:
            m_balloonDelay.stop();
            QToolTip::hideText();
            break;
        // Consuming ToolTip stops the style's own tooltip, so only the timed balloon appears.
        case QEvent::ToolTip:
            return true;
        default:
            break;
        }
    }
    return QWidget::eventFilter(watched, event);
}

} // namespace audio::ui
