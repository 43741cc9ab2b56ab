// What playback needs of the participant list: saving every entry with its states and putting the list back
// (instant seeking).

#include "session/Participants.h"

#include <QPointer>

namespace session {

namespace {

struct TSavedEntry {
    wire::ParticipantRecord record;
    QString userName;
    TMicrophoneStatus microphone = TMicrophoneStatus::msNone;
    TCameraStatus camera = TCameraStatus::csNone;
    TUserType type = TUserType::utParticipant;
    TUserOnlineStatus online = TUserOnlineStatus::usOnline;
    int motionMask = 0;
    int motionIndex = 0;
    int activityImageIndex = -1;
    int appShareStatus = 0;
    bool maySpeak = false;
    bool mayUseWebcam = false;
    bool mayWriteOnBoards = false;
};

using TSavedList = std::vector<TSavedEntry>;

} // namespace

void TParticipants::registerPlaybackSupport() {
    QPointer<TParticipants> self(this);
    m_tdm.addStateKeeper({[self]() -> std::any {
                              if (!self)
                                  return {};
                              auto list = std::make_shared<TSavedList>();
                              const TParticipantModel& model = self->m_model;
                              for (int i = 0; i < model.participantCount(); ++i) {
                                  const TUserNode& e = *model.entryAt(i);
                                  list->push_back({e.record(), e.userName(), e.microphoneStatus(), e.cameraStatus(),
                                                   e.userType(), e.onlineStatus(), e.motionMask(), e.motionIndex(),
                                                   e.activityImageIndex(), e.appShareStatus(), e.maySpeak(),
                                                   e.mayUseWebcam(), e.mayWriteOnBoards()});
                              }
                              return std::shared_ptr<const TSavedList>(list);
                          },
                          [self](const std::any& saved) {
                              const auto* list = std::any_cast<std::shared_ptr<const TSavedList>>(&saved);
                              if (!self || !list || !*list)
                                  return;
                              TParticipantModel& model = self->m_model;
                              model.clearParticipants();
                              for (const TSavedEntry& s : **list) {
                                  TUserNode* e = model.addParticipant(s.record);
                                  e->setUserName(s.userName);
                                  e->setMicrophoneStatus(s.microphone);
                                  e->setCameraStatus(s.camera);
                                  e->setUserType(s.type);
                                  e->setOnlineStatus(s.online);
                                  e->setMotionMask(s.motionMask);
                                  e->setMotionIndex(s.motionIndex);
                                  e->setActivityImageIndex(s.activityImageIndex);
                                  e->setAppShareStatus(s.appShareStatus);
                                  e->setMaySpeak(s.maySpeak);
                                  e->setMayUseWebcam(s.mayUseWebcam);
                                  e->setMayWriteOnBoards(s.mayWriteOnBoards);
                              }
                              emit self->participantsHeaderChanged(model.participantsHeader());
                              self->m_tdm.post(protocol::WM::MotionCounters);
                          }});
}

} // namespace session
