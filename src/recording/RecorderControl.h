#pragma once
// TRecorderControl: a moderator's control of the room server's session recorder. Start (96) asks the server to let
// its recorder robot join the room under the name and password of the settings; pause (98) pauses or resumes it;
// stop (97) ends the recording. The recording flag changes only with the server's answers: 96 with status 0 or 42
// sets it, 97 with status 0 or 45 clears it. The answers reach the main window as window message 1059
// (0 started, 1 not started, 2 stopped, 3 error, with the status). Main thread only.

#include "protocol/TDM.h"

#include <QObject>

namespace recording {

/// wParam of window message 1059.
enum class TRecorderNotice : int { Started = 0, NotStarted = 1, Stopped = 2, Error = 3 };

class TRecorderControl : public QObject, public protocol::Subsystem {
    Q_OBJECT
public:
    explicit TRecorderControl(protocol::TDM& tdm);

    bool recording() const { return m_recording; }
    /// acStartRecording: sends 96 unless a recorder is known to run. A second press before the answer sends 96
    /// again: only the answer sets the flag.
    void startRecording();
    /// acPauseRecording: 98, while recording.
    void pauseRecording();
    /// acStoprecording: 97, while recording.
    void stopRecording();

    /// The text of a notice (window message 1059) and its kind.
    static QString noticeText(TRecorderNotice notice, int status);

signals:
    void recordingChanged(bool recording);
    /// The buttons show Stop pressed and Start released (every stop answer, a refused start).
    void showStopped();

private:
    void onStartAnswer(const protocol::Message& m);
    void onStopAnswer(const protocol::Message& m);
    void setRecording(bool on);
    void notify(TRecorderNotice notice, int status);

    protocol::TDM& m_tdm;
    bool m_recording = false;
};

} // namespace recording
