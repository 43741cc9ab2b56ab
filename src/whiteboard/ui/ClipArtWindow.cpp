/*
 * Shows the clip art library: a combo box of the groups under a root folder, an icon list of the
 * chosen group's pictures, and a preview of the current one. setRoot resolves the root and refills
 * the groups with signals blocked, then shows one group. showGroup fills the list and selects its
 * first picture, which drives the preview and enables or disables Insert. A change of group or
 * folder emits placeChanged with the configured folder rather than the resolved root, and Insert
 * or a double click emits insertRequested with the file path.
 */
#include "whiteboard/ui/ClipArtWindow.h"

#include "ui/BuddyLabel.h"
#include "whiteboard/ClipArt.h"

#include <QComboBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QImageReader>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

namespace whiteboard::ui {

namespace {

constexpr int kThumbnail = 56;
constexpr int kPreview = 160;

// Pictures are read at the size they are shown at, never larger than needed.
QPixmap scaledPicture(const QString& file, int side) {
    // Gives a null pixmap for an unreadable file, so the item or preview shows nothing. Only a
    // larger picture is scaled down: a 200 by 100 picture at side 56 becomes 56 by 28, while a
    // smaller one keeps its own size.
    QImageReader reader(file);
    QImage picture = reader.read();
    if (picture.isNull())
        return {};
    if (picture.width() > side || picture.height() > side)
        picture = picture.scaled(side, side, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    return QPixmap::fromImage(picture);
}

} // namespace

TfrmClipArt::TfrmClipArt(const QString& configuredFolder, const QString& programFolder, const QString& initialGroup,
                         QWidget* parent)
    : QWidget(parent, Qt::Tool), m_programFolder(programFolder) {
    setWindowTitle(tr("Clip Art Library"));
    setObjectName(QStringLiteral("frmClipArt"));
    // The default asks for a folder starting at the current root. Assigning another function
    // replaces the dialog.
    chooseFolder = [this] { return QFileDialog::getExistingDirectory(this, tr("Clip Art Library"), m_root); };
    auto* layout = new QVBoxLayout(this);
    auto* top = new QHBoxLayout;
    m_groups = new QComboBox(this);
    top->addWidget(::ui::buddyLabel(tr("Group:"), m_groups, this));
    top->addWidget(m_groups, 1);
    auto* folder = new QPushButton(tr("Folder..."), this);
    folder->setToolTip(tr("Show the clip art of another folder"));
    top->addWidget(folder);
    layout->addLayout(top);
    auto* middle = new QHBoxLayout;
    m_pictures = new QListWidget(this);
    m_pictures->setViewMode(QListView::IconMode);
    m_pictures->setAccessibleName(tr("Pictures"));
    m_pictures->setIconSize(QSize(kThumbnail, kThumbnail));
    // Room for names of two lines under each picture ("Greater or Equal").
    m_pictures->setGridSize(QSize(kThumbnail + 36, kThumbnail + 40));
    m_pictures->setWordWrap(true);
    m_pictures->setResizeMode(QListView::Adjust);
    m_pictures->setMovement(QListView::Static);
    // Four grid cells of 56 + 36 = 92 pixels, plus 24, give a minimum of 392, enough for at least
    // four columns.
    m_pictures->setMinimumWidth(4 * (kThumbnail + 36) + 24);
    middle->addWidget(m_pictures, 1);
    m_preview = new QLabel(this);
    m_preview->setFixedSize(kPreview, kPreview);
    m_preview->setAlignment(Qt::AlignCenter);
    m_preview->setFrameShape(QFrame::StyledPanel);
    m_preview->setStyleSheet(QStringLiteral("background: white"));
    middle->addWidget(m_preview, 0, Qt::AlignTop);
    layout->addLayout(middle, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    m_insert = new QPushButton(tr("Insert"), this);
    m_insert->setDefault(true);
    auto* close = new QPushButton(tr("Close"), this);
    buttons->addWidget(m_insert);
    buttons->addWidget(close);
    layout->addLayout(buttons);

    connect(m_groups, &QComboBox::currentTextChanged, this, [this](const QString& g) {
        showGroup(g);
        emit placeChanged(m_configured, g);
    });
    connect(m_pictures, &QListWidget::currentItemChanged, this, &TfrmClipArt::showPreview);
    connect(m_pictures, &QListWidget::itemDoubleClicked, this, &TfrmClipArt::insertSelected);
    connect(m_insert, &QPushButton::clicked, this, &TfrmClipArt::insertSelected);
    connect(close, &QPushButton::clicked, this, &QWidget::hide);
    // A cancelled choice changes nothing. Passing the current group name keeps that group selected
    // if the new root has one of the same name.
    connect(folder, &QPushButton::clicked, this, [this] {
        const QString chosen = chooseFolder ? chooseFolder() : QString();
        if (chosen.isEmpty())
            return;
        setRoot(chosen, group());
        emit placeChanged(m_configured, group());
    });
    setRoot(configuredFolder, initialGroup);
    resize(sizeHint().expandedTo(QSize(560, 360)));
}

// m_configured keeps the folder as it was given, while m_root is what clipArtRoot resolves from it
// and the program folder.
void TfrmClipArt::setRoot(const QString& configured, const QString& group) {
    m_configured = configured;
    m_root = clipArtRoot(configured, m_programFolder);
    const QStringList groups = clipArtGroups(m_root);
    {
        // Blocking the combo's signals stops clear() and addItems from each running showGroup and
        // emitting placeChanged while the list is rebuilt.
        const QSignalBlocker block(m_groups);
        m_groups->clear();
        m_groups->addItems(groups);
        // indexOf gives -1 for a group the root lacks, which the max turns into 0, the first
        // group.
        m_groups->setCurrentIndex(std::max<int>(static_cast<int>(groups.indexOf(group)), 0));
    }
    // Called explicitly because the blocked combo emitted no change.
    showGroup(this->group());
}

QString TfrmClipArt::group() const {
    return m_groups->currentText();
}

void TfrmClipArt::showGroup(const QString& group) {
    m_pictures->clear();
    // Each item stores the full path under Qt::UserRole, and selectedFile reads it back from
    // there.
    for (const QString& file : clipArtPictures(m_root, group)) {
        auto* item =
            new QListWidgetItem(QIcon(scaledPicture(file, kThumbnail)), QFileInfo(file).completeBaseName(), m_pictures);
        item->setData(Qt::UserRole, file);
        item->setToolTip(QFileInfo(file).completeBaseName());
    }
    if (m_pictures->count() > 0)
        m_pictures->setCurrentRow(0);
    // Selecting row 0 already updates the preview through currentItemChanged. This call also
    // covers an empty group, clearing the preview and disabling Insert.
    showPreview();
}

QString TfrmClipArt::selectedFile() const {
    const QListWidgetItem* item = m_pictures->currentItem();
    return item ? item->data(Qt::UserRole).toString() : QString();
}

void TfrmClipArt::showPreview() {
    const QString file = selectedFile();
    // The preview is drawn 8 pixels smaller than the 160-pixel label, which leaves a margin inside
    // its frame.
    m_preview->setPixmap(file.isEmpty() ? QPixmap() : scaledPicture(file, kPreview - 8));
    m_insert->setEnabled(!file.isEmpty());
}

void TfrmClipArt::insertSelected() {
    const QString file = selectedFile();
    if (!file.isEmpty())
        emit insertRequested(file);
}

} // namespace whiteboard::ui
