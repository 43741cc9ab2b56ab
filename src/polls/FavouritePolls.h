#pragma once
// Favourite polls, kept in the settings under "StoredPolls\<question>" with the record's values (Id, FromId,
// ToId, PingType, AnswerMask, MustReply, MultipleAns). The question is the key's name; the characters a key
// name cannot hold ('/', '\' and the escape '%' itself) are stored as %2F, %5C and %25.

#include "polls/PollRequest.h"

#include <QStringList>

#include <optional>

namespace protocol {
class SettingsStore;
}

namespace polls {

/// The trimmed question of every favourite, in the order the settings give them.
QStringList favouriteQuestions(const protocol::SettingsStore& store);
/// Stores a poll as a favourite (replacing one with the same question): type poll, ids 0.
void storeFavourite(protocol::SettingsStore& store, const PollContent& poll);
/// The favourite of that question; nothing when it is not stored.
std::optional<PollContent> readFavourite(const protocol::SettingsStore& store, const QString& question);
/// Removes the favourite of that question with all its values; nothing when it is not stored.
void deleteFavourite(protocol::SettingsStore& store, const QString& question);

} // namespace polls
