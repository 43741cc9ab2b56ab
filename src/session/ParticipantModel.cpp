/*
 * Keeps the participant list as owned TUserNode entries in display order. The own entry, the
 * selection and the hand, yes and no counters are kept in step as entries come, go or change
 * masks. Each entry is built with a reference to the model, whose motionChanging and
 * expansionChanged update the counters and the layout. Entry blink timers are delivered to the
 * model's timerEvent, which finds the entry by timer id. A repeating timer refreshes the local
 * time of expanded entries only.
 */
#include "session/ParticipantModel.h"

#include <QCollator>
#include <QCoreApplication>
#include <QLocale>
#include <QTimerEvent>

#include <algorithm>

namespace session {
namespace {

// Names compare by the system locale, case-sensitively. One collator per sort: building it is not free.
class EntryOrder {
public:
    // A case-sensitive collator of the system locale orders the names.
    EntryOrder() : m_collator(QLocale::system()) { m_collator.setCaseSensitivity(Qt::CaseSensitive); }

    bool byName(const TUserNode* a, const TUserNode* b) const {
        return m_collator.compare(a->userName(), b->userName()) < 0;
    }

    bool moderatorsFirst(const TUserNode* a, const TUserNode* b) const {
        // The larger user type value sorts first; equal types fall back to the name order.
        if (a->userType() != b->userType())
            return int(a->userType()) > int(b->userType());
        return byName(a, b);
    }

    // Numbered hands first, ascending; the rest by name.
    bool byHandNumber(const TUserNode* a, const TUserNode* b) const {
        // For example, entries with indices 2, 0 and 1 sort as 1, 2, then the unnumbered one among
        // the others by name.
        const bool aNumbered = a->motionIndex() > 0;
        const bool bNumbered = b->motionIndex() > 0;
        if (aNumbered != bNumbered)
            return aNumbered;
        if (aNumbered)
            return a->motionIndex() < b->motionIndex();
        return byName(a, b);
    }

private:
    QCollator m_collator;
};

} // namespace

TParticipantModel::TParticipantModel(QObject* parent)
    : QObject(parent), m_timeFormat(QLocale::system().timeFormat(QLocale::ShortFormat)),
      m_utcClock([] { return QDateTime::currentDateTimeUtc(); }) {
    // The local times are refreshed every kLocalTimeRefreshMs, from construction onward.
    m_localTimeTimer.setInterval(kLocalTimeRefreshMs);
    connect(&m_localTimeTimer, &QTimer::timeout, this, &TParticipantModel::refreshLocalTimes);
    m_localTimeTimer.start();
}

// Entries hold blink timers addressed to this object: they go first.
TParticipantModel::~TParticipantModel() {
    // Clearing the entries here destroys them while the model they point at is still whole.
    m_entries.clear();
}

TUserNode* TParticipantModel::addParticipant(const wire::ParticipantRecord& record) {
    // Until the own user id is known, no entry counts as the own one.
    const bool own = m_ownUserId && record.userId() == *m_ownUserId;
    QString name = QString::fromUtf8(record.displayName());
    if (own && m_showMe)
        name += QCoreApplication::translate("Messages", " (Me)");

    m_entries.push_back(std::make_unique<TUserNode>(*this, record, name));
    TUserNode* entry = m_entries.back().get();
    if (own)
        m_ownEntry = entry;
    entry->m_timeBias = record.clampedTimeZoneBias();
    entry->m_additionalInfo = loginLine(record.loginTime(), m_roomOffset, m_ownBias, m_timeFormat);
    entry->m_userType = record.isModerator() ? TUserType::utModerator : TUserType::utParticipant;
    entry->m_onlineStatus = static_cast<TUserOnlineStatus>(record.awayState());

    // Moderators hold a microphone right away; in playback everybody may be heard.
    if (record.isModerator()) {
        // A moderator is rotated to the front, so each newly added moderator lands above the
        // earlier ones.
        moveToTop(entry);
        entry->m_microphoneStatus = TMicrophoneStatus::msGranted;
        entry->m_maySpeak = true;
    } else if (m_playback) {
        entry->m_microphoneStatus = TMicrophoneStatus::msGranted;
        entry->m_maySpeak = true;
    } else {
        entry->m_microphoneStatus = TMicrophoneStatus::msForbidden;
        entry->m_maySpeak = false;
    }
    emit layoutChanged();
    emit countChanged(participantCount());
    return entry;
}

TUserNode* TParticipantModel::findParticipant(std::int32_t id) const {
    // A linear search; with duplicate ids the first entry found wins.
    const auto it = std::find_if(m_entries.begin(), m_entries.end(), [id](const auto& e) { return e->uid() == id; });
    return it == m_entries.end() ? nullptr : it->get();
}

const wire::ParticipantRecord* TParticipantModel::findParticipantRecord(std::int32_t id) const {
    const TUserNode* entry = findParticipant(id);
    return entry ? &entry->record() : nullptr;
}

int TParticipantModel::indexOf(const TUserNode* entry) const {
    const auto it =
        std::find_if(m_entries.begin(), m_entries.end(), [entry](const auto& e) { return e.get() == entry; });
    // Returns -1 when the entry is not in the list.
    return it == m_entries.end() ? -1 : int(it - m_entries.begin());
}

void TParticipantModel::removeParticipant(std::int32_t id) {
    const TUserNode* entry = findParticipant(id);
    // The index cannot be -1 here, because the entry was just found in the list.
    if (entry)
        removeAt(std::size_t(indexOf(entry)));
}

void TParticipantModel::removeAt(std::size_t index) {
    TUserNode* entry = m_entries[index].get();
    // The counters are snapshotted so countersChanged goes out only when the removal really
    // changed them.
    const int before[] = {m_handsCount, m_positiveCount, m_negativeCount};
    adjustCounters(entry->motionMask(), -1);
    if (entry == m_ownEntry)
        m_ownEntry = nullptr;
    // Only the leaving entry's selection moves on: the selection is the subject of moderator commands, and
    // moving it whenever anybody leaves would aim them at somebody else.
    const bool wasSelected = entry == m_selected;
    if (wasSelected)
        m_selected = nullptr;
    m_entries.erase(m_entries.begin() + std::ptrdiff_t(index));

    if (wasSelected)
        select(m_entries.empty() ? nullptr : m_entries.front().get());
    if (before[0] != m_handsCount || before[1] != m_positiveCount || before[2] != m_negativeCount)
        emit countersChanged(m_handsCount, m_positiveCount, m_negativeCount);
    emit layoutChanged();
    emit countChanged(participantCount());
}

void TParticipantModel::clearParticipants() {
    m_entries.clear();
    m_ownEntry = nullptr;
    const bool hadSelection = m_selected != nullptr;
    m_selected = nullptr;
    m_handsCount = m_positiveCount = m_negativeCount = 0;
    // countersChanged is always emitted here, selectionChanged only if something was selected.
    emit countersChanged(0, 0, 0);
    if (hadSelection)
        emit selectionChanged(nullptr);
    emit layoutChanged();
    emit countChanged(0);
}

QString TParticipantModel::participantsHeader() const {
    return QCoreApplication::translate("Messages", " Participants [%1]").arg(participantCount());
}

// Counts exactly the masks that show a hand, yes or no image, so taking a mask back always undoes what setting
// it added: a combined mask such as 9 shows nothing and counts nothing, and the counters never go negative.
void TParticipantModel::adjustCounters(int mask, int delta) {
    // Only the exact masks are counted; a combined mask such as 9 matches none of them and changes
    // nothing.
    if (mask == int(TMotion::Hand))
        m_handsCount += delta;
    else if (mask == int(TMotion::Positive))
        m_positiveCount += delta;
    else if (mask == int(TMotion::Negative))
        m_negativeCount += delta;
}

void TParticipantModel::motionChanging(int oldMask, int newMask) {
    adjustCounters(oldMask, -1);
    adjustCounters(newMask, +1);
    // For equal masks the -1 and the +1 cancel, and nothing is emitted.
    if (oldMask != newMask)
        emit countersChanged(m_handsCount, m_positiveCount, m_negativeCount);
}

void TParticipantModel::moveToTop(TUserNode* entry) {
    const auto it =
        std::find_if(m_entries.begin(), m_entries.end(), [entry](const auto& e) { return e.get() == entry; });
    if (it == m_entries.end())
        return;
    // The entry moves to the front and the others keep their order: [A, B, C] with C becomes [C,
    // A, B].
    std::rotate(m_entries.begin(), it, it + 1);
    emit layoutChanged();
}

void TParticipantModel::expansionChanged(TUserNode* entry, bool expanded) {
    emit layoutChanged();
    emit itemExpanded(entry, expanded);
}

void TParticipantModel::sortEntries(TSortMode mode) {
    // Every entry is collapsed before sorting, even when the mode leaves the order as it is.
    collapseAll();
    using Before = bool (EntryOrder::*)(const TUserNode*, const TUserNode*) const;
    Before before = nullptr;
    switch (mode) {
    case TSortMode::ByName:
        before = &EntryOrder::byName;
        break;
    case TSortMode::ModeratorsOnTop:
        before = &EntryOrder::moderatorsFirst;
        break;
    case TSortMode::ByHandNumber:
        before = &EntryOrder::byHandNumber;
        break;
    }
    // A mode outside the three cases leaves the order unchanged, but layoutChanged is still
    // emitted.
    if (before) {
        const EntryOrder order;
        // A stable sort keeps the current order among entries that compare equal.
        std::stable_sort(m_entries.begin(), m_entries.end(),
                         [&](const auto& a, const auto& b) { return (order.*before)(a.get(), b.get()); });
    }
    emit layoutChanged();
}

std::vector<TUserNode*> TParticipantModel::orderedByHandNumber() const {
    std::vector<TUserNode*> entries;
    entries.reserve(m_entries.size());
    for (const auto& e : m_entries)
        entries.push_back(e.get());
    const EntryOrder order;
    // Only a copy of the pointers is sorted; m_entries keeps its order.
    std::stable_sort(entries.begin(), entries.end(),
                     [&](const TUserNode* a, const TUserNode* b) { return order.byHandNumber(a, b); });
    return entries;
}

// The rows keep their places: only the numbers change.
void TParticipantModel::renumberHands() {
    int next = 0;
    for (TUserNode* entry : orderedByHandNumber()) {
        // Example: A with index 2, B with index 5 and a new hand C with index 0 all hold Hand; the
        // order is A, B, then C by name, so they become 1, 2 and 3. An entry that still has a
        // number but no longer holds Hand gets 0.
        const int number = entry->motionMask() == int(TMotion::Hand) ? ++next : 0;
        if (entry->motionIndex() != number)
            entry->setMotionIndex(number);
    }
}

void TParticipantModel::collapseAll() {
    for (const auto& e : m_entries)
        e->setExpanded(false);
}

void TParticipantModel::expandAll() {
    for (const auto& e : m_entries)
        e->setExpanded(true);
}

void TParticipantModel::refreshLocalTimes() {
    // Only expanded entries refresh their local time.
    for (const auto& e : m_entries)
        if (e->isExpanded())
            e->refreshLocalTime();
}

void TParticipantModel::select(TUserNode* entry) {
    // The old selection is cleared only if it differs; selectionChanged is emitted even when the
    // same entry is selected again.
    if (m_selected && m_selected != entry)
        m_selected->setSelected(false);
    m_selected = entry;
    if (entry)
        entry->setSelected(true);
    emit selectionChanged(entry);
}

void TParticipantModel::timerEvent(QTimerEvent* event) {
    for (const auto& e : m_entries) {
        // The entry that owns the timer id handles the tick; a timer that no entry owns goes to
        // QObject.
        if (e->m_blinkTimer.timerId() == event->timerId()) {
            e->blinkTick();
            return;
        }
    }
    QObject::timerEvent(event);
}

} // namespace session
