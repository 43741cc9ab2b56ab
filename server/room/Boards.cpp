/*
 * Keeps the boards of a room and the objects on each, with size quotas checked before anything
 * changes. TBoard stores its objects twice: a TIndexedSequence in drawing order and a hash map
 * from the (user id, object id) key to the node, so lookup, removal and reordering never scan.
 * m_objectBytes keeps the record size plus stream size of all objects, so contentBytes() and
 * stateBytes() need no walk. TBoardSet owns the boards in creation order, works out the room quota
 * left before each apply(), hands out indexes and builds the board list within a byte budget.
 */
#include "server/room/Boards.h"

#include "server/room/ObjectImage.h"

#include <algorithm>

namespace roomd {

namespace {

// Board 1, which every set starts with and remove() never takes away.
wire::NewBoardRecord defaultBoard() {
    wire::NewBoardRecord b;
    b.index = wire::kDefaultBoardIndex;
    b.width = 1024;
    b.height = 768;
    b.backColor = 0x00FFFFFF;
    b.markupVisible = true;
    b.setTitle("Whiteboard");
    return b;
}

} // namespace

TBoard::TBoard(wire::NewBoardRecord description) : m_description(std::move(description)) {}

std::uint64_t TBoard::key(std::int32_t userId, std::int32_t objectId) {
    // User id in the high 32 bits, object id in the low 32, each made unsigned first so a negative
    // id does not spill into the other half; user 3, object 5 gives 0x0000000300000005.
    return (std::uint64_t(std::uint32_t(userId)) << 32) | std::uint32_t(objectId);
}

std::size_t TBoard::contentBytes() const {
    // Only picture, title and objects count against maxBoardBytes; the other description fields do
    // not.
    return m_description.picture.size() + m_description.title.size() + m_objectBytes;
}

TObjectResult TBoard::apply(const wire::ObjectRecord& record, std::span<const std::uint8_t> stream,
                            const TBoardLimits& limits, std::size_t roomBytes, std::size_t roomObjects) {
    const auto found = m_byKey.find(key(record.userId(), record.objectId()));
    const bool exists = found != m_byKey.end();
    // A changed object the board holds stores what keepPicture() makes of the new stream and the
    // stored one; a new object, or a changed one the board lacks, stores the stream as sent.
    wire::Bytes kept = exists && record.updateType() == wire::ObjectRecord::Changed
                           ? keepPicture(stream, found->second->value.stream)
                           : wire::Bytes(stream.begin(), stream.end());
    // An object costs its fixed record size plus its stream, before and after; replacing a
    // 100-byte stream with a 60-byte one gives growth 0.
    const std::size_t oldBytes = exists ? wire::ObjectRecord::kSize + found->second->value.stream.size() : 0;
    const std::size_t newBytes = wire::ObjectRecord::kSize + kept.size();
    const std::size_t growth = newBytes > oldBytes ? newBytes - oldBytes : 0;
    // Refused when the board would pass maxBoardBytes, when it grows by more than the room has
    // left, or when a new object meets the board's or the room's object limit; TooLarge returns
    // with nothing changed.
    if (contentBytes() - oldBytes + newBytes > limits.maxBoardBytes || growth > roomBytes ||
        (!exists && (m_objects.size() >= limits.maxObjects || roomObjects == 0)))
        return TObjectResult::TooLarge;

    wire::ObjectRecord stored = record;
    // A board state carries every object as new, whatever update brought it last.
    stored.setUpdateType(wire::ObjectRecord::New);
    // The length stored matches the bytes kept, which can differ from what the sender's record
    // said.
    stored.setStreamBytes(static_cast<std::int32_t>(kept.size()));
    m_objectBytes = m_objectBytes - oldBytes + newBytes;
    if (exists) {
        found->second->value = {stored, std::move(kept)};
    } else {
        // A new object goes to the end of the drawing order, the front.
        m_byKey.emplace(key(record.userId(), record.objectId()), m_objects.emplaceBack(stored, std::move(kept)));
    }
    return TObjectResult::Applied;
}

bool TBoard::remove(std::int32_t userId, std::int32_t objectId) {
    const auto found = m_byKey.find(key(userId, objectId));
    if (found == m_byKey.end())
        return false;
    // Takes away exactly the record plus stream size apply() counted for it.
    m_objectBytes -= wire::ObjectRecord::kSize + found->second->value.stream.size();
    m_objects.erase(found->second);
    m_byKey.erase(found);
    return true;
}

bool TBoard::reorder(std::int32_t userId, std::int32_t objectId, std::int32_t moveTo) {
    const auto found = m_byKey.find(key(userId, objectId));
    if (found == m_byKey.end() || moveTo < wire::ReorderObjectRecord::kToFront)
        return false;
    // The position counts the other objects: the object ends up with moveTo of them before it.
    const std::size_t others = m_objects.size() - 1;
    // With 5 objects others is 4: moveTo 10 is clamped to 4, the front, as kToFront gives; moveTo
    // 0 puts it at the back.
    const std::size_t position =
        moveTo == wire::ReorderObjectRecord::kToFront ? others : std::min(others, static_cast<std::size_t>(moveTo));
    m_objects.move(found->second, position);
    return true;
}

void TBoard::clearObjects() {
    // Tree and index go together, else the map would keep pointers to freed nodes.
    m_objects.clear();
    m_byKey.clear();
    m_objectBytes = 0;
}

wire::BoardStateHead TBoard::head(bool deferred) const {
    wire::BoardStateHead h;
    h.index = m_description.index;
    h.presentationId = m_description.presentationId;
    h.slideNo = m_description.slideNo;
    h.deferred = deferred;
    h.title = m_description.titleUtf8();
    h.creatorId = m_description.creatorId;
    h.width = m_description.width;
    h.height = m_description.height;
    h.backColor = m_description.backColor;
    h.markupVisible = m_description.markupVisible;
    h.hasPicture = m_description.hasPicture;
    h.pictureFormat = m_description.pictureFormat;
    // The full object count goes out even in a deferred head, which carries no objects.
    h.objectCount = static_cast<std::int32_t>(m_objects.size());
    return h;
}

void TBoard::writeState(wire::ByteWriter& w, bool deferred) const {
    wire::BoardStateHead h = head(deferred);
    // A deferred state keeps hasPicture set but carries no picture bytes.
    if (h.hasPicture && !deferred)
        h.picture = m_description.picture;
    h.write(w);
    if (deferred)
        return;
    m_objects.forEach([&](const TStoredObject& o) { wire::writeBoardObject(w, o.record, o.stream); });
}

std::size_t TBoard::stateBytes(bool deferred) const {
    const wire::BoardStateHead h = head(deferred);
    const std::size_t picture = h.hasPicture && !deferred ? m_description.picture.size() : 0;
    // Kept to the same parts writeState() writes, since list() sizes its writer from these sums.
    return h.wireSize() + picture + (deferred ? 0 : m_objectBytes);
}

TBoardSet::TBoardSet(const TBoardLimits& limits) : m_limits(limits) {
    m_boards.push_back(std::make_unique<TBoard>(defaultBoard()));
}

TBoard* TBoardSet::find(std::int32_t index) {
    const auto it = std::find_if(m_boards.begin(), m_boards.end(), [&](const auto& b) { return b->index() == index; });
    return it == m_boards.end() ? nullptr : it->get();
}

bool TBoardSet::show(std::int32_t index) {
    if (!find(index))
        return false;
    m_active = index;
    return true;
}

TObjectResult TBoardSet::apply(TBoard& board, const wire::ObjectRecord& record, std::span<const std::uint8_t> stream) {
    const std::size_t bytes = contentBytes();
    const std::size_t objects = objectCount();
    const std::size_t roomBytes = bytes < m_limits.maxRoomBytes ? m_limits.maxRoomBytes - bytes : 0;
    // Quota left is floored at zero: a room at or over maxRoomBytes refuses any growth, and one at
    // maxRoomObjects any new object.
    const std::size_t roomObjects = objects < m_limits.maxRoomObjects ? m_limits.maxRoomObjects - objects : 0;
    return board.apply(record, stream, m_limits, roomBytes, roomObjects);
}

std::size_t TBoardSet::contentBytes() const {
    std::size_t total = 0;
    for (const auto& b : m_boards)
        total += b->contentBytes();
    return total;
}

std::size_t TBoardSet::objectCount() const {
    std::size_t total = 0;
    for (const auto& b : m_boards)
        total += b->objectCount();
    return total;
}

TBoard* TBoardSet::create(wire::NewBoardRecord request, std::int32_t creatorId) {
    // A plain board has presentation and slide 0.
    return createSlide(std::move(request), creatorId, 0, 0);
}

TBoard* TBoardSet::createSlide(wire::NewBoardRecord request, std::int32_t creatorId, std::int32_t presentationId,
                               std::int32_t slideNo) {
    // Index, presentation, slide and creator are set here, whatever the request carried.
    request.index = m_nextIndex;
    request.presentationId = presentationId;
    request.slideNo = slideNo;
    request.creatorId = creatorId;
    // Without hasPicture any picture bytes are dropped, so they neither count nor get stored.
    if (!request.hasPicture)
        request.picture.clear();
    const std::size_t bytes = request.picture.size() + request.title.size();
    // On refusal m_nextIndex stays as it was; since it only ever grows, a removed board's index is
    // never given out again.
    if (m_boards.size() >= m_limits.maxBoards || bytes > m_limits.maxBoardBytes ||
        contentBytes() + bytes > m_limits.maxRoomBytes)
        return nullptr;
    ++m_nextIndex;
    m_active = request.index;
    m_boards.push_back(std::make_unique<TBoard>(std::move(request)));
    return m_boards.back().get();
}

bool TBoardSet::remove(const wire::RemoveBoardsRecord& request) {
    const std::int32_t toRemove = request.boardToRemove();
    const std::int32_t toShow = request.boardToShow();
    if (toRemove == wire::kRemoveAllBoards) {
        // Receivers keep only the board to show, so anything but board 1 there would take board 1 from them.
        if (toShow != wire::kDefaultBoardIndex)
            return false;
        // Every board but board 1 goes.
        std::erase_if(m_boards, [](const auto& b) { return b->index() != wire::kDefaultBoardIndex; });
    } else {
        // toShow must exist and differ from the board removed, so m_active always names a board
        // that is still there.
        if (toRemove == wire::kDefaultBoardIndex || toRemove == toShow || !find(toRemove) || !find(toShow))
            return false;
        std::erase_if(m_boards, [&](const auto& b) { return b->index() == toRemove; });
    }
    m_active = toShow;
    return true;
}

wire::Bytes TBoardSet::list() const {
    std::vector<bool> whole(m_boards.size());
    std::size_t used = 0;
    // First pass: the active board is whole whatever its size and counts against the budget before
    // any other.
    for (std::size_t i = 0; i < m_boards.size(); ++i) {
        if (m_boards[i]->index() == m_active) {
            whole[i] = true;
            used += m_boards[i]->stateBytes(false);
        }
    }
    std::size_t total = 0;
    for (std::size_t i = 0; i < m_boards.size(); ++i) {
        if (!whole[i]) {
            const std::size_t size = m_boards[i]->stateBytes(false);
            // Boards are weighed in creation order, and a later one can still fit after an earlier
            // one was deferred: budget 1 MiB, active 0.8 MiB, then 0.3 and 0.1 MiB gives deferred,
            // then whole.
            whole[i] = used + size <= m_limits.listBudgetBytes;
            if (whole[i])
                used += size;
        }
        total += m_boards[i]->stateBytes(!whole[i]);
    }
    // Sized to the exact total, from the same stateBytes() values writeState() then fills.
    wire::ByteWriter w(total);
    for (std::size_t i = 0; i < m_boards.size(); ++i)
        m_boards[i]->writeState(w, !whole[i]);
    return w.take();
}

} // namespace roomd
