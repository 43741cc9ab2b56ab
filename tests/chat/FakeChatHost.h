/*
 * Each ChatHost call is either answered from public fields the tests set or appended to a public
 * log the tests inspect afterwards. The fields cover connection, moderator role, playback,
 * visibility, separate window and participants. Own id 7 and room 3 are fixed, and the helpers
 * below build relayed headers and record payloads in that same room, so records match the fake's
 * identity.
 */
#pragma once
// A ChatHost that records what the chat core asks of the program, with a small participant list.

#include "chat/Chat.h"

#include "wire/Bytes.h"

#include <functional>
#include <map>
#include <utility>
#include <vector>

namespace chat::testing {

struct SentMessage {
    std::uint16_t code;
    wire::Bytes payload;
};

struct Popup {
    QString label, text;
};

class FakeChatHost : public ChatHost {
public:
    // Teacher's third field, 1000, is what the chat labels as moderator, and 7 is the fake's own
    // id.
    FakeChatHost() {
        people[7] = {7, QStringLiteral("Me"), 0};
        people[42] = {42, QStringLiteral("Ana"), 0};
        people[50] = {50, QStringLiteral("Teacher"), 1000};
    }

    bool connected() const override { return isConnected; }
    // Sends made while disconnected are dropped, not queued, so sent holds only what went out
    // while connected.
    void send(std::uint16_t code, const wire::Bytes& payload) override {
        if (isConnected)
            sent.push_back({code, payload});
    }
    std::int32_t ownId() const override { return 7; }
    std::int16_t ownRoom() const override { return 3; }
    bool isModerator() const override { return moderator; }
    std::optional<Participant> participant(std::int32_t id) const override {
        const auto it = people.find(id);
        return it == people.end() ? std::nullopt : std::optional<Participant>(it->second);
    }
    std::vector<Participant> participants() const override {
        std::vector<Participant> all;
        for (const auto& [id, p] : people)
            all.push_back(p);
        return all;
    }
    bool inPlayback() const override { return playback; }
    void setTyping(std::int32_t userId, int state) override { typing.emplace_back(userId, state); }
    // Records the request, then calls showPage if it is set, so fixtures can complete the round
    // trip the main window would make.
    void postShowChatPage(int kind, std::int32_t userId) override {
        shown.emplace_back(kind, userId);
        if (showPage)
            showPage(kind, userId);
    }
    void postChatPermission(int mode) override { permissionPosts.push_back(mode); }
    void postNotesSwitch(int flag) override { notesSwitchPosts.push_back(flag); }
    bool chatVisible() const override { return visible; }
    bool chatInSeparateWindow() const override { return separate; }
    // The arguments arrive text first but are stored label first, to match the order of Popup's
    // fields.
    void showChatPopup(const QString& text, const QString& label) override { chatPopups.push_back({label, text}); }
    void showNotePopup(const QString& label, const QString& text, const QTime&) override {
        notePopups.push_back({label, text});
    }
    void hideProgress() override { ++progressHidden; }
    void beep(int hz, int ms) override { beeps.emplace_back(hz, ms); }
    void storeSetting(const QString& name, const QVariant& value) override { stored[name] = value; }

    /// What the main window does with the posted event; tests call the core or the panel directly.
    std::function<void(int, std::int32_t)> showPage;
    // By default the user is connected and not a moderator, with the chat visible and inside the
    // main window.
    bool isConnected = true;
    bool moderator = false;
    bool playback = false;
    bool visible = true;
    bool separate = false;
    std::map<std::int32_t, Participant> people;
    std::vector<SentMessage> sent;
    std::vector<std::pair<std::int32_t, int>> typing;
    std::vector<std::pair<int, std::int32_t>> shown;
    std::vector<int> permissionPosts, notesSwitchPosts;
    std::vector<Popup> chatPopups, notePopups;
    int progressHidden = 0;
    std::vector<std::pair<int, int>> beeps;
    std::map<QString, QVariant> stored;
};

/// A header as the server relays a message: the author's id and the code.
inline wire::MessageHeader relayed(std::uint16_t code, std::int32_t author) {
    wire::MessageHeader h;
    h.command = code;
    h.userId = author;
    h.room = 3;
    return h;
}

inline wire::Bytes recordPayload(std::int32_t from, std::int32_t to, std::uint16_t kind, const std::u16string& text) {
    wire::ByteWriter w;
    // Builds a single-piece text record in room 3, the same room relayed uses.
    wire::makeTextRecord(from, to, 3, {text}, kind).write(w);
    return w.take();
}

inline wire::TextRecord readRecord(const wire::Bytes& payload) {
    wire::ByteReader r(payload);
    return wire::TextRecord::read(r);
}

/// Answers every question with one button and remembers the texts asked.
struct ScriptedAsk {
    protocol::Button answer = protocol::Yes;
    QStringList asked;
    AskFn fn() {
        // Ignores the box kind and the third argument, so every question gets the current answer.
        // The lambda captures this, so the ScriptedAsk must outlive any call made through it.
        return [this](protocol::BoxKind, const QString& text, unsigned) {
            asked << text;
            return answer;
        };
    }
};

} // namespace chat::testing
