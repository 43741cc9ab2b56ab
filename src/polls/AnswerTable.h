#pragma once
// The 26 answers a poll can offer and the mask that says which are offered. The mask is the 26-digit binary
// number whose first (most significant) digit stands for answer 1, so answer i is bit 26 - i; exam files and
// stored favourites keep it that way.

#include <QString>

#include <cstdint>
#include <vector>

namespace polls {

inline constexpr int kAnswerCount = 26;

/// The answer text of an index 1..26: "Yes", "No", "True", ... "Wrong"; empty for any other index.
QString answerText(int index);
/// The answer text of an index as the user's language shows it; the wire and files keep answerText's.
QString answerCaption(int index);
/// The index of an answer text (upper-cased, trimmed comparison); 0 when the text is not an answer.
int answerIndex(const QString& text);
/// The mask offering these indices; indices outside 1..26 are left out.
std::int32_t answerMask(const std::vector<int>& indices);
/// The offered indices in table order. Bits above the 26 answers offer nothing.
std::vector<int> offeredAnswers(std::int32_t mask);

} // namespace polls
