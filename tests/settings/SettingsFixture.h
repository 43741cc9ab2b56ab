#pragma once
// The settings dialog as the program builds it: a hub (signed in to a real aulora-roomd, or not at all), the main
// window, and the program's settings wiring behind the dialog.

#include "mainwindow/WindowFixture.h"

#include "app/SettingsWiring.h"
#include "platform/audio/AudioBackend.h"
#include "platform/camera/Camera.h"
#include "session/ui/SettingsDialog.h"
#include "session/ui/SettingsPages.h"
#include "support/SessionClient.h"

#include <QDialogButtonBox>
#include <QListWidget>
#include <QTest>

namespace settings_testing {

using session::SettingsPage;
using session::ui::TfrmSettings;

/// A client, its main window and the settings wiring; `parts` are what the session offers the dialog.
struct Member {
    explicit Member(const QString& link, app::TSettingsWiring::Session parts = {}) : client(link) {
        window.attach(client.tdm());
        wiring = std::make_unique<app::TSettingsWiring>(client.tdm(), window, std::move(parts));
    }
    protocol::TDM& tdm() { return client.tdm(); }
    testing_support::ScriptedPrompt& prompt() { return client.prompt(); }
    /// The dialog, prepared and shown without its own event loop.
    std::unique_ptr<TfrmSettings> open(SettingsPage page, bool locked = false) {
        auto dialog = std::make_unique<TfrmSettings>(tdm(), *wiring, platform::audioBackend(),
                                                     platform::makeTestPatternCameraBackend(), &window);
        dialog->prepare(page, locked);
        dialog->show();
        return dialog;
    }

    testing_support::SessionClient client;
    app::TfAuloraMain window;
    std::unique_ptr<app::TSettingsWiring> wiring;
};

/// Clicks a row of the page tree as a user would.
inline void clickPage(TfrmSettings& dialog, SettingsPage page) {
    QListWidget* tree = dialog.pageTree();
    QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, tree->visualItemRect(tree->item(int(page))).center());
}

inline void pressOk(TfrmSettings& dialog) {
    dialog.findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok)->click();
}

template <class T>
T* control(TfrmSettings& dialog, const char* name) {
    T* found = dialog.findChild<T*>(QString::fromLatin1(name));
    EXPECT_TRUE(found) << name;
    return found;
}

} // namespace settings_testing
