#include "server/http/HttpEndpoint.h"

#include "server/Log.h"

#include <httplib.h>

#include <chrono>
#include <fstream>
#include <iterator>
#include <stdexcept>

namespace roomd {

namespace {
// Pictures are small; anything larger is not served rather than read into memory.
constexpr std::uintmax_t kMaxPictureBytes = 16 * 1024 * 1024;
} // namespace

THttpEndpoint::THttpEndpoint(std::filesystem::path userImages)
    : m_userImages(std::move(userImages)), m_server(std::make_unique<httplib::Server>()) {
    m_server->new_task_queue = [] { return new httplib::ThreadPool(2); };
    // Only digits reach the file name, so a request cannot name a file outside the pictures folder.
    m_server->Get(R"(/userimages/(\d{1,10})\.jpg)", [this](const httplib::Request& req, httplib::Response& res) {
        const auto file = m_userImages / (req.matches[1].str() + ".jpg");
        std::error_code ec;
        if (!std::filesystem::is_regular_file(file, ec) || std::filesystem::file_size(file, ec) > kMaxPictureBytes) {
            res.status = 404;
            return;
        }
        std::ifstream in(file, std::ios::binary);
        std::string body((std::istreambuf_iterator<char>(in)), {});
        res.set_content(std::move(body), "image/jpeg");
    });
    m_server->set_logger([](const httplib::Request& req, const httplib::Response& res) {
        logLine("http %s %s %s -> %d", req.remote_addr.c_str(), printable(req.method).c_str(),
                printable(req.path).c_str(), res.status);
    });
}

THttpEndpoint::~THttpEndpoint() {
    stop();
}

std::uint16_t THttpEndpoint::start(const std::string& address, std::uint16_t port) {
    int bound = port;
    if (port == 0)
        bound = m_server->bind_to_any_port(address);
    else if (!m_server->bind_to_port(address, port))
        bound = -1;
    if (bound <= 0)
        throw std::runtime_error("cannot listen for HTTP on " + address + ":" + std::to_string(port));
    m_thread = std::thread([this] { m_server->listen_after_bind(); });
    // stop() only reaches a server that is already running: wait for it, so an early stop cannot be lost.
    for (int i = 0; i < 2000 && !m_server->is_running(); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    return static_cast<std::uint16_t>(bound);
}

void THttpEndpoint::stop() {
    if (m_thread.joinable()) {
        m_server->stop();
        m_thread.join();
    }
}

} // namespace roomd
