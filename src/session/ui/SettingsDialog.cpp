/*
 * Builds the modal Settings dialog: a page list on the left and a stack of pages on the right.
 * Rows, stack entries, captions and SettingsPage values share the same positions. The constructor
 * creates the pages and the list. ShowSettings runs prepare, which opens the TSettingsEditor,
 * fills the device lists and hands the editor's form to each page before the dialog runs. Page
 * changes go through the editor's changePage. On OK, form() starts from the editor's shown form,
 * lets each page write its controls into it, and returns it to the editor.
 */
#include "session/ui/SettingsDialog.h"

#include "audio/SoundUtils.h"
#include "platform/audio/AudioBackend.h"
#include "platform/camera/Camera.h"
#include "protocol/TDM.h"
#include "session/ui/SettingsIcons.h"
#include "session/ui/SettingsPages.h"
#include "ui/MessageBox.h"
#include "video/VideoCoDec.h"
#include "video/VideoTexts.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QListWidget>
#include <QScopeGuard>
#include <QSignalBlocker>
#include <QStackedWidget>
#include <QVBoxLayout>

#include <algorithm>

namespace session::ui {

namespace {

// The captions are marked with QT_TRANSLATE_NOOP in the dialog's context, so tr() in buildTree can
// find their translations. Their order must match SettingsPage.
constexpr const char* kPageCaptions[kSettingsPageCount] = {
    QT_TRANSLATE_NOOP("session::ui::TfrmSettings", "Connection"),
    QT_TRANSLATE_NOOP("session::ui::TfrmSettings", "Audio"),
    QT_TRANSLATE_NOOP("session::ui::TfrmSettings", "Voice"),
    QT_TRANSLATE_NOOP("session::ui::TfrmSettings", "Silence Suppression"),
    QT_TRANSLATE_NOOP("session::ui::TfrmSettings", "Notifications"),
    QT_TRANSLATE_NOOP("session::ui::TfrmSettings", "Recorder"),
    QT_TRANSLATE_NOOP("session::ui::TfrmSettings", "Whiteboard"),
    QT_TRANSLATE_NOOP("session::ui::TfrmSettings", "Video"),
    QT_TRANSLATE_NOOP("session::ui::TfrmSettings", "Favorite Polls")};

} // namespace

TfrmSettings::TfrmSettings(protocol::TDM& tdm, TSettingsDelegate& delegate,
                           std::shared_ptr<platform::AudioBackend> audio,
                           std::shared_ptr<platform::CameraBackend> cameras, QWidget* parent)
    : QDialog(parent), m_tdm(tdm), m_editor(tdm, delegate), m_audio(std::move(audio)), m_cameras(std::move(cameras)),
      m_tree(new QListWidget(this)), m_stack(new QStackedWidget(this)) {
    setWindowTitle(tr("Settings"));
    setObjectName(QStringLiteral("settingsDialog"));
    buildPages();
    buildTree();
    QDialogButtonBox* buttons = ::ui::okCancelButtons(this);
    auto* top = new QHBoxLayout;
    top->addWidget(m_tree);
    top->addWidget(m_stack, 1);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top, 1);
    layout->addWidget(buttons);
    resize(680, 440);
}

TfrmSettings::~TfrmSettings() = default;

void TfrmSettings::buildPages() {
    m_connection = new TConnectionPage(this);
    m_audioPage = new TAudioPage(this);
    auto* voice = new TVoicePage(this);
    // The compressor is read once, when the pages are built, and captured by value. The video
    // page's codec check keeps using that value.
    const std::uint32_t compressor = m_tdm.settings().DefaultVideoCompressor;
    m_video = new TVideoPage(
        m_cameras, [compressor] { return video::TVideoCoDec::CanCompress(compressor); }, this);
    // Deleting a favourite poll on the page goes straight to the editor.
    m_polls = new TPollsPage([this](const QString& question) { m_editor.deleteFavouritePoll(question); }, this);
    // The array order must follow SettingsPage, because showPage and prepare use a page value as a
    // list row and a stack index alike.
    m_pages = {m_connection,
               m_audioPage,
               voice,
               new TSilencePage(this),
               new TAlertsPage(this),
               new TRecorderPage(this),
               new TWhiteboardPage(this),
               m_video,
               m_polls};
    for (TSettingsPage* page : m_pages)
        m_stack->addWidget(page);

    // The test runs through the delegate, and then the device lists are refilled.
    connect(m_audioPage, &TAudioPage::audioTestRequested, this, [this] {
        m_editor.delegate().runAudioTest();
        // The wizard may have chosen other devices.
        fillDevices();
    });
    connect(m_audioPage, &TAudioPage::reconnectRequested, this, [this] { m_editor.reconnectAudio(); });
    connect(voice, &TVoicePage::qualityChosen, this, &TfrmSettings::warnQuality);
    connect(m_video, &TVideoPage::testRequested, this,
            [this](const QString& camera) { m_editor.delegate().testWebcam(camera); });
    connect(m_video, &TVideoPage::codecDownloadRequested, this, [this] {
        const QString codec = video::texts::fourccText(m_tdm.settings().DefaultVideoCompressor);
        m_tdm.prompt().openUrl(m_tdm.settings().DownloadURL + QStringLiteral("/codecs?name=") + codec);
    });
}

void TfrmSettings::buildTree() {
    m_tree->setObjectName(QStringLiteral("pageTree"));
    m_tree->setIconSize(QSize(20, 20));
    m_tree->setAccessibleName(tr("Settings pages"));
    m_tree->setSelectionMode(QAbstractItemView::SingleSelection);
    // The width is the widest caption plus the icon, 24 pixels and both frame edges. A 90-pixel
    // caption with a 20-pixel icon and a 1-pixel frame needs 136, which is raised to 170.
    int widest = 0;
    for (int i = 0; i < kSettingsPageCount; ++i) {
        auto* item = new QListWidgetItem(settingsPageIcon(SettingsPage(i), 20), tr(kPageCaptions[i]));
        item->setSizeHint(QSize(0, kTreeRowHeight));
        m_tree->addItem(item);
        widest = std::max(widest, m_tree->fontMetrics().horizontalAdvance(item->text()));
    }
    // Wide enough for the longest caption of the user's language (beside its picture), never narrower than 170.
    m_tree->setFixedWidth(std::max(170, widest + m_tree->iconSize().width() + 24 + 2 * m_tree->frameWidth()));
    // Each change of row, whether from the user or from code that does not block signals, goes
    // through showPage and the editor's rules.
    connect(m_tree, &QListWidget::currentRowChanged, this, &TfrmSettings::showPage);
}

// A page the rules refuse leaves the selection where it was.
void TfrmSettings::showPage(int row) {
    // The row is -1 when the selection is cleared, which is ignored.
    if (row < 0 || row >= kSettingsPageCount)
        return;
    if (!m_editor.changePage(SettingsPage(row))) {
        // The blocker stops the row reset from calling showPage again while the old row is
        // restored from the editor's page.
        const QSignalBlocker block(m_tree);
        m_tree->setCurrentRow(int(m_editor.page()));
        return;
    }
    m_stack->setCurrentIndex(row);
    // The Connection page re-evaluates which of its controls are enabled each time it is shown.
    if (SettingsPage(row) == SettingsPage::Connection)
        m_connection->refreshEnabled();
}

// Relists the devices after the audio test. The other controls keep their current values through
// form(), while the two device positions are taken again from the stored settings against the new
// list sizes and then handed to the editor.
void TfrmSettings::fillDevices() {
    const QStringList playback = audio::ListPlaybackDevices(*m_audio);
    const QStringList capture = audio::ListCaptureDevices(*m_audio);
    m_audioPage->setDevices(playback, capture);
    TSettingsForm f = form();
    const TSettingsForm stored = formFromSettings(m_tdm.settings(), 0, 1, int(playback.size()), int(capture.size()));
    f.playbackDevice = stored.playbackDevice;
    f.captureDevice = stored.captureDevice;
    m_audioPage->showForm(f);
    m_editor.rememberDevices(f.playbackDevice, f.captureDevice);
}

void TfrmSettings::prepare(SettingsPage page, bool locked) {
    // The wait cursor covers the device listing and loading. qScopeGuard restores it on every way
    // out of the function.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const auto restore = qScopeGuard([] { QApplication::restoreOverrideCursor(); });
    m_editor.open(page, locked);
    const QStringList playback = audio::ListPlaybackDevices(*m_audio);
    const QStringList capture = audio::ListCaptureDevices(*m_audio);
    m_audioPage->setDevices(playback, capture);
    // The editor is given the device counts so the positions in the form fit the lists just set.
    TSettingsForm f = m_editor.load(int(playback.size()), int(capture.size()));
    for (TSettingsPage* p : m_pages)
        p->showForm(f);
    // An absent camera gives way to the first one, which becomes the stored camera.
    const QString camera = m_video->load(f, m_editor.delegate().webcamSending(),
                                         video::texts::fourccText(m_tdm.settings().DefaultVideoCompressor));
    m_tdm.settings().DefaultVideoCamera = camera;
    m_polls->setPolls(m_editor.favouritePolls());
    m_audioPage->setSessionButtonsEnabled(m_tdm.roomEntered() && !m_tdm.playback());

    // Rows the editor does not allow get no flags, so they cannot be enabled or selected.
    for (int i = 0; i < kSettingsPageCount; ++i) {
        QListWidgetItem* item = m_tree->item(i);
        const bool enabled = m_editor.mayChangeTo(SettingsPage(i));
        item->setFlags(enabled ? Qt::ItemIsEnabled | Qt::ItemIsSelectable : Qt::NoItemFlags);
    }
    {
        // The blocker keeps this row change from going through showPage and changePage, since
        // open() has already set the page.
        const QSignalBlocker block(m_tree);
        m_tree->setCurrentRow(int(page));
    }
    m_stack->setCurrentIndex(int(page));
    m_connection->refreshEnabled();
}

// Returns true only if the dialog ended as Accepted, which accept() below produces.
bool TfrmSettings::ShowSettings(SettingsPage page, bool locked) {
    prepare(page, locked);
    return exec() == QDialog::Accepted;
}

// The form starts from the editor's shown form, so fields that no page reads keep their values.
// Each page then writes its own controls over the rest.
TSettingsForm TfrmSettings::form() const {
    TSettingsForm f = m_editor.shown();
    for (const TSettingsPage* p : m_pages)
        p->readForm(f);
    return f;
}

void TfrmSettings::warnQuality(int level) {
    // An empty text means the chosen level needs no warning, so no box is shown.
    if (const QString text = qualityWarning(level); !text.isEmpty())
        m_tdm.prompt().messageBox(text, protocol::BoxKind::Warning, protocol::OK);
}

// The editor applies the form before QDialog::accept closes the dialog.
void TfrmSettings::accept() {
    m_editor.accept(form());
    QDialog::accept();
}

} // namespace session::ui
