/*
 * Hands calls to the main thread. runOnMain queues a call and drops it if the receiver has died.
 * MainThreadGate::run queues a call on a context object living on the main thread, then blocks on
 * a condition variable until the call has run. The shared State holds the closed flag and a
 * generation counter. close() sets both and wakes every waiter, and a queued call whose generation
 * is stale returns without running fn.
 */
#include "protocol/MainThreadGate.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <QPointer>
#include <QThread>

namespace protocol {

void runOnMain(QObject* receiver, std::function<void()> fn) {
    QPointer<QObject> guard(receiver);
    QMetaObject::invokeMethod(
        receiver,
        [guard, fn = std::move(fn)] {
            // The QPointer becomes null once the receiver is destroyed, so the queued call then
            // does nothing.
            if (guard)
                fn();
        },
        Qt::QueuedConnection);
}

struct MainThreadGate::State {
    std::mutex lock;
    std::condition_variable changed;
    bool closed = false;
    std::uint64_t generation = 0; ///< bumped by close(), so calls queued before it are dropped
};

MainThreadGate::MainThreadGate() : m_state(std::make_shared<State>()), m_context(new QObject) {
    m_context->moveToThread(QCoreApplication::instance()->thread());
}

MainThreadGate::~MainThreadGate() {
    close();
    // The context lives on the main thread, so it is deleted from that thread's event loop rather
    // than here.
    m_context->deleteLater();
}

bool MainThreadGate::run(std::function<void()> fn) {
    // On the main thread a queued call would wait on itself forever, so fn runs directly.
    if (QThread::currentThread() == m_context->thread()) {
        fn();
        return true;
    }
    auto state = m_state;
    auto done = std::make_shared<bool>(false);
    std::uint64_t generation;
    {
        std::lock_guard<std::mutex> g(state->lock);
        if (state->closed)
            return false;
        generation = state->generation;
    }
    // The call owns what it needs (fn, state, done): a worker released by close() may be gone when it runs.
    QMetaObject::invokeMethod(
        m_context,
        [state, done, generation, fn = std::move(fn)] {
            {
                std::lock_guard<std::mutex> g(state->lock);
                if (state->closed || state->generation != generation) {
                    *done = true;
                    state->changed.notify_all();
                    return;
                }
            }
            fn();
            std::lock_guard<std::mutex> g(state->lock);
            *done = true;
            state->changed.notify_all();
        },
        Qt::QueuedConnection);
    std::unique_lock<std::mutex> g(state->lock);
    // The wait ends when the call is done, on close(), or on a close and reopen in between, which
    // changes the generation.
    state->changed.wait(g, [&] { return *done || state->closed || state->generation != generation; });
    // After a close the worker gets false even if fn had already run.
    return *done && !state->closed;
}

void MainThreadGate::close() {
    std::lock_guard<std::mutex> g(m_state->lock);
    m_state->closed = true;
    ++m_state->generation;
    m_state->changed.notify_all();
}

void MainThreadGate::reopen() {
    std::lock_guard<std::mutex> g(m_state->lock);
    // The generation stays bumped, so calls queued before the close remain dropped.
    m_state->closed = false;
}

} // namespace protocol
