/*
 * Builds the searchable texts of a recording on a thread started in the constructor, and answers
 * word queries over what has been collected so far. The thread reads records through its own
 * TRecordReader and waits on the source while a record is incomplete. It passes each frame's
 * payload to the reader registered for its command, then appends the non-blank texts as hits under
 * the lock that search() also takes. The destructor sets the stop flag and interrupts the source,
 * so a pending wait ends before the join.
 */
#include "recording/SearchIndex.h"

#include "recording/PlaybackRules.h"

#include <QRegularExpression>

namespace recording {

namespace {

constexpr int kWaitForMoreMs = 1000;

} // namespace

TSearchIndex::TSearchIndex(std::shared_ptr<TRecordingSource> source, const wire::RecordingHeader& header,
                           TReaders readers)
    : m_source(source), m_reader(std::move(source), header), m_readers(std::move(readers)),
      m_thread([this] { run(); }) {}

TSearchIndex::~TSearchIndex() {
    m_stop = true;
    // Without the interrupt, a thread waiting for bytes would keep the join waiting for up to
    // kWaitForMoreMs.
    m_source->interrupt();
    m_thread.join();
}

void TSearchIndex::run() {
    double clockStart = 0;
    TRecord record;
    std::vector<protocol::SearchText> texts;
    while (!m_stop) {
        const TReadOutcome outcome = m_reader.next(record);
        if (outcome == TReadOutcome::End || outcome == TReadOutcome::Damaged)
            break;
        if (outcome == TReadOutcome::NotYet) {
            // Any growth past the current position wakes the loop, which then retries next(); a
            // timeout simply retries too.
            m_source->waitForMore(m_reader.position(), kWaitForMoreMs);
            continue;
        }
        m_read = record.index;
        // Clocks are measured from record 1's stamp; a record's clock is its sentAt relative to
        // that stamp.
        if (record.index == 1)
            clockStart = record.header.sentAt;
        const auto reader = m_readers.find(record.header.command);
        if (reader == m_readers.end())
            continue;
        texts.clear();
        try {
            // Only the payload after the message header is passed; a reader that throws yields no
            // texts for that record.
            reader->second(record.header, std::span(*record.frame).subspan(wire::MessageHeader::kSize), texts);
        } catch (const std::exception&) {
            // A frame its reader cannot read has nothing to find.
        }
        if (texts.empty())
            continue;
        // One clock per record, shared by all its texts.
        const QString clock = clockText(clockStart, record.header.sentAt);
        std::lock_guard lock(m_lock);
        for (auto& t : texts)
            if (!t.text.trimmed().isEmpty())
                m_hits.push_back({record.index, clock, t.kind, std::move(t.text)});
    }
    // End and Damaged both count as complete; only a stop leaves the index incomplete.
    m_complete = !m_stop;
}

std::vector<TSearchHit> TSearchIndex::search(const QString& query) const {
    static const QRegularExpression blanks(QStringLiteral("\\s+"));
    const QStringList words = query.split(blanks, Qt::SkipEmptyParts);
    std::vector<TSearchHit> found;
    // A query of only blanks finds nothing instead of matching every hit.
    if (words.isEmpty())
        return found;
    std::lock_guard lock(m_lock);
    for (const TSearchHit& hit : m_hits) {
        const bool all = std::all_of(words.begin(), words.end(),
                                     [&](const QString& w) { return hit.text.contains(w, Qt::CaseInsensitive); });
        // Only the first kMaxHits matches in record order are kept.
        if (all && found.size() < kMaxHits)
            found.push_back(hit);
    }
    return found;
}

} // namespace recording
