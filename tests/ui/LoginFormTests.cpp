// The login form's "Check Connection": offered only with a server to check, asked for the server as typed, and
// the field then shows what the check applied. The failed-connection message offers the same button.

#include "protocol/ui/LoginForm.h"
#include "ui/MessageBox.h"

#include <QComboBox>
#include <QDir>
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
