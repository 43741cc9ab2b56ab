#pragma once
// The recordings of a data folder: "recordings/<room>-<YYYYmmdd-HHMMSS in UTC>.al7", a counter added when a room
// starts two recordings within one second. A recording is finished once its header carries an end time; only
// finished recordings are listed and served.
//
// Threads: any. The io thread names new files; the HTTP endpoint lists and opens finished ones, which never change.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace roomd {

struct TRecordingInfo {
    std::string fileName;
    std::int32_t room = 0;
    std::string roomName; ///< UTF-8
    double startedUtc = 0;
    double endedUtc = 0;
    std::uintmax_t bytes = 0;
    std::uint32_t records = 0;
};

class TRecordingFolder {
public:
    static constexpr const char* kFolderName = "recordings";

    /// The folder inside the data folder; created when missing.
    explicit TRecordingFolder(const std::filesystem::path& dataDir);

    const std::filesystem::path& dir() const { return m_dir; }
    /// A path for a new recording of the room started at that time (seconds since 1970, UTC) that no file has.
    std::filesystem::path newFile(std::int32_t room, double startedUtc) const;
    /// The finished recordings, newest first.
    std::vector<TRecordingInfo> finished() const;
    /// A finished recording by its file name; nullopt for any other name.
    std::optional<TRecordingInfo> find(std::string_view fileName) const;
    /// Recordings a server that stopped without finishing them left behind: each gets its file's last change as
    /// its end time and loses any bytes past its last complete record. Run before serving.
    void finishAbandoned() const;

    /// True only for names this folder gives: digits, "-", 8 digits, "-", 6 digits, maybe "-" and a counter,
    /// ".al7". Nothing else can reach a file through the endpoint.
    static bool isRecordingName(std::string_view name);

private:
    std::filesystem::path m_dir;
};

/// "AUR7URL://host:port/recordings/<file name>": what a client plays from.
std::string recordingLink(std::string_view hostPort, std::string_view fileName);
/// "http://host:port/recordings/<file name>".
std::string recordingHttpLink(std::string_view hostPort, std::string_view fileName);
/// "2011-06-01 14:05 UTC".
std::string utcDateText(double utcSeconds);
/// "1:05:09".
std::string durationText(double seconds);

} // namespace roomd
