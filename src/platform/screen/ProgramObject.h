#pragma once
// The one object of a kind that the program uses (its screen grabber, its input injector): made on first use
// from the environment unless one was set first, shared so that a holder keeps it alive. Any thread.

#include <functional>
#include <memory>
#include <mutex>

namespace platform {

template <class T>
class TProgramObject {
public:
    /// The object, made by `make` on the first call unless set() came first; null stays null.
    std::shared_ptr<T> get(const std::function<std::shared_ptr<T>()>& make) {
        std::lock_guard guard(m_lock);
        if (!m_made) {
            m_made = true;
            m_object = make();
        }
        return m_object;
    }
    void set(std::shared_ptr<T> object) {
        std::lock_guard guard(m_lock);
        m_object = std::move(object);
        m_made = true;
    }

private:
    std::mutex m_lock;
    std::shared_ptr<T> m_object;
    bool m_made = false;
};

} // namespace platform
