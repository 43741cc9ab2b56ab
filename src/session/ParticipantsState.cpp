// What playback needs of the participant list: saving every entry with its states and putting the list back
// (instant seeking).

#include "session/Participants.h"

#include <QPointer>

namespace session {

namespace {

// Holds what is needed to rebuild one entry: the record for addParticipant, the shown name, and
// the node state for restore.
struct TSavedEntry {
    wire::ParticipantRecord record;
    QString userName;
    TUserNodeState state;
};

using TSavedList = std::vector<TSavedEntry>;

} // namespace

// The QPointer lets both keepers do nothing once this object is gone: save returns an empty any
// and restore returns early.
void TParticipants::registerPlaybackSupport() {
    QPointer<TParticipants> self(this);
    m_tdm.addStateKeeper({[self]() -> std::any {
                              if (!self)
                                  return {};
                              auto list = std::make_shared<TSavedList>();
                              const TParticipantModel& model = self->m_model;
                              for (int i = 0; i < model.participantCount(); ++i) {
                                  const TUserNode& e = *model.entryAt(i);
                                  list->push_back({e.record(), e.userName(), e.state()});
                              }
                              // Returned as a pointer to a const list, so copies of the saved
                              // value share one snapshot that cannot change.
                              return std::shared_ptr<const TSavedList>(list);
                          },
                          [self](const std::any& saved) {
                              // The pointer form of any_cast gives null on a type mismatch, so an
                              // empty or foreign value is ignored.
                              const auto* list = std::any_cast<std::shared_ptr<const TSavedList>>(&saved);
                              if (!self || !list || !*list)
                                  return;
                              TParticipantModel& model = self->m_model;
                              // The list is cleared before rebuilding, and entries are added back
                              // in saved order with their names and states.
                              model.clearParticipants();
                              for (const TSavedEntry& s : **list) {
                                  TUserNode* e = model.addParticipant(s.record);
                                  e->setUserName(s.userName);
                                  e->restore(s.state);
                              }
                              emit self->participantsHeaderChanged(model.participantsHeader());
                              // Counters are rebuilt by the model as entries are added; posting
                              // MotionCounters lets listeners of that window message follow.
                              self->m_tdm.post(protocol::WM::MotionCounters);
                          }});
}

} // namespace session
