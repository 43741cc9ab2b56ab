#pragma once
// TfrmSettings: the modal "Settings" dialog. A page tree on the left (rows of 30 pixels with their pictures) and the
// chosen page on the right; which pages may be chosen, what the controls show and what OK does are
// TSettingsEditor's. Main thread only.

#include "session/SettingsEditor.h"

#include <QDialog>

#include <array>
#include <memory>

class QListWidget;
class QStackedWidget;

namespace platform {
class AudioBackend;
class CameraBackend;
} // namespace platform

namespace protocol {
class TDM;
}

namespace session::ui {

class TSettingsPage;
class TConnectionPage;
class TAudioPage;
class TVideoPage;
class TPollsPage;

class TfrmSettings : public QDialog {
    Q_OBJECT
public:
    static constexpr int kTreeRowHeight = 30;

    TfrmSettings(protocol::TDM& tdm, TSettingsDelegate& delegate, std::shared_ptr<platform::AudioBackend> audio,
                 std::shared_ptr<platform::CameraBackend> cameras, QWidget* parent = nullptr);
    ~TfrmSettings() override;

    /// Selects the page, remembers whether other pages may be chosen, runs the on-show steps and shows the
    /// dialog modally. Returns whether OK was pressed.
    bool ShowSettings(SettingsPage page, bool locked);
    /// The on-show steps alone (ShowSettings runs them): the values from the settings, the device and camera
    /// lists, the favourite polls, and the page tree's choices.
    void prepare(SettingsPage page, bool locked);

    TSettingsEditor& editor() { return m_editor; }
    QListWidget* pageTree() const { return m_tree; }
    SettingsPage currentPage() const { return m_editor.page(); }
    TSettingsPage* page(SettingsPage which) const { return m_pages[std::size_t(which)]; }
    TVideoPage* videoPage() const { return m_video; }
    /// What the controls hold now.
    TSettingsForm form() const;

public slots:
    /// OK: the editor's steps, then the dialog closes.
    void accept() override;

private:
    void buildPages();
    void buildTree();
    void showPage(int row);
    void fillDevices();
    void warnQuality(int level);

    protocol::TDM& m_tdm;
    TSettingsEditor m_editor;
    std::shared_ptr<platform::AudioBackend> m_audio;
    std::shared_ptr<platform::CameraBackend> m_cameras;
    QListWidget* m_tree;
    QStackedWidget* m_stack;
    std::array<TSettingsPage*, kSettingsPageCount> m_pages{};
    TConnectionPage* m_connection = nullptr;
    TAudioPage* m_audioPage = nullptr;
    TVideoPage* m_video = nullptr;
    TPollsPage* m_polls = nullptr;
};

} // namespace session::ui
