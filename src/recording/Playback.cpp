/*
 * Plays a recording, either a local file given on the command line or a link downloaded by
 * TSessionURLReaderThread and opened as a growing stream. openRecording checks the file, opens a
 * TRecordingSource and, on a timer, waits until kMinPlayableBytes are available. beginPlayback
 * then reads the header, builds the search index, and startPlayback runs a TPlayerThread. The
 * player's callbacks come from its own thread and are posted to the main thread. Position reports
 * are merged under m_positionLock, so at most one flush is waiting at a time. Each failure shows a
 * box and asks the program to close.
 */
#include "recording/Playback.h"

#include "platform/audio/AudioBackend.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QGuiApplication>

namespace recording {

namespace {

// The status values sent through statusChanged.
const QString kStopped = QStringLiteral("STOPPED");
const QString kPaused = QStringLiteral("PAUSED");
const QString kPlaying = QStringLiteral("PLAYING");

} // namespace

// Splits text into pieces of kNamePieceChars and joins them with CRLF; if that were 40, 90
// characters would give lines of 40, 40 and 10. Empty text gives an empty string.
QString cutIntoLines(const QString& text) {
    QStringList pieces;
    for (qsizetype at = 0; at < text.size(); at += kNamePieceChars)
        pieces << text.mid(at, kNamePieceChars);
    return pieces.join(QStringLiteral("\r\n"));
}

TPlayback::TPlayback(protocol::TDM& tdm, Options options)
    : m_tdm(tdm), m_options(std::move(options)), m_target(tdm, m_saved) {
    // With no backend in the options, the platform's default backend is used.
    if (!m_options.audio)
        m_options.audio = platform::audioBackend();
    m_waitTimer.setInterval(m_options.waitIntervalMs);
    // Each tick counts one wait and then checks the available bytes again.
    connect(&m_waitTimer, &QTimer::timeout, this, [this] {
        ++m_waits;
        waitForData();
    });
}

TPlayback::~TPlayback() {
    // The link reader and the player thread are stopped in the body, before any member they use is
    // destroyed.
    m_link.reset();
    forgetPlayer();
}

void TPlayback::startFromCommandLine() {
    const protocol::StartupArgs& args = m_tdm.startup();
    // Any other start mode leaves playback idle.
    if (args.mode == protocol::StartMode::LocalRecording)
        openRecording(args.argument, false);
    else if (args.mode == protocol::StartMode::RecordingLink)
        playFromLink(recordingHttpUrl(args.argument));
}

void TPlayback::fail(const QString& text, protocol::BoxKind kind, unsigned buttons) {
    m_tdm.prompt().messageBox(text, kind, buttons);
    m_tdm.requestClose(false);
}

namespace {

QString notAccessible(const QString& fileName) {
    return QCoreApplication::translate("Messages", "The file cannot be located or is not accessible.\r\n\r\n") +
           cutIntoLines(QCoreApplication::translate("Messages", "File Name: %1").arg(fileName)) +
           QStringLiteral("\r\n");
}

} // namespace

QString recordingFileProblem(const QString& fileName) {
    const QFileInfo info(fileName);
    if (!info.isFile())
        return notAccessible(fileName);
    // The suffix is compared in lowercase; "talk.AL7" gives ".AL7" and is accepted, and a name
    // with no suffix reports "()".
    const QString extension = info.suffix().isEmpty() ? QString() : u'.' + info.suffix();
    if (extension.toLower() != u".al7" && extension.toLower() != u".tm7")
        return QCoreApplication::translate(
                   "Messages", "The file/stream cannot be played with the current version.\r\n\r\nUnknown file "
                               "extension (%1).")
            .arg(extension);
    return {};
}

void TPlayback::openRecording(const QString& fileName, bool streamed) {
    if (const QString problem = recordingFileProblem(fileName); !problem.isEmpty()) {
        fail(problem, protocol::BoxKind::Error, protocol::OK);
        return;
    }
    m_fileName = fileName;
    // Open can still fail after the checks pass, and a null source is reported as not accessible.
    m_source = TRecordingSource::open(fileName, streamed);
    if (!m_source) {
        fail(notAccessible(fileName), protocol::BoxKind::Error, protocol::OK);
        return;
    }
    if (m_link)
        m_link->attach(m_source);
    emit m_tdm.bringToFront();
    // Each opening gets the full number of waits.
    m_waits = 0;
    waitForData();
}

// At most maxWaits waits for the first bytes. A file on disk never grows, so one too short is refused at once; a
// stream that needs more waits than that is refused as soon as it is clear that it does.
void TPlayback::waitForData() {
    if (m_source->available() >= wire::kMinPlayableBytes) {
        m_waitTimer.stop();
        beginPlayback();
        return;
    }
    if (!m_source->streamed() || m_waits >= m_options.maxWaits) {
        m_waitTimer.stop();
        fail(QCoreApplication::translate("Messages", "Unable to play the resource. Please try again later."),
             protocol::BoxKind::Error, protocol::Cancel);
        return;
    }
    // The first short check starts the timer, and each tick comes back here. With maxWaits 3, the
    // third tick that still finds too few bytes fails, about three intervals after opening.
    if (!m_waitTimer.isActive())
        m_waitTimer.start();
}

void TPlayback::beginPlayback() {
    // Without a link nothing is downloaded, and progress is reported as 0 of 0.
    if (!m_link)
        emit downloadProgress(0, 0);
    m_header = *readRecordingHeader(*m_source);
    if (m_link)
        m_link->setTotal(m_header.endOffset());
    m_tdm.enterPlaybackDisplay();
    m_search = std::make_unique<TSearchIndex>(m_source, m_header, m_tdm.searchTextReaders());
    emit opened();
    startPlayback();
}

void TPlayback::startPlayback() {
    // The previous player is stopped before the whiteboards, participants and saved state are
    // reset underneath it.
    forgetPlayer();
    auto& hooks = m_tdm.hooks();
    if (hooks.clearWhiteboards)
        hooks.clearWhiteboards();
    if (hooks.resetParticipants)
        hooks.resetParticipants();
    // Playing again from the first record puts back the state the first playback started from.
    if (const auto initial = m_saved.atOrBefore(0))
        m_target.restore(*initial);
    else
        m_target.saveInitial(wire::kRecordingHeaderSize, 0);

    TPlayerEvents events;
    // Every callback runs on the player thread, and each one posts its work to the main thread
    // except position, which merges reports first.
    events.started = [this] { protocol::runOnMain(this, [this] { emit started(); }); };
    events.status = [this](const QString& status) {
        protocol::runOnMain(this, [this, status] {
            // A status that arrives after the player has been dropped is ignored, so it cannot
            // replace STOPPED.
            if (m_player)
                setStatus(status);
        });
    };
    events.position = [this](std::uint32_t index, bool fromSeek, std::uint32_t target, const QString& clock) {
        onPlayerPosition(index, fromSeek, target, clock);
    };
    events.ended = [this] {
        protocol::runOnMain(this, [this] {
            // The last pending position is sent before the player is dropped and ended is emitted.
            flushPosition();
            forgetPlayer();
            setPlaying(false);
            setStatus(kStopped);
            emit ended();
        });
    };
    // The decoders use the codec recorded in the source and the input buffer and output device
    // from the settings.
    auto voice = std::make_unique<TVoiceDecoders>(recordedCodecIndex(*m_source), m_tdm.settings().InputAudioBuffer,
                                                  m_tdm.settings().AudioOutDeviceID, m_options.audio);
    m_player = std::make_unique<TPlayerThread>(m_source, m_header, m_target, m_saved, std::move(voice),
                                               std::move(events), m_options.player);
    m_player->start();
    setStatus(kPlaying);
    setPlaying(true);
}

void TPlayback::forgetPlayer() {
    if (m_player)
        m_player->stop();
    m_player.reset();
}

void TPlayback::play() {
    if (m_playing || !m_source)
        return;
    // A paused player resumes where it stopped; an ended player or no player makes startPlayback
    // begin again from record 0.
    if (m_player && m_player->paused()) {
        m_player->resume();
        setStatus(kPlaying);
        setPlaying(true);
        return;
    }
    startPlayback();
}

void TPlayback::pauseOrResume() {
    if (!m_player)
        return;
    if (m_player->paused()) {
        m_player->resume();
        setStatus(kPlaying);
        setPlaying(true);
    } else {
        m_player->pause();
        setStatus(kPaused);
        setPlaying(false);
    }
}

void TPlayback::stopAndExit() {
    // Any answer other than Yes keeps the recording open.
    if (m_tdm.prompt().messageBox(QCoreApplication::translate("Messages", "Do you want to exit?"),
                                  protocol::BoxKind::Confirmation, protocol::Yes | protocol::No) != protocol::Yes)
        return;
    // The wait cursor covers stopping the download and player threads, which can take a moment.
    QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    emit stopping();
    m_link.reset();
    forgetPlayer();
    QGuiApplication::restoreOverrideCursor();
    m_tdm.requestClose(false);
}

void TPlayback::requestSeek(std::uint32_t target) {
    // Without a player the seek is dropped, not kept for later.
    if (m_player)
        m_player->requestSeek(target);
}

void TPlayback::setStatus(const QString& status) {
    // setStatus and setPlaying emit only on a real change, so repeated values cause no signal.
    if (status == m_status)
        return;
    m_status = status;
    emit statusChanged(status);
}

void TPlayback::setPlaying(bool playing) {
    if (playing == m_playing)
        return;
    m_playing = playing;
    emit playingChanged(playing);
}

// Player thread: a seek reports thousands of records a second; the window needs only the latest of them.
void TPlayback::onPlayerPosition(std::uint32_t index, bool fromSeek, std::uint32_t target, const QString& clock) {
    std::lock_guard lock(m_positionLock);
    m_latest.index = index;
    m_latest.fromSeek = fromSeek;
    m_latest.target = target;
    m_latest.clock = clock;
    // While a flush is pending, reports only overwrite the latest values; 5000 seek reports before
    // the main thread runs give one flush with the last index.
    if (m_latest.posted)
        return;
    m_latest.posted = true;
    protocol::runOnMain(this, [this] { flushPosition(); });
}

void TPlayback::flushPosition() {
    TLatestPosition latest;
    {
        std::lock_guard lock(m_positionLock);
        // Not posted means the ended handler has already flushed, so this queued call does
        // nothing.
        if (!m_latest.posted)
            return;
        latest = m_latest;
        // The flag is cleared under the lock, so the next report posts a new flush.
        m_latest.posted = false;
    }
    m_position = latest.index;
    emit positionChanged(latest.index, latest.fromSeek, latest.target);
    // clockChanged is emitted only when the clock text changes, even though every flush sends
    // positionChanged.
    if (latest.clock != m_clock) {
        m_clock = latest.clock;
        emit clockChanged(m_clock);
    }
}

void TPlayback::playFromLink(const QString& url) {
    // The downloaded recording is written under the program's temp folder.
    m_link = std::make_unique<TSessionURLReaderThread>(m_tdm.folders().temp);
    connect(m_link.get(), &TSessionURLReaderThread::progress, this, &TPlayback::downloadProgress);
    connect(m_link.get(), &TSessionURLReaderThread::checked, this, [this](const QString& usable) {
        // An empty usable result means the link could not be reached; otherwise the downloaded
        // file is opened as a stream.
        if (usable.isEmpty()) {
            fail(QCoreApplication::translate("Messages", "The specified URL cannot be accessed.\r\n\r\n%1\r\n\r\nThe "
                                                         "link to the recording may have already expired or the "
                                                         "recording may no longer be available.\r\nPlease try again or "
                                                         "contact your host for details.")
                     .arg(cutIntoLines(m_link->url())),
                 protocol::BoxKind::Error, protocol::OK);
            return;
        }
        openRecording(m_link->fileName(), true);
    });
    m_link->start(url);
}

} // namespace recording
