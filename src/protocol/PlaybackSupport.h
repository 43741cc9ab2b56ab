#pragma once
// What the subsystems offer the playback engine through the hub, so that it needs none of them by name:
//  - a state keeper saves the part of the session state a subsystem rebuilt from the recording and puts it back,
//    which makes seeking instant (the engine restores the nearest saved state instead of replaying from the
//    start);
//  - a search-text reader names the texts a recorded frame carries (chat lines, notes, board titles, text
//    objects, slide titles), for the player's search.

#include "wire/MessageHeader.h"

#include <QString>

#include <any>
#include <functional>
#include <span>
#include <vector>

namespace protocol {

/// Main thread only, like the state it keeps. save() returns a value restore() takes back; it should share
/// what did not change since the previous save, since a long recording keeps many of them.
struct StateKeeper {
    std::function<std::any()> save;
    std::function<void(const std::any&)> restore;
};

/// One searchable text of a recorded frame.
struct SearchText {
    enum class Kind { ChatLine, Note, BoardTitle, BoardText, SlideTitle };
    Kind kind = Kind::ChatLine;
    QString text;
};

/// Reads the searchable texts of a frame with its code. Runs on the search index's thread: it must touch
/// nothing but its arguments. A payload it cannot read gives nothing (or throws wire::WireError).
using SearchTextReader = std::function<void(const wire::MessageHeader& header, std::span<const std::uint8_t> payload,
                                            std::vector<SearchText>& out)>;

} // namespace protocol
