#pragma once
// TParticipantModel: the participants of the current room, one TUserNode each, in list order (the order
// the participant list shows). It builds entries from participant records, keeps the raised-hand, yes and no
// counters right on every motion change and removal, numbers raised hands, sorts, and remembers the selected
// entry. It knows nothing of widgets: it reports through signals, and the room's context (own user id, own
// time-zone bias, the room's time offset, ShowMe, playback) is given to it. Main thread only; connect to its
// signals directly, since they pass entry pointers that are valid only while the entry is in the list.

#include "session/UserNode.h"

#include <QObject>
#include <QTimer>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace session {

/// Orders of sortEntries.
enum class TSortMode : int { ByName = 0, ModeratorsOnTop = 3, ByHandNumber = 4 };

class TParticipantModel : public QObject {
    Q_OBJECT
public:
    static constexpr int kLocalTimeRefreshMs = 60000;
    static constexpr int kBlinkIntervalMs = 400;

    explicit TParticipantModel(QObject* parent = nullptr);
    ~TParticipantModel() override;

    // The room's context, read when an entry is added.
    void setOwnUserId(std::int32_t id) { m_ownUserId = id; }
    std::optional<std::int32_t> ownUserId() const { return m_ownUserId; }
    /// Minutes, UTC = local + bias, from the own user record.
    void setOwnTimeZoneBias(int minutes) { m_ownBias = minutes; }
    /// Minutes, from the room record.
    void setRoomTimeOffset(int minutes) { m_roomOffset = minutes; }
    /// Shows " (Me)" after the own name.
    void setShowMe(bool on) { m_showMe = on; }
    /// In playback every participant may speak.
    void setPlayback(bool on) { m_playback = on; }
    bool isPlayback() const { return m_playback; }
    /// The time format of the card's lines; the locale's short format unless set.
    void setTimeFormat(const QString& format) { m_timeFormat = format; }
    QString timeFormat() const { return m_timeFormat; }
    /// The clock of the local-time lines; the system's UTC clock unless set.
    void setUtcClock(std::function<QDateTime()> clock) { m_utcClock = std::move(clock); }
    QDateTime utcNow() const { return m_utcClock(); }
    /// Blink tick length; tests shorten it.
    void setBlinkIntervalMs(int ms) { m_blinkIntervalMs = ms; }

    /// Builds an entry from a participant record and appends it (a moderator goes to the top).
    TUserNode* addParticipant(const wire::ParticipantRecord& record);
    /// The first entry with that id, or null.
    TUserNode* findParticipant(std::int32_t id) const;
    const wire::ParticipantRecord* findParticipantRecord(std::int32_t id) const;
    /// Removes the first entry with that id, taking its motion out of the counters; the first remaining
    /// entry becomes the selected one. Unknown ids do nothing.
    void removeParticipant(std::int32_t id);
    /// Removes every entry; counters 0, nothing selected.
    void clearParticipants();

    int participantCount() const { return static_cast<int>(m_entries.size()); }
    TUserNode* entryAt(int index) const { return m_entries.at(static_cast<std::size_t>(index)).get(); }
    int indexOf(const TUserNode* entry) const;
    /// The own entry, or null while the own user is not in the list.
    TUserNode* ownEntry() const { return m_ownEntry; }
    /// " Participants [n]" for the main window's panel header.
    QString participantsHeader() const;

    int handsCount() const { return m_handsCount; }
    int positiveCount() const { return m_positiveCount; }
    int negativeCount() const { return m_negativeCount; }

    /// Collapses every entry and orders the list; an unknown mode only collapses.
    void sortEntries(TSortMode mode);
    /// Numbers the raised hands (mask exactly 1) from 1 in hand-number order; every other entry gets 0.
    void renumberHands();
    void collapseAll();
    void expandAll();
    /// Refreshes the local-time line of every expanded entry (also run by the 60-second timer).
    void refreshLocalTimes();

    /// The subject of the entry menu, or null.
    TUserNode* selected() const { return m_selected; }
    /// Takes the selected look off the previous entry and puts it on this one (null: none selected).
    void select(TUserNode* entry);

signals:
    /// A state of the entry changed; repaint it.
    void entryChanged(session::TUserNode* entry);
    /// Entries were added, removed, reordered or changed height.
    void layoutChanged();
    /// After an entry was expanded or collapsed.
    void itemExpanded(session::TUserNode* entry, bool expanded);
    void countChanged(int count);
    void countersChanged(int hands, int positive, int negative);
    void selectionChanged(session::TUserNode* entry);

protected:
    void timerEvent(QTimerEvent* event) override;

private:
    friend class TUserNode;
    // Called by the entries.
    void entryStateChanged(TUserNode* entry) { emit entryChanged(entry); }
    void motionChanging(int oldMask, int newMask);
    void moveToTop(TUserNode* entry);
    void expansionChanged(TUserNode* entry, bool expanded);
    void startBlinking(QBasicTimer& timer) { timer.start(m_blinkIntervalMs, this); }

    void adjustCounters(int mask, int delta);
    void removeAt(std::size_t index);
    std::vector<TUserNode*> orderedByHandNumber() const;

    std::vector<std::unique_ptr<TUserNode>> m_entries;
    TUserNode* m_ownEntry = nullptr;
    TUserNode* m_selected = nullptr;
    int m_handsCount = 0;
    int m_positiveCount = 0;
    int m_negativeCount = 0;

    std::optional<std::int32_t> m_ownUserId;
    int m_ownBias = 0;
    int m_roomOffset = 0;
    bool m_showMe = false;
    bool m_playback = false;
    QString m_timeFormat;
    std::function<QDateTime()> m_utcClock;
    int m_blinkIntervalMs = kBlinkIntervalMs;
    QTimer m_localTimeTimer;
};

} // namespace session
