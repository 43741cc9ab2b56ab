/*
 * Helpers that let tests drive a TDM client core without a network. waitUntil pumps Qt events
 * until a condition holds or time runs out. deliverFrame builds a header and frame and hands them
 * straight to the TDM's dispatcher. deliverFuzzFrames turns raw fuzz bytes into a run of such
 * frames. SessionClient gives the TDM private folders and records, in its constructor's
 * connections, each window message and close request for tests to inspect.
 */
#include "support/SessionClient.h"

#include "support/FuzzFrames.h"

#include <QCoreApplication>
#include <QElapsedTimer>

namespace testing_support {

bool waitUntil(const std::function<bool()>& condition, int timeoutMs) {
    QElapsedTimer t;
    t.start();
    while (!condition()) {
        // The condition is tested before the clock, so a condition already true returns true even
        // with a zero timeout.
        if (t.elapsed() > timeoutMs)
            return false;
        // Each round processes events for at most 20 ms, so queued signals and posted handlers run
        // between checks.
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    return true;
}

void deliverFrame(protocol::TDM& tdm, std::uint16_t code, std::int32_t userId, const wire::Bytes& payload,
                  std::uint16_t status) {
    auto h = wire::buildHeader(code, userId, 1001);
    // The length and status are set before buildFrame so the header inside the frame bytes matches
    // the payload and the given status.
    h.length = static_cast<std::int32_t>(payload.size());
    h.status = status;
    tdm.dispatcher().dispatch(h, std::make_shared<const wire::Bytes>(wire::buildFrame(h, payload)));
}

void ensureFuzzApplication(const char* name) {
    // These are static because the QCoreApplication made below keeps referring to argc and argv
    // for its whole life.
    static int argc = 1;
    static char* argv[] = {const_cast<char*>(name), nullptr};
    if (!QCoreApplication::instance())
        new QCoreApplication(argc, argv);
}

void deliverFuzzFrames(SessionClient& client, std::span<const std::uint8_t> data, std::span<const wire::Msg> codes) {
    forEachFuzzFrame(data, [&](std::uint8_t code, std::uint8_t flags, auto payload) {
        // Example with five codes: selector 12 picks codes[2]; flags 245 gives sender 1 + 245 % 4
        // = 2 and status 245 - 240 = 5, while flags 7 gives sender 4 and status 0.
        deliverFrame(client.tdm(), wire::code(codes[code % codes.size()]), 1 + flags % 4,
                     {payload.begin(), payload.end()}, flags >= 240 ? flags - 240 : 0);
    });
    // Posted events are run before forgetSeen, so what the handlers posted takes effect and is
    // then cleared for the next input.
    QCoreApplication::sendPostedEvents();
    client.forgetSeen();
}

SessionClient::SessionClient(const QString& argument, int frameSilenceMs) {
    auto options = protocol::TDM::Options::privateTo(m_dir.path(), QStringLiteral("aulora"), {argument});
    options.frameSilenceMs = frameSilenceMs;
    m_tdm = std::make_unique<protocol::TDM>(options, m_prompt, m_bridge);
    // The TDM is the context object, so these connections end when it is destroyed; messages are
    // appended in arrival order.
    QObject::connect(&m_bridge, &protocol::EventBridge::windowMessage, m_tdm.get(),
                     [this](protocol::WM m, qintptr, qintptr) { m_messages.push_back(m); });
    QObject::connect(m_tdm.get(), &protocol::TDM::closeRequested, m_tdm.get(), [this](bool) { ++m_closeRequests; });
}

SessionClient::~SessionClient() = default;

bool SessionClient::enterRoom(int timeoutMs) {
    if (!m_tdm->startSession())
        return false;
    // Both parts must hold: an entered room alone is not enough while the prompt still shows
    // progress.
    return waitUntil([this] { return m_tdm->roomEntered() && !m_prompt.progressVisible(); }, timeoutMs);
}

} // namespace testing_support
