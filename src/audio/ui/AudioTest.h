#pragma once
// TfrmAudioTest: the "Audio Setup Wizard". Its playback page chooses the speakers and plays the test sound; its
// microphone page chooses the microphone, switches its boost and runs the microphone test: the own voice through
// the room's codec and back (TAudioLoopback). Below both pages the speaker and microphone sliders set the levels. The
// caller stops the voice channel while it is open and restores it afterwards. Main thread only.

#include <QDialog>

#include <memory>

class QCheckBox;
class QComboBox;
class QLabel;
class QPushButton;
class QSlider;
class QStackedWidget;

namespace protocol {
class TDM;
}
namespace ui {
class TLevelSlider;
}

namespace audio {
class TAudioLevels;
class TAudioLoopback;
class TWavePlayer;
} // namespace audio

namespace audio::ui {

inline constexpr char kPlayingText[] =
    QT_TRANSLATE_NOOP("audio::ui::TfrmAudioTest", "Audio is playing at the moment...");
inline constexpr char kPlayFailedText[] = QT_TRANSLATE_NOOP(
    "audio::ui::TfrmAudioTest",
    "The audio sample cannot be played with the selected playback device!\r\nPlease check if this is the playback "
    "device that you want to use and all its drivers are properly installed.");
inline constexpr char kBoostOnText[] = QT_TRANSLATE_NOOP(
    "audio::ui::TfrmAudioTest", "Microphone Boost is ON. It is recommended that you turn this setting OFF.");
inline constexpr char kBoostOffQuestion[] = QT_TRANSLATE_NOOP(
    "audio::ui::TfrmAudioTest",
    "Your microphone is currently in \"boost\" mode. This may cause voice echo and increasing of backgound "
    "noise.We recommend that you turn the Microphone Boost off.\r\nDo you want to turn the microphone boost off?");
inline constexpr char kBoostOnQuestion[] = QT_TRANSLATE_NOOP(
    "audio::ui::TfrmAudioTest",
    "Boosting your microphone will increase the microphone input level.\r\nOn most system however this causes "
    "feedback (echo) and increases the level of background noises.\r\nWe recommend that you boost your microphone "
    "only in case you can't adjust its volume with the volume slider.\r\n\r\nDo you want to boost the microphone?");
inline constexpr char kSpeakerUnavailableText[] =
    QT_TRANSLATE_NOOP("audio::ui::TfrmAudioTest", "Speakers Level Not Available");
inline constexpr char kMicUnavailableText[] =
    QT_TRANSLATE_NOOP("audio::ui::TfrmAudioTest", "Microphone Volume Level Not Available");

/// The device a stored id selects in a list of count devices: the id itself when it is in the list, else 0.
int deviceToSelect(int storedId, int count);

class TfrmAudioTest : public QDialog {
    Q_OBJECT
public:
    enum Page { PlaybackPage = 0, MicrophonePage = 1 };

    /// levels works on the session's devices and stored levels; the room's codec comes from the hub.
    TfrmAudioTest(protocol::TDM& tdm, TAudioLevels& levels, QWidget* parent = nullptr);
    ~TfrmAudioTest() override;

    Page page() const;
    void showPage(Page page);

    // What the pages show, for the program and its tests.
    QComboBox* playbackDevices() const { return m_playbackDevices; }
    QComboBox* captureDevices() const { return m_captureDevices; }
    QPushButton* playButton() const { return m_play; }
    QPushButton* stopPlayButton() const { return m_stopPlay; }
    QPushButton* startButton() const { return m_start; }
    QPushButton* stopTestButton() const { return m_stopTest; }
    QPushButton* pageButton() const { return m_pageButton; }
    QLabel* playingLabel() const { return m_playing; }
    QSlider* speakerSlider() const { return m_speaker; }
    ::ui::TLevelSlider* micSlider() const { return m_mic; }
    QLabel* speakerNote() const { return m_speakerNote; }
    QLabel* micNote() const { return m_micNote; }
    QCheckBox* boostBox() const { return m_boost; }
    QWidget* noPlaybackPanel() const { return m_noPlayback; }
    QWidget* noCapturePanel() const { return m_noCapture; }
    QLabel* sensitivityLink() const { return m_sensitivity; }
    TAudioLoopback& loopback() const { return *m_loopback; }
    TWavePlayer& player() const { return *m_player; }

    /// The microphone-sensitivity link works only when something opens the settings for it.
    void setSensitivityAvailable(bool available);

signals:
    /// "Microphone Sensitivity Control" was clicked: the settings on their silence-suppression page.
    void sensitivityRequested();

protected:
    void done(int result) override;

private:
    QWidget* buildPlaybackPage();
    QWidget* buildMicrophonePage();
    QWidget* buildLevels();
    void fillPlaybackPage();
    void fillMicrophonePage();
    void refreshSliders();
    void play();
    void playStopped();
    void startTest();
    void stopTest();
    void showBoost();
    void boostClicked(bool checked);
    void showInputLevel(int perMille);
    void saveSettings();

    protocol::TDM& m_tdm;
    TAudioLevels& m_levels;
    std::unique_ptr<TAudioLoopback> m_loopback;
    std::unique_ptr<TWavePlayer> m_player;

    QLabel* m_title;
    QStackedWidget* m_pages;
    QPushButton* m_pageButton;
    QComboBox* m_playbackDevices = nullptr;
    QWidget* m_noPlayback = nullptr;
    QPushButton* m_play = nullptr;
    QPushButton* m_stopPlay = nullptr;
    QLabel* m_playing = nullptr;
    QSlider* m_speaker = nullptr;
    QLabel* m_speakerNote = nullptr;
    QComboBox* m_captureDevices = nullptr;
    QWidget* m_noCapture = nullptr;
    QPushButton* m_start = nullptr;
    QPushButton* m_stopTest = nullptr;
    ::ui::TLevelSlider* m_mic = nullptr;
    QLabel* m_micNote = nullptr;
    QCheckBox* m_boost = nullptr;
    QLabel* m_sensitivity = nullptr;
};

} // namespace audio::ui
