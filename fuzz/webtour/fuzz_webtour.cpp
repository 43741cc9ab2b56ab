// Web-link lists, bookmark and delete answers, pushed pages, the page of a tour under way and the end of a tour
// over arbitrary bytes, through a real hub's dispatcher with a moderator's web tour in room 1001; every page the
// tour opens goes through its leader rules and loads at once, as a browser would report it. The same bytes as an
// address made ASCII. A frame either applies or is dropped; no input may crash a handler.

#include "documents/Documents.h"
#include "protocol/MessageCatalogue.h"
#include "session/Participants.h"
#include "support/SessionClient.h"
#include "webtour/WebTour.h"
#include "wire/WebTourRecords.h"

#include <algorithm>
#include <cstdint>

namespace {

using protocol::Msg;

constexpr Msg kCodes[] = {Msg::msgWebLinkList, Msg::msgWebLinkAdd,   Msg::msgDelete40,    Msg::msgPush32,
                          Msg::msgTourClosed,  Msg::msgBrowserQuery, Msg::msgAcknowledge, Msg::msgRoomEnter};

struct Session {
    testing_support::SessionClient client{QString()};
    session::TParticipants& participants = client.tdm().addSubsystem<session::TParticipants>(client.tdm());
    documents::TDocuments& documents = client.tdm().addSubsystem<documents::TDocuments>(client.tdm());
    webtour::TWebTour& tour = client.tdm().addSubsystem<webtour::TWebTour>(documents);

    Session() {
        client.tdm().ownUser().setUserId(3);
        client.tdm().ownUser().setAccountRole(1000);
        QObject::connect(&tour, &webtour::TWebTour::navigate, &tour, [this](const QUrl& url) {
            tour.navigationRequested(url, true, false, url.toString());
            tour.pageLoadStarted();
            tour.pageLoaded(true);
        });
    }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    testing_support::ensureFuzzApplication("fuzz_webtour");
    static Session* session = new Session;
    testing_support::deliverFuzzFrames(session->client, {data, size}, kCodes);
    for (const auto& link : session->tour.links())
        session->tour.OpenSharedPage(QString::fromStdString(link.name()), 3, QString());
    const std::string ascii = wire::asciiUri({reinterpret_cast<const char*>(data), size});
    if (std::any_of(ascii.begin(), ascii.end(), [](char c) { return (unsigned char)c >= 0x80; }))
        __builtin_trap();
    return 0;
}
