/*
 * Checks that, with the last Locations field set to true, a password written through SettingsStore
 * is read back by the same store and by a new one. It also checks that the password never shows up
 * in the fallback secrets file. The test skips itself unless AULORA_KEYRING_TEST is set. At the
 * end it writes an empty password, so the test's value does not stay behind.
 */
#include "protocol/SettingsStore.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace protocol;

// Runs only under run_with_keyring.sh, which starts a session bus and an unlocked keyring for it.
TEST(Keyring, PasswordsGoToTheKeyringAndNotIntoAnyFile) {
    if (qEnvironmentVariableIsEmpty("AULORA_KEYRING_TEST"))
        GTEST_SKIP() << "needs a session bus with an unlocked keyring (run_with_keyring.sh)";
    QTemporaryDir dir;
    const SettingsStore::Locations loc{dir.filePath("aulora.ini"), dir.filePath("machine.ini"),
                                       dir.filePath("private/secrets.ini"), true};
    {
        SettingsStore store(loc);
        store.writeSecret("Password", "abcde");
        EXPECT_EQ(store.readSecret("Password"), "abcde");
    }
    SettingsStore again(loc);
    EXPECT_EQ(again.readSecret("Password"), "abcde");
    QFile fallback(loc.secretsFile);
    // The fallback file may not exist at all; its contents are only checked when it can be opened.
    if (fallback.open(QIODevice::ReadOnly)) {
        EXPECT_FALSE(fallback.readAll().contains("Password"));
    }
    again.writeSecret("Password", QString());
}
