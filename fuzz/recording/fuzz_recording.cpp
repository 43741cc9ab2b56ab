// Recording files as the player reads them: the .al7 header and the records after it, read against the available
// size and played through a real hub's subsystems (participants, chat, boards) with their state saved every few
// records, then seeks back and forth over what played; the search index reads every record's texts. The first
// byte chooses between the input as a whole file and the input as the records behind a header whose EndOffset
// covers them. No input may crash or hang the reader, the handlers, the saved states or the search.

#include "chat/ChatSession.h"
#include "platform/audio/FileAudio.h"
#include "recording/SearchIndex.h"
#include "recording/SessionPlayer.h"
#include "session/Participants.h"
#include "support/SessionClient.h"
#include "whiteboard/WhiteBoards.h"

#include <QGuiApplication>

#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>

namespace {

struct Session {
    testing_support::SessionClient client{QStringLiteral("recording.al7")};
    protocol::TDM& tdm = client.tdm();
    session::TParticipants& participants = tdm.addSubsystem<session::TParticipants>(tdm);
    chat::TChatSession& chat = tdm.addSubsystem<chat::TChatSession>(tdm);
    whiteboard::TXAuloraWhiteBoards& boards = tdm.addSubsystem<whiteboard::TXAuloraWhiteBoards>(tdm);
    std::shared_ptr<platform::AudioBackend> audio = platform::makeFileAudioBackend({.paceFactor = 0.01});
};

wire::Bytes fileOf(const std::uint8_t* data, std::size_t size) {
    if (size == 0 || data[0] % 2 == 1)
        return wire::Bytes(data, data + size);
    wire::RecordingHeader header;
    header.setEndOffset(static_cast<std::int32_t>(wire::kRecordingHeaderSize + size - 1));
    header.setRecordCount(100);
    wire::Bytes file(header.raw().begin(), header.raw().end());
    file.insert(file.end(), data + 1, data + size);
    return file;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static int argc = 1;
    static char name[] = "fuzz_recording";
    static char* argv[] = {name, nullptr};
    static QGuiApplication* app = [] {
        qputenv("QT_QPA_PLATFORM", "offscreen");
        return new QGuiApplication(argc, argv);
    }();
    static Session* session = new Session;
    (void)app;

    const wire::Bytes file = fileOf(data, size);
    const int fd = memfd_create("recording", MFD_CLOEXEC);
    if (fd < 0 || ::write(fd, file.data(), file.size()) != ssize_t(file.size()))
        return 0;
    const auto source = recording::TRecordingSource::open(QStringLiteral("/proc/self/fd/%1").arg(fd), false);
    ::close(fd);
    const auto header = source ? recording::readRecordingHeader(*source) : std::nullopt;
    if (!header)
        return 0;
    {
        recording::TSearchIndex index(source, *header, session->tdm.searchTextReaders());
        recording::TSessionPlayer player(session->tdm, source, *header, session->audio, 3);
        const auto outcome = player.playToEnd();
        (void)outcome;
        const std::uint32_t played = player.index();
        player.seek(played / 2);
        player.seek(0);
        player.seek(played);
        while (!index.complete() && index.recordsRead() < played)
            std::this_thread::yield();
        index.search(QStringLiteral("a"));
    }
    session->boards.Clear();
    session->chat.chat().pages().clearChatLocal();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents();
    session->client.forgetSeen();
    return 0;
}
