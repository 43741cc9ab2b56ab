#pragma once
// A microphone for end-to-end runs: a WAV file the bot plays instead of a sound card.

#include "platform/audio/WavFile.h"

#include <QString>
#include <QTemporaryDir>

#include <cmath>
#include <cstdint>

namespace testing_support {

/// One second of a 440 Hz tone at 8000 samples per second, at half of full scale, as "tone.wav" in dir.
inline QString toneFile(const QTemporaryDir& dir) {
    platform::WavAudio tone{{8000, 1, 16}, {}};
    for (int i = 0; i < 8000; ++i) {
        const auto s = static_cast<std::int16_t>(16000 * std::sin(2 * M_PI * 440 * i / 8000.0));
        tone.data.push_back(static_cast<std::uint8_t>(s & 0xFF));
        tone.data.push_back(static_cast<std::uint8_t>((s >> 8) & 0xFF));
    }
    const QString path = dir.filePath(QStringLiteral("tone.wav"));
    platform::writeWavFile(path.toStdString(), tone);
    return path;
}

} // namespace testing_support
