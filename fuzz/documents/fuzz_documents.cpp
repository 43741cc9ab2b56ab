// Library, push, acknowledgement, presentation and slide frames over arbitrary bytes, through a real hub's
// dispatcher with the participant, document and presentation subsystems of a moderator in room 1001; the same
// bytes as a document loader's print notice. A frame either applies or is dropped; no input may crash a handler,
// and a push is never answered (the question says No).

#include "documents/Documents.h"
#include "documents/Presentations.h"
#include "documents/PrintExport.h"
#include "protocol/MessageCatalogue.h"
#include "session/Participants.h"
#include "support/FuzzFrames.h"
#include "support/SessionClient.h"

#include <cstdint>

namespace {

using protocol::Msg;

constexpr Msg kCodes[] = {Msg::msgDocumentList,     Msg::msgPush30,      Msg::msgDelete38,
                          Msg::msgDelete58,         Msg::msgAcknowledge, Msg::msgSlide,
                          Msg::msgPresentationList, Msg::NewBoard,       Msg::msgRoomEnter};

struct Session {
    testing_support::SessionClient client{QString()};
    session::TParticipants& participants = client.tdm().addSubsystem<session::TParticipants>(client.tdm());
    documents::TDocuments& documents = client.tdm().addSubsystem<documents::TDocuments>(client.tdm());
    documents::TPresentations& presentations = client.tdm().addSubsystem<documents::TPresentations>(documents);
    documents::TPrintExport exporter{documents, QString(), {0, QString()}};

    Session() {
        client.tdm().ownUser().setUserId(3);
        client.tdm().ownUser().setAccountRole(1000);
        documents.acceptPush = [](const QString&, const QString&) { return false; };
    }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    testing_support::ensureFuzzApplication("fuzz_documents");
    static Session* session = new Session;
    testing_support::deliverFuzzFrames(session->client, {data, size}, kCodes);
    // Open whatever the list holds and step through it, as a presenter would.
    for (const auto& item : session->presentations.list()) {
        session->presentations.OpenPresentation(item);
        session->presentations.NextSlide();
        break;
    }
    session->exporter.handleNotice({data, size});
    return 0;
}
