#pragma once
// Playback on one stream of a playback device, with a fixed number of slots: each played block takes a slot
// until the device has played it, and a block that finds no free slot is dropped, so the queue (and the delay)
// never grows beyond NumBuffers blocks. Opened with a voice format, it decodes each block first.
//
// Threads: open, close and destruction on the owner's thread; play on one thread at a time (the voice thread);
// the slot counts from any thread. The device layer returns slots on its own thread, where OnBufferPlayed
// runs too.

#include "audio/AcmLiveConverter.h"
#include "audio/AudioDeviceError.h"

#include <functional>
#include <memory>
#include <mutex>

namespace audio {

class TACMOut {
public:
    /// Runs on the device layer's thread after a block was played; it must be short, must not throw, and may
    /// call only the slot counts of this component.
    using TBufferPlayedEvent = std::function<void(TACMOut& sender)>;

    explicit TACMOut(std::shared_ptr<platform::AudioBackend> backend = platform::audioBackend());
    ~TACMOut();
    TACMOut(const TACMOut&) = delete;
    TACMOut& operator=(const TACMOut&) = delete;

    /// Slots in all (default 4). Changing it moves the free slots by the difference, never below 0.
    std::uint8_t NumBuffers() const;
    void SetNumBuffers(std::uint8_t count);
    /// Free slots.
    std::uint8_t NumBuffersLeft() const;

    TBufferPlayedEvent OnBufferPlayed;

    /// Opens a stream on the device for PCM, or for a voice format that is decoded to 16-bit PCM at its rate;
    /// all slots free. Does nothing while active. Throws TACMOutError ("WaveOutOpen" and the reason).
    void open(const WaveFormat& format, int deviceId);
    /// Queues a copy of the block when a slot is free; otherwise, or when inactive, drops it. A block that
    /// does not decode, or that the device refuses, is dropped and gives its slot back.
    void play(std::span<const std::uint8_t> data);
    /// Drops what is queued.
    void close();
    bool active() const;

private:
    bool takeSlot();
    void returnSlot();

    const std::shared_ptr<platform::AudioBackend> m_backend;

    mutable std::mutex m_slotMutex; // guards the two counts; the device layer's thread takes it
    std::uint8_t m_numBuffers = 4;
    std::uint8_t m_numBuffersLeft = 0;

    // Guards the stream and the decoder between play and close. Lock order: m_streamMutex, then the device
    // layer's lock, then m_slotMutex; the device layer's callbacks take only m_slotMutex.
    mutable std::mutex m_streamMutex;
    std::unique_ptr<platform::PlaybackStream> m_stream;
    TAcmLiveConverter m_decoder;
    wire::Bytes m_decoded;
};

} // namespace audio
