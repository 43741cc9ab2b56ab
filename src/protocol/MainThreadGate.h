#pragma once
// Hand-over of work from a worker thread to the Qt main thread.
//
// runOnMain: fire and forget; the call is dropped when the receiver is gone.
// MainThreadGate: the blocking variant the reader (and later the playback threads) use: the worker waits
// until the main thread has run the call. close() releases every waiting worker at once, so a thread that is
// being stopped from the main thread can never deadlock against it; calls still queued are then dropped.

#include <QObject>

#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>

namespace protocol {

/// Runs fn on receiver's thread; dropped when receiver is destroyed first. Any thread.
void runOnMain(QObject* receiver, std::function<void()> fn);

class MainThreadGate {
public:
    MainThreadGate();
    ~MainThreadGate();

    /// Worker thread: runs fn on the main thread and waits for it. Returns false (without running fn, or
    /// without waiting for it to end) once the gate is closed. On the main thread itself fn runs directly.
    bool run(std::function<void()> fn);
    /// Any thread: releases every waiting worker and refuses new calls until reopen().
    void close();
    void reopen();

private:
    struct State;
    std::shared_ptr<State> m_state;
    QObject* m_context; ///< lives on the main thread; the target of the queued calls
};

} // namespace protocol
