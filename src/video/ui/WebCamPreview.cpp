/*
 * Camera test window: a bold camera name, a fixed 320 x 240 stage that shows either a status panel
 * or the live picture, and a Close Preview button. preview() opens the camera through TCameraFeed.
 * The feed's frameArrived signal brings the picture forward and draws each frame, and its stopped
 * signal switches back to a status text. The window deletes itself on close, and closeEvent closes
 * the feed before that.
 */
#include "video/ui/WebCamPreview.h"

#include "video/ui/VideoPicture.h"

#include <QCloseEvent>
#include <QLabel>
#include <QPushButton>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace video::ui {

TfrmWebCamPreview::TfrmWebCamPreview(std::shared_ptr<platform::CameraBackend> cameras, QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint),
      m_feed(std::move(cameras)), m_name(new QLabel), m_screen(new QStackedWidget), m_status(new QLabel),
      m_picture(new TVideoPicture) {
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(tr("Web Camera Preview"));
    QFont bold = m_name->font();
    bold.setBold(true);
    m_name->setFont(bold);
    m_name->setTextFormat(Qt::PlainText);
    m_status->setAlignment(Qt::AlignCenter);
    m_status->setWordWrap(true);
    m_status->setTextFormat(Qt::PlainText);
    m_status->setAutoFillBackground(true);
    m_screen->addWidget(m_status);
    m_screen->addWidget(m_picture);
    // The stage keeps the preview size whether it shows text or the picture.
    m_screen->setFixedSize(kPreviewSize);
    auto* close = new QPushButton(tr("Close Preview"));
    connect(close, &QPushButton::clicked, this, &QWidget::close);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(10, 8, 10, 10);
    layout->addWidget(m_name);
    layout->addWidget(m_screen);
    layout->addWidget(close, 0, Qt::AlignRight);
    // SetFixedSize pins the window to the layout's size hint, so the user cannot resize it.
    layout->setSizeConstraint(QLayout::SetFixedSize);

    connect(&m_feed, &TCameraFeed::frameArrived, this, [this](const QImage& picture) {
        m_screen->setCurrentWidget(m_picture);
        m_picture->setPicture(picture);
    });
    connect(&m_feed, &TCameraFeed::stopped, this, [this] { showStatus(tr("The webcam stopped."), false); });
    // The status stays until the first frame arrives.
    showStatus(tr("Connecting to webcam..."), false);
}

TfrmWebCamPreview::~TfrmWebCamPreview() = default;

void TfrmWebCamPreview::showStatus(const QString& text, bool alert) {
    m_status->setText(text);
    QPalette p = m_status->palette();
    p.setColor(QPalette::Window, Qt::black);
    p.setColor(QPalette::WindowText, alert ? QColor(0xff, 0x4d, 0x4d) : QColor(Qt::white));
    m_status->setPalette(p);
    m_screen->setCurrentWidget(m_status);
}

void TfrmWebCamPreview::preview(const QString& camera) {
    showStatus(tr("Connecting to webcam..."), false);
    m_name->setText(camera);
    const std::string device = camera.toStdString();
    platform::CameraResult result = platform::CameraResult::Error;
    try {
        // If the same device is already open, it is reused instead of reopened. Any other name
        // goes through open() at 320 x 240, 30 fps. An exception counts as Error.
        result = m_feed.device() == device && m_feed.isOpen()
                     ? platform::CameraResult::Ok
                     : m_feed.open(device, {kPreviewSize.width(), kPreviewSize.height(), kFramesPerSecond});
    } catch (const std::exception&) {
        result = platform::CameraResult::Error;
    }
    if (result != platform::CameraResult::Ok)
        showStatus(tr("The webcam did not respond.\r\n It may be in use by another application."), true);
}

QString TfrmWebCamPreview::statusText() const {
    // While the live picture shows, the result is empty, even though the label keeps its last
    // text.
    return m_screen->currentWidget() == m_status ? m_status->text() : QString();
}

QString TfrmWebCamPreview::cameraName() const {
    return m_name->text();
}

void TfrmWebCamPreview::closeEvent(QCloseEvent* event) {
    // The feed is closed before the close is accepted and the window deletes itself.
    m_feed.close();
    event->accept();
}

} // namespace video::ui
