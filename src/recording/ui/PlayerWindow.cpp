/*
 * Builds the frameless, always-on-top player window and wires it to a TPlayback. The hidden search
 * panel, the caption bar and the controls are stacked top to bottom. Toolbar actions, the close
 * button and the track call playback slots, and playback signals update the track, labels,
 * buttons, caption and download bar. Search reads the playback's TSearchIndex and seeks when a hit
 * is clicked. The window moves through an event filter on its caption, refuses ordinary closes in
 * favour of stopAndExit, and opens a TExportDialog for video export.
 */
#include "recording/ui/PlayerWindow.h"

#include "platform/audio/AudioBackend.h"
#include "recording/Playback.h"
#include "recording/PlayerDisplay.h"
#include "recording/ui/ExportDialog.h"
#include "recording/ui/PlayerTrack.h"
#include "recording/ui/RecordingIcons.h"
#include "ui/DrawnIcons.h"
#include "ui/MessageBox.h"

#include <QAction>
#include <QCloseEvent>
#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMouseEvent>
#include <QScreen>
#include <QSlider>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace recording::ui {

namespace {

constexpr int kSearchHeight = 190;
constexpr int kSearchRefreshMs = 1000;

// Every kind has a word; the empty result only covers a value outside the enum.
QString kindWord(protocol::SearchText::Kind kind) {
    switch (kind) {
    case protocol::SearchText::Kind::ChatLine:
        return TfrmPlayer::tr("Chat");
    case protocol::SearchText::Kind::Note:
        return TfrmPlayer::tr("Note");
    case protocol::SearchText::Kind::BoardTitle:
        return TfrmPlayer::tr("Board");
    case protocol::SearchText::Kind::BoardText:
        return TfrmPlayer::tr("Board text");
    case protocol::SearchText::Kind::SlideTitle:
        return TfrmPlayer::tr("Slide");
    }
    return {};
}

QLabel* smallLabel(const QString& text, const char* name, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    label->setObjectName(QString::fromLatin1(name));
    QFont f = label->font();
    // The font is one point smaller but never below 7. For example, 9 becomes 8 and 7.5 becomes 7.
    f.setPointSizeF(std::max(7.0, f.pointSizeF() - 1));
    label->setFont(f);
    return label;
}

// The statuses playback reports, in English as the cores hand them over.
constexpr const char* kStatuses[] = {"STOPPED", "PAUSED", "PLAYING", "FAST MODE", "Buffering"};

// Room for the widest status of the user's language, in bold as it is shown.
int statusWidth(QFont font) {
    // The widths are measured in bold because showStatus shows the status in bold.
    font.setBold(true);
    const QFontMetrics metrics(font);
    // The width starts from 64 px, and each translated status adds 2 px of slack.
    int widest = 64;
    for (const char* status : kStatuses)
        widest = std::max(widest, metrics.horizontalAdvance(::ui::translatedMessage(QString::fromLatin1(status))) + 2);
    return widest;
}

// The colour is chosen from the untranslated status, so it holds in every language; STOPPED,
// PAUSED and anything unknown get slate.
QString statusColour(const QString& status) {
    if (status == u"PLAYING")
        return ::ui::palette::kGreenDark.name();
    if (status == u"FAST MODE")
        return ::ui::palette::kBlue.name();
    if (status == u"Buffering")
        return ::ui::palette::kRed.name();
    return ::ui::palette::kSlate.name();
}

} // namespace

// As a frameless tool window it has no system title bar; the caption built below stands in for it.
TfrmPlayer::TfrmPlayer(TPlayback& playback, std::shared_ptr<platform::AudioBackend> audio, int playbackDeviceId,
                       QWidget* parent)
    : QWidget(parent, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint), m_playback(playback),
      m_audio(std::move(audio)), m_deviceId(playbackDeviceId) {
    setObjectName(QStringLiteral("frmPlayer"));
    setWindowTitle(tr("Aulora Live Player"));
    setAttribute(Qt::WA_StyledBackground);
    setStyleSheet(QStringLiteral("QWidget#frmPlayer { background: white; border: 1px solid #5b7fb5; }"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(1, 1, 1, 1);
    layout->setSpacing(0);
    // The search panel goes first so that it sits above the caption; showSearch then grows the
    // window upwards.
    layout->addWidget(buildSearch());
    layout->addWidget(buildCaption());
    layout->addWidget(buildControls());
    // A longer language may need more than the usual width.
    m_width = std::max(kWidth, minimumSizeHint().width());
    setFixedSize(m_width, kHeight);
    // The connections need the widgets the build functions made, so they come last.
    connectPlayback();
    connectSearch();
}

TfrmPlayer::~TfrmPlayer() = default;

QWidget* TfrmPlayer::buildCaption() {
    auto* bar = new QWidget(this);
    bar->setObjectName(QStringLiteral("playerCaption"));
    bar->setAttribute(Qt::WA_StyledBackground);
    bar->setStyleSheet(QStringLiteral("QWidget#playerCaption { background: qlineargradient(x1:0, y1:0, x2:0, y2:1, "
                                      "stop:0 #6d90c4, stop:1 #34507a); } QLabel { color: white; }"));
    bar->setFixedHeight(17);
    bar->setCursor(Qt::SizeAllCursor);
    m_caption = smallLabel(tr("Aulora Live Player"), "playerCaptionText", bar);
    QFont bold = m_caption->font();
    bold.setBold(true);
    m_caption->setFont(bold);
    m_close = new QToolButton(bar);
    m_close->setObjectName(QStringLiteral("playerClose"));
    m_close->setIcon(icons::close());
    m_close->setAutoRaise(true);
    m_close->setToolTip(tr("Stop and exit"));
    m_close->setAccessibleName(tr("Stop and exit"));
    m_close->setFixedSize(17, 15);
    m_close->setCursor(Qt::ArrowCursor);
    auto* row = new QHBoxLayout(bar);
    row->setContentsMargins(6, 0, 1, 0);
    row->addWidget(m_caption, 1);
    row->addWidget(m_close);
    // Both the bar and its label are filtered, so a press on either starts a move. The close
    // button is not filtered and keeps its clicks.
    bar->installEventFilter(this);
    m_caption->installEventFilter(this);
    return bar;
}

QWidget* TfrmPlayer::buildControls() {
    auto* panel = new QWidget(this);
    auto* column = new QVBoxLayout(panel);
    column->setContentsMargins(6, 0, 6, 2);
    column->setSpacing(1);
    m_download = new TDownloadBar(panel);
    m_track = new TPlayerTrack(panel);
    column->addWidget(m_download);
    column->addWidget(m_track);

    auto* tools = new QToolBar(panel);
    tools->setIconSize(QSize(14, 14));
    tools->setStyleSheet(QStringLiteral("QToolBar { border: 0; padding: 0; spacing: 1px; }"));
    m_play = tools->addAction(icons::play(), tr("Start Playing"));
    m_pause = tools->addAction(icons::pause(), tr("Pause"));
    tools->addSeparator();
    m_stop = tools->addAction(icons::stop(), tr("Stop and exit"));
    tools->addSeparator();
    m_fullScreen = tools->addAction(icons::fullScreen(), tr("Full Screen"));
    m_fullScreen->setCheckable(true);
    m_search = tools->addAction(icons::search(), tr("Search the recording"));
    m_search->setCheckable(true);
    m_export = tools->addAction(icons::exportVideo(), tr("Export to Video..."));
    m_export->setObjectName(QStringLiteral("acExportVideo"));
    // Export stays off until downloadProgress reports the whole recording.
    m_export->setEnabled(false);
    m_play->setObjectName(QStringLiteral("acPlay"));
    m_pause->setObjectName(QStringLiteral("acPlay_Pause"));
    m_stop->setObjectName(QStringLiteral("acPlay_Stop"));
    // Pause is enabled only once playingChanged reports playback.
    m_pause->setEnabled(false);

    m_volume = new QSlider(Qt::Horizontal, panel);
    m_volume->setObjectName(QStringLiteral("volumeSlider"));
    // The range matches the 16-bit value handed to setSpeakerVolume.
    m_volume->setRange(0, 65535);
    m_volume->setFixedWidth(70);
    m_progress = smallLabel(QStringLiteral("0 %"), "progressText", panel);
    m_clock = smallLabel(QStringLiteral("0:00:000"), "clockText", panel);
    m_status = smallLabel(::ui::translatedMessage(QStringLiteral("STOPPED")), "statusText", panel);
    // Room for the widest status is reserved, so the row does not shift as the status changes.
    m_status->setMinimumWidth(statusWidth(m_status->font()));
    m_status->setAlignment(Qt::AlignRight | Qt::AlignVCenter);

    auto* row = new QHBoxLayout;
    row->setSpacing(4);
    row->addWidget(tools);
    row->addStretch(1);
    QLabel* volume = smallLabel(tr("Volume"), "volumeCaption", panel);
    volume->setBuddy(m_volume);
    row->addWidget(volume);
    row->addWidget(m_volume);
    column->addLayout(row);
    auto* bottom = new QHBoxLayout;
    bottom->setSpacing(6);
    bottom->addWidget(smallLabel(tr("Progress"), "progressCaption", panel));
    bottom->addWidget(m_progress);
    bottom->addStretch(1);
    bottom->addWidget(m_clock);
    bottom->addWidget(m_status);
    column->addLayout(bottom);
    return panel;
}

QWidget* TfrmPlayer::buildSearch() {
    m_searchPanel = new QWidget(this);
    m_searchPanel->setObjectName(QStringLiteral("searchPanel"));
    auto* column = new QVBoxLayout(m_searchPanel);
    column->setContentsMargins(6, 6, 6, 4);
    column->setSpacing(3);
    m_searchBox = new QLineEdit(m_searchPanel);
    m_searchBox->setObjectName(QStringLiteral("searchBox"));
    m_searchBox->setPlaceholderText(tr("Search chat, notes, boards and slides"));
    m_searchBox->setAccessibleName(tr("Search the recording"));
    m_searchBox->setClearButtonEnabled(true);
    m_results = new QListWidget(m_searchPanel);
    m_results->setObjectName(QStringLiteral("searchResults"));
    m_results->setAccessibleName(tr("Places found"));
    m_results->setUniformItemSizes(true);
    column->addWidget(m_searchBox);
    column->addWidget(m_results, 1);
    m_searchPanel->setFixedHeight(kSearchHeight);
    m_searchPanel->hide();
    return m_searchPanel;
}

void TfrmPlayer::connectSearch() {
    // The timer is a child of the search panel and goes away with it.
    auto* refresh = new QTimer(m_searchPanel);
    refresh->setInterval(kSearchRefreshMs);
    // Over a recording still arriving, the hits grow while the panel is open.
    connect(refresh, &QTimer::timeout, this, [this] {
        const TSearchIndex* index = m_playback.searchIndex();
        // With no index or a complete one the hits cannot change, so the search is not rerun.
        if (index && !index->complete())
            runSearch();
    });
    // The timer runs only while the search action is checked.
    connect(m_search, &QAction::toggled, refresh, [refresh](bool on) { on ? refresh->start() : refresh->stop(); });
    connect(m_searchBox, &QLineEdit::textChanged, this, &TfrmPlayer::runSearch);
    connect(m_results, &QListWidget::itemClicked, this,
            [this](QListWidgetItem* item) { m_playback.requestSeek(item->data(Qt::UserRole).toUInt()); });
    connect(m_search, &QAction::toggled, this, &TfrmPlayer::showSearch);
}

void TfrmPlayer::connectPlayback() {
    TPlayback& p = m_playback;
    connect(m_play, &QAction::triggered, &p, &TPlayback::play);
    connect(m_pause, &QAction::triggered, &p, &TPlayback::pauseOrResume);
    connect(m_stop, &QAction::triggered, &p, &TPlayback::stopAndExit);
    connect(m_close, &QToolButton::clicked, &p, &TPlayback::stopAndExit);
    connect(m_fullScreen, &QAction::toggled, this, &TfrmPlayer::fullScreenToggled);
    connect(m_export, &QAction::triggered, this, &TfrmPlayer::exportToVideo);
    connect(m_track, &TPlayerTrack::seekRequested, &p, &TPlayback::requestSeek);
    connect(&p, &TPlayback::opened, this, [this] {
        m_track->setRecordCount(m_playback.recordCount());
        m_progress->setText(QStringLiteral("0 %"));
        m_clock->setText(QStringLiteral("0:00:00"));
        // Without a backend, or when it reports no volume for the device, the slider is disabled.
        // Because it is enabled before setValue, the reported value also passes through the
        // handler below.
        const auto volume = m_audio ? m_audio->speakerVolume(m_deviceId) : std::nullopt;
        m_volume->setEnabled(volume.has_value());
        if (volume)
            m_volume->setValue(*volume);
        showAtCorner();
    });
    connect(m_volume, &QSlider::valueChanged, this, [this](int value) {
        // Changes made while the slider is disabled are not sent to the backend.
        if (m_audio && m_volume->isEnabled())
            m_audio->setSpeakerVolume(m_deviceId, static_cast<std::uint16_t>(value));
    });
    connect(&p, &TPlayback::positionChanged, this, [this](std::uint32_t index, bool fromSeek, std::uint32_t target) {
        // During a seek the slider sits at the seek's target while the fill follows the record
        // actually played.
        m_track->setPosition(index, fromSeek ? target : index);
        m_progress->setText(recording::progressText(index, m_playback.recordCount()));
    });
    connect(&p, &TPlayback::clockChanged, m_clock, &QLabel::setText);
    connect(&p, &TPlayback::statusChanged, this, &TfrmPlayer::showStatus);
    connect(&p, &TPlayback::playingChanged, this, [this](bool playing) {
        m_play->setEnabled(!playing);
        m_pause->setEnabled(playing);
    });
    connect(&p, &TPlayback::downloadProgress, this, [this](qint64 total, qint64 done) {
        m_caption->setText(playerCaption(total, done));
        // A recording still arriving would be exported only as far as it has come.
        m_export->setEnabled(done == total);
        // When downloadPercent gives no value, the download bar keeps its last percentage.
        if (const auto percent = downloadPercent(total, done))
            m_download->setPercent(*percent);
    });
    connect(&p, &TPlayback::stopping, this, [this] {
        // From here on, closeEvent accepts instead of asking playback to stop.
        m_closing = true;
        m_caption->setText(tr("Aulora Live Player - Stopping..."));
    });
    connect(&p, &TPlayback::ended, this, [this] {
        m_track->setFull();
        // One of one gives the same text as the last of all records.
        m_progress->setText(recording::progressText(1, 1));
    });
}

void TfrmPlayer::exportToVideo() {
    const QString suggested = TExportDialog::suggestedName(m_playback.fileName(), m_playback.link());
    // When m_chooseVideo is set it replaces the save dialog; an empty answer from either cancels.
    QString video = m_chooseVideo
                        ? m_chooseVideo(suggested)
                        : QFileDialog::getSaveFileName(this, tr("Export to Video"), suggested, tr("MP4 video (*.mp4)"));
    if (video.isEmpty())
        return;
    // A name without a suffix gets ".mp4". For example, "talk" becomes "talk.mp4", while
    // "talk.mkv" is kept as it is.
    if (QFileInfo(video).suffix().isEmpty())
        video += QStringLiteral(".mp4");
    // The dialog is a child of this window and deletes itself on close; its destructor stops an
    // exporter that is still running. It is shown before the export starts, so the first progress
    // lines have somewhere to go.
    auto* dialog = new TExportDialog(m_playback.fileName(), video, this, m_exportProgram);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->show();
    dialog->start();
}

void TfrmPlayer::showStatus(const QString& status) {
    m_status->setText(::ui::translatedMessage(status));
    // The text is translated, but the colour is looked up from the status as playback sent it.
    m_status->setStyleSheet(QStringLiteral("color: %1; font-weight: bold;").arg(statusColour(status)));
}

void TfrmPlayer::showSearch(bool on) {
    const QRect before = geometry();
    m_searchPanel->setVisible(on);
    // For example, with the search open the height is kHeight plus 190.
    const int height = kHeight + (on ? kSearchHeight : 0);
    setFixedSize(m_width, height);
    // The window grows upwards: its bottom edge stays where it is.
    move(before.left(), before.bottom() + 1 - height);
    if (on) {
        m_searchBox->setFocus();
        runSearch();
    }
}

void TfrmPlayer::runSearch() {
    // The list is cleared first, so with no index it stays empty.
    m_results->clear();
    const TSearchIndex* index = m_playback.searchIndex();
    if (!index)
        return;
    for (const TSearchHit& hit : index->search(m_searchBox->text())) {
        auto* item =
            new QListWidgetItem(QStringLiteral("%1  %2: %3").arg(hit.clock, kindWord(hit.kind), hit.text.simplified()));
        item->setData(Qt::UserRole, hit.index);
        item->setToolTip(hit.text);
        m_results->addItem(item);
    }
}

void TfrmPlayer::showAtCorner() {
    // The window is placed before it is shown so that it appears in the corner at once.
    placeAtCorner();
    show();
    raise();
}

void TfrmPlayer::placeAtCorner() {
    const QScreen* screen = this->screen();
    if (!screen)
        return;
    const QRect area = screen->availableGeometry();
    // right() and bottom() are inclusive, hence the +1 that puts the window flush with the
    // bottom-right corner of the screen's available area.
    move(area.right() + 1 - width(), area.bottom() + 1 - height());
}

QString TfrmPlayer::captionText() const {
    return m_caption->text();
}
QString TfrmPlayer::progressText() const {
    return m_progress->text();
}
QString TfrmPlayer::clockText() const {
    return m_clock->text();
}
QString TfrmPlayer::statusText() const {
    return m_status->text();
}

// The window closes only through Stop and exit, which ends the program.
void TfrmPlayer::closeEvent(QCloseEvent* event) {
    // m_closing is set by the stopping signal, so only a close that follows Stop and exit is
    // accepted.
    if (m_closing) {
        event->accept();
        return;
    }
    // Any other close, such as one from the system, is refused and turned into stopAndExit, which
    // emits stopping before the program ends.
    event->ignore();
    m_playback.stopAndExit();
}

// Dragging the caption bar with the left button moves the window.
bool TfrmPlayer::eventFilter(QObject* watched, QEvent* event) {
    switch (event->type()) {
    case QEvent::MouseButtonPress: {
        auto* e = static_cast<QMouseEvent*>(event);
        if (e->button() != Qt::LeftButton)
            break;
        m_moving = true;
        // The offset of the press inside the frame is kept, so the window moves with the pointer
        // instead of jumping its corner to it.
        m_grab = e->globalPosition().toPoint() - frameGeometry().topLeft();
        // The press and the moves of a drag are consumed, so the caption and bar do not also react
        // to them.
        return true;
    }
    case QEvent::MouseMove:
        if (m_moving) {
            move(static_cast<QMouseEvent*>(event)->globalPosition().toPoint() - m_grab);
            return true;
        }
        break;
    case QEvent::MouseButtonRelease:
        // A release of any button ends the move and is passed on.
        m_moving = false;
        break;
    default:
        break;
    }
    return QWidget::eventFilter(watched, event);
}

} // namespace recording::ui
