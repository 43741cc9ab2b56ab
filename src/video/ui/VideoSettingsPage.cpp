/*
 * Offers the choice of camera and window size. load fills the page from the backend's device list
 * and the settings, and shows the notes that apply; apply writes the choices back.
 * showVideoSettings puts the page in a modal dialog, calls load before exec, and calls apply and a
 * save only after OK.
 */
#include "video/ui/VideoSettingsPage.h"

#include "protocol/TDM.h"
#include "video/VideoCoDec.h"
#include "video/VideoTexts.h"
#include "video/ui/WebCamPreview.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace video::ui {

namespace {

QLabel* note(const QString& text) {
    auto* l = new QLabel(text);
    l->setWordWrap(true);
    l->setTextFormat(Qt::PlainText);
    return l;
}

} // namespace

TVideoSettingsPage::TVideoSettingsPage(std::shared_ptr<platform::CameraBackend> cameras, QWidget* parent)
    : QWidget(parent), m_backend(std::move(cameras)), m_choices(new QWidget),
      m_noCamera(note(tr("Aulora Live could not find a webcam attached to your computer.\n\nPlease make "
                         "sure your webcam is plugged into the computer, you installed the software that "
                         "came with it as well as it is switched on."))),
      m_missingCodec(note({})),
      m_broadcastNote(note(tr("A video session is currently in progress. Your settings will take effect "
                              "the next time you start your web camera."))),
      m_cameras(new QComboBox), m_sizes(new QComboBox), m_test(new QPushButton(tr("Test Web Cam"))) {
    auto* heading = new QLabel(tr(" Video Settings"));
    QFont bold = heading->font();
    bold.setBold(true);
    bold.setPointSizeF(bold.pointSizeF() + 2);
    heading->setFont(bold);
    // load maps a stored width of 176 to index 1, 320 to index 2 and anything else to 0, so these
    // items must stay in this order.
    m_sizes->addItems({tr("Small - (160x120)"), tr("Mid Size - (176x144)"), tr("Larger - (320x240)")});
    m_cameras->setMinimumWidth(220);
    auto* form = new QFormLayout(m_choices);
    form->setContentsMargins(0, 0, 0, 0);
    form->addRow(tr("Web Camera"), m_cameras);
    form->addRow(tr("Window Size"), m_sizes);
    form->addRow(QString(), m_test);
    // Each click makes a new preview window parented to this page's window, for the camera named
    // in the list at that moment.
    connect(m_test, &QPushButton::clicked, this, [this] {
        auto* preview = new TfrmWebCamPreview(m_backend, window());
        preview->show();
        preview->preview(m_cameras->currentText());
    });

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(heading);
    layout->addWidget(m_broadcastNote);
    layout->addWidget(m_missingCodec);
    layout->addWidget(m_noCamera);
    layout->addWidget(m_choices);
    layout->addStretch(1);
}

void TVideoSettingsPage::load(protocol::Settings& settings, bool broadcasting) {
    m_broadcastNote->setVisible(broadcasting);
    m_test->setEnabled(!broadcasting);

    const auto names = m_backend->devices();
    // The list is rebuilt on every load, so loading twice leaves no duplicate entries.
    m_cameras->clear();
    for (const auto& name : names)
        m_cameras->addItem(QString::fromStdString(name));
    m_noCamera->setVisible(names.empty());
    m_choices->setVisible(!names.empty());
    // When the stored camera is not in the list, the first one is picked and written into the
    // settings at once, so the settings change even if the dialog is then cancelled. With no
    // camera at all they stay as they were.
    const int stored = m_cameras->findText(settings.DefaultVideoCamera);
    if (stored >= 0) {
        m_cameras->setCurrentIndex(stored);
    } else if (!names.empty()) {
        m_cameras->setCurrentIndex(0);
        settings.DefaultVideoCamera = m_cameras->currentText();
    }

    // A compressor this program cannot make is named; Windows Media Video 9 by its own name.
    const std::uint32_t compressor = settings.DefaultVideoCompressor;
    const QString code = texts::fourccText(compressor);
    // The lower-case comparison matches the code whatever case its characters have.
    m_missingCodec->setText((code.toLower() == u"wmv3" ? tr("The Microsoft Windows Media Video 9 codec "
                                                            "is not installed.")
                                                       : tr("The %1 codec is not installed.").arg(code)) +
                            tr("\nThis video codec is needed for live video streaming."));
    m_missingCodec->setVisible(!TVideoCoDec::CanCompress(compressor));

    m_sizes->setCurrentIndex(settings.VideoFrame_Width == 176 ? 1 : settings.VideoFrame_Width == 320 ? 2 : 0);
}

void TVideoSettingsPage::apply(protocol::Settings& settings) const {
    // With an empty list the index is -1 and the stored camera stays.
    if (m_cameras->currentIndex() >= 0)
        settings.DefaultVideoCamera = m_cameras->currentText();
    // Clamping turns an index of -1 into 0, the first size.
    const QSize size = kFrameSizes[std::clamp(m_sizes->currentIndex(), 0, 2)];
    settings.VideoFrame_Width = size.width();
    settings.VideoFrame_Height = size.height();
}

bool TVideoSettingsPage::noCameraShown() const {
    // isHidden reads the widget's own flag, so the answer holds before the dialog is shown, when
    // isVisible would be false.
    return !m_noCamera->isHidden();
}

bool TVideoSettingsPage::missingCodecShown() const {
    return !m_missingCodec->isHidden();
}

bool TVideoSettingsPage::broadcastNoteShown() const {
    return !m_broadcastNote->isHidden();
}

bool showVideoSettings(protocol::TDM& tdm, bool broadcasting, QWidget* parent) {
    QDialog dialog(parent);
    dialog.setWindowTitle(TVideoSettingsPage::tr("Settings"));
    // The layout parents the page to the dialog, which is on the stack, so the page goes with it
    // when the function returns.
    auto* page = new TVideoSettingsPage;
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    auto* layout = new QVBoxLayout(&dialog);
    layout->addWidget(page);
    layout->addWidget(buttons);
    page->load(tdm.settings(), broadcasting);
    // On Cancel nothing is applied or saved, though load may already have changed the stored
    // camera as described there.
    if (dialog.exec() != QDialog::Accepted)
        return false;
    page->apply(tdm.settings());
    // Storing is best effort: the values hold for this run whatever the disk says.
    try {
        protocol::saveSettings(tdm.store(), tdm.settings());
    } catch (const std::exception&) {
    }
    return true;
}

} // namespace video::ui
