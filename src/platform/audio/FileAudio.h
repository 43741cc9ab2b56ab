#pragma once
// The WAV-file sound backend: a WAV file is the microphone, and every playback stream is written to a WAV
// file of its own. Time runs as on a real device (scaled by paceFactor), so capture buffers arrive and played
// blocks finish at the pace of their audio. Used by the tests and the headless bot.

#include "platform/audio/AudioBackend.h"

#include <string>
#include <vector>

namespace platform {

struct FileAudioOptions {
    /// The microphone: a PCM WAV file (any rate and channel count; converted to what the stream asks for).
    /// Empty or unreadable: the microphone records silence.
    std::string captureFile;
    /// Start the file again at its end; otherwise silence follows it.
    bool loopCapture = false;
    /// Folder for "playback-N.wav", N counting the playback streams from 1; empty: playback is discarded.
    std::string outputFolder;
    /// Seconds of wall time per second of audio: 1 is real time, 0.1 runs ten times faster.
    double paceFactor = 1.0;
    std::vector<std::string> captureDeviceNames = {"WAV file microphone"};
    std::vector<std::string> playbackDeviceNames = {"WAV file speaker"};
    /// Whether the devices offer a microphone boost switch (kept in memory like the volumes).
    bool micBoostControl = false;
};

class FileAudioBackend : public AudioBackend {
public:
    /// Paths of the WAV files written so far, in the order their streams were opened.
    virtual std::vector<std::string> outputFiles() const = 0;
};

std::unique_ptr<FileAudioBackend> makeFileAudioBackend(const FileAudioOptions& options = {});

} // namespace platform
