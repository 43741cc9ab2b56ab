#pragma once
// A board of 400 × 300 made by user 5, with the objects it announces recorded; the paint box tests show it in a
// box, the model tests use it without any widget.

#include "whiteboard/BoardModel.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace boardfixture {

using namespace whiteboard;
using Kind = TPaintObjectKind;

struct Announced {
    TPaintObject* object;
    TMode mode;
    TMouseMode update;
};

inline TRect rectOf(const TPaintObject* o) {
    return TRect{o->Left(), o->Top(), o->Right(), o->Bottom()};
}

class BoardFixture : public ::testing::Test {
protected:
    void SetUp() override {
        board = std::make_shared<TBoardModel>(1, dir.path(), QStringLiteral("Board"), 300, 400, 5);
        board->SetBoardLoaded(true);
        QObject::connect(board.get(), &TBoardModel::OnPaintObject, [this](int, TPaintObject* o, TMode m, TMouseMode u) {
            painted.push_back({o, m, u});
        });
        QObject::connect(board.get(), &TBoardModel::OnBeforeDeleteObject,
                         [this](int, TPaintObject* o, TMode m, TMouseMode u) {
                             deleted.push_back({o, m, u});
                         });
    }

    // A received shape of user 9, as the board collection would apply it.
    TPaintObject* received(int objectId, TRect r, Kind kind = Kind::pkRectangle) {
        TPaintObject source(nullptr, objectId, 9);
        source.SetKind(kind);
        source.SetRect(r.Left, r.Top, r.Right, r.Bottom);
        EXPECT_TRUE(board->ApplyObject(source.toStream(true, -1), 9, objectId, true));
        return board->FindObject(9, objectId);
    }

    QTemporaryDir dir;
    std::shared_ptr<TBoardModel> board;
    std::vector<Announced> painted;
    std::vector<Announced> deleted;
};

} // namespace boardfixture
