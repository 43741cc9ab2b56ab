/*
 * Keeps recordings as files in one folder and reads their fixed-size headers to describe them.
 * newFile names a file from room and start time, adding a counter when the name is taken. finished
 * and find accept only names that pass isRecordingName and files whose header is finished.
 * finishAbandoned repairs unfinished files by truncating them to their recorded end and writing an
 * end time. The free functions format the links, dates and durations of the HTTP listing.
 */
#include "server/recording/RecordingFolder.h"

#include "server/Log.h"
#include "wire/RecordingFile.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <fstream>
#include <regex>

namespace roomd {

namespace {

// This is the highest counter newFile tries, which keeps the suffix within the two digits
// isRecordingName accepts.
constexpr int kMaxSameSecond = 99;

std::optional<wire::RecordingHeader> readHeader(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    wire::Bytes bytes(wire::kRecordingHeaderSize);
    // A file shorter than the header fails the read and counts as having no header.
    if (!in.read(reinterpret_cast<char*>(bytes.data()), std::streamsize(bytes.size())))
        return std::nullopt;
    return wire::readRecordingHeader(bytes);
}

std::tm utcParts(double utcSeconds) {
    // Negative times are clamped to 0 and fractions of a second are dropped before gmtime_r.
    const std::time_t t = static_cast<std::time_t>(std::max(0.0, utcSeconds));
    std::tm parts{};
    gmtime_r(&t, &parts);
    return parts;
}

std::optional<TRecordingInfo> describe(const std::filesystem::path& file) {
    const auto header = readHeader(file);
    // Files without a readable, finished header are left out; this keeps recordings still being
    // written unlisted.
    if (!header || !header->finished())
        return std::nullopt;
    std::error_code ec;
    TRecordingInfo info;
    info.fileName = file.filename().string();
    info.room = header->room();
    info.roomName = header->roomName();
    info.startedUtc = header->startedUtc();
    info.endedUtc = header->endedUtc();
    // Errors go to ec, so a file vanishing between listing and sizing does not throw.
    info.bytes = std::filesystem::file_size(file, ec);
    info.records = header->recordCount();
    return info;
}

double lastChangeUtc(const std::filesystem::path& file) {
    std::error_code ec;
    const auto changed = std::filesystem::last_write_time(file, ec);
    // Returns 0 on error; finishAbandoned then uses start plus one second instead.
    if (ec)
        return 0;
    const auto system = std::chrono::file_clock::to_sys(changed);
    return std::chrono::duration<double>(system.time_since_epoch()).count();
}

} // namespace

TRecordingFolder::TRecordingFolder(const std::filesystem::path& dataDir) : m_dir(dataDir / kFolderName) {
    std::filesystem::create_directories(m_dir);
}

std::filesystem::path TRecordingFolder::newFile(std::int32_t room, double startedUtc) const {
    const std::tm t = utcParts(startedUtc);
    char stem[96];
    // Room 12 started 90 seconds after the epoch gives the stem 12-19700101-000130. The file is
    // named with that stem and .al7, then with -2, -3 and so on while names are taken.
    std::snprintf(stem, sizeof stem, "%d-%04d%02d%02d-%02d%02d%02d", room, t.tm_year + 1900, t.tm_mon + 1, t.tm_mday,
                  t.tm_hour, t.tm_min, t.tm_sec);
    std::filesystem::path path = m_dir / (std::string(stem) + ".al7");
    // The counter starts at 2, so the first recording of a second has no suffix.
    for (int n = 2; n <= kMaxSameSecond && std::filesystem::exists(path); ++n)
        path = m_dir / (std::string(stem) + "-" + std::to_string(n) + ".al7");
    return path;
}

std::vector<TRecordingInfo> TRecordingFolder::finished() const {
    std::vector<TRecordingInfo> out;
    std::error_code ec;
    // With ec, a missing or unreadable folder yields an empty list instead of throwing.
    for (const auto& entry : std::filesystem::directory_iterator(m_dir, ec)) {
        if (!entry.is_regular_file(ec) || !isRecordingName(entry.path().filename().string()))
            continue;
        if (auto info = describe(entry.path()))
            out.push_back(std::move(*info));
    }
    std::sort(out.begin(), out.end(), [](const TRecordingInfo& a, const TRecordingInfo& b) {
        // Newest start first; equal starts are ordered by file name, descending, so the order is
        // the same on every call.
        return a.startedUtc != b.startedUtc ? a.startedUtc > b.startedUtc : a.fileName > b.fileName;
    });
    return out;
}

std::optional<TRecordingInfo> TRecordingFolder::find(std::string_view fileName) const {
    // The name is checked before it is joined to the folder, so separators and dot segments never
    // reach the filesystem.
    if (!isRecordingName(fileName))
        return std::nullopt;
    const auto file = m_dir / std::string(fileName);
    std::error_code ec;
    if (!std::filesystem::is_regular_file(file, ec))
        return std::nullopt;
    return describe(file);
}

void TRecordingFolder::finishAbandoned() const {
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator(m_dir, ec)) {
        const auto& file = entry.path();
        if (!entry.is_regular_file(ec) || !isRecordingName(file.filename().string()))
            continue;
        auto header = readHeader(file);
        if (!header || header->finished())
            continue;
        const auto size = std::filesystem::file_size(file, ec);
        // The stored end offset covers only complete records. It is raised to the header size if
        // smaller, so the header is never cut. A 1000-byte file whose header says 800 is cut to
        // 800.
        const auto end = std::uintmax_t(std::max<std::int32_t>(header->endOffset(), wire::kRecordingHeaderSize));
        if (!ec && size > end)
            std::filesystem::resize_file(file, end, ec);
        header->setEndOffset(static_cast<std::int32_t>(end));
        // The end is at least one second after the start, so a recording whose change time is
        // unknown or earlier still ends after it begins.
        header->setEndedUtc(std::max(header->startedUtc() + 1, lastChangeUtc(file)));
        // Opening for both reading and writing overwrites the header in place at offset 0 without
        // truncating the records.
        std::fstream out(file, std::ios::binary | std::ios::in | std::ios::out);
        out.write(reinterpret_cast<const char*>(header->raw().data()), std::streamsize(header->raw().size()));
        logLine("recording %s was left unfinished: closed with %u records", file.filename().c_str(),
                header->recordCount());
    }
}

bool TRecordingFolder::isRecordingName(std::string_view name) {
    static const std::regex pattern(R"(\d{1,10}-\d{8}-\d{6}(-\d{1,2})?\.al7)");
    // The length check bounds the input before the regex runs; regex_match must match the whole
    // name.
    return name.size() < 64 && std::regex_match(name.begin(), name.end(), pattern);
}

std::string recordingLink(std::string_view hostPort, std::string_view fileName) {
    return "AUR7URL://" + std::string(hostPort) + "/" + TRecordingFolder::kFolderName + "/" + std::string(fileName);
}

std::string recordingHttpLink(std::string_view hostPort, std::string_view fileName) {
    return "http://" + std::string(hostPort) + "/" + TRecordingFolder::kFolderName + "/" + std::string(fileName);
}

std::string utcDateText(double utcSeconds) {
    const std::tm t = utcParts(utcSeconds);
    char text[64];
    std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d UTC", t.tm_year + 1900, t.tm_mon + 1, t.tm_mday,
                  t.tm_hour, t.tm_min);
    return text;
}

std::string durationText(double seconds) {
    // The duration is rounded to whole seconds and clamped at 0. 3909 seconds gives 1:05:09. Hours
    // do not wrap, so 90000 seconds gives 25:00:00.
    const long total = std::lround(std::max(0.0, seconds));
    char text[32];
    std::snprintf(text, sizeof text, "%ld:%02ld:%02ld", total / 3600, total / 60 % 60, total % 60);
    return text;
}

} // namespace roomd
