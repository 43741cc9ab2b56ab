#pragma once
// Records of the web links and the web tour: the web-link list (code 24 from the server) and the page address of
// the room's shared browser (code 121 from the server), which travels as an ASCII URI in an 8-bit field. Shared
// by the client, the bot and the room server.

#include "wire/DocumentRecords.h"

#include <string>
#include <string_view>
#include <vector>

namespace wire {

/// Capacity of the FixedText that carries the shared browser's page (code 121).
inline constexpr std::size_t kBrowserPageBytes = 250;
/// `Ext` of a web link's record.
inline constexpr std::string_view kWebLinkExt = "WWW";

/// Code 24 from the server: i32 count N, then N short records. A count larger than the records the payload holds
/// reads the records there are.
std::vector<ResourceRecord> readWebLinkList(ByteReader& r);
Bytes writeWebLinkList(const std::vector<ResourceRecord>& items);

/// The ASCII form of a UTF-8 address: a non-ASCII host label becomes its IDNA ("xn--") form, every other
/// non-ASCII byte is percent-encoded, and control bytes and spaces too. ASCII addresses come back unchanged.
std::string asciiUri(std::string_view utf8);

/// Code 121's answer: the page in its ASCII form, or an empty text when that form would not fit the field
/// (a cut address would open a different page).
Bytes writeBrowserPage(std::string_view utf8Address);
std::string readBrowserPage(ByteReader& r);

} // namespace wire
