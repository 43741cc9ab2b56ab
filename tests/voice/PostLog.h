#pragma once
// Window messages a voice channel posted, recorded from any thread.

#include "protocol/WindowMessages.h"

#include <mutex>
#include <vector>

namespace voicetest {

struct Posted {
    protocol::WM message;
    qintptr wParam;
    qintptr lParam;
    bool operator==(const Posted&) const = default;
};

class PostLog {
public:
    void add(protocol::WM m, qintptr w, qintptr l) {
        std::lock_guard g(m_lock);
        m_posted.push_back({m, w, l});
    }
    std::vector<Posted> all() const {
        std::lock_guard g(m_lock);
        return m_posted;
    }
    /// The posts of one message, in order.
    std::vector<Posted> of(protocol::WM m) const {
        std::vector<Posted> out;
        for (const Posted& p : all())
            if (p.message == m)
                out.push_back(p);
        return out;
    }
    void clear() {
        std::lock_guard g(m_lock);
        m_posted.clear();
    }

private:
    mutable std::mutex m_lock;
    std::vector<Posted> m_posted;
};

} // namespace voicetest
