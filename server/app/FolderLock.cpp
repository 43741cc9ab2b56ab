/*
 * Holds the data folder's lock file with flock, never waiting: a serving process takes it shared,
 * so servers coexist, and a changing command takes it exclusive, so it excludes them and they
 * exclude it. The open descriptor carries the lock for the object's lifetime, and closing it in
 * the destructor releases it.
 */
#include "server/app/FolderLock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <stdexcept>
#include <system_error>

namespace roomd {

TFolderLock::TFolderLock(const std::filesystem::path& dir, TUse use) {
    const auto path = dir / kFileName;
    m_fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
    if (m_fd < 0)
        throw std::runtime_error("cannot open " + path.string() + ": " +
                                 std::error_code(errno, std::system_category()).message());
    // LOCK_NB makes a conflicting holder fail this call at once with EWOULDBLOCK instead of
    // blocking.
    if (::flock(m_fd, (use == TUse::Serving ? LOCK_SH : LOCK_EX) | LOCK_NB) == 0)
        return;
    // errno is saved first because close() may overwrite it.
    const int error = errno;
    ::close(m_fd);
    if (error == EWOULDBLOCK)
        throw std::runtime_error(use == TUse::Serving
                                     ? dir.string() + " is being changed by an admin command; try again"
                                     : "a room server is running on " + dir.string() + "; stop it first");
    throw std::runtime_error("cannot lock " + path.string() + ": " +
                             std::error_code(error, std::system_category()).message());
}

TFolderLock::~TFolderLock() {
    ::close(m_fd);
}

} // namespace roomd
