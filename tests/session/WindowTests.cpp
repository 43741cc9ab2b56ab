// The participant list window, its entry menu and the profile window under the build's pseudo-translation.

#include "session/ui/SessionIcons.h"
#include "session/ui/UserControlWindow.h"
#include "session/ui/UserListWindow.h"
#include "support/WindowChecks.h"

#include <gtest/gtest.h>

using namespace session;
using namespace session::ui;
using testing_support::clippedTexts;

// Every text translated and not cut, every control named; the profile window rolls out as wide as its translated
// captions need, not just to its usual width. Names, places and addresses are the users' own.
TEST(SessionWindows, ReadyForTranslationAndScreenReaders) {
    testing_support::PseudoTranslation pseudo;
    ASSERT_TRUE(pseudo.loaded());
    TImageList images;
    addSessionIcons(images);
    TParticipantModel model;
    wire::ParticipantRecord r;
    r.setUserId(2);
    r.setDisplayName("Ann Participant");
    r.setLocation("Lyon");
    r.setProfession("Teacher");
    r.setEmail("ann@example.org");
    TUserNode* ann = model.addParticipant(r);

    TfrmUserList list(model, images);
    ann->setExpanded(true);
    testing_support::expectReadyForTranslation(list, QStringLiteral("user-list-pseudo.png"));

    TfrmUserControl profile;
    profile.show();
    EXPECT_TRUE(testing_support::untranslatedTexts(profile).isEmpty())
        << testing_support::untranslatedTexts(profile).join(u'\n').toStdString();
    ann->refreshLocalTime();
    profile.showProfile(*ann, QPoint(0, 0));
    QTRY_VERIFY(profile.width() >= TfrmUserControl::kFullWidth && clippedTexts(profile).isEmpty());
    const QStringList clipped = clippedTexts(profile);
    EXPECT_TRUE(clipped.isEmpty()) << clipped.join(u'\n').toStdString();
    const QStringList unnamed = testing_support::unnamedControls(profile);
    EXPECT_TRUE(unnamed.isEmpty()) << unnamed.join(u'\n').toStdString();
    testing_support::saveShot(profile, QStringLiteral("user-profile-pseudo.png"));
}
