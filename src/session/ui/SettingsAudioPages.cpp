// The Audio, Voice and Silence suppression pages of the "Settings" dialog.

#include "session/ui/SettingsPages.h"

#include "ui/BuddyLabel.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSlider>
#include <QVBoxLayout>

namespace session::ui {

namespace {

// Creates a combo box owned by parent, with the given object name and a minimum width of 300
// pixels. A caller may narrow it afterwards, as the push-to-talk box is narrowed to 120.
QComboBox* comboBox(const char* name, QWidget* parent) {
    auto* box = new QComboBox(parent);
    box->setObjectName(QString::fromLatin1(name));
    box->setMinimumWidth(300);
    return box;
}

// The caption label is parented to the control's own parent and followed by a 4-pixel gap before
// the next caption.
void addCaptioned(QVBoxLayout* layout, const QString& caption, QWidget* control) {
    layout->addWidget(::ui::buddyLabel(caption, control, control->parentWidget()));
    layout->addWidget(control);
    layout->addSpacing(4);
}

// QSignalBlocker silences the box while it is cleared and refilled, so no listener sees the brief
// empty state. An empty list also disables the box, which leaves its placeholder text showing.
void fillList(QComboBox* box, const QStringList& items) {
    const QSignalBlocker block(box);
    box->clear();
    box->addItems(items);
    box->setEnabled(!items.isEmpty());
}

} // namespace

TAudioPage::TAudioPage(QWidget* parent)
    : TSettingsPage(tr(" Audio Settings"), {}, parent), m_playback(comboBox("playbackDevice", this)),
      m_capture(comboBox("captureDevice", this)), m_pushToTalk(comboBox("pushToTalkKey", this)),
      m_test(new QPushButton(tr("Run the Audio Test"), this)),
      m_reconnect(new QPushButton(tr("Reconnect Audio"), this)) {
    // showForm and readForm use the item position as the stored value, so this order is the
    // meaning of pushToTalk: 0 is disabled, 1 Ctrl, 2 Shift, 3 Esc.
    m_pushToTalk->addItems({tr("<Disabled>"), tr("Ctrl"), tr("Shift"), tr("Esc")});
    m_pushToTalk->setMinimumWidth(120);
    // The placeholder shows when no item is current, as after fillList with an empty device list.
    m_playback->setPlaceholderText(tr("No playback device found"));
    m_capture->setPlaceholderText(tr("No microphone found"));
    addCaptioned(body(), tr("Audio Playback Device (Speakers, Headphones)"), m_playback);
    addCaptioned(body(), tr("Audio Input Device (Microphone)"), m_capture);
    auto* key = new QHBoxLayout;
    key->addWidget(::ui::buddyLabel(tr("Push to Talk Key"), m_pushToTalk, this));
    key->addWidget(m_pushToTalk);
    key->addStretch(1);
    body()->addLayout(key);
    body()->addSpacing(10);
    auto* buttons = new QHBoxLayout;
    m_test->setObjectName(QStringLiteral("runAudioTest"));
    m_reconnect->setObjectName(QStringLiteral("reconnectAudio"));
    buttons->addWidget(m_test);
    buttons->addWidget(m_reconnect);
    buttons->addStretch(1);
    body()->addLayout(buttons);
    // The page only forwards the clicks as its own signals; the dialog decides what the test and
    // the reconnect do.
    connect(m_test, &QPushButton::clicked, this, &TAudioPage::audioTestRequested);
    connect(m_reconnect, &QPushButton::clicked, this, &TAudioPage::reconnectRequested);
}

void TAudioPage::setDevices(const QStringList& playback, const QStringList& capture) {
    fillList(m_playback, playback);
    fillList(m_capture, capture);
}

void TAudioPage::showForm(const TSettingsForm& f) {
    // The form holds plain list positions, which match the lists given to setDevices.
    m_playback->setCurrentIndex(f.playbackDevice);
    m_capture->setCurrentIndex(f.captureDevice);
    m_pushToTalk->setCurrentIndex(f.pushToTalk);
}

void TAudioPage::readForm(TSettingsForm& f) const {
    // currentIndex() is -1 when nothing is selected, and that -1 goes back into the form as it is.
    f.playbackDevice = m_playback->currentIndex();
    f.captureDevice = m_capture->currentIndex();
    f.pushToTalk = m_pushToTalk->currentIndex();
}

void TAudioPage::setSessionButtonsEnabled(bool enabled) {
    m_test->setEnabled(enabled);
    m_reconnect->setEnabled(enabled);
}

TVoicePage::TVoicePage(QWidget* parent)
    : TSettingsPage(tr(" Voice Settings"), {}, parent), m_quality(comboBox("audioQuality", this)),
      m_talkers(comboBox("talkers", this)) {
    // The item order is the qualityLevel value: 0 is low, 1 normal, 2 high.
    m_quality->addItems(
        {tr("Low Quality - Low Bandwidth (Windows Only)"), tr("Normal Quality"), tr("High Quality - More Bandwidth")});
    // A talkers index of 0 is one talker, so the talker count is the index plus one; index 2 shows
    // "Up to 3".
    m_talkers->addItems({tr("1 Talker"), tr("Up to 2"), tr("Up to 3 "), tr("Up to 4"), tr("Up to 5")});
    // A room codec that matches no level selects none.
    m_quality->setPlaceholderText(tr("The room's own setting"));
    addCaptioned(body(), tr("Audio Quality"), m_quality);
    addCaptioned(body(), tr("Simultaneous Talkers"), m_talkers);
    auto* note = new QLabel(tr("These settings apply to everybody in the room."), this);
    // A disabled label is drawn greyed, which sets the note apart from the controls.
    note->setEnabled(false);
    body()->addWidget(note);
    // Only a choice of the user warns, not the box being filled.
    connect(m_quality, &QComboBox::activated, this, &TVoicePage::qualityChosen);
}

void TVoicePage::showForm(const TSettingsForm& f) {
    m_quality->setCurrentIndex(f.qualityLevel);
    m_talkers->setCurrentIndex(f.talkers);
}

void TVoicePage::readForm(TSettingsForm& f) const {
    f.qualityLevel = m_quality->currentIndex();
    f.talkers = m_talkers->currentIndex();
}

TSilencePage::TSilencePage(QWidget* parent)
    : TSettingsPage(tr(" Silence Suppression and Gain Control"), {}, parent),
      m_control(addCheck(tr("Enable Microphone Sensitivity Control"), "sensitivityControl")),
      m_sensitivity(new QSlider(Qt::Horizontal, this)), m_value(new QLabel(this)),
      m_automatic(new QCheckBox(tr("Automatic Microphone Volume Reduction"), this)) {
    m_sensitivity->setObjectName(QStringLiteral("sensitivity"));
    m_sensitivity->setAccessibleName(tr("Microphone Sensitivity"));
    // The slider runs from 0 to kSensitivityMax, with a tick every 4 steps below it.
    m_sensitivity->setRange(0, kSensitivityMax);
    m_sensitivity->setTickPosition(QSlider::TicksBelow);
    m_sensitivity->setTickInterval(4);
    m_value->setObjectName(QStringLiteral("sensitivityValue"));
    m_automatic->setObjectName(QStringLiteral("automaticMicAdjustment"));
    auto* row = new QHBoxLayout;
    row->addSpacing(20);
    row->addWidget(new QLabel(tr("More sensitive"), this));
    row->addWidget(m_sensitivity, 1);
    row->addWidget(new QLabel(tr("Less"), this));
    row->addWidget(m_value);
    body()->addLayout(row);
    auto* hint = new QLabel(tr("Sounds quieter than this level are not sent to the room."), this);
    hint->setWordWrap(true);
    hint->setEnabled(false);
    body()->addWidget(hint);
    body()->addSpacing(8);
    body()->addWidget(m_automatic);
    // Both signals go to showSensitivity, so the slider's enabled state follows the check box and
    // the number follows the slider.
    connect(m_control, &QCheckBox::toggled, this, &TSilencePage::showSensitivity);
    connect(m_sensitivity, &QSlider::valueChanged, this, &TSilencePage::showSensitivity);
}

// A slider value of 12 shows "(12)". The slider is disabled whenever the check box is clear.
void TSilencePage::showSensitivity() {
    m_sensitivity->setEnabled(m_control->isChecked());
    m_value->setText(QStringLiteral("(%1)").arg(m_sensitivity->value()));
}

void TSilencePage::showForm(const TSettingsForm& f) {
    m_control->setChecked(f.sensitivityControl);
    m_sensitivity->setValue(f.sensitivity);
    m_automatic->setChecked(f.automaticMicAdjustment);
    // setChecked and setValue emit only when the state changes, so the explicit call is needed. If
    // the form matched what the controls already held, no signal would fire and the number and
    // enabled state would not be set.
    showSensitivity();
}

void TSilencePage::readForm(TSettingsForm& f) const {
    f.sensitivityControl = m_control->isChecked();
    f.sensitivity = m_sensitivity->value();
    f.automaticMicAdjustment = m_automatic->isChecked();
}

} // namespace session::ui
