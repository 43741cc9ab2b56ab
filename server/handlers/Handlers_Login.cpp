// Codes of the session itself: startup information, keep-alive, hello, time zone, connection speed.

#include "server/RoomServer.h"
#include "server/handlers/Dispatcher.h"
#include "server/session/MainChannel.h"
#include "wire/OleDate.h"

namespace roomd {

namespace {

using wire::Msg;

// Code 92: the startup information, and the configured startup file right after it. The header's length
// covers the record only: the client reads the record, then exactly the file size it gives.
void onStartupInfo(TRequest& r) {
    const TStartupFile& file = r.server.startupFile();
    wire::StartupInfo info;
    info.setFile(file.name, static_cast<std::uint32_t>(file.bytes.size()));
    wire::MessageHeader h;
    h.command = r.header.command;
    h.userId = r.client.userId();
    h.sentAt = wire::oleNow();
    h.length = static_cast<std::int32_t>(wire::StartupInfo::kSize);
    wire::ByteWriter w(wire::MessageHeader::kSize + wire::StartupInfo::kSize + file.bytes.size());
    h.write(w);
    info.write(w);
    w.bytes(file.bytes);
    r.client.send(std::make_shared<const wire::Bytes>(w.take()));
}

// Code 57: the client's keep-alive, also its answer to code 100. Nothing is owed back.
void onKeepAlive(TRequest&) {}

// Code 113: answered with two i32 the client does not use.
void onClientHello(TRequest& r) {
    wire::ByteWriter w(8);
    w.i32(0);
    w.i32(0);
    r.client.reply(r.header.command, kStatusOk, w.buffer());
}

void onTimeZone(TRequest& r) {
    r.client.setTimeZoneBias(readTimeZoneBias(r.payload));
}

void onConnectionSpeed(TRequest& r) {
    r.client.setConnectionSpeed(readConnectionSpeed(r.payload));
}

} // namespace

void addLoginHandlers(TDispatcher& d) {
    d.add(Msg::msgStartupInfo, onStartupInfo, {0, TTraffic::Query});
    d.add(Msg::msgKeepAlive, onKeepAlive, {0, TTraffic::Control});
    d.add(Msg::msgClientHello, onClientHello, {0, TTraffic::Query});
    d.add(Msg::msgTimeZone, onTimeZone, {4, TTraffic::Control});
    d.add(Msg::msgConnectionSpeed, onConnectionSpeed, {8, TTraffic::Control});
}

} // namespace roomd
