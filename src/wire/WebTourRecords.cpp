/*
 * Converts web-link lists and shared-browser addresses to and from their wire bytes. A list is an
 * i32 count followed by short resource records. An address is cut into prefix, host and rest; each
 * non-ASCII host label is lowercased and punycoded behind "xn--", then the whole text is
 * percent-encoded and written into a fixed 8-bit text field.
 */
#include "wire/WebTourRecords.h"

#include "wire/Text.h"

#include <algorithm>

namespace wire {

std::vector<ResourceRecord> readWebLinkList(ByteReader& r) {
    const std::int32_t count = r.i32();
    return readShortRecords(r, count);
}

Bytes writeWebLinkList(const std::vector<ResourceRecord>& items) {
    ByteWriter w(4 + items.size() * ResourceRecord::kShortSize);
    w.i32(static_cast<std::int32_t>(items.size()));
    for (const auto& item : items)
        w.bytes(item.shortBytes());
    return w.take();
}

namespace {

// RFC 3492 parameters.
constexpr std::uint32_t kBase = 36, kTMin = 1, kTMax = 26, kSkew = 38, kDamp = 700, kInitialBias = 72, kInitialN = 128;

// Digits 0..25 become 'a'..'z' and 26..35 become '0'..'9', so 27 gives '1'.
char punyDigit(std::uint32_t d) {
    return char(d < 26 ? 'a' + d : '0' + (d - 26));
}

// The first call divides delta by kDamp and later ones halve it; then delta grows by delta /
// points and is divided by 35 while it is above 455, each division adding 36. Example: adapt(1000,
// 1, true) gives 1000 / 700 = 1, then 1 + 1 / 1 = 2, then 36 * 2 / (2 + 38) = 1.
std::uint32_t adapt(std::uint32_t delta, std::uint32_t points, bool first) {
    delta = first ? delta / kDamp : delta / 2;
    delta += delta / points;
    std::uint32_t k = 0;
    while (delta > ((kBase - kTMin) * kTMax) / 2) {
        delta /= kBase - kTMin;
        k += kBase;
    }
    return k + (kBase - kTMin + 1) * delta / (delta + kSkew);
}

// One label in its punycode form (without the "xn--" prefix); empty when it overflows.
std::string punycode(const std::u32string& label) {
    std::string out;
    for (char32_t c : label)
        if (c < 0x80)
            out += char(c);
    const std::uint32_t basic = std::uint32_t(out.size());
    if (basic > 0)
        out += '-';
    std::uint32_t n = kInitialN, delta = 0, bias = kInitialBias, handled = basic;
    // Each pass takes the smallest unhandled code point m, advances delta over every state below
    // it, and emits one number for each occurrence of m.
    while (handled < label.size()) {
        std::uint32_t m = 0xFFFFFFFF;
        for (char32_t c : label)
            if (c >= n && c < m)
                m = c;
        // Gives up with an empty result rather than let delta wrap past 32 bits.
        if ((m - n) > (0xFFFFFFFF - delta) / (handled + 1))
            return {};
        delta += (m - n) * (handled + 1);
        n = m;
        for (char32_t c : label) {
            if (c < n && ++delta == 0)
                return {};
            if (c != n)
                continue;
            std::uint32_t q = delta;
            for (std::uint32_t k = kBase;; k += kBase) {
                const std::uint32_t t = k <= bias ? kTMin : k >= bias + kTMax ? kTMax : k - bias;
                if (q < t)
                    break;
                out += punyDigit(t + (q - t) % (kBase - t));
                q = (q - t) / (kBase - t);
            }
            out += punyDigit(q);
            bias = adapt(delta, handled + 1, handled == basic);
            delta = 0;
            ++handled;
        }
        ++delta;
        ++n;
    }
    return out;
}

std::u32string toLower32(std::u32string s) {
    for (auto& c : s)
        if (c >= 'A' && c <= 'Z')
            c = c - 'A' + 'a';
    return s;
}

std::u32string utf8ToUtf32(std::string_view s) {
    const std::u16string u16 = utf8ToUtf16(s);
    std::u32string out;
    for (std::size_t i = 0; i < u16.size(); ++i) {
        char32_t c = u16[i];
        // A high surrogate is joined with the next unit: D83D DE00 gives 0x10000 + (0x3D << 10) +
        // 0x200 = 0x1F600. A high surrogate at the very end stays as it is.
        if (c >= 0xD800 && c < 0xDC00 && i + 1 < u16.size())
            c = 0x10000 + ((c - 0xD800) << 10) + (u16[++i] - 0xDC00);
        out += c;
    }
    return out;
}

std::string idnaHost(std::string_view host) {
    std::string out;
    std::size_t start = 0;
    // The <= lets a trailing dot yield a final empty label, so "a.b." keeps its last dot; an empty
    // host gives one empty label and an empty result.
    while (start <= host.size()) {
        const std::size_t dot = std::min(host.find('.', start), host.size());
        const std::string_view label = host.substr(start, dot - start);
        const bool ascii = std::all_of(label.begin(), label.end(), [](char c) { return (unsigned char)c < 0x80; });
        if (ascii) {
            out += label;
        } else {
            const std::string puny = punycode(toLower32(utf8ToUtf32(label)));
            // On overflow the raw UTF-8 label stays, and asciiUri then percent-encodes its bytes.
            out += puny.empty() ? std::string(label) : "xn--" + puny;
        }
        if (dot < host.size())
            out += '.';
        start = dot + 1;
    }
    return out;
}

void percentEncode(std::string& out, std::string_view part) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    for (unsigned char c : part) {
        // Space, control bytes, DEL and each byte of a multi-byte UTF-8 sequence become %XX with
        // upper-case hex, so 0xC3 gives "%C3"; '%' itself is copied as it is.
        if (c <= 0x20 || c >= 0x7F) {
            out += '%';
            out += kHex[c >> 4];
            out += kHex[c & 15];
        } else {
            out += char(c);
        }
    }
}

} // namespace

std::string asciiUri(std::string_view utf8) {
    // scheme://[userinfo@]host[:port]/rest: only the host takes the IDNA form.
    std::size_t hostStart = 0, hostEnd = 0;
    // Without "://" both bounds stay 0, so no host is found and the whole address is only
    // percent-encoded.
    if (const auto scheme = utf8.find("://"); scheme != std::string_view::npos) {
        hostStart = scheme + 3;
        hostEnd = std::min(utf8.find_first_of("/?#", hostStart), utf8.size());
        if (const auto at = utf8.substr(hostStart, hostEnd - hostStart).rfind('@'); at != std::string_view::npos)
            hostStart += at + 1;
        const auto authority = utf8.substr(hostStart, hostEnd - hostStart);
        if (const auto colon = authority.rfind(':'); colon != std::string_view::npos && authority.front() != '[')
            hostEnd = hostStart + colon;
    }
    std::string out;
    out.reserve(utf8.size());
    percentEncode(out, utf8.substr(0, hostStart));
    percentEncode(out, idnaHost(utf8.substr(hostStart, hostEnd - hostStart)));
    percentEncode(out, utf8.substr(hostEnd));
    return out;
}

Bytes writeBrowserPage(std::string_view utf8Address) {
    const std::string ascii = asciiUri(utf8Address);
    ByteWriter w(FixedText::size(kBrowserPageBytes));
    FixedText::write(w, ascii.size() <= kBrowserPageBytes ? std::string_view(ascii) : std::string_view(),
                     kBrowserPageBytes);
    return w.take();
}

std::string readBrowserPage(ByteReader& r) {
    return FixedText::read(r, kBrowserPageBytes);
}

} // namespace wire
