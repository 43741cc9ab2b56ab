#include "export/RecordingExporter.h"

#include "appshare/AppShareSession.h"
#include "export/RoomPicture.h"
#include "export/VoiceMixer.h"
#include "protocol/SilentPrompt.h"
#include "protocol/TDM.h"
#include "recording/Playback.h"
#include "recording/PlaybackRules.h"
#include "recording/SessionPlayer.h"
#include "session/Participants.h"
#include "whiteboard/WhiteBoards.h"
#include "wire/VoiceRecords.h"

#include <QTemporaryDir>

#include <cmath>
#include <limits>

namespace exporting {

namespace {

constexpr double kSecondsPerDay = 86400.0;
// A talker counts as speaking for this long after each voice record.
constexpr double kSpeakingHoldSeconds = 0.5;

} // namespace

// The room the recording rebuilds: a hub in playback mode with the cores the picture and the caption need, in
// settings and folders of its own, so an export never touches the user's.
class TRecordingExporter::TSession {
public:
    TSession(const QString& recording, QSize size)
        : tdm(protocol::TDM::Options::privateTo(home.path(), QStringLiteral("aulora-export"), {recording}), prompt,
              bridge),
          mixer(std::make_shared<TVoiceMixer>()) {
        tdm.addSubsystem<session::TParticipants>(tdm);
        auto view = std::make_unique<TRoomPicture>(size);
        picture = view.get();
        tdm.addSubsystem<whiteboard::TXAuloraWhiteBoards>(tdm, std::move(view));
        picture->watchShare(tdm.addSubsystem<appshare::TAppShareSession>(tdm, nullptr, nullptr));
    }

    QTemporaryDir home;
    protocol::SilentPrompt prompt;
    protocol::EventBridge bridge;
    protocol::TDM tdm;
    std::shared_ptr<TVoiceMixer> mixer;
    TRoomPicture* picture = nullptr;
    std::shared_ptr<recording::TRecordingSource> source;
    std::unique_ptr<recording::TSessionPlayer> player;
};

TRecordingExporter::TRecordingExporter(QString recording, QString output, TExportOptions options)
    : m_recording(std::move(recording)), m_output(std::move(output)), m_options(std::move(options)) {}

TRecordingExporter::~TRecordingExporter() {
    // The writer goes first: the session's boards still exist while it lets go of its pictures.
    m_writer.reset();
}

bool TRecordingExporter::start() {
    if (const QString problem = recording::recordingFileProblem(m_recording); !problem.isEmpty()) {
        m_error = problem.simplified();
        return false;
    }
    m_session = std::make_unique<TSession>(m_recording, m_options.media.size);
    m_session->source = recording::TRecordingSource::open(m_recording, false);
    if (!m_session->source) {
        m_error = QStringLiteral("Cannot open %1.").arg(m_recording);
        return false;
    }
    const auto header = m_session->source->available() >= std::int64_t(wire::kMinPlayableBytes)
                            ? recording::readRecordingHeader(*m_session->source)
                            : std::nullopt;
    if (!header) {
        m_error = QStringLiteral("%1 is too short to be a recording.").arg(m_recording);
        return false;
    }
    m_recordCount = header->recordCount();
    m_writer = TMediaWriter::create(m_output, m_options.media, m_error);
    if (!m_writer)
        return false;
    m_session->player =
        std::make_unique<recording::TSessionPlayer>(m_session->tdm, m_session->source, *header, m_session->mixer,
                                                    recording::TPlaybackCursor::kDefaultSaveEvery, kVoices);
    if (m_options.chapters) {
        QObject::connect(m_session->picture, &TRoomPicture::boardShown, m_session->picture,
                         [this, last = -1](whiteboard::TBoardModel* board) mutable {
                             // Nothing once the file is finished or given up (the boards go with the session).
                             if (!board || !m_writer || board->Index() == last)
                                 return;
                             // The first chapter starts the video, whenever its board arrived.
                             m_writer->addChapter(last < 0 ? 0.0 : m_seconds, board->BoardTitle);
                             last = board->Index();
                         });
    }
    return true;
}

double TRecordingExporter::fraction() const {
    if (!m_session || !m_session->player)
        return 0;
    const auto end = m_session->player->endOffset() - std::int64_t(wire::kRecordingHeaderSize);
    const auto done = m_session->player->position() - std::int64_t(wire::kRecordingHeaderSize);
    return end > 0 ? std::clamp(double(done) / double(end), 0.0, 1.0) : 1.0;
}

TRecordingExporter::TState TRecordingExporter::fail(const QString& error) {
    m_error = error;
    m_writer.reset();
    return TState::Failed;
}

TRecordingExporter::TState TRecordingExporter::run(int records) {
    recording::TSessionPlayer& player = *m_session->player;
    recording::TRecord record;
    for (int i = 0; i < records; ++i) {
        const recording::TReadOutcome outcome = player.read(record);
        if (outcome != recording::TReadOutcome::Record) {
            // A file on disk that has no complete record where one should be is cut short.
            if (outcome != recording::TReadOutcome::End)
                m_warning = QStringLiteral("The recording cannot be read after %1 (record %2 of %3): the video "
                                           "ends there.")
                                .arg(player.clock())
                                .arg(player.index())
                                .arg(m_recordCount);
            return finish();
        }
        advanceClock(record.header.sentAt);
        if (!catchUp(m_seconds))
            return fail(m_writer->error());
        if (record.header.command == wire::ForwardedVoiceCode)
            noteVoice(record.header.userId);
        player.play(record);
    }
    return TState::Running;
}

// Each record plays at its own time on the recording's clock, never before the record ahead of it (participants'
// stamps may run a little behind each other). A gap the player would not wait for is left out.
void TRecordingExporter::advanceClock(double sentAt) {
    if (!m_started) {
        m_firstStamp = m_latestStamp = sentAt;
        m_started = true;
    }
    if (sentAt > m_latestStamp) {
        if ((sentAt - m_latestStamp) * kSecondsPerDay * 1000 > recording::kMaxPacedGapMs)
            m_skipped += sentAt - m_latestStamp;
        m_latestStamp = sentAt;
    }
    m_seconds = std::max(m_seconds, (sentAt - m_skipped - m_firstStamp) * kSecondsPerDay);
}

bool TRecordingExporter::catchUp(double t) {
    TRoomPicture& picture = *m_session->picture;
    const int fps = m_options.media.framesPerSecond;
    // Frame n shows the room after every record up to n / fps.
    while (double(m_frames) / fps < t) {
        picture.setSpeakers(speakers(double(m_frames) / fps));
        const bool changed = picture.changed();
        if (!m_writer->writePicture(picture.picture(), changed))
            return false;
        ++m_frames;
    }
    const auto sample = std::int64_t(std::llround(t * TVoiceMixer::kSampleRate));
    m_session->mixer->advanceTo(sample);
    return m_writer->writeSound(m_session->mixer->take(sample));
}

void TRecordingExporter::noteVoice(std::int32_t talker) {
    m_lastVoice[talker] = m_seconds;
}

QString TRecordingExporter::speakers(double t) const {
    QStringList names;
    const auto& participant = m_session->tdm.hooks().participant;
    for (const auto& [talker, last] : m_lastVoice) {
        if (t - last > kSpeakingHoldSeconds || t < last)
            continue;
        const auto who = participant ? participant(talker) : std::nullopt;
        names << (who && !who->displayName.isEmpty() ? who->displayName : QStringLiteral("User %1").arg(talker));
    }
    return names.join(QStringLiteral(", "));
}

TRecordingExporter::TState TRecordingExporter::finish() {
    // The video lasts until the last record, or until the last voice has been heard out, and has a frame at least.
    const double end = std::max(
        {m_seconds, double(m_session->mixer->end()) / TVoiceMixer::kSampleRate, 1.0 / m_options.media.framesPerSecond});
    if (!catchUp(end))
        return fail(m_writer->error());
    if (!m_writer->finish())
        return fail(m_writer->error());
    m_writer.reset();
    return TState::Done;
}

} // namespace exporting
