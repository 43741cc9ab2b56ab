#pragma once
// TPlayback: playing a recorded session in a program started for it (start modes 1 and 4). Opening checks the
// file and waits for its first bytes, then the player thread feeds the records to the same dispatcher that serves
// a live room, so every subsystem rebuilds the session as it happened; nothing is ever sent to a server. The
// player window follows it through the signals below and drives it through the actions. Main thread only.

#include "recording/PlayerThread.h"
#include "recording/SearchIndex.h"
#include "recording/SessionLink.h"

#include "protocol/TDM.h"

#include <QObject>
#include <QTimer>

namespace platform {
class AudioBackend;
}

namespace recording {

class TPlayback : public QObject, public protocol::Subsystem {
    Q_OBJECT
public:
    struct Options {
        /// Waiting for the first kMinPlayableBytes of a recording: this long per wait, at most maxWaits waits.
        int waitIntervalMs = 3000;
        int maxWaits = 4;
        TPlayerOptions player;
        /// Null: the program's sound backend.
        std::shared_ptr<platform::AudioBackend> audio;
    };

    TPlayback(protocol::TDM& tdm, Options options);
    explicit TPlayback(protocol::TDM& tdm) : TPlayback(tdm, Options{}) {}
    ~TPlayback() override;

    /// What the command line asks for: a local recording (mode 1) or a recording link (mode 4); nothing in
    /// any other mode.
    void startFromCommandLine();
    /// Checks the file (it must exist; ".al7" or ".tm7" in any case), waits for its first bytes and starts
    /// playing; on a failure the user is told and the program ends.
    void openRecording(const QString& fileName, bool streamed);
    /// Checks the address (HEAD, then its lower-cased form), fetches it into the temporary folder and plays it
    /// while it arrives.
    void playFromLink(const QString& url);

    // The player window's actions.
    /// acPlay: resumes a paused playback, or plays the recording again from its first record.
    void play();
    /// acPlay_Pause: pauses, or resumes a paused playback.
    void pauseOrResume();
    /// acPlay_Stop: asks "Do you want to exit?"; Yes stops the playback and ends the program.
    void stopAndExit();
    /// The slider's release (TPlayerThread::requestSeek); nothing without a playback running.
    void requestSeek(std::uint32_t target);

    bool playing() const { return m_playing; }
    QString status() const { return m_status; }
    QString fileName() const { return m_fileName; }
    /// The address of a recording played from a link; empty for a file on disk.
    QString link() const { return m_link ? m_link->url() : QString(); }
    std::uint32_t recordCount() const { return m_header.recordCount(); }
    std::uint32_t position() const { return m_position; }
    QString clock() const { return m_clock; }
    const TSavedStates& savedStates() const { return m_saved; }
    /// The search over the recording's texts; null before a recording is open.
    const TSearchIndex* searchIndex() const { return m_search.get(); }

signals:
    /// The recording is open: the player window shows.
    void opened();
    /// The player thread began: the main window takes its playback layout.
    void started();
    /// "PLAYING" green, "FAST MODE" blue, "Buffering" red, "PAUSED", "STOPPED".
    void statusChanged(const QString& status);
    /// After a record: its index and, for one a seek played, the seek's target.
    void positionChanged(std::uint32_t index, bool fromSeek, std::uint32_t seekTarget);
    void clockChanged(const QString& clock);
    void playingChanged(bool playing);
    /// Of a recording fetched from a link (total 0 until its header arrived); (0, 0) for a file on disk.
    void downloadProgress(qint64 total, qint64 done);
    /// Stop and exit was chosen: the player's caption says so while the player thread ends.
    void stopping();
    /// The last record played: the progress bar shows full.
    void ended();

private:
    void waitForData();
    void beginPlayback();
    void startPlayback();
    void forgetPlayer();
    void setStatus(const QString& status);
    void setPlaying(bool playing);
    void fail(const QString& text, protocol::BoxKind kind, unsigned buttons);
    void onPlayerPosition(std::uint32_t index, bool fromSeek, std::uint32_t target, const QString& clock);
    void flushPosition();

    protocol::TDM& m_tdm;
    Options m_options;
    QString m_fileName;
    std::shared_ptr<TRecordingSource> m_source;
    wire::RecordingHeader m_header;
    TSavedStates m_saved;
    TPlaybackTarget m_target;
    std::unique_ptr<TPlayerThread> m_player;
    std::unique_ptr<TSearchIndex> m_search;
    std::unique_ptr<TSessionURLReaderThread> m_link;
    QTimer m_waitTimer;
    int m_waits = 0;

    bool m_playing = false;
    QString m_status = QStringLiteral("STOPPED");
    std::uint32_t m_position = 0;
    QString m_clock;

    // The player thread's latest position, handed to the main thread once per turn of its event loop.
    struct TLatestPosition {
        std::uint32_t index = 0;
        bool fromSeek = false;
        std::uint32_t target = 0;
        QString clock;
        bool posted = false;
    };
    std::mutex m_positionLock; ///< guards m_latest
    TLatestPosition m_latest;
};

/// Why a recording file cannot be played ("The file cannot be located..." or "Unknown file extension..."); empty
/// when it can be tried: it exists and its extension, in any case, is ".al7" or ".tm7".
QString recordingFileProblem(const QString& fileName);

/// "The file cannot be located..." and the link error cut long names into pieces of this many characters.
inline constexpr int kNamePieceChars = 70;
/// The text cut into pieces of kNamePieceChars joined by "\r\n" (the last piece may be shorter).
QString cutIntoLines(const QString& text);

} // namespace recording
