#pragma once
// What a reply window shows and counts down: the question, the offered answers, whether it may be cancelled,
// and the 120 seconds after which it closes without an answer. Main thread only.

#include "wire/PollRecords.h"

#include <QString>

#include <vector>

namespace polls {

class TPollReply {
public:
    static constexpr int kSeconds = 120;

    explicit TPollReply(const wire::PollRecord& poll) : m_poll(poll) {}

    QString question() const;
    /// The answer indices to offer, in table order.
    std::vector<int> answers() const;
    /// No Cancel when the poller said a reply is a must.
    bool mayCancel() const { return !m_poll.mustReply(); }
    /// Where the answer goes.
    std::int32_t pollerId() const { return m_poll.fromId(); }

    /// "Time to close" when the window opens.
    int secondsLeft() const { return m_left; }
    /// One second has passed: "Time to close" shows the count as it stood, then the count goes down. Returns 0
    /// once it falls below 1 (after 120 seconds): the window closes without an answer.
    int tick() {
        const int shown = m_left--;
        return m_left < 1 ? 0 : shown;
    }

private:
    wire::PollRecord m_poll;
    int m_left = kSeconds;
};

} // namespace polls
