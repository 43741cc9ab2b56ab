#pragma once
// Downloads participants' pictures from the room's picture address, one worker thread per download.
// Main thread only; the workers report back on the main thread and are waited for at destruction.

#include "protocol/TDM.h"

#include <QObject>

#include <atomic>
#include <functional>
#include <memory>
#include <thread>
#include <vector>

namespace session {

class TPictureFetcher {
public:
    static constexpr int kTimeoutMs = 15000;

    explicit TPictureFetcher(protocol::TDM& tdm);
    ~TPictureFetcher(); ///< waits for running downloads

    /// The file a participant's picture is stored in.
    QString picturePath(std::int32_t userId) const;
    /// The address of a participant's picture, empty while the room's picture address is unknown.
    QString pictureUrl(std::int32_t userId) const;

    /// Downloads the picture unless in playback or without a picture address; done(userId, ok) runs on the
    /// main thread while receiver lives. Returns false when nothing was started.
    bool fetchPicture(std::int32_t userId, QObject* receiver, std::function<void(std::int32_t, bool)> done);

private:
    struct Worker {
        std::thread thread;
        std::shared_ptr<std::atomic<bool>> finished = std::make_shared<std::atomic<bool>>(false);
    };

    protocol::TDM& m_tdm;
    std::vector<Worker> m_workers;
};

} // namespace session
