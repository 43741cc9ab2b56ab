#pragma once
// Reads an exported video back with libavformat/libavcodec: what its streams are, how long it lasts, its
// chapters, a picture at a time and the whole sound track.

#include <QImage>
#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

namespace export_testing {

struct TMediaFacts {
    double seconds = 0; ///< the container's duration
    QString video;      ///< codec names
    QString sound;
    QSize size;
    double framesPerSecond = 0;
    int soundRate = 0;
    QStringList chapters; ///< titles, in order
    std::vector<double> chapterStarts;
};

/// Nothing when the file does not open as a media file.
std::optional<TMediaFacts> probe(const QString& path);
/// The last picture whose time is at or before `seconds`, as RGB32.
QImage pictureAt(const QString& path, double seconds);
/// The sound track decoded to mono floats at its own rate.
std::vector<float> soundTrack(const QString& path);

} // namespace export_testing
