// The participant list with large rooms: a full list arriving, a motion with its renumbering, and painting.

#include "session/ui/AuloraUserList.h"
#include "session/ui/SessionIcons.h"

#include <QImage>

#include <benchmark/benchmark.h>

namespace {

wire::ParticipantRecord record(int id) {
    wire::ParticipantRecord r;
    r.setUserId(id);
    r.setDisplayName("Participant " + std::to_string((id * 7919) % 1000));
    r.setRoleValue(id % 10 == 0 ? 1000 : 0);
    r.setLoginTime(45000.5);
    r.setTimeZoneBias((id % 25 - 12) * 60);
    return r;
}

void fill(session::TParticipantModel& model, int count) {
    for (int i = 1; i <= count; ++i)
        model.addParticipant(record(i));
}

// A full participant list (code 2): every record added, a tenth of them moderators moved to the top.
void BM_ParticipantListArrives(benchmark::State& state) {
    session::TParticipantModel model;
    for (auto _ : state) {
        model.clearParticipants();
        fill(model, int(state.range(0)));
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_ParticipantListArrives)->Arg(50)->Arg(500);

// One motion message: the motion set on an entry and the hands renumbered.
void BM_MotionWithRenumbering(benchmark::State& state) {
    session::TParticipantModel model;
    fill(model, int(state.range(0)));
    int i = 0;
    for (auto _ : state) {
        session::TUserNode* entry = model.entryAt(i++ % model.participantCount());
        entry->setMotionMask(entry->motionMask() == 1 ? 0 : 1);
        model.renumberHands();
    }
}
BENCHMARK(BM_MotionWithRenumbering)->Arg(50)->Arg(500);

// Painting a full-height column of rows with a few expanded cards and icons.
void BM_PaintList(benchmark::State& state) {
    session::ui::TImageList images;
    session::ui::addSessionIcons(images);
    session::TParticipantModel model;
    fill(model, 500);
    for (int i = 0; i < 500; i += 40)
        model.entryAt(i)->setExpanded(true);
    for (int i = 0; i < 500; i += 3)
        model.entryAt(i)->setMotionMask(8);
    session::ui::TAuloraUserList list(model);
    list.setImageList(&images);
    list.resize(240, 900);
    QImage target(list.viewport()->size() * state.range(0), QImage::Format_ARGB32_Premultiplied);
    target.setDevicePixelRatio(qreal(state.range(0)));
    for (auto _ : state)
        list.viewport()->render(&target);
}
BENCHMARK(BM_PaintList)->Arg(1)->Arg(2)->Unit(benchmark::kMicrosecond);

} // namespace
