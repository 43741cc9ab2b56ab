#pragma once
// A client core with the documents subsystem (and the participants and boards it works with), a room server
// with the demo accounts, and small fixtures the tests make themselves: files of a given size, a PDF of n
// pages, a two-slide presentation and a text document.

#include "documents/Documents.h"
#include "documents/Presentations.h"
#include "platform/DocumentOpener.h"
#include "session/Participants.h"
#include "support/RoomServerProcess.h"
#include "support/SessionClient.h"
#include "whiteboard/WhiteBoards.h"

#include <QTemporaryDir>

namespace doctest {

/// Account order of the demo server.
inline constexpr std::size_t kModerator = 0;
inline constexpr std::size_t kParticipant = 1;
inline constexpr std::size_t kSecondParticipant = 2;

class DocClient {
public:
    explicit DocClient(const QString& link);

    protocol::TDM& tdm() { return m_session.tdm(); }
    testing_support::ScriptedPrompt& prompt() { return m_session.prompt(); }
    documents::TDocuments& documents() { return *m_documents; }
    documents::TPresentations& presentations() { return *m_presentations; }
    session::TParticipants& participants() { return *m_participants; }
    whiteboard::TXAuloraWhiteBoards& boards() { return *m_boards; }
    /// Signs in and enters the room.
    bool enter();
    /// The participant list entry's acknowledgement mark (-1 when none or unknown).
    int mark(std::int32_t userId);
    /// Files handed to the desktop.
    const QStringList& opened() const { return m_opened; }

private:
    testing_support::SessionClient m_session;
    session::TParticipants* m_participants = nullptr;
    documents::TDocuments* m_documents = nullptr;
    documents::TPresentations* m_presentations = nullptr;
    whiteboard::TXAuloraWhiteBoards* m_boards = nullptr;
    QStringList m_opened;
};

/// A file of that many bytes (a repeating pattern) in the folder; its path.
QString makeFile(const QString& folder, const QString& name, qint64 bytes);
/// A PDF of n pages, each showing its number.
QString makePdf(const QString& folder, const QString& name, int pages);
/// A two-slide presentation in LibreOffice's flat XML form (.fodp).
QString makeSlides(const QString& folder, const QString& name);

} // namespace doctest
