#include "polls/PollRequest.h"

namespace polls {

std::string questionBytes(const QString& question) {
    const QByteArray utf8 = question.toUtf8();
    auto end = qsizetype(wire::PollRecord::kQuestionCapacity);
    if (utf8.size() <= end)
        return utf8.toStdString();
    // The first byte left out must begin a character; back up over the continuation bytes (10xxxxxx) of one
    // that would be cut.
    while (end > 0 && (static_cast<unsigned char>(utf8[end]) & 0xC0) == 0x80)
        --end;
    return std::string(utf8.constData(), static_cast<std::size_t>(end));
}

QString questionOf(const wire::PollRecord& record) {
    return QString::fromUtf8(record.question());
}

wire::PollRecord makePollRecord(std::uint16_t pingType, const PollContent& content, std::int32_t id,
                                std::int32_t fromId, std::int32_t toId) {
    wire::PollRecord r;
    r.setId(id);
    r.setFromId(fromId);
    r.setToId(toId);
    r.setPingType(pingType);
    r.setMustReply(content.mustReply);
    r.setMultipleAnswers(content.multipleAnswers);
    r.setAnswerMask(content.answerMask);
    r.setQuestion(questionBytes(content.question));
    return r;
}

} // namespace polls
