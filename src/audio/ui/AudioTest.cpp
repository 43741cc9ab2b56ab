/*
 * Builds and runs a modal two-page audio setup dialog: a stacked widget holds a playback page and
 * a microphone page, with a shared volume box and a footer below them. showPage stops any
 * microphone test, refills the current page's device list from the audio backend and rereads the
 * sliders from TAudioLevels. Device choices go straight into the settings held by TDM as list
 * positions, and they are written to the store when a playback ends or the dialog closes. Play and
 * the microphone test each lock their device box while running, and the paths that set widget
 * values from device state block signals so those values are not echoed back as user changes.
 */
#include "audio/ui/AudioTest.h"

#include "audio/AudioLevels.h"
#include "audio/AudioLoopback.h"
#include "audio/WaitCursor.h"
#include "audio/WavePlayer.h"
#include "audio/ui/AudioIcons.h"
#include "protocol/TDM.h"
#include "ui/BuddyLabel.h"
#include "ui/LevelSlider.h"
#include "ui/MessageBox.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSlider>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace audio::ui {

namespace {

// The texts of one wizard page, kept untranslated here and passed through tr() where they are
// shown, in the context that these QT_TRANSLATE_NOOP entries name.
struct PageText {
    const char* title;
    const char* intro;
    const char* pageButton; ///< the footer button that leads to the other page
};

// Indexed by the Page enum, so entry 0 must stay the playback page and entry 1 the microphone
// page, matching the order in which the constructor adds them to the stack. Each pageButton names
// the page the footer button switches to.
constexpr PageText kPages[] = {
    {QT_TRANSLATE_NOOP("audio::ui::TfrmAudioTest", "Audio Playback Test"),
     QT_TRANSLATE_NOOP(
         "audio::ui::TfrmAudioTest",
         "Choose the speakers or headphones you listen with and press Play: you should hear a short chime. Set the "
         "volume with the Speakers slider below."),
     QT_TRANSLATE_NOOP("audio::ui::TfrmAudioTest", "Microphone Test")},
    {QT_TRANSLATE_NOOP("audio::ui::TfrmAudioTest", "Microphone Test"),
     QT_TRANSLATE_NOOP(
         "audio::ui::TfrmAudioTest",
         "Choose your microphone, press Start and speak: you hear yourself the way the others in the room will hear "
         "you. Set the level with the Microphone slider below."),
     QT_TRANSLATE_NOOP("audio::ui::TfrmAudioTest", "<< Back")},
};

// A word-wrapped label, used for the multi-sentence texts so that long translations break into
// lines instead of widening the dialog.
QLabel* wrapped(const QString& text, QWidget* parent) {
    auto* l = new QLabel(text, parent);
    l->setWordWrap(true);
    return l;
}

// The explanation that replaces a device box when there is no device of its kind.
QWidget* missingDevicePanel(const QString& headline, const QString& advice, QWidget* parent) {
    auto* panel = new QWidget(parent);
    panel->setObjectName(QStringLiteral("missingDevice"));
    // A plain QWidget paints a style-sheet background only with this attribute, and the
    // #missingDevice selector keeps the border and fill off the child labels.
    panel->setAttribute(Qt::WA_StyledBackground);
    panel->setStyleSheet(QStringLiteral("#missingDevice { background: #fdecea; border: 1px solid #e0a09a; "
                                        "border-radius: 3px; }"));
    auto* head = wrapped(headline, panel);
    QFont bold = head->font();
    bold.setBold(true);
    head->setFont(bold);
    auto* layout = new QVBoxLayout(panel);
    layout->setContentsMargins(8, 6, 8, 6);
    layout->addWidget(head);
    layout->addWidget(wrapped(advice, panel));
    // Starts hidden; the fill functions show it only when the device list is empty.
    panel->hide();
    return panel;
}

QLabel* redNote(QWidget* parent) {
    auto* l = new QLabel(parent);
    l->setStyleSheet(QStringLiteral("color: #c00000;"));
    // Hidden until refreshSliders finds its level unreadable.
    l->hide();
    return l;
}

// What each page has: a device box, the panel that replaces it when there is no device, and two buttons.
struct DeviceControls {
    QComboBox* devices;
    QWidget* missing;
    QPushButton* go;
    QPushButton* stop;
};

// Creates the four widgets of a device page, all parented to page; the caller copies the pointers
// into its own members.
DeviceControls deviceControls(QWidget* page, const QString& name, const QString& headline, const QString& advice,
                              const QString& go) {
    auto* devices = new QComboBox(page);
    devices->setObjectName(name);
    return {devices, missingDevicePanel(headline, advice, page), new QPushButton(go, page),
            new QPushButton(TfrmAudioTest::tr("Stop"), page)};
}

// A page's introduction, its device box (or the panel that says there is none) and its buttons.
QVBoxLayout* devicePage(QWidget* page, const char* intro, const QString& deviceLabel, QComboBox* devices,
                        QWidget* missing, QLayout* buttons) {
    auto* layout = new QVBoxLayout(page);
    layout->setContentsMargins(14, 10, 14, 6);
    // intro is a QT_TRANSLATE_NOOP string, so it is translated here, at the point of use, in the
    // dialog's context.
    layout->addWidget(wrapped(TfrmAudioTest::tr(intro), page));
    layout->addSpacing(6);
    layout->addWidget(::ui::buddyLabel(deviceLabel, devices, page));
    layout->addWidget(devices);
    layout->addWidget(missing);
    layout->addLayout(buttons);
    return layout;
}

// Fills a device box and selects the stored device (0 when it is not in the list); returns the selection.
int fillDevices(QComboBox* box, const QStringList& devices, int storedId) {
    // Blocks currentIndexChanged so that clearing and refilling the box does not run the page's
    // handler, which would write each intermediate index into the settings; the caller stores the
    // returned selection itself.
    const QSignalBlocker block(box);
    box->clear();
    box->addItems(devices);
    // Example: a stored 3 with two devices selects 0, and a stored 1 selects 1. With no devices
    // the box shows no selection (-1), yet 0 is returned and stored.
    const int selected = deviceToSelect(storedId, int(devices.size()));
    box->setCurrentIndex(devices.isEmpty() ? -1 : selected);
    return selected;
}

} // namespace

// Any id outside 0..count-1, including a negative one, falls back to the first device; with count
// 0 every id gives 0.
int deviceToSelect(int storedId, int count) {
    return storedId >= 0 && storedId < count ? storedId : 0;
}

TfrmAudioTest::TfrmAudioTest(protocol::TDM& tdm, TAudioLevels& levels, QWidget* parent)
    : QDialog(parent), m_tdm(tdm), m_levels(levels), m_loopback(std::make_unique<TAudioLoopback>()),
      m_player(std::make_unique<TWavePlayer>(levels.sharedBackend())), m_title(new QLabel(this)),
      m_pages(new QStackedWidget(this)), m_pageButton(new QPushButton(this)) {
    setWindowTitle(tr("Audio Setup Wizard"));
    setModal(true);
    setMinimumWidth(520);

    QFont titleFont = m_title->font();
    titleFont.setBold(true);
    titleFont.setPointSizeF(titleFont.pointSizeF() * 1.3);
    m_title->setFont(titleFont);
    auto* header = new QWidget(this);
    header->setAutoFillBackground(true);
    header->setBackgroundRole(QPalette::Base);
    auto* headerLayout = new QVBoxLayout(header);
    headerLayout->setContentsMargins(14, 10, 14, 10);
    headerLayout->addWidget(m_title);

    // Both pages, and buildLevels below, must be built before the showPage call at the end, which
    // fills the pages and sets the sliders.
    m_pages->addWidget(buildPlaybackPage());
    m_pages->addWidget(buildMicrophonePage());

    auto* close = new QPushButton(tr("Close"), this);
    // Close accepts, and Close and Escape alike end in done() below.
    connect(close, &QPushButton::clicked, this, &QDialog::accept);
    connect(m_pageButton, &QPushButton::clicked, this,
            [this] { showPage(page() == PlaybackPage ? MicrophonePage : PlaybackPage); });
    auto* footer = new QHBoxLayout;
    footer->setContentsMargins(14, 6, 14, 12);
    footer->addWidget(m_pageButton);
    footer->addStretch(1);
    footer->addWidget(close);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(header);
    layout->addWidget(m_pages);
    auto* volume = new QVBoxLayout;
    volume->setContentsMargins(14, 0, 14, 0);
    volume->addWidget(buildLevels());
    layout->addLayout(volume);
    layout->addStretch(1);
    layout->addLayout(footer);

    // A playback that ends by itself restores the page's buttons the same way Stop does, and the
    // loopback's readings drive the microphone bar.
    connect(m_player.get(), &TWavePlayer::finished, this, &TfrmAudioTest::playStopped);
    connect(m_loopback.get(), &TAudioLoopback::level, this, &TfrmAudioTest::showInputLevel);
    // The link starts greyed out; the owner enables it once it can open the settings page.
    setSensitivityAvailable(false);
    showPage(PlaybackPage);
}

TfrmAudioTest::~TfrmAudioTest() = default;

QWidget* TfrmAudioTest::buildPlaybackPage() {
    auto* page = new QWidget(this);
    const DeviceControls c = deviceControls(
        page, QStringLiteral("playbackDevices"), tr("Aulora Live could not find any playback device on this computer."),
        tr("Please check that your speakers or headphones are connected and that the sound system is "
           "running, then open the wizard again."),
        tr("Play"));
    m_playbackDevices = c.devices;
    m_noPlayback = c.missing;
    m_play = c.go;
    m_stopPlay = c.stop;
    // Shown only while a sample plays. playStopped also reads its visibility to know whether a
    // playback has run.
    m_playing = new QLabel(tr(kPlayingText), page);
    m_playing->hide();
    connect(m_play, &QPushButton::clicked, this, &TfrmAudioTest::play);
    // Stop resets the buttons at once instead of waiting for finished. A repeat call to
    // playStopped finds the label hidden and saves nothing.
    connect(m_stopPlay, &QPushButton::clicked, this, [this] {
        m_player->stop();
        playStopped();
    });
    connect(m_playbackDevices, &QComboBox::currentIndexChanged, this, [this](int index) {
        // -1 arises from an empty or cleared box and is no device.
        if (index < 0)
            return;
        // The combo position is the stored device id, and the sliders are reread because the
        // levels belong to the newly chosen device.
        m_tdm.settings().AudioOutDeviceID = index;
        refreshSliders();
    });

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(m_play);
    buttons->addWidget(m_stopPlay);
    buttons->addWidget(m_playing, 1);
    devicePage(page, kPages[PlaybackPage].intro, tr("Playback device (speakers, headphones):"), m_playbackDevices,
               m_noPlayback, buttons)
        ->addStretch(1);
    return page;
}

QWidget* TfrmAudioTest::buildMicrophonePage() {
    auto* page = new QWidget(this);
    const DeviceControls c =
        deviceControls(page, QStringLiteral("captureDevices"),
                       tr("Aulora Live could not detect any audio input device on this computer."),
                       tr("Please check that your microphone is plugged in and that the sound system is running, then "
                          "open the wizard again."),
                       tr("Start"));
    m_captureDevices = c.devices;
    m_noCapture = c.missing;
    m_start = c.go;
    m_stopTest = c.stop;
    m_boost = new QCheckBox(tr("Microphone Boost"), page);
    m_sensitivity = new QLabel(page);
    connect(m_start, &QPushButton::clicked, this, &TfrmAudioTest::startTest);
    connect(m_stopTest, &QPushButton::clicked, this, &TfrmAudioTest::stopTest);
    connect(m_boost, &QCheckBox::clicked, this, &TfrmAudioTest::boostClicked);
    connect(m_sensitivity, &QLabel::linkActivated, this, &TfrmAudioTest::sensitivityRequested);
    connect(m_captureDevices, &QComboBox::currentIndexChanged, this, [this](int index) {
        if (index < 0)
            return;
        m_tdm.settings().AudioInDeviceID = index;
        refreshSliders();
        // Boost belongs to the input device, so its box is rechecked on each device change, and
        // this may prompt the user.
        showBoost();
    });

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(m_start);
    buttons->addWidget(m_stopTest);
    buttons->addStretch(1);
    buttons->addWidget(m_sensitivity);
    QVBoxLayout* layout =
        devicePage(page, kPages[MicrophonePage].intro, tr("Microphone:"), m_captureDevices, m_noCapture, buttons);
    // The boost box sits below the buttons; showBoost hides it when the device reports no boost.
    layout->addWidget(m_boost);
    layout->addStretch(1);
    return page;
}

QWidget* TfrmAudioTest::buildLevels() {
    auto* box = new QGroupBox(tr("Volume"), this);
    m_speaker = new QSlider(Qt::Horizontal, box);
    m_speaker->setRange(0, kLevelMaximum);
    m_speaker->setPageStep(kLevelMenuStep);
    m_speaker->setObjectName(QStringLiteral("wizardSpeaker"));
    m_mic = new ::ui::TLevelSlider(box);
    m_mic->setObjectName(QStringLiteral("wizardMic"));
    // Its caption is no sibling of the slider inside, so it names it itself.
    m_mic->slider()->setAccessibleName(tr("Microphone Volume"));
    m_speakerNote = redNote(box);
    m_micNote = redNote(box);
    // Each slider move writes straight to the levels; refreshSliders blocks these signals while it
    // sets values read back from them.
    connect(m_speaker, &QSlider::valueChanged, &m_levels, &TAudioLevels::setSpeakerVolume);
    connect(m_mic, &::ui::TLevelSlider::valueChanged, &m_levels, &TAudioLevels::setMicLevel);

    auto icon = [box](const QIcon& i) {
        auto* l = new QLabel(box);
        l->setPixmap(i.pixmap(18, 18));
        return l;
    };
    auto* grid = new QGridLayout(box);
    grid->setContentsMargins(10, 6, 10, 6);
    grid->setHorizontalSpacing(8);
    grid->addWidget(::ui::buddyLabel(tr("Speakers:"), m_speaker, box), 0, 0);
    grid->addWidget(icon(icons::speakerLevel()), 0, 1);
    grid->addWidget(m_speaker, 0, 2);
    grid->addWidget(m_speakerNote, 1, 2);
    grid->addWidget(::ui::buddyLabel(tr("Microphone:"), m_mic->slider(), box), 2, 0);
    grid->addWidget(icon(icons::microphoneLevel()), 2, 1);
    grid->addWidget(m_mic, 2, 2);
    grid->addWidget(m_micNote, 3, 2);
    // Only the slider column stretches. The notes sit in rows 1 and 3, under their sliders.
    grid->setColumnStretch(2, 1);
    return box;
}

// A link only while it leads somewhere; otherwise greyed text.
void TfrmAudioTest::setSensitivityAvailable(bool available) {
    const QString caption = tr("Microphone Sensitivity Control");
    // The href leads nowhere: a click only emits linkActivated, which the page forwards as
    // sensitivityRequested.
    m_sensitivity->setText(available ? QStringLiteral("<a href=\"#\">%1</a>").arg(caption) : caption);
    m_sensitivity->setEnabled(available);
}

TfrmAudioTest::Page TfrmAudioTest::page() const {
    // Valid because the stack holds exactly the two pages, added in enum order.
    return Page(m_pages->currentIndex());
}

// The microphone test runs on its page only.
void TfrmAudioTest::showPage(Page page) {
    // Stopping first ends a test still running when the user leaves the microphone page; stopTest
    // does nothing when no test runs.
    stopTest();
    m_pages->setCurrentIndex(page);
    m_title->setText(tr(kPages[page].title));
    m_pageButton->setText(tr(kPages[page].pageButton));
    if (page == PlaybackPage)
        fillPlaybackPage();
    else
        fillMicrophonePage();
    // The sliders are reread after the fill, because filling may have changed the stored device
    // ids.
    refreshSliders();
}

void TfrmAudioTest::fillPlaybackPage() {
    const QStringList devices = ListPlaybackDevices(m_levels.backend());
    // The selection is written back even when it differs from the stored id, so an out-of-range id
    // becomes 0 in the settings.
    m_tdm.settings().AudioOutDeviceID = fillDevices(m_playbackDevices, devices, m_tdm.settings().AudioOutDeviceID);
    m_playbackDevices->setVisible(!devices.isEmpty());
    m_noPlayback->setVisible(devices.isEmpty());
    // Resets Play, Stop and the device box to match the fresh list; for example, Play is disabled
    // when the list is empty.
    playStopped();
}

void TfrmAudioTest::fillMicrophonePage() {
    const QStringList devices = ListCaptureDevices(m_levels.backend());
    m_tdm.settings().AudioInDeviceID = fillDevices(m_captureDevices, devices, m_tdm.settings().AudioInDeviceID);
    m_captureDevices->setVisible(!devices.isEmpty());
    m_noCapture->setVisible(devices.isEmpty());
    // Stop starts disabled; startTest enables it only after the loopback has started.
    m_start->setEnabled(!devices.isEmpty());
    m_stopTest->setEnabled(false);
    showBoost();
}

// Unreadable levels disable their slider and say so in red.
void TfrmAudioTest::refreshSliders() {
    // Each reading is optional; a missing one means that level cannot be read for the current
    // devices.
    const TLevelReadings r = m_levels.RefreshLevelControls();
    // Blocked so that setting the read values, or 0 for a missing one, does not call
    // setSpeakerVolume or setMicLevel and write them back.
    const QSignalBlocker blockSpeaker(m_speaker), blockMic(m_mic);
    m_speaker->setEnabled(r.speakerVolume.has_value());
    m_speaker->setValue(r.speakerVolume.value_or(0));
    m_speakerNote->setText(tr(kSpeakerUnavailableText));
    m_speakerNote->setVisible(!r.speakerVolume);
    m_mic->setEnabled(r.micLevel.has_value());
    m_mic->setValue(r.micLevel.value_or(0));
    m_micNote->setText(tr(kMicUnavailableText));
    m_micNote->setVisible(!r.micLevel);
}

void TfrmAudioTest::play() {
    // Ignores a second Play while sound is running, and any Play when the list is empty.
    if (m_player->playing() || m_playbackDevices->count() == 0)
        return;
    // Plays on the stored output device id, which is the combo position.
    if (!m_player->play(sampleSound(), m_tdm.settings().AudioOutDeviceID)) {
        ::ui::messageBox(tr(kPlayFailedText), protocol::BoxKind::Error, protocol::OK, this);
        // Returns the buttons to their idle state. The label is still hidden, so nothing is saved.
        playStopped();
        return;
    }
    m_playing->show();
    m_play->setEnabled(false);
    // The device box is locked while playing so the chosen device cannot change under the running
    // sample.
    m_playbackDevices->setEnabled(false);
    m_stopPlay->setEnabled(true);
}

void TfrmAudioTest::playStopped() {
    const bool devices = m_playbackDevices->count() > 0;
    // Saves only after a playback that actually started, when the playing label was shown; the
    // calls from the fill and from a failed Play skip the save.
    if (m_playing->isVisible())
        saveSettings();
    m_playing->hide();
    m_play->setEnabled(devices);
    m_playbackDevices->setEnabled(devices);
    m_stopPlay->setEnabled(false);
}

void TfrmAudioTest::startTest() {
    if (m_loopback->running() || m_captureDevices->count() == 0)
        return;
    // The test is configured from the current settings and the room's codec, so the voice comes
    // back through the same codec the room uses.
    const protocol::Settings& s = m_tdm.settings();
    // Keeps the wait cursor until this function returns, across the loopback's start.
    TWaitCursor wait;
    TLoopbackConfig config;
    config.codecIndex = m_tdm.room().codecIndex();
    config.audioInDeviceId = s.AudioInDeviceID;
    config.audioOutDeviceId = s.AudioOutDeviceID;
    config.doNotSuppressSilence = s.DoNotSuppressSilence;
    config.silenceThreshold = s.SilenceSuppressionLevel;
    config.backend = m_levels.sharedBackend();
    // A test that does not start leaves the page as it was.
    if (!m_loopback->start(config))
        return;
    m_start->setEnabled(false);
    m_captureDevices->setEnabled(false);
    m_stopTest->setEnabled(true);
}

void TfrmAudioTest::stopTest() {
    if (!m_loopback->running())
        return;
    TWaitCursor wait;
    m_loopback->stop();
    // Clears the level bar, which would otherwise keep showing the last reading.
    m_mic->setLevel(0);
    m_stopTest->setEnabled(false);
    m_start->setEnabled(m_captureDevices->count() > 0);
    m_captureDevices->setEnabled(true);
}

// The bar shows what the room would hear: nothing below the sensitivity threshold.
void TfrmAudioTest::showInputLevel(int perMille) {
    // The reading and the silence threshold are compared on the same scale. Example: with a
    // threshold of 120, a reading of 90 shows 0 and a reading of 450 shows 45.
    m_mic->setLevel(perMille < m_tdm.settings().SilenceSuppressionLevel ? 0 : perMille / 10);
}

void TfrmAudioTest::showBoost() {
    // An empty optional means the device has no boost control. Comparing it with 1 is then false,
    // so the box stays unchecked and hidden.
    const auto boost = GetMicBoost(m_tdm.settings().AudioInDeviceID, m_levels.backend());
    m_boost->setVisible(boost.has_value());
    const QSignalBlocker block(m_boost);
    m_boost->setChecked(boost == 1);
    m_boost->setText(boost == 1 ? tr(kBoostOnText) : tr("Microphone Boost"));
    // When boost is found on, the user is offered to switch it off. This runs on each device
    // change and on each fill of the microphone page.
    if (boost != 1)
        return;
    if (::ui::messageBox(tr(kBoostOffQuestion), protocol::BoxKind::Confirmation, protocol::Yes | protocol::No, this) !=
        protocol::Yes)
        return;
    // The box is unchecked only if the device accepted the change; otherwise it keeps showing
    // boost as on.
    if (SetMicBoost(m_tdm.settings().AudioInDeviceID, 0, m_levels.backend())) {
        m_boost->setChecked(false);
        m_boost->setText(tr("Microphone Boost"));
    }
}

void TfrmAudioTest::boostClicked(bool checked) {
    const int device = m_tdm.settings().AudioInDeviceID;
    if (!checked) {
        // Switching boost off asks for no confirmation. Its result is not checked, and the caption
        // returns to plain.
        SetMicBoost(device, 0, m_levels.backend());
        m_boost->setText(tr("Microphone Boost"));
        return;
    }
    // By short-circuit, SetMicBoost runs only after Yes. A No or a failed set falls through and
    // unchecks the box.
    if (::ui::messageBox(tr(kBoostOnQuestion), protocol::BoxKind::Confirmation, protocol::Yes | protocol::No, this) ==
            protocol::Yes &&
        SetMicBoost(device, 1, m_levels.backend())) {
        m_boost->setText(tr(kBoostOnText));
        return;
    }
    // Reverts the user's tick without emitting signals for it.
    const QSignalBlocker block(m_boost);
    m_boost->setChecked(false);
}

void TfrmAudioTest::saveSettings() {
    protocol::saveSettings(m_tdm.store(), m_tdm.settings());
}

// Closing stops the sound and the test and keeps what was chosen.
void TfrmAudioTest::done(int result) {
    m_player->stop();
    stopTest();
    saveSettings();
    QDialog::done(result);
}

} // namespace audio::ui
