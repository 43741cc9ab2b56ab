#pragma once
// Exam files (".exm"): exactly one poll record of 221 bytes, with id, sender and addressee 0.

#include "polls/PollRequest.h"

#include <optional>

namespace polls {

/// The poll of an exam file; nothing when the file cannot be read or is shorter than a record. Only the
/// record's bytes are read, whatever the file's size.
std::optional<PollContent> readExamFile(const QString& path);
/// The poll of an exam file's bytes: the first record; nothing when there are fewer bytes than a record.
std::optional<PollContent> examFromBytes(std::span<const std::uint8_t> bytes);
/// Writes a poll record with the question and the mask (flags 0); false when the file cannot be written.
bool writeExamFile(const QString& path, const QString& question, std::int32_t answerMask);

} // namespace polls
