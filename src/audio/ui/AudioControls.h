#pragma once
// TAudioControls: the main window's audio controls bound to the audio session. The sliders of the audio panel
// move the session's levels and follow them; the "Audio" menu gets its "Speakers" and "Microphone" submenus,
// "Microphone Boost", "Remote Audio Control" and "Audio Setup Wizard" around the existing "Reconnect Audio";
// opening the menu reads the devices again (RefreshLevelControls); the microphone button shows a channel whose
// capture failed; the speaker picture opens the sound server's volume control. Main thread only.

#include <QObject>

#include <array>

class QAction;
class QMenu;

namespace audio {
class TAudioSession;
struct TLevelReadings;
} // namespace audio

namespace audio::ui {

class TAudioPanel;

enum class AudioAction : int {
    SpeakerUp,          ///< "Speakers" / "Increase Volume"
    SpeakerDown,        ///< "Speakers" / "Decrease Volume"
    MicUp,              ///< "Microphone" / "Increase Volume"
    MicDown,            ///< "Microphone" / "Decrease Volume"
    MicBoost,           ///< checkable
    RemoteAudioControl, ///< moderators, with another participant selected; the program connects it
    AudioSetupWizard,   ///< the program connects it; disabled in playback
    AudioSetup,         ///< asks first, then runs the wizard; the program places it
    PushToTalkMode,     ///< says which push-to-talk is active; the program opens the settings with it
};
inline constexpr int kAudioActionCount = int(AudioAction::PushToTalkMode) + 1;

class TAudioControls : public QObject {
    Q_OBJECT
public:
    /// Fills audioMenu around reconnectAudio (which it must hold) and binds the panel.
    TAudioControls(TAudioSession& session, TAudioPanel& panel, QMenu& audioMenu, QAction* reconnectAudio,
                   QObject* parent = nullptr);

    QAction* action(AudioAction which) const { return m_actions[std::size_t(which)]; }
    QMenu* speakersMenu() const { return m_speakers; }
    QMenu* microphoneMenu() const { return m_microphone; }

    /// Enables and sets the sliders and the menu items from what the devices said.
    void showReadings(const TLevelReadings& readings);

private:
    void buildActions(QMenu& audioMenu, QAction* reconnectAudio);
    void bindPanel();

    TAudioSession& m_session;
    TAudioPanel& m_panel;
    std::array<QAction*, kAudioActionCount> m_actions{};
    QMenu* m_speakers = nullptr;
    QMenu* m_microphone = nullptr;
};

} // namespace audio::ui
