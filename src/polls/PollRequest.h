#pragma once
// Building and reading the poll record (code 63, exam files, favourites) from the program's texts.

#include "wire/PollRecords.h"

#include <QString>

namespace polls {

/// What a poll offers, as the dialog, an exam file and a favourite hold it.
struct PollContent {
    QString question;
    std::int32_t answerMask = 0;
    bool multipleAnswers = false;
    bool mustReply = false;
};

/// The question as UTF-8 of at most 200 bytes, cut before a character that would not fit whole.
std::string questionBytes(const QString& question);
/// The question of a record; invalid UTF-8 from a peer or a file shows replacement characters.
QString questionOf(const wire::PollRecord& record);

/// A record of the given kind; id, sender and addressee as given (0 in files and favourites).
wire::PollRecord makePollRecord(std::uint16_t pingType, const PollContent& content, std::int32_t id = 0,
                                std::int32_t fromId = 0, std::int32_t toId = 0);

} // namespace polls
