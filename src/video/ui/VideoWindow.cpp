/*
 * The window for one video stream. The constructor puts a picture widget and a message label on a
 * stack inside a bordered holder, with a fixed-height bar below holding the name, a link and a
 * camera button, and then builds a size menu and a camera menu. StartBroadcast or StartViewing
 * takes ownership of a core and sets m_mode, which decides what the link and the camera button do.
 * attach() wires the core's signals to the window through m_endpoint, which points into whichever
 * core the window owns. A close request from the core starts a single-shot timer. closeEvent stops
 * that timer and closes the core.
 */
#include "video/ui/VideoWindow.h"

#include "ui/DrawnIcons.h"
#include "ui/MessageBox.h"
#include "video/ui/VideoPicture.h"

#include <QActionGroup>
#include <QCloseEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QStackedWidget>
#include <QTextDocumentFragment>
#include <QToolButton>
#include <QVBoxLayout>

namespace video::ui {

namespace {

// These two numbers give the header's extras: 2 × kBorder = 20 is kExtraWidth, and kBarHeight + 2
// × kBorder = 30 + 20 = 50 is kExtraHeight.
constexpr int kBarHeight = 30;
constexpr int kBorder = 10;
const QColor kAlertText(0xff, 0x4d, 0x4d);

// Each client size is the picture size in its caption plus the extras. For example, 80 x 60 gives
// 100 x 110, and 160 x 120 gives 180 x 170.
struct SizeItem {
    const char* caption;
    QSize client; ///< empty: the stream's own size
};
// The order matters. The first item (Original Size) is checked at start, and the streamSizeChanged
// handler tests it as actions().front().
constexpr SizeItem kSizeItems[] = {
    {QT_TRANSLATE_NOOP("video::ui::TfrmVideo", "Original Size"), {}},
    {QT_TRANSLATE_NOOP("video::ui::TfrmVideo", "Very Small (80 x 60)"), {100, 110}},
    {QT_TRANSLATE_NOOP("video::ui::TfrmVideo", "Small Size (160 x 120)"), {180, 170}},
    {QT_TRANSLATE_NOOP("video::ui::TfrmVideo", "Middle Size (320 x 240)"), {340, 290}},
    {QT_TRANSLATE_NOOP("video::ui::TfrmVideo", "Large Size (640 x 480)"), {660, 530}},
};
// This is the same client size as the "Very Small" item, which holds an 80 x 60 picture.
constexpr QSize kSmallerPreview(100, 110);
// Below this client width the name and the link are hidden. The 100-wide Very Small window hides
// them, and the 180-wide Small window shows them.
constexpr int kBarTextMinWidth = 140;

// The camera shape is drawn in 16 units and scaled by size / 16 to fill the 20-pixel icon.
QIcon cameraIcon(const QColor& colour, const QColor& line) {
    return ::ui::drawnIcon(20, [colour, line](QPainter& p, qreal size) {
        p.scale(size / 16, size / 16);
        ::ui::paintCamera(p, colour, line, Qt::white);
    });
}

// The participant's name, cut with an ellipsis where the bar is too narrow for it.
class TElidedLabel final : public QLabel {
public:
    // The Ignored horizontal policy lets the bar squeeze the label below the width of its text, so
    // paintEvent elides the name instead of the layout widening the bar.
    TElidedLabel() { setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred); }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setPen(palette().color(QPalette::WindowText));
        // Elision is recomputed on every paint from the current contents width, so a resize
        // re-cuts the name.
        const QString shown = fontMetrics().elidedText(text(), Qt::ElideRight, contentsRect().width());
        p.drawText(contentsRect(), Qt::AlignLeft | Qt::AlignVCenter, shown);
    }
};

// The text is escaped before it goes into the anchor. The href is only a placeholder, because the
// activation handler ignores the target.
QString link(const QString& text) {
    return QStringLiteral("<a href=\"#\" style=\"color:#1a4fa0;\">%1</a>").arg(text.toHtmlEscaped());
}

} // namespace

// With WA_DeleteOnClose every close also deletes the window, so any stored pointer to it must be
// dropped on destroyed.
TfrmVideo::TfrmVideo(QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::WindowStaysOnTopHint | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::WindowCloseButtonHint),
      m_stage(new QStackedWidget), m_picture(new TVideoPicture), m_message(new QLabel), m_name(new TElidedLabel),
      m_link(new QLabel), m_camera(new QToolButton) {
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(tr("Video Window"));
    setAutoFillBackground(true);
    QPalette white = palette();
    white.setColor(QPalette::Window, Qt::white);
    setPalette(white);

    m_message->setWordWrap(true);
    m_message->setAlignment(Qt::AlignCenter);
    m_message->setMargin(6);
    // Plain text keeps message text from being read as markup.
    m_message->setTextFormat(Qt::PlainText);
    m_message->setAutoFillBackground(true);
    // The picture is added first, so it is on the stage until a message brings the label forward.
    m_stage->addWidget(m_picture);
    m_stage->addWidget(m_message);

    auto* holder = new QWidget;
    auto* holderLayout = new QVBoxLayout(holder);
    holderLayout->setContentsMargins(kBorder, kBorder, kBorder, kBorder);
    holderLayout->addWidget(m_stage);

    m_link->setTextFormat(Qt::RichText);
    m_link->setTextInteractionFlags(Qt::LinksAccessibleByMouse);
    m_camera->setAutoRaise(true);
    m_camera->setIconSize(QSize(20, 20));
    m_camera->setFixedSize(26, 26);
    m_camera->setAccessibleName(tr("Camera Menu"));
    // The button stays hidden until StartBroadcast or StartViewing gives it its red or blue icon.
    m_camera->hide();
    auto* bar = new QWidget;
    bar->setFixedHeight(kBarHeight);
    auto* barLayout = new QHBoxLayout(bar);
    barLayout->setContentsMargins(kBorder, 0, 4, 2);
    barLayout->setSpacing(4);
    barLayout->addWidget(m_name, 1);
    barLayout->addWidget(m_link);
    barLayout->addWidget(m_camera);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(holder, 1);
    layout->addWidget(bar);

    buildMenus();
    m_tmrClose.setSingleShot(true);
    m_tmrClose.setTimerType(Qt::PreciseTimer);
    m_tmrClose.setInterval(kCloseDelayMs);
    // closeRequested only starts this timer, so the window closes kCloseDelayMs (2.5 s) later.
    // closing() is true meanwhile.
    connect(&m_tmrClose, &QTimer::timeout, this, &QWidget::close);
    // The broadcaster's link reads "Stop", so activating it closes the window. In any other mode
    // it opens the size menu.
    connect(m_link, &QLabel::linkActivated, this, [this] {
        if (m_mode == Mode::Broadcaster)
            close();
        else
            openMenuAtLink(m_sizeMenu);
    });
    // The broadcaster gets the camera menu. A viewer, or a window not yet started, gets the size
    // menu.
    connect(m_camera, &QToolButton::clicked, this,
            [this] { openMenuAtLink(m_mode == Mode::Broadcaster ? m_cameraMenu : m_sizeMenu); });
    m_link->setText(link(tr("Window Size")));
    // The starting client size is 180 x 170, a 160 x 120 picture.
    setClientSize(QSize(160 + kExtraWidth, 120 + kExtraHeight));
}

TfrmVideo::~TfrmVideo() = default;

void TfrmVideo::buildMenus() {
    m_sizeMenu = new QMenu(this);
    // The group is exclusive by default, so exactly one size stays checked. Each action carries
    // its client size as data.
    m_sizes = new QActionGroup(this);
    for (const SizeItem& item : kSizeItems) {
        QAction* a = m_sizeMenu->addAction(tr(item.caption));
        a->setCheckable(true);
        a->setData(item.client);
        m_sizes->addAction(a);
    }
    m_sizes->actions().front()->setChecked(true);
    connect(m_sizes, &QActionGroup::triggered, this, [this](QAction* a) {
        // An empty size marks Original Size, which follows the stream instead of using a fixed
        // size.
        if (a->data().toSize().isEmpty())
            originalSize();
        else
            setClientSize(a->data().toSize());
    });
    m_sizeMenu->addSeparator();
    connect(m_sizeMenu->addAction(tr("Close")), &QAction::triggered, this, &QWidget::close);

    m_cameraMenu = new QMenu(this);
    connect(m_cameraMenu->addAction(tr("Settings")), &QAction::triggered, this, &TfrmVideo::settingsRequested);
    connect(m_cameraMenu->addAction(tr("Make the preview window smaller")), &QAction::triggered, this,
            [this] { setClientSize(kSmallerPreview); });
    connect(m_cameraMenu->addAction(tr("Restore the original size")), &QAction::triggered, this,
            &TfrmVideo::originalSize);
}

void TfrmVideo::openMenuAtLink(QMenu* menu) {
    menu->popup(m_link->mapToGlobal(QPoint(0, m_link->height())));
}

void TfrmVideo::setNameLabel(const QString& name) {
    m_name->setText(name);
    // The bar of a small window elides the name; the whole name stays a hover away.
    m_name->setToolTip(name);
}

QString TfrmVideo::nameLabel() const {
    return m_name->text();
}

QString TfrmVideo::linkText() const {
    // The label holds HTML. Parsing it and taking the plain text yields only the visible words,
    // such as "Stop".
    return QTextDocumentFragment::fromHtml(m_link->text()).toPlainText();
}

bool TfrmVideo::messageShown() const {
    return m_stage->currentWidget() == m_message;
}

QString TfrmVideo::messageText() const {
    return m_message->text();
}

// A very narrow window keeps only the camera button, which opens the same menu.
void TfrmVideo::setClientSize(QSize size) {
    // A fixed size means the user cannot drag the window to another size; only menu choices and
    // stream sizes change it.
    setFixedSize(size);
    m_name->setVisible(size.width() >= kBarTextMinWidth);
    m_link->setVisible(size.width() >= kBarTextMinWidth);
}

void TfrmVideo::originalSize() {
    // Nothing changes without a core or while the stream size is still empty. A 320 x 240 stream
    // gives 340 x 290.
    const QSize stream = m_endpoint ? m_endpoint->streamSize() : QSize();
    if (!stream.isEmpty())
        setClientSize(stream + QSize(kExtraWidth, kExtraHeight));
}

// m_endpoint does not own the core; it points into m_broadcast or m_viewer, so it is only set
// after that unique_ptr holds the core. The connections use this as their context, so they end
// with the window.
void TfrmVideo::attach(TVideoEndpoint& endpoint) {
    m_endpoint = &endpoint;
    connect(&endpoint, &TVideoEndpoint::videoMessage, this, &TfrmVideo::ShowVideoMessage);
    connect(&endpoint, &TVideoEndpoint::closeRequested, this, [this] { m_tmrClose.start(); });
    connect(&endpoint, &TVideoEndpoint::settingsRequested, this, &TfrmVideo::settingsRequested);
    connect(&endpoint, &TVideoEndpoint::pictureChanged, this, [this] { m_picture->setPicture(m_endpoint->picture()); });
    connect(&endpoint, &TVideoEndpoint::streamSizeChanged, this, [this] {
        // The window follows a new stream size only while Original Size is the checked choice.
        if (m_sizes->actions().front()->isChecked())
            originalSize();
    });
}

void TfrmVideo::StartBroadcast(std::unique_ptr<TVideoBroadcast> broadcast) {
    m_mode = Mode::Broadcaster;
    m_broadcast = std::move(broadcast);
    m_camera->setIcon(cameraIcon(::ui::palette::kRed, ::ui::palette::kRedDark));
    m_camera->show();
    setWindowTitle(tr("Video Preview"));
    // The window is sized from the configured frame size. For example, 160 x 120 gives 180 x 170.
    setClientSize(
        QSize(m_broadcast->settings().frameWidth + kExtraWidth, m_broadcast->settings().frameHeight + kExtraHeight));
    m_link->setText(link(tr("Stop")));
    // attach() runs before the core starts, so any signal emitted while starting already reaches
    // the window.
    attach(*m_broadcast);
    m_broadcast->StartBroadcast();
}

void TfrmVideo::StartViewing(std::unique_ptr<TVideoViewer> viewer) {
    m_mode = Mode::Viewer;
    m_viewer = std::move(viewer);
    attach(*m_viewer);
    m_camera->setIcon(cameraIcon(::ui::palette::kBlue, ::ui::palette::kSteelDark));
    m_camera->show();
    setWindowTitle(tr("Live Video"));
    // A viewer keeps its current size. The streamSizeChanged handler resizes it once the stream
    // size is known and Original Size is still checked.
    m_viewer->StartViewing();
}

void TfrmVideo::ShowVideoMessage(int kind, const QString& text) {
    // An int outside the four kinds matches no case and leaves the window unchanged.
    switch (static_cast<TVideoMessageKind>(kind)) {
    case TVideoMessageKind::Text:
    case TVideoMessageKind::Alert: {
        m_alert = kind == int(TVideoMessageKind::Alert);
        m_message->setText(::ui::translatedMessage(text));
        QPalette p = m_message->palette();
        // The message panel takes the picture's background colour, so switching between them keeps
        // the same backdrop.
        p.setColor(QPalette::Window, QColor::fromRgb(TVideoPicture::kBackground));
        p.setColor(QPalette::WindowText, m_alert ? kAlertText : QColor(Qt::white));
        m_message->setPalette(p);
        m_stage->setCurrentWidget(m_message);
        break;
    }
    case TVideoMessageKind::Label:
        m_stage->setCurrentWidget(m_picture);
        m_picture->setLabel(::ui::translatedMessage(text));
        m_picture->setLabelVisible(true);
        break;
    case TVideoMessageKind::Picture:
        m_stage->setCurrentWidget(m_picture);
        m_picture->setLabelVisible(false);
        break;
    }
}

void TfrmVideo::closeEvent(QCloseEvent* event) {
    // Any pending timed close is cancelled, because this close has already begun.
    m_tmrClose.stop();
    // The core is closed on every way out: the Stop link, the menu's Close, the timer and the
    // title bar.
    if (m_endpoint)
        m_endpoint->close();
    event->accept();
}

} // namespace video::ui
