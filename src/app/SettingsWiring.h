#pragma once
// TSettingsWiring: the "Settings" dialog in the program. It opens the dialog from every place that offers it (the
// File menu, the Audio menu's sensitivity, quality and push-to-talk items, the microphone-level picture, the login
// form and a failed connection, the audio wizard's link, the video features, the recorder panel), carries out the
// dialog's side effects on the session's objects, and tells the user when the room refused an audio setting
// (window message 1073). Main thread only.

#include "session/SettingsEditor.h"

#include <QObject>

#include <functional>

class QAction;

namespace protocol {
class TDM;
}
namespace app {
class TfAuloraMain;
}
namespace audio {
class TAudioSession;
}
namespace whiteboard {
class TXAuloraWhiteBoards;
}

namespace app {

class TSettingsWiring : public QObject, public session::TSettingsDelegate {
    Q_OBJECT
public:
    /// What the session offers the dialog; any part may be missing (playback has no voice, say).
    struct Session {
        audio::TAudioSession* audio = nullptr;
        std::function<whiteboard::TXAuloraWhiteBoards*()> boards;
        std::function<void()> runAudioTest;
        std::function<void(const QString& camera)> testWebcam;
        std::function<bool()> webcamSending;
    };

    TSettingsWiring(protocol::TDM& tdm, TfAuloraMain& window, Session session);

    /// ShowSettings on a page; locked: the other pages cannot be chosen. A second opening while the dialog is
    /// up does nothing. Returns whether OK was pressed.
    bool show(session::SettingsPage page, bool locked);
    bool dialogOpen() const { return m_open; }
    /// The Audio menu's items that open the dialog, for the program's tests.
    QAction* sensitivityAction() const { return m_sensitivity; }
    QAction* qualityAction() const { return m_quality; }

    void sendTalkerLimit(std::int32_t count) override;
    void sendCodecIndex(std::int32_t codecIndex) override;
    void restoreVoiceChannel() override;
    void applySmoothing(bool on) override;
    void applySilenceSettings() override;
    void runAudioTest() override;
    void testWebcam(const QString& camera) override;
    bool webcamSending() const override;

private:
    void addAudioMenuItems();
    void showRefusal(int status);

    protocol::TDM& m_tdm;
    TfAuloraMain& m_window;
    Session m_session;
    QAction* m_sensitivity = nullptr;
    QAction* m_quality = nullptr;
    bool m_open = false;
};

} // namespace app
