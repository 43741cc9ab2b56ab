/*
 * Maps answer indices 1 to 26 onto a fixed text table and onto bits of a mask, and back. Index i
 * reads kAnswers[i - 1] and owns bit kAnswerCount - i, so the table and the mask keep one order.
 * answerText and answerIndex use the untranslated texts, and answerCaption uses the translated
 * ones.
 */
#include "polls/AnswerTable.h"

#include <QCoreApplication>

#include <array>

namespace polls {

namespace {

// The texts of the wire and the exam files; their translations are only shown.
constexpr std::array<const char*, kAnswerCount> kAnswers = {QT_TRANSLATE_NOOP("polls::Answers", "Yes"),
                                                            QT_TRANSLATE_NOOP("polls::Answers", "No"),
                                                            QT_TRANSLATE_NOOP("polls::Answers", "True"),
                                                            QT_TRANSLATE_NOOP("polls::Answers", "False"),
                                                            QT_TRANSLATE_NOOP("polls::Answers", "Not sure"),
                                                            QT_TRANSLATE_NOOP("polls::Answers", "May be"),
                                                            "1",
                                                            "2",
                                                            "3",
                                                            "4",
                                                            "5",
                                                            "6",
                                                            "7",
                                                            "8",
                                                            "9",
                                                            "10",
                                                            "A",
                                                            "B",
                                                            "C",
                                                            "D",
                                                            "E",
                                                            "F",
                                                            QT_TRANSLATE_NOOP("polls::Answers", "Good"),
                                                            QT_TRANSLATE_NOOP("polls::Answers", "Bad"),
                                                            QT_TRANSLATE_NOOP("polls::Answers", "Correct"),
                                                            QT_TRANSLATE_NOOP("polls::Answers", "Wrong")};

// Index 1 gives 1 << 25 and index 26 gives 1 << 0; each caller checks for 1 to 26 before calling.
std::uint32_t bitOf(int index) {
    return std::uint32_t(1) << (kAnswerCount - index);
}

} // namespace

QString answerText(int index) {
    return index >= 1 && index <= kAnswerCount ? QString::fromLatin1(kAnswers[std::size_t(index - 1)]) : QString();
}

QString answerCaption(int index) {
    // QCoreApplication::translate returns the source text when no translation exists, so the
    // digits and letters, which carry no QT_TRANSLATE_NOOP mark, show as they are.
    return index >= 1 && index <= kAnswerCount
               ? QCoreApplication::translate("polls::Answers", kAnswers[std::size_t(index - 1)])
               : QString();
}

int answerIndex(const QString& text) {
    // Both sides are upper-cased, so " not sure " matches "Not sure" at index 5; the first match
    // in table order wins.
    const QString wanted = text.trimmed().toUpper();
    for (int i = 1; i <= kAnswerCount; ++i)
        if (answerText(i).toUpper() == wanted)
            return i;
    return 0;
}

// Repeated or invalid indices change nothing: {1, 2, 2, 30} gives (1 << 25) | (1 << 24), which is
// 50331648.
std::int32_t answerMask(const std::vector<int>& indices) {
    std::uint32_t mask = 0;
    for (int i : indices)
        if (i >= 1 && i <= kAnswerCount)
            mask |= bitOf(i);
    return static_cast<std::int32_t>(mask);
}

// Only bits 25 down to 0 are tested, so a mask with higher or sign bits set still yields just its
// answers, in ascending index.
std::vector<int> offeredAnswers(std::int32_t mask) {
    std::vector<int> out;
    for (int i = 1; i <= kAnswerCount; ++i)
        if (static_cast<std::uint32_t>(mask) & bitOf(i))
            out.push_back(i);
    return out;
}

} // namespace polls
