// The Video page of the "Settings" dialog.

#include "session/ui/SettingsPages.h"

#include "platform/camera/Camera.h"

#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

namespace session::ui {

namespace {

// Wrapping plain-text label for the page's messages, so no markup in the text is interpreted.
QLabel* note(const QString& text, QWidget* parent) {
    auto* l = new QLabel(text, parent);
    l->setWordWrap(true);
    l->setTextFormat(Qt::PlainText);
    return l;
}

} // namespace

// The three notes and m_choices are siblings in the body, and load decides which are visible. The
// camera and size boxes and the test button belong to m_choices, so hiding it hides them together.
TVideoPage::TVideoPage(std::shared_ptr<platform::CameraBackend> cameras, std::function<bool()> codecInstalled,
                       QWidget* parent)
    : TSettingsPage(tr(" Video Settings"), {}, parent), m_backend(std::move(cameras)),
      m_codecInstalled(std::move(codecInstalled)), m_choices(new QWidget(this)),
      m_noCamera(note(tr("Aulora Live could not find a webcam attached to your computer.\n\nPlease make "
                         "sure your webcam is plugged into the computer, you installed the software that "
                         "came with it as well as it is switched on."),
                      this)),
      m_missingCodec(new QWidget(this)), m_codecName(note({}, m_missingCodec)),
      m_broadcastNote(note(tr("A video session is currently in progress. Your settings will take effect "
                              "the next time you start your web camera."),
                           this)),
      m_cameras(new QComboBox(m_choices)), m_sizes(new QComboBox(m_choices)),
      m_test(new QPushButton(tr("Test Web Cam"), m_choices)), m_recheck(new QTimer(this)) {
    m_cameras->setObjectName(QStringLiteral("camera"));
    m_sizes->setObjectName(QStringLiteral("frameSize"));
    m_test->setObjectName(QStringLiteral("testWebCam"));
    // frameSize is stored as this index: 0 small, 1 mid size, 2 larger.
    m_sizes->addItems({tr("Small - (160x120)"), tr("Mid Size - (176x144)"), tr("Larger - (320x240)")});
    m_cameras->setMinimumWidth(220);
    auto* form = new QFormLayout(m_choices);
    form->setContentsMargins(0, 0, 0, 0);
    form->addRow(tr("Web Camera"), m_cameras);
    form->addRow(tr("Window Size"), m_sizes);
    auto* test = new QHBoxLayout;
    test->addWidget(m_test);
    test->addStretch(1);
    form->addRow(QString(), test);
    // The request carries the camera's shown name, which is empty when the list is empty.
    connect(m_test, &QPushButton::clicked, this, [this] { emit testRequested(m_cameras->currentText()); });

    m_codecName->setStyleSheet(QStringLiteral("color: #b00000; font-weight: bold;"));
    // A link to look at, a button to the keyboard: Tab reaches it, Enter and Space follow it.
    auto* link = new QPushButton(tr("Click here to download and install this codec."), m_missingCodec);
    link->setObjectName(QStringLiteral("codecDownload"));
    link->setFlat(true);
    link->setCursor(Qt::PointingHandCursor);
    link->setStyleSheet(
        QStringLiteral("QPushButton { border: none; padding: 0; text-align: left; color: palette(link); "
                       "text-decoration: underline; } QPushButton:focus { outline: 1px dotted; }"));
    auto* codec = new QVBoxLayout(m_missingCodec);
    codec->setContentsMargins(0, 0, 0, 0);
    codec->addWidget(m_codecName);
    codec->addWidget(note(tr("This video codec is needed for live video streaming."), m_missingCodec));
    codec->addWidget(link, 0, Qt::AlignLeft);
    codec->addWidget(note(tr("When prompted choose Open or Run."), m_missingCodec));
    // Each click restarts the 10 s timer; recheckCodec stops it once the codec is found.
    connect(link, &QPushButton::clicked, this, [this] {
        emit codecDownloadRequested();
        m_recheck->start();
    });
    m_recheck->setInterval(kCodecRecheckMs);
    connect(m_recheck, &QTimer::timeout, this, &TVideoPage::recheckCodec);

    body()->addWidget(m_broadcastNote);
    body()->addWidget(m_missingCodec);
    body()->addWidget(m_noCamera);
    body()->addWidget(m_choices);
}

// Refills the cameras from the backend on every call, so a camera plugged in since the last call
// appears.
QString TVideoPage::load(const TSettingsForm& f, bool broadcasting, const QString& codecName) {
    m_broadcastNote->setVisible(broadcasting);
    m_test->setEnabled(!broadcasting);

    const auto names = m_backend->devices();
    m_cameras->clear();
    for (const auto& name : names)
        m_cameras->addItem(QString::fromStdString(name));
    m_noCamera->setVisible(names.empty());
    m_choices->setVisible(!names.empty());

    // The name WMV3, in any letter case, gets its own full sentence; any other name is put into
    // the general one.
    m_codecName->setText(codecName.compare(u"WMV3", Qt::CaseInsensitive) == 0
                             ? tr("The Microsoft Windows Media Video 9 codec is not installed.")
                             : tr("The %1 codec is not installed.").arg(codecName));
    m_missingCodec->setVisible(!m_codecInstalled());
    // Stops a recheck left over from an earlier download click; a new one starts only from the
    // link.
    m_recheck->stop();
    showForm(f);
    // With cameras "A" and "B" and a stored "C", showForm selects index 0 and "A" is returned;
    // with no cameras the stored name comes back unchanged.
    return names.empty() ? f.camera : m_cameras->currentText();
}

void TVideoPage::showForm(const TSettingsForm& f) {
    const int stored = m_cameras->findText(f.camera);
    // The stored name is selected when found, else the first camera; -1 only for an empty list.
    m_cameras->setCurrentIndex(stored >= 0 ? stored : (m_cameras->count() > 0 ? 0 : -1));
    m_sizes->setCurrentIndex(f.frameSize);
}

void TVideoPage::readForm(TSettingsForm& f) const {
    // With nothing selected, the stored camera is kept rather than overwritten with empty text.
    if (m_cameras->currentIndex() >= 0)
        f.camera = m_cameras->currentText();
    f.frameSize = m_sizes->currentIndex();
}

// While the codec is still absent this returns, and the timer keeps firing every kCodecRecheckMs.
void TVideoPage::recheckCodec() {
    if (!m_codecInstalled())
        return;
    m_missingCodec->setVisible(false);
    m_recheck->stop();
}

// isHidden reflects only this widget's own hide or show, so these answer correctly before the
// dialog itself is on screen.
bool TVideoPage::noCameraShown() const {
    return !m_noCamera->isHidden();
}

bool TVideoPage::missingCodecShown() const {
    return !m_missingCodec->isHidden();
}

bool TVideoPage::broadcastNoteShown() const {
    return !m_broadcastNote->isHidden();
}

bool TVideoPage::recheckRunning() const {
    return m_recheck->isActive();
}

} // namespace session::ui
