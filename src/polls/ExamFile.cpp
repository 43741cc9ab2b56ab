/*
 * Reads and writes exam files as one raw poll record and converts it to and from PollContent;
 * writing builds the record through makePollRecord.
 */
#include "polls/ExamFile.h"

#include <QFile>
#include <QSaveFile>

namespace polls {

std::optional<PollContent> readExamFile(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    // Reads at most one record's bytes; a shorter read reaches examFromBytes and yields nothing.
    const QByteArray bytes = file.read(wire::PollRecord::kSize);
    return examFromBytes({reinterpret_cast<const std::uint8_t*>(bytes.constData()), std::size_t(bytes.size())});
}

std::optional<PollContent> examFromBytes(std::span<const std::uint8_t> bytes) {
    if (bytes.size() < wire::PollRecord::kSize)
        return std::nullopt;
    wire::PollRecord record;
    std::copy_n(bytes.begin(), wire::PollRecord::kSize, record.raw().begin());
    return PollContent{questionOf(record), record.answerMask(), record.multipleAnswers(), record.mustReply()};
}

bool writeExamFile(const QString& path, const QString& question, std::int32_t answerMask) {
    const wire::PollRecord record = makePollRecord(wire::PollRecord::Poll, {question, answerMask});
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    file.write(reinterpret_cast<const char*>(record.raw().data()), qint64(record.raw().size()));
    // QSaveFile writes to a temporary file and replaces the target only when commit succeeds, so a
    // failed write leaves the old file in place.
    return file.commit();
}

} // namespace polls
