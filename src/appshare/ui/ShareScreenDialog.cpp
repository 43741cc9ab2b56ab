/*
 * Holds two widgets. TSharePreview shows a still picture and, in selecting mode, lets a
 * left-button drag mark a rectangle, which is kept on release only when both sides span
 * kMinimumArea pixels. TfrmNewAppShareSettings lays out the choices beside that preview; while it
 * is shown, a timer captures the screen into the preview again every kPreviewRefreshMs. Start
 * reads choice(), which maps the preview selection to screen coordinates with areaFromPreview. It
 * then builds the session record with buildShareInfo, and either shows the problem it reports or
 * hides the dialog and emits startRequested.
 */
#include "appshare/ui/ShareScreenDialog.h"

#include "appshare/FrameBitmap.h"
#include "appshare/ScreenCapture.h"
#include "appshare/ui/SharePicture.h"
#include "ui/BuddyLabel.h"
#include "ui/MessageBox.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QVBoxLayout>

namespace appshare::ui {

TSharePreview::TSharePreview(QWidget* parent) : QWidget(parent) {
    setFixedSize(kPreviewSize);
    setCursor(Qt::CrossCursor);
}

void TSharePreview::setPicture(const QImage& picture) {
    m_picture = picture;
    update();
}

void TSharePreview::setSelecting(bool on) {
    m_selecting = on;
    // Switching mode either way cancels a drag in progress; leaving area mode also forgets the
    // kept selection, so choice() then has no area rectangle.
    m_dragging = false;
    if (!on)
        m_selection.reset();
    setCursor(on ? Qt::CrossCursor : Qt::ArrowCursor);
    update();
}

void TSharePreview::paintEvent(QPaintEvent*) {
    // The band is drawn on a copy, so m_picture stays unmarked for the next paint; with no
    // picture, a gray canvas of the widget's size is used.
    QImage canvas = m_picture.isNull() ? QImage(size(), QImage::Format_RGB32) : m_picture.copy();
    if (m_picture.isNull())
        canvas.fill(QColor::fromRgb(kAreaBackground));
    QRect band;
    // A drag in progress takes precedence over the kept selection. normalized() lets the drag go
    // in any direction: from (200, 150) to (50, 30) gives a rectangle whose top left is (50, 30).
    if (m_dragging)
        band = QRect(m_from, m_to).normalized();
    else if (m_selection)
        band = QRect(m_selection->first, m_selection->second).normalized();
    // A default QRect is null, so nothing is drawn when there is neither a drag nor a selection.
    if (!band.isNull()) {
        // A red frame over a see-through light red (0x8080FF in blue-green-red order): the chosen part stays
        // readable under it, which an inverting pen would not leave it.
        QPainter p(&canvas);
        p.setPen(QPen(QColor(255, 0, 0), 2));
        p.setBrush(QColor(0xFF, 0x80, 0x80, 90));
        p.drawRect(band);
    }
    QPainter(this).drawImage(0, 0, canvas);
}

void TSharePreview::mousePressEvent(QMouseEvent* event) {
    // A drag starts only with the left button, and only in area mode.
    if (!m_selecting || event->button() != Qt::LeftButton)
        return;
    m_dragging = true;
    m_from = m_to = event->position().toPoint();
    update();
}

void TSharePreview::mouseMoveEvent(QMouseEvent* event) {
    if (!m_dragging)
        return;
    m_to = event->position().toPoint();
    update();
}

void TSharePreview::mouseReleaseEvent(QMouseEvent* event) {
    if (!m_dragging || event->button() != Qt::LeftButton)
        return;
    m_dragging = false;
    m_to = event->position().toPoint();
    // Both sides must span kMinimumArea pixels. A thin drag or a plain click clears any earlier
    // selection instead of keeping it.
    if (std::abs(m_to.x() - m_from.x()) < kMinimumArea || std::abs(m_to.y() - m_from.y()) < kMinimumArea)
        m_selection.reset();
    else
        m_selection = {m_from, m_to};
    update();
}

TfrmNewAppShareSettings::TfrmNewAppShareSettings(std::shared_ptr<platform::ScreenGrabber> grabber, int quality,
                                                 QWidget* parent)
    : QWidget(parent, Qt::Dialog | Qt::WindowStaysOnTopHint), m_grabber(std::move(grabber)) {
    setWindowTitle(tr("Share Screen"));
    auto* columns = new QHBoxLayout(this);
    auto* left = new QVBoxLayout;
    columns->addLayout(left);

    auto* what = new QGroupBox(tr("What to share"), this);
    auto* whatLayout = new QVBoxLayout(what);
    m_desktop = new QRadioButton(tr("Share Desktop"), what);
    m_area = new QRadioButton(tr("Share Screen Area"), what);
    m_desktop->setChecked(true);
    whatLayout->addWidget(m_desktop);
    whatLayout->addWidget(m_area);
    left->addWidget(what);

    m_taskbar = new QCheckBox(tr("Show My Taskbar"), this);
    m_cursor = new QCheckBox(tr("Show My Cursor"), this);
    m_dragContent = new QCheckBox(tr("Show window content while dragging windows."), this);
    m_translucent = new QCheckBox(tr("Capture translucent windows"), this);
    m_border = new QCheckBox(tr("Show a border around the captured area."), this);
    m_taskbar->setChecked(true);
    m_cursor->setChecked(true);
    m_border->setChecked(true);
    // Window managers here keep that choice to themselves: there is no setting to change.
    m_dragContent->setEnabled(false);
    m_dragContent->setToolTip(tr("Your desktop decides how windows are dragged."));
    for (QCheckBox* box : {m_taskbar, m_cursor, m_dragContent, m_translucent, m_border})
        left->addWidget(box);

    m_quality = new QComboBox(this);
    left->addWidget(::ui::buddyLabel(tr("Quality:"), m_quality, this));
    for (const TQualityLevel& level : kQualityLevels)
        m_quality->addItem(::ui::translatedMessage(QString::fromLatin1(level.caption)));
    // A stored level out of range is clamped: with four levels, a stored 9 selects index 3 and -1
    // selects 0.
    m_quality->setCurrentIndex(std::clamp(quality, 0, int(kQualityLevels.size()) - 1));
    left->addWidget(m_quality);
    left->addStretch(1);

    auto* buttons = new QHBoxLayout;
    auto* startButton = new QPushButton(tr("Start"), this);
    auto* cancel = new QPushButton(tr("Cancel"), this);
    startButton->setDefault(true);
    buttons->addWidget(startButton);
    buttons->addWidget(cancel);
    left->addLayout(buttons);

    m_preview = new TSharePreview(this);
    auto* right = new QVBoxLayout;
    right->addWidget(m_preview);
    auto* hint = new QLabel(tr("To share a part of your desktop, choose \"Share Screen Area\" and drag "
                               "over the preview."),
                            this);
    hint->setWordWrap(true);
    hint->setMaximumWidth(kPreviewSize.width());
    right->addWidget(hint);
    right->addStretch(1);
    columns->addLayout(right);

    // Only m_area is connected; because the two radios are exclusive, this one signal fires for a
    // switch in either direction.
    connect(m_area, &QRadioButton::toggled, this, &TfrmNewAppShareSettings::updateControls);
    // The task bar choice changes which rectangle refreshPreview captures, so the preview is
    // redrawn at once.
    connect(m_taskbar, &QCheckBox::toggled, this, &TfrmNewAppShareSettings::refreshPreview);
    connect(m_quality, &QComboBox::currentIndexChanged, this, &TfrmNewAppShareSettings::qualityChanged);
    connect(startButton, &QPushButton::clicked, this, &TfrmNewAppShareSettings::start);
    connect(cancel, &QPushButton::clicked, this, &QWidget::close);
    connect(&m_tmrPreview, &QTimer::timeout, this, &TfrmNewAppShareSettings::refreshPreview);
    // Applies the initial desktop mode: the task bar box enabled, the border box hidden and no
    // selecting.
    updateControls();
}

TfrmNewAppShareSettings::~TfrmNewAppShareSettings() = default;

void TfrmNewAppShareSettings::setSharer(std::int32_t id, const std::string& name) {
    m_sharerId = id;
    m_sharerName = name;
}

TShareChoice TfrmNewAppShareSettings::choice() const {
    TShareChoice c;
    c.area = m_area->isChecked();
    c.showTaskbar = m_taskbar->isChecked();
    c.showCursor = m_cursor->isChecked();
    c.translucent = m_translucent->isChecked();
    c.border = m_border->isChecked();
    c.quality = m_quality->currentIndex();
    if (const auto s = m_preview->selection()) {
        // Preview coordinates are mapped to the screen's size; without a grabber an empty size is
        // passed.
        c.areaRect = areaFromPreview(s->first, s->second, m_grabber ? m_grabber->screen().size() : QSize());
    }
    return c;
}

void TfrmNewAppShareSettings::start() {
    if (!m_grabber)
        return;
    // An empty screen rectangle means nothing can be captured; the grabber's own problem text is
    // shown when it has one, and the dialog stays open.
    if (m_grabber->screen().isEmpty()) {
        ::ui::messageBox(m_grabber->problem().isEmpty() ? tr("The screen cannot be captured.") : m_grabber->problem(),
                         protocol::BoxKind::Warning, protocol::OK, this);
        return;
    }
    const TShareChoice c = choice();
    // buildShareInfo yields either the record or a problem text; on a problem the dialog says so
    // and stays open.
    const auto built = buildShareInfo(c, m_grabber->screen(), m_grabber->workArea(), m_sharerId, m_sharerName);
    if (const auto* problem = std::get_if<QString>(&built)) {
        ::ui::messageBox(*problem, protocol::BoxKind::Warning, protocol::OK, this);
        return;
    }
    // Hiding before the emit also stops the preview timer, through hideEvent.
    hide();
    emit startRequested(std::get<wire::ShareInfo>(built), c);
}

void TfrmNewAppShareSettings::updateControls() {
    const bool area = m_area->isChecked();
    // In area mode the whole screen is always the source, so the task bar choice has no effect
    // there.
    m_taskbar->setEnabled(!area);
    m_border->setVisible(area);
    m_preview->setSelecting(area);
    refreshPreview();
}

// The whole screen, or its work area without the task bar, 24-bit and without the cursor, stretched to fit.
void TfrmNewAppShareSettings::refreshPreview() {
    if (!m_grabber)
        return;
    const QRect source = m_taskbar->isChecked() || m_area->isChecked() ? m_grabber->screen() : m_grabber->workArea();
    if (source.isEmpty())
        return;
    TScreenCapture capture(m_grabber);
    TFrameBitmap picture;
    capture.captureDesktop(picture, source, kPreviewSize, wire::kPixels24, false, false);
    // copy() gives the preview pixels of its own, independent of picture, which is destroyed when
    // this function returns.
    m_preview->setPicture(frameImage(picture).copy());
}

void TfrmNewAppShareSettings::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // Centred the first time; afterwards where the user left it.
    if (!std::exchange(m_placed, true))
        if (const QScreen* screen = QGuiApplication::primaryScreen())
            move(screen->availableGeometry().center() - rect().center());
    // prepare is called on each showing, before the first preview capture.
    if (m_grabber)
        m_grabber->prepare();
    refreshPreview();
    // From here the preview refreshes every kPreviewRefreshMs (one second) until hideEvent stops
    // the timer.
    m_tmrPreview.start(kPreviewRefreshMs);
}

void TfrmNewAppShareSettings::hideEvent(QHideEvent* event) {
    m_tmrPreview.stop();
    QWidget::hideEvent(event);
}

} // namespace appshare::ui
