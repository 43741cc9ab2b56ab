#pragma once
// The data folder's lock file (roomd.lock): a serving server holds it shared for its whole life, an admin
// command exclusively, so no command changes accounts or rooms under a running server (which keeps them in
// memory and would never see the change, or write over it). The kernel drops the lock when the process ends,
// however it ends, so a crashed server never leaves the folder locked.

#include <filesystem>

namespace roomd {

class TFolderLock {
public:
    enum class TUse {
        Serving, ///< shared: never refused by another server, refuses admin commands
        Changing ///< exclusive: refused while a server serves the folder
    };

    /// Throws std::runtime_error when the folder is in use the other way, or the lock file cannot be made.
    TFolderLock(const std::filesystem::path& dir, TUse use);
    ~TFolderLock();
    TFolderLock(const TFolderLock&) = delete;
    TFolderLock& operator=(const TFolderLock&) = delete;

    static constexpr const char* kFileName = "roomd.lock";

private:
    int m_fd = -1;
};

} // namespace roomd
