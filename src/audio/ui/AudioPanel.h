#pragma once
// TAudioPanel: the "Audio Control" part of the main window's left column: the microphone button with its state
// picture and balloon, the "Speak" button, the button that reconnects a lost voice channel, and the microphone
// and speaker sliders with their level bars. The audio subsystem drives the sliders; the session drives the
// microphone state. Main thread only.

#include <QString>
#include <QTimer>
#include <QWidget>

#include <optional>

class QAction;
class QLabel;
class QToolButton;

namespace ui {
class TLevelSlider;
}

namespace audio::ui {

/// States of the microphone button, as the participant entries number them.
inline constexpr int kMicNotBroadcasting = 0;
inline constexpr int kMicMuted = 2;
inline constexpr int kMicDisabled = 3;
inline constexpr int kMicActive = 4;

/// What the microphone button shows.
struct MicLook {
    int image = 0; ///< one of icons::kMic*
    QString hint;
    QString title;      ///< the balloon's title; empty when the state has none
    bool titleInHeader; ///< the panel header carries " - " + title
};

/// The look of a state; `failed` (a voice channel whose capture could not open) wins over every state.
/// nullopt for states the button does not have.
std::optional<MicLook> micLook(int state, bool failed);

/// "Audio Control " followed by " - " + title when the look puts its title in the header.
QString audioHeaderText(const MicLook& look);

class TAudioPanel : public QWidget {
    Q_OBJECT
public:
    static constexpr int kBalloonDelayMs = 500;
    static constexpr int kBalloonShowMs = 3000;

    /// speak is run by the microphone button and shown as the "Speak" button; reconnectAudio is run by the
    /// "Audio Disconnected. Click to Reconnect." button.
    TAudioPanel(QAction* speak, QAction* reconnectAudio, QWidget* parent = nullptr);

    /// False for a state the button does not have (nothing changes).
    bool setMicState(int state);
    int micState() const { return m_state; }
    void setMicrophoneFailed(bool failed);
    bool microphoneFailed() const { return m_failed; }

    /// The voice channel was lost (true) or is up again (false): the reconnect button replaces the speak
    /// controls meanwhile.
    void setAudioDisconnected(bool disconnected);
    bool audioDisconnected() const { return m_disconnected; }

    QLabel* header() const { return m_header; }
    QString headerText() const;
    QString micHint() const { return m_look.hint; }
    QString micTitle() const { return m_look.title; }
    /// The balloon's text (title, then hint).
    QString balloonText() const;

    QToolButton* micButton() const { return m_micButton; }
    QToolButton* speakButton() const { return m_speakButton; }
    QToolButton* reconnectButton() const { return m_reconnectButton; }
    ::ui::TLevelSlider* micSlider() const { return m_micSlider; }
    ::ui::TLevelSlider* speakerSlider() const { return m_speakerSlider; }
    /// The picture beside the speaker slider: it opens the sound server's volume control, where there is one.
    QToolButton* speakerIcon() const { return m_speakerIcon; }

signals:
    /// The microphone-level picture beside the microphone slider was clicked.
    void micLevelIconClicked();
    void speakerIconClicked();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void applyLook();
    void showBalloon();

    QLabel* m_header;
    QToolButton* m_micButton;
    QToolButton* m_speakButton;
    QToolButton* m_reconnectButton;
    ::ui::TLevelSlider* m_micSlider;
    ::ui::TLevelSlider* m_speakerSlider;
    QToolButton* m_speakerIcon;
    QTimer m_balloonDelay;
    int m_state = kMicDisabled;
    bool m_failed = false;
    bool m_disconnected = false;
    MicLook m_look;
};

} // namespace audio::ui
