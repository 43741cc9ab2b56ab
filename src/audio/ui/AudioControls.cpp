/*
 * Creates the audio menu actions from a caption table, places them in the caller's menu around
 * reconnectAudio, and links them, the panel's sliders and the session's TAudioLevels in both
 * directions. User moves flow from the sliders and menu items into the TAudioLevels setters and
 * steppers. Device readings come back through refreshed and the *Moved signals and are written to
 * the sliders with their signals blocked, so they are not applied again as new settings.
 * showReadings enables each control only when its reading exists. The constructor's order matters:
 * buildActions creates the actions and submenus that bindPanel and showReadings use.
 */
#include "audio/ui/AudioControls.h"

#include "audio/AudioSession.h"
#include "audio/ui/AudioPanel.h"
#include "platform/VolumeControl.h"
#include "ui/LevelSlider.h"
#include "ui/MessageBox.h"

#include <QAction>
#include <QMenu>
#include <QToolButton>

namespace audio::ui {

namespace {

// Pairs an action with its untranslated caption; tr() translates it when the action is built.
struct ActionText {
    AudioAction action;
    const char* caption;
};

// Each entry's action is the index of its slot in m_actions. The static_assert checks only the
// entry count, so a repeated action would leave another action's slot null.
constexpr ActionText kActionTexts[] = {
    {AudioAction::SpeakerUp, QT_TRANSLATE_NOOP("audio::ui::TAudioControls", "Increase Volume")},
    {AudioAction::SpeakerDown, QT_TRANSLATE_NOOP("audio::ui::TAudioControls", "Decrease Volume")},
    {AudioAction::MicUp, QT_TRANSLATE_NOOP("audio::ui::TAudioControls", "Increase Volume")},
    {AudioAction::MicDown, QT_TRANSLATE_NOOP("audio::ui::TAudioControls", "Decrease Volume")},
    {AudioAction::MicBoost, QT_TRANSLATE_NOOP("audio::ui::TAudioControls", "Microphone Boost")},
    {AudioAction::RemoteAudioControl, QT_TRANSLATE_NOOP("audio::ui::TAudioControls", "Remote Audio Control")},
    {AudioAction::AudioSetupWizard, QT_TRANSLATE_NOOP("audio::ui::TAudioControls", "Audio Setup Wizard")},
    {AudioAction::AudioSetup, QT_TRANSLATE_NOOP("audio::ui::TAudioControls", "Audio Setup")},
    {AudioAction::PushToTalkMode, QT_TRANSLATE_NOOP("audio::ui::TAudioControls", "Push to Talk")},
};
static_assert(std::size(kActionTexts) == kAudioActionCount);

// QT_TRANSLATE_NOOP only marks the text for translation; tr() translates it where the box is
// shown.
constexpr char kAudioSetupQuestion[] = QT_TRANSLATE_NOOP(
    "audio::ui::TAudioControls",
    "Aulora will now run the Audio Wizard. \r\nThis Wizard will help you to adjust your audio settings.");

// Moves a slider to a level without applying it again.
void showLevel(::ui::TLevelSlider* slider, int position) {
    // The blocker lasts until the function returns, so valueChanged from setValue never reaches
    // the TAudioLevels setters connected in bindPanel.
    const QSignalBlocker block(slider);
    slider->setValue(position);
}

} // namespace

TAudioControls::TAudioControls(TAudioSession& session, TAudioPanel& panel, QMenu& audioMenu, QAction* reconnectAudio,
                               QObject* parent)
    : QObject(parent), m_session(session), m_panel(panel) {
    buildActions(audioMenu, reconnectAudio);
    bindPanel();
    // Fills the sliders and enables the items from the current readings before any refresh has
    // arrived.
    showReadings(session.levels().readings());
}

void TAudioControls::buildActions(QMenu& audioMenu, QAction* reconnectAudio) {
    // Actions are parented to this object, so they are destroyed with the controls, not with the
    // menu.
    for (const ActionText& t : kActionTexts)
        m_actions[std::size_t(t.action)] = new QAction(tr(t.caption), this);
    action(AudioAction::MicBoost)->setCheckable(true);
    action(AudioAction::RemoteAudioControl)->setEnabled(false);

    m_speakers = new QMenu(tr("Speakers"), &audioMenu);
    m_speakers->addActions({action(AudioAction::SpeakerUp), action(AudioAction::SpeakerDown)});
    m_microphone = new QMenu(tr("Microphone"), &audioMenu);
    m_microphone->addActions({action(AudioAction::MicUp), action(AudioAction::MicDown)});
    // Speakers, Microphone, Microphone Boost and a separator all go before reconnectAudio, in that
    // order; the remaining items are appended at the menu's end.
    audioMenu.insertMenu(reconnectAudio, m_speakers);
    audioMenu.insertMenu(reconnectAudio, m_microphone);
    audioMenu.insertAction(reconnectAudio, action(AudioAction::MicBoost));
    audioMenu.insertSeparator(reconnectAudio);
    audioMenu.addAction(action(AudioAction::RemoteAudioControl));
    audioMenu.addAction(action(AudioAction::AudioSetupWizard));
    audioMenu.addSeparator();
    audioMenu.addAction(action(AudioAction::PushToTalkMode));

    TAudioLevels& levels = m_session.levels();
    // Each opening of the menu reads the devices again, so the enabled states and the boost check
    // are current when the menu is seen.
    connect(&audioMenu, &QMenu::aboutToShow, &levels, &TAudioLevels::RefreshLevelControls);
    // Up passes +1 and Down passes -1 to the stepper; the lambda captures levels by reference, and
    // using &levels as the context drops the connection if levels is destroyed first.
    const std::pair<AudioAction, int> steps[] = {{AudioAction::SpeakerUp, 1}, {AudioAction::SpeakerDown, -1}};
    for (auto [which, tenths] : steps)
        connect(action(which), &QAction::triggered, &levels, [&levels, t = tenths] { levels.stepSpeakerVolume(t); });
    const std::pair<AudioAction, int> micSteps[] = {{AudioAction::MicUp, 1}, {AudioAction::MicDown, -1}};
    for (auto [which, tenths] : micSteps)
        connect(action(which), &QAction::triggered, &levels, [&levels, t = tenths] { levels.stepMicLevel(t); });
    // The check is set from a fresh reading after the toggle, not from the click's own check
    // state.
    connect(action(AudioAction::MicBoost), &QAction::triggered, this, [this] {
        m_session.levels().toggleMicBoost();
        // The check shows the device's switch, whatever the click did to it.
        action(AudioAction::MicBoost)->setChecked(m_session.levels().readings().micBoost == 1);
    });
    // Only OK goes on to the wizard, by triggering the AudioSetupWizard action that the program
    // connects.
    connect(action(AudioAction::AudioSetup), &QAction::triggered, this, [this] {
        if (::ui::messageBox(tr(kAudioSetupQuestion), protocol::BoxKind::Confirmation, protocol::OK | protocol::Cancel,
                             m_panel.window()) == protocol::OK)
            action(AudioAction::AudioSetupWizard)->trigger();
    });
}

void TAudioControls::bindPanel() {
    TAudioLevels& levels = m_session.levels();
    // Slider moves go straight to the setters; moves the devices report come back through
    // showLevel, which blocks these signals so they do not loop.
    connect(m_panel.speakerSlider(), &::ui::TLevelSlider::valueChanged, &levels, &TAudioLevels::setSpeakerVolume);
    connect(m_panel.micSlider(), &::ui::TLevelSlider::valueChanged, &levels, &TAudioLevels::setMicLevel);
    connect(&levels, &TAudioLevels::refreshed, this, &TAudioControls::showReadings);
    connect(&levels, &TAudioLevels::speakerVolumeMoved, this,
            [this](int position) { showLevel(m_panel.speakerSlider(), position); });
    connect(&levels, &TAudioLevels::micLevelMoved, this,
            [this](int position) { showLevel(m_panel.micSlider(), position); });
    // A boost change reported by the levels sets the check directly.
    connect(&levels, &TAudioLevels::micBoostChanged, action(AudioAction::MicBoost), &QAction::setChecked);

    // The current failure state is set before connecting, so the panel is right from the start and
    // stays in step afterwards.
    m_panel.setMicrophoneFailed(m_session.microphoneFailed());
    connect(&m_session, &TAudioSession::microphoneFailedChanged, &m_panel, &TAudioPanel::setMicrophoneFailed);

    // The speaker picture is enabled only if a volume control is found, and this is checked once,
    // here.
    m_panel.speakerIcon()->setEnabled(platform::findVolumeControl().has_value());
    connect(&m_panel, &TAudioPanel::speakerIconClicked, this, [] { platform::openVolumeControl(); });
}

void TAudioControls::showReadings(const TLevelReadings& r) {
    // A missing level disables the slider, its submenu and its two items, and shows the slider at
    // 0.
    m_panel.micSlider()->setEnabled(r.micLevel.has_value());
    showLevel(m_panel.micSlider(), r.micLevel.value_or(0));
    m_microphone->menuAction()->setEnabled(r.micLevel.has_value());
    action(AudioAction::MicUp)->setEnabled(r.micLevel.has_value());
    action(AudioAction::MicDown)->setEnabled(r.micLevel.has_value());
    action(AudioAction::MicBoost)->setEnabled(r.micBoost.has_value());
    // Comparing the optional with 1 is false when the reading is missing, so the box is then
    // unchecked as well as disabled.
    action(AudioAction::MicBoost)->setChecked(r.micBoost == 1);

    m_panel.speakerSlider()->setEnabled(r.speakerVolume.has_value());
    showLevel(m_panel.speakerSlider(), r.speakerVolume.value_or(0));
    m_speakers->menuAction()->setEnabled(r.speakerVolume.has_value());
    action(AudioAction::SpeakerUp)->setEnabled(r.speakerVolume.has_value());
    action(AudioAction::SpeakerDown)->setEnabled(r.speakerVolume.has_value());
}

} // namespace audio::ui
