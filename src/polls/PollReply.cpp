/*
 * Reads the question and offered answer indices of the stored poll record through the shared poll
 * and answer-table helpers.
 */
#include "polls/PollReply.h"

#include "polls/AnswerTable.h"
#include "polls/PollRequest.h"

namespace polls {

QString TPollReply::question() const {
    return questionOf(m_poll);
}

std::vector<int> TPollReply::answers() const {
    return offeredAnswers(m_poll.answerMask());
}

} // namespace polls
