/*
 * Reads a YUV4MPEG2 stream. readHeader parses and bounds the stream header, sizes the plane buffer
 * and records where frames begin. readFrame then reads one FRAME line and its planes and converts
 * them to packed RGB 24, and rewind seeks back to the first frame. Both need a successful
 * readHeader first, because they check the open flag it sets.
 */
#include "platform/camera/Y4mReader.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <string>
#include <string_view>

namespace platform {
namespace {

bool parseInt(std::string_view text, int& value) {
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    // The whole text must be a number: "12x" or an empty string fails.
    return ec == std::errc() && end == text.data() + text.size();
}

bool parseRatio(std::string_view text, int& numerator, int& denominator) {
    const auto colon = text.find(':');
    // E.g. "30000:1001" gives 30000 and 1001; a missing colon or a part that is not positive
    // fails.
    return colon != std::string_view::npos && parseInt(text.substr(0, colon), numerator) &&
           parseInt(text.substr(colon + 1), denominator) && numerator > 0 && denominator > 0;
}

std::optional<Y4mInfo::Chroma> parseChroma(std::string_view c) {
    using C = Y4mInfo::Chroma;
    // These 4:2:0 variants differ only in chroma siting, not in plane layout, so they share one
    // value.
    if (c == "420" || c == "420jpeg" || c == "420paldv" || c == "420mpeg2")
        return C::C420;
    if (c == "422")
        return C::C422;
    if (c == "444")
        return C::C444;
    if (c == "mono")
        return C::Mono;
    return std::nullopt;
}

std::uint8_t clampByte(int v) {
    return static_cast<std::uint8_t>(std::clamp(v, 0, 255));
}

} // namespace

std::size_t Y4mInfo::frameBytes() const {
    const std::size_t luma = std::size_t(width) * height;
    switch (chroma) {
    case Chroma::C420:
        // Chroma planes round odd sizes up: 5 by 3 in 4:2:0 has 15 luma bytes plus two 3 by 2
        // planes, 27 bytes in all.
        return luma + 2 * (std::size_t((width + 1) / 2) * ((height + 1) / 2));
    case Chroma::C422:
        return luma + 2 * (std::size_t((width + 1) / 2) * height);
    case Chroma::C444:
        return 3 * luma;
    case Chroma::Mono:
        return luma;
    }
    return luma;
}

int Y4mInfo::framesPerSecond() const {
    // Rounded and held to 1 to 60: 30000:1001 gives 30, and 120:1 gives 60.
    return std::clamp(int(std::lround(double(rateNumerator) / rateDenominator)), 1, 60);
}

bool Y4mReader::readLine(std::string& line) {
    line.clear();
    char c;
    while (m_in.get(c)) {
        if (c == '\n')
            return true;
        // A line longer than kMaxLineBytes fails, so input without newlines cannot grow the string
        // without bound.
        if (line.size() >= kMaxLineBytes)
            return false;
        line.push_back(c);
    }
    // Input that ends before a newline fails, even after a partial line.
    return false;
}

std::optional<Y4mInfo> Y4mReader::readHeader() {
    std::string line;
    if (!readLine(line))
        return std::nullopt;
    std::string_view rest(line);
    constexpr std::string_view kMagic = "YUV4MPEG2";
    if (rest.substr(0, kMagic.size()) != kMagic)
        return std::nullopt;
    rest.remove_prefix(kMagic.size());
    Y4mInfo info;
    while (!rest.empty()) {
        const auto space = rest.find(' ');
        const std::string_view token = rest.substr(0, space);
        // Tokens are separated by single spaces; repeated spaces give empty tokens, which are
        // skipped.
        rest = space == std::string_view::npos ? std::string_view() : rest.substr(space + 1);
        if (token.empty())
            continue;
        const std::string_view value = token.substr(1);
        bool ok = true;
        switch (token[0]) {
        case 'W':
            ok = parseInt(value, info.width);
            break;
        case 'H':
            ok = parseInt(value, info.height);
            break;
        case 'F':
            ok = parseRatio(value, info.rateNumerator, info.rateDenominator);
            break;
        case 'I':
            // Only progressive or unknown interlacing is accepted.
            ok = value == "p" || value == "?";
            break;
        case 'C': {
            const auto chroma = parseChroma(value);
            ok = chroma.has_value();
            if (ok)
                info.chroma = *chroma;
            break;
        }
        default: // aspect ratio, comments and extensions are not needed
            break;
        }
        if (!ok)
            return std::nullopt;
    }
    // Size is bounded by kMaxSide before frameBytes sizes the plane buffer.
    if (info.width < 1 || info.height < 1 || info.width > kMaxSide || info.height > kMaxSide)
        return std::nullopt;
    m_info = info;
    m_open = true;
    m_planes.resize(info.frameBytes());
    // Frames start right after the header line; rewind seeks back here.
    m_firstFrame = m_in.tellg();
    return info;
}

bool Y4mReader::readFrame(std::uint8_t* rgb, int stride) {
    if (!m_open || stride < m_info.width * 3)
        return false;
    std::string line;
    // A FRAME line may carry parameters after the keyword, which are ignored.
    if (!readLine(line) || line.rfind("FRAME", 0) != 0)
        return false;
    // A short read, such as a cut-off last frame, fails the frame.
    if (!m_in.read(reinterpret_cast<char*>(m_planes.data()), std::streamsize(m_planes.size())))
        return false;
    const int w = m_info.width;
    const int h = m_info.height;
    const std::uint8_t* yPlane = m_planes.data();
    const bool mono = m_info.chroma == Y4mInfo::Chroma::Mono;
    const int cw = m_info.chroma == Y4mInfo::Chroma::C444 ? w : (w + 1) / 2;
    const int chromaRows = m_info.chroma == Y4mInfo::Chroma::C420 ? (h + 1) / 2 : h;
    const std::uint8_t* uPlane = yPlane + std::size_t(w) * h;
    const std::uint8_t* vPlane = uPlane + std::size_t(cw) * chromaRows;
    for (int y = 0; y < h; ++y) {
        std::uint8_t* out = rgb + std::size_t(y) * stride;
        const int cy = m_info.chroma == Y4mInfo::Chroma::C420 ? y / 2 : y;
        for (int x = 0; x < w; ++x) {
            // BT.601, studio range, in fixed point.
            const int c = 298 * (yPlane[std::size_t(y) * w + x] - 16);
            int d = 0;
            int e = 0;
            if (!mono) {
                // In 4:2:0 and 4:2:2, two neighbouring pixels share one chroma sample.
                const int cx = cw == w ? x : x / 2;
                d = uPlane[std::size_t(cy) * cw + cx] - 128;
                e = vPlane[std::size_t(cy) * cw + cx] - 128;
            }
            out[3 * x] = clampByte((c + 409 * e + 128) >> 8);
            out[3 * x + 1] = clampByte((c - 100 * d - 208 * e + 128) >> 8);
            out[3 * x + 2] = clampByte((c + 516 * d + 128) >> 8);
        }
    }
    return true;
}

bool Y4mReader::rewind() {
    if (!m_open || m_firstFrame < 0)
        return false;
    // Clears the eof and fail flags left by reading past the end; seekg would fail while they are
    // set.
    m_in.clear();
    m_in.seekg(m_firstFrame);
    return bool(m_in);
}

} // namespace platform
