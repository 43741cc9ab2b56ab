// The login form's "Check Connection": offered only with a server to check, asked for the server as typed, and
// the field then shows what the check applied. The failed-connection message offers the same button.

#include "protocol/StatusTexts.h"
#include "protocol/ui/LoginForm.h"
#include "support/Screenshot.h"
#include "support/WindowChecks.h"
#include "ui/MessageBox.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>

#include <gtest/gtest.h>

using protocol::ui::TfrmLogin;

TEST(LoginForm, ChecksTheConnectionOfTheServerAsTyped) {
    TfrmLogin form({QString(), QStringLiteral("ann"), QStringLiteral("pw")}, false, {QStringLiteral("localhost:9910")},
                   QStringLiteral("https://help.example"));
    auto* check = form.findChild<QPushButton*>(QStringLiteral("checkConnection"));
    auto* server = form.findChild<QComboBox*>(QStringLiteral("server"));
    ASSERT_TRUE(check && server);
    EXPECT_FALSE(check->isEnabled()) << "nothing to check yet";

    server->setEditText(QStringLiteral("rooms.example:9910"));
    ASSERT_TRUE(check->isEnabled());
    QSignalSpy asked(&form, &TfrmLogin::connectionCheckRequested);
    check->click();
    ASSERT_EQ(asked.size(), 1);
    EXPECT_EQ(asked[0][0].toString(), "rooms.example:9910");

    form.setServerText(QStringLiteral("rooms.example:443"));
    EXPECT_EQ(form.values().serverText, "rooms.example:443");
    server->setEditText(QStringLiteral("  "));
    EXPECT_FALSE(check->isEnabled());

    if (const QString folder = qEnvironmentVariable("AULORA_SCREENSHOT_DIR"); !folder.isEmpty()) {
        server->setEditText(QStringLiteral("rooms.example:443"));
        form.grab().save(QDir(folder).filePath(QStringLiteral("login-form.png")));
    }
}

// With nothing stored the form says where a server comes from; the demo is offered then, or when the last
// sign-in went to this computer, and fills the form in and signs in once it runs.
TEST(LoginForm, OffersTheDemoOnTheFirstRunAndToLocalServers) {
    struct Case {
        const char* server;
        const char* user;
        bool firstRun;
        bool demo;
    };
    for (const Case c :
         {Case{"", "", true, true}, Case{":9910", "", true, true}, Case{"127.0.0.1:4000", "ann", false, true},
          Case{"localhost", "", false, true}, Case{"rooms.example:9910", "ann", false, false}}) {
        SCOPED_TRACE(std::string(c.server) + " " + c.user);
        TfrmLogin form({QString::fromLatin1(c.server), QString::fromLatin1(c.user), QString()}, false, {},
                       QStringLiteral("https://help.example"));
        form.offerDemo();
        auto* hint = form.findChild<QLabel*>(QStringLiteral("firstRunHint"));
        auto* demo = form.findChild<QPushButton*>(QStringLiteral("startDemo"));
        ASSERT_TRUE(hint && demo);
        EXPECT_EQ(form.firstRun(), c.firstRun);
        EXPECT_EQ(hint->isVisibleTo(&form), c.firstRun);
        EXPECT_EQ(demo->isVisibleTo(&form), c.demo);
    }

    TfrmLogin form({QStringLiteral(":9910"), QString(), QString()}, true, {QStringLiteral("localhost:9910")},
                   QStringLiteral("https://help.example"));
    form.offerDemo();
    auto* demo = form.findChild<QPushButton*>(QStringLiteral("startDemo"));
    auto* hint = form.findChild<QLabel*>(QStringLiteral("firstRunHint"));
    EXPECT_TRUE(hint->text().contains(QStringLiteral("room server")));
    EXPECT_TRUE(hint->text().contains(QStringLiteral("demo classroom")));
    form.adjustSize();
    testing_support::saveShot(form, QStringLiteral("login-first-run.png"));

    QSignalSpy asked(&form, &TfrmLogin::demoRequested);
    demo->click();
    EXPECT_EQ(asked.size(), 1);
    EXPECT_FALSE(demo->isEnabled()) << "one start at a time";
    form.demoFailed(QStringLiteral("The demo room server stopped at once."));
    EXPECT_TRUE(demo->isEnabled());
    EXPECT_EQ(hint->text(), "The demo room server stopped at once.");

    form.signInWith({QStringLiteral("127.0.0.1:4321"), QStringLiteral("moderator"), QStringLiteral("pw")});
    EXPECT_EQ(form.result(), QDialog::Accepted);
    EXPECT_EQ(form.values().serverText, "127.0.0.1:4321");
    EXPECT_EQ(form.values().userName, "moderator");
    EXPECT_EQ(form.values().password, "pw");
}

// Under the build's pseudo-translation (accented, about 30 % longer) the first-run texts are translated and the
// form grows to fit them: nothing is cut, every field is named.
TEST(LoginForm, FitsThePseudoTranslation) {
    testing_support::PseudoTranslation pseudo;
    ASSERT_TRUE(pseudo.loaded());
    TfrmLogin form({}, false, {}, QStringLiteral("https://help.example"));
    form.offerDemo();
    testing_support::expectReadyForTranslation(form, QStringLiteral("login-first-run-pseudo.png"));
    EXPECT_TRUE(form.windowTitle().contains(u'~'));
}

TEST(MessageBox, OffersCheckConnectionAfterTheOtherButtons) {
    ui::TMessageBox box(QStringLiteral("Unable to establish a connection to the remote server."),
                        protocol::BoxKind::Error, protocol::OK | protocol::CheckConnection);
    const auto buttons = box.findChildren<QPushButton*>();
    ASSERT_EQ(buttons.size(), 2);
    EXPECT_EQ(buttons[1]->text(), "&Check Connection");
    EXPECT_TRUE(buttons[0]->isDefault()) << "OK stays the default";
    EXPECT_EQ(ui::TMessageBox::escapeButton(protocol::OK | protocol::CheckConnection), protocol::OK);
    if (const QString folder = qEnvironmentVariable("AULORA_SCREENSHOT_DIR"); !folder.isEmpty()) {
        box.adjustSize();
        box.grab().save(QDir(folder).filePath(QStringLiteral("connection-failed.png")));
    }
}

// A core's marked text and the buttons show in the user's language; the buttons keep their English names.
TEST(MessageBox, ShowsMarkedCoreTextsTranslated) {
    testing_support::PseudoTranslation pseudo;
    ASSERT_TRUE(pseudo.loaded());
    ui::TMessageBox box(QString::fromStdString(protocol::statusText(13)), protocol::BoxKind::Error,
                        protocol::OK | protocol::CheckConnection);
    testing_support::expectReadyForTranslation(box, QStringLiteral("connection-failed-pseudo.png"));
    EXPECT_TRUE(box.findChild<QPushButton*>(QStringLiteral("&Check Connection")));
    EXPECT_EQ(ui::translatedMessage(QStringLiteral("Made of %1 pieces")), "Made of %1 pieces");
}

// Texts the cores put together show whole in the user's language, each piece translated, the maker's contacts
// kept; and the texts the cores mark, however they mark them, reach the translation the build extracts.
TEST(MessageBox, CoreTextsPutTogetherAreTranslatedWhole) {
    testing_support::PseudoTranslation pseudo;
    ASSERT_TRUE(pseudo.loaded());
    const QString denied = protocol::accessDeniedText(1);
    EXPECT_TRUE(denied.startsWith(u'[')) << denied.toStdString();
    EXPECT_TRUE(denied.contains(protocol::statusMessage(1))) << denied.toStdString();
    EXPECT_NE(protocol::statusMessage(1).toStdString(), protocol::statusText(1));
    EXPECT_TRUE(protocol::statusMessage(19).endsWith(QString::fromStdString(protocol::makerContacts().webAddress)));
    EXPECT_TRUE(
        protocol::statusMessage(35).endsWith(QString::fromStdString(protocol::makerContacts().supportEmail) + u'.'));

    for (const char* source : {
             "The file does not exist:\r\n%1",      // a refusal with the path in it
             "Uploading Page %1 of %2",             // a status line
             "» %1 joined the session",             // a chat line, not only ASCII
             "Unable to prepare the Export Folder", // marked where the box is asked for
             "<Show All Files>",                    // marked in a header
             "The audio is now connected.",         // marked in a constant, translated where shown
             "It seems that this is the first time to use the Aulora Live document loader.\r\nAulora Live will now "
             "try to prepare your system for presenting files in your virtual room.\r\nThis may take some time. "
             "Please be patient.\r\n\r\nClick the OK button to continue.", // a constant of its file
         })
        EXPECT_NE(QCoreApplication::translate("Messages", source), QString::fromUtf8(source)) << source;
}
