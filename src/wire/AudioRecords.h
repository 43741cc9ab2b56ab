#pragma once
// The remote audio control record (code 122): a moderator asks one participant for its speaker volume,
// microphone level and boost, or changes them; the participant answers with the same record filled in. The
// server reads the two user ids to route it to the other of the two, so the layout must stay byte-exact.

#include "wire/FixedRecord.h"

namespace wire {

struct RemoteAudioRecord : FixedRecord<40> {
    /// What the participant is asked to do; every command is answered with a report.
    enum Command : std::int32_t { Report = 0, Apply = 1, Restore = 2 };
    /// Device fields: keep the device (in a request), or the level could not be read (in a reply).
    static constexpr std::int32_t kNoDevice = -1;
    /// Boost: keep it (in a request), or there is no boost control (in a reply).
    static constexpr std::int32_t kNoBoost = -1;

    std::int32_t requester() const { return i32At(0); }
    std::int32_t target() const { return i32At(4); }
    /// 1 when the participant's voice channel exists and its socket is connected.
    std::int32_t audioState() const { return i32At(8); }
    std::int32_t playbackDevice() const { return i32At(12); }
    std::uint16_t speakerVolume() const { return u16At(16); }
    std::int32_t captureDevice() const { return i32At(22); }
    std::uint16_t micLevel() const { return u16At(26); }
    std::int32_t boost() const { return i32At(28); }
    std::int32_t command() const { return i32At(32); }
    std::int32_t playbackBuffers() const { return i32At(36); }

    void setRequester(std::int32_t v) { setI32At(0, v); }
    void setTarget(std::int32_t v) { setI32At(4, v); }
    void setAudioState(std::int32_t v) { setI32At(8, v); }
    void setPlaybackDevice(std::int32_t v) { setI32At(12, v); }
    void setSpeakerVolume(std::uint16_t v) { setU16At(16, v); }
    /// The i32 at offset 18 carries nothing; a request sets it to -1 and a reply keeps it.
    void setUnused(std::int32_t v) { setI32At(18, v); }
    void setCaptureDevice(std::int32_t v) { setI32At(22, v); }
    void setMicLevel(std::uint16_t v) { setU16At(26, v); }
    void setBoost(std::int32_t v) { setI32At(28, v); }
    void setCommand(std::int32_t v) { setI32At(32, v); }
    void setPlaybackBuffers(std::int32_t v) { setI32At(36, v); }

    /// A moderator's request: both devices and boost kept, the field at 18 at -1.
    static RemoteAudioRecord request(std::int32_t requester, std::int32_t target, std::int32_t command) {
        RemoteAudioRecord r;
        r.setRequester(requester);
        r.setTarget(target);
        r.setPlaybackDevice(kNoDevice);
        r.setUnused(-1);
        r.setCaptureDevice(kNoDevice);
        r.setBoost(kNoBoost);
        r.setCommand(command);
        return r;
    }
};

} // namespace wire
