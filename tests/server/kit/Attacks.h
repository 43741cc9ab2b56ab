#pragma once
// The attacks of the hostile-peer suite, each short and bounded, run from kAttackerAddress against a
// THostileServer while the honest pair measures. The tests assert on what they return; the attack benchmark
// reports it.

#include "kit/HostileServer.h"

#include <chrono>

namespace roomdtest {

using namespace std::chrono_literals;

/// Frames a raw client sends in one write: the same frame count times.
wire::Bytes repeatedFrame(const TRawClient& from, std::uint16_t code, const wire::Bytes& payload, int count);

/// Public lines (130) and private lines (131) with a valid record and 9 MiB of padding after it, from fresh
/// attackers in the honest room. Returns how many of the attackers the server disconnected.
int padChatFrames(const THostileServer& server);

/// Typing marks (151) and board pointers (56) from a member without the board permission, as fast as the
/// server takes them, up to a million frames or the duration. Returns the frames sent.
int floodStates(const THostileServer& server, std::chrono::milliseconds duration = 2500ms);

struct TSlowReaderResult {
    int linesRelayed = 0;
    int linesReceived = 0;
    bool disconnected = false;
};
/// A member reading at 2 Mbit/s through a small receive buffer while a busy member sends the largest legal
/// lines as fast as it may, for the duration; the slow member then reads what is left.
TSlowReaderResult slowReaderInBusyRoom(const THostileServer& server, std::chrono::milliseconds duration = 3000ms);

struct TSignInResult {
    int attempts = 0;
    int honestSignIns = 0;
    /// The longest an honest sign-in from another address took during the flood.
    double longestHonestMs = 0;
};
/// Wrong passwords from one address at about 150 a second, with an honest sign-in from 127.0.0.1 every half
/// second. Needs the demo accounts' real hash cost.
TSignInResult floodPasswords(const THostileServer& server, std::chrono::milliseconds duration = 5000ms);

struct TConnectionsResult {
    int opened = 0;
    int heldOpen = 0;
    double honestSignInMs = 0;
};
/// Connections that never sign in, far beyond the caps: some say nothing, some stop after the version check.
/// They are held a moment (an honest member signs in meanwhile), then closed.
TConnectionsResult openIdleConnections(const THostileServer& server, int count = 3000);

/// Members that start large frames and never finish them: a board picture one byte short of its bound from
/// each of four attackers. Returns how many the server had closed when `wait` ran out.
int sendHalfFrames(const THostileServer& server, std::chrono::seconds wait);

/// A moderator in another room fills a board with `objects` objects (before the measurement), then sends
/// `reorders` reorders in one write. Returns the time the reorders took to come back handled.
struct TReorderStorm {
    std::unique_ptr<TRawClient> boss;
    explicit TReorderStorm(const THostileServer& server, int objects = 100000);
    std::chrono::milliseconds reorder(int reorders = 10000);
};

/// Board-state requests (159) for a board of nearly 4 MiB, 2 520 in one write, from a member that never reads.
/// True when the server closed that member (within 20 s).
bool requestBoardStates(const THostileServer& server);
/// Talker-limit changes (125) from a moderator, 2 000 in one write; returns when the last one is handled.
void changeTalkerLimit(const THostileServer& server, int changes = 2000);

struct TVoiceGuessResult {
    int guesses = 0;
    int answered = 0;
    bool honestJoined = false;
    bool rightPasswordFromElsewhereRefused = false;
};
/// Voice joins for the first honest member from another address: wrong passwords as fast as the answers come,
/// then its right one (refused: wrong address). The honest member's own join from its address still goes through.
TVoiceGuessResult guessVoicePasswords(const THostileServer& server, std::chrono::milliseconds duration = 3000ms);

struct TPictureProbes {
    int probes = 0;
    double longestMs = 0;
};
/// 300 connections to the picture endpoint that say nothing or trickle a request byte by byte, while probes
/// from 127.0.0.1 fetch a picture. Needs http_max_connections_per_address above 300.
TPictureProbes trickleHttp(const THostileServer& server, int connections = 300);

} // namespace roomdtest
