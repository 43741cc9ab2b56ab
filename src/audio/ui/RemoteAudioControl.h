#pragma once
// TfrmRemoteAudioControl: the moderator's "Remote Volume Control" window for one participant. It asks for the
// participant's speaker volume, microphone level and boost, shows whether its audio works, and sends every
// change back (remote audio control, code 122). A borderless window that stays on top, dragged by its panel.
// Main thread only.

#include <QTimer>
#include <QWidget>

#include <cstdint>

class QCheckBox;
class QLabel;
class QPushButton;
class QSlider;

namespace wire {
struct RemoteAudioRecord;
}

namespace audio {
class TRemoteAudio;
}

namespace audio::ui {

inline constexpr char kRemoteRetrievingText[] = QT_TRANSLATE_NOOP("audio::ui::TfrmRemoteAudioControl", "Retrieving...");
inline constexpr char kRemoteTimeoutText[] =
    QT_TRANSLATE_NOOP("audio::ui::TfrmRemoteAudioControl", "Unable to retrieve remote settings.");
inline constexpr char kRemoteOperationalText[] = QT_TRANSLATE_NOOP("audio::ui::TfrmRemoteAudioControl", "Operational");
inline constexpr char kRemoteNonFunctionalText[] =
    QT_TRANSLATE_NOOP("audio::ui::TfrmRemoteAudioControl", "Non-Functional");
inline constexpr char kRemoteNoteText[] = QT_TRANSLATE_NOOP(
    "audio::ui::TfrmRemoteAudioControl", "Some of the volume controls are not available. This is because the remote "
                                         "user's device driver does not support them.");

class TfrmRemoteAudioControl : public QWidget {
    Q_OBJECT
public:
    static constexpr int kReplyTimeoutMs = 20000;

    explicit TfrmRemoteAudioControl(TRemoteAudio& remote, QWidget* parent = nullptr);
    /// How long a request waits for its reply (kReplyTimeoutMs unless a test shortens it).
    void setReplyTimeoutMs(int ms) { m_tmrTimeout.setInterval(ms); }

    /// Shows the window for a participant and asks for its settings (command 0); the controls wait for the reply.
    void open(std::int32_t target, const QString& name);
    std::int32_t target() const { return m_target; }

    QString statusText() const;
    /// The status colour as 0x00BBGGRR.
    std::uint32_t statusColour() const { return m_statusColour; }
    QLabel* nameLabel() const { return m_name; }
    QLabel* note() const { return m_note; }
    QSlider* speakerSlider() const { return m_speaker; }
    QSlider* micSlider() const { return m_mic; }
    QCheckBox* boostBox() const { return m_boost; }
    QPushButton* reconnectButton() const { return m_reconnect; }
    bool waiting() const { return m_tmrTimeout.isActive(); }

    /// A reply to this user's request: shown when it is about the participant of this window.
    void showReply(const wire::RemoteAudioRecord& reply);

protected:
    void hideEvent(QHideEvent* event) override;

private:
    QWidget* buildPanel();
    void setStatus(const char* text, std::uint32_t colour);
    void waitForReply();
    void showNote(bool shown);
    void sendLevels();
    void sendBoost(bool on);
    void setControlsEnabled(bool speaker, bool mic, bool boost);

    TRemoteAudio& m_remote;
    std::int32_t m_target = 0;
    std::uint32_t m_statusColour = 0;
    QLabel* m_name;
    QLabel* m_status;
    QLabel* m_note;
    QSlider* m_speaker;
    QSlider* m_mic;
    QCheckBox* m_boost;
    QPushButton* m_reconnect;
    QTimer m_tmrTimeout;
};

} // namespace audio::ui
