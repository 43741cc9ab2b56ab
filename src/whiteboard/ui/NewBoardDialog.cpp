/*
 * Builds the new-whiteboard dialog: a title, three kinds (blank, template, image background)
 * selected by radio buttons that switch a stacked page each, initialised from the stored window
 * settings. choice() gathers every page's fields whatever the kind, settings() folds them back
 * into a copy of the stored settings, and accept() hands the choice to newBoardRequest. If that
 * returns a refusal, the dialog shows it as a warning and stays open; otherwise it keeps the
 * request and closes.
 */
#include "whiteboard/ui/NewBoardDialog.h"

#include "protocol/UserPrompt.h"
#include "ui/BuddyLabel.h"
#include "ui/MessageBox.h"
#include "whiteboard/PictureLimits.h"
#include "whiteboard/ui/ColourPicker.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QSpinBox>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace whiteboard::ui {

namespace {

constexpr int kThumbnail = 96;

// An unreadable file gives an empty icon, and its list item still appears by name.
QIcon thumbnail(const QString& file) {
    QImage picture(file);
    if (picture.isNull())
        return {};
    return QIcon(
        QPixmap::fromImage(picture.scaled(kThumbnail, kThumbnail, Qt::KeepAspectRatio, Qt::SmoothTransformation)));
}

} // namespace

TfrmNewBoard::TfrmNewBoard(const TBoardWindowSettings& settings, const QStringList& templates,
                           protocol::UserPrompt& prompt, QWidget* parent)
    : QDialog(parent), m_stored(settings), m_prompt(prompt) {
    setWindowTitle(tr("New Whiteboard"));
    setObjectName(QStringLiteral("frmNewXBoard"));
    chooseImage = [this] {
        return QFileDialog::getOpenFileName(this, tr("Select Image"), QString(),
                                            tr("Pictures (*.png *.jpg *.jpeg *.bmp *.gif *.ico);;All files (*)"));
    };
    auto* layout = new QVBoxLayout(this);
    auto* form = new QFormLayout;
    m_title = new QLineEdit(tr("New Whiteboard"), this);
    form->addRow(tr("Title:"), m_title);
    layout->addLayout(form);

    auto* kinds = new QHBoxLayout;
    m_kinds = new QButtonGroup(this);
    const char* captions[] = {QT_TR_NOOP("Blank Whitebaord "), QT_TR_NOOP("Whiteboard from Template"),
                              QT_TR_NOOP("Whiteboard with an image background")};
    // The button ids 0 to 2 match the page indices and the TNewBoardKind values, so setKind and
    // choice can use one number for all three.
    for (int i = 0; i < 3; ++i) {
        auto* b = new QRadioButton(tr(captions[i]), this);
        m_kinds->addButton(b, i);
        kinds->addWidget(b);
    }
    layout->addLayout(kinds);
    m_pages = new QStackedWidget(this);
    m_pages->addWidget(buildBlankPage());
    m_pages->addWidget(buildTemplatePage(templates));
    m_pages->addWidget(buildImagePage());
    layout->addWidget(m_pages, 1);
    connect(m_kinds, &QButtonGroup::idClicked, m_pages, &QStackedWidget::setCurrentIndex);

    layout->addWidget(::ui::okCancelButtons(this));
    // Has to follow the page setup, because it switches to a page and checks a radio button that
    // must already exist.
    setKind(settings.LatestWbType);
    resize(560, 380);
}

QWidget* TfrmNewBoard::buildBlankPage() {
    auto* page = new QWidget(this);
    auto* form = new QFormLayout(page);
    m_colour = new TColourPicker(tr("Background colour"), page);
    m_colour->setColour(m_stored.XBoardColor);
    m_size = new QComboBox(page);
    m_size->addItems(blankBoardSizeCaptions());
    m_size->setCurrentIndex(m_stored.XBoardSizeIndex);
    m_width = new QSpinBox(page);
    m_height = new QSpinBox(page);
    for (QSpinBox* s : {m_width, m_height}) {
        s->setRange(1, static_cast<int>(kMaxPictureSide));
        s->setSuffix(tr(" px"));
    }
    m_width->setValue(m_stored.XBoardSizeW);
    m_height->setValue(m_stored.XBoardSizeH);
    // Width and height can be edited only while the Size box is on kCustomBoardSize. The direct
    // call below sets their state for the stored size.
    const auto customOnly = [this] {
        const bool custom = m_size->currentIndex() == kCustomBoardSize;
        m_width->setEnabled(custom);
        m_height->setEnabled(custom);
    };
    connect(m_size, &QComboBox::currentIndexChanged, this, customOnly);
    customOnly();
    form->addRow(tr("Background colour:"), m_colour);
    form->addRow(tr("Size:"), m_size);
    form->addRow(tr("Width:"), m_width);
    form->addRow(tr("Height:"), m_height);
    return page;
}

QWidget* TfrmNewBoard::buildTemplatePage(const QStringList& templates) {
    auto* page = new QWidget(this);
    auto* layout = new QVBoxLayout(page);
    m_templates = new QListWidget(page);
    m_templates->setViewMode(QListView::IconMode);
    m_templates->setIconSize(QSize(kThumbnail, kThumbnail));
    m_templates->setResizeMode(QListView::Adjust);
    m_templates->setMovement(QListView::Static);
    m_templates->setSpacing(6);
    m_templates->setAccessibleName(tr("Templates"));
    for (const QString& file : templates) {
        auto* item = new QListWidgetItem(thumbnail(file), QFileInfo(file).completeBaseName(), m_templates);
        item->setData(Qt::UserRole, file);
        item->setToolTip(file);
    }
    // A stored index past the end of the list leaves no template selected.
    if (m_stored.LatestWbTemplateIndex < m_templates->count())
        m_templates->setCurrentRow(m_stored.LatestWbTemplateIndex);
    // A double click goes through the checking accept() below, just like OK.
    connect(m_templates, &QListWidget::itemDoubleClicked, this, &TfrmNewBoard::accept);
    layout->addWidget(m_templates);
    if (templates.isEmpty())
        layout->addWidget(new QLabel(tr("The templates folder holds no pictures."), page));
    return page;
}

QWidget* TfrmNewBoard::buildImagePage() {
    auto* page = new QWidget(this);
    auto* layout = new QVBoxLayout(page);
    auto* pick = new QHBoxLayout;
    auto* select = new QPushButton(tr("Select Image"), page);
    m_imageName = new QLabel(tr("No image selected"), page);
    pick->addWidget(select);
    pick->addWidget(m_imageName, 1);
    layout->addLayout(pick);
    auto* quality = new QHBoxLayout;
    m_quality = new QSlider(Qt::Horizontal, page);
    quality->addWidget(::ui::buddyLabel(tr("Image Quality"), m_quality, page));
    m_quality->setRange(kMinImageQuality, kMaxImageQuality);
    m_quality->setValue(kDefaultImageQuality);
    m_qualityValue = new QLabel(QString::number(kDefaultImageQuality), page);
    // The number beside the slider follows its value.
    connect(m_quality, &QSlider::valueChanged, m_qualityValue, qOverload<int>(&QLabel::setNum));
    quality->addWidget(m_quality, 1);
    quality->addWidget(m_qualityValue);
    layout->addLayout(quality);
    layout->addStretch(1);
    connect(select, &QPushButton::clicked, this, &TfrmNewBoard::selectImage);
    return page;
}

void TfrmNewBoard::setKind(TNewBoardKind kind) {
    const int id = static_cast<int>(kind);
    m_kinds->button(id)->setChecked(true);
    m_pages->setCurrentIndex(id);
}

// A cancelled choice keeps the previous image and title.
void TfrmNewBoard::selectImage() {
    const QString file = chooseImage ? chooseImage() : QString();
    if (file.isEmpty())
        return;
    m_imageFile = file;
    m_imageName->setText(QFileInfo(file).fileName());
    // The picture names the board.
    m_title->setText(titleOfPictureFile(file));
}

TNewBoardChoice TfrmNewBoard::choice() const {
    TNewBoardChoice c;
    // The constructor's setKind always checks a button, so checkedId is one of the kind ids.
    c.kind = static_cast<TNewBoardKind>(m_kinds->checkedId());
    c.title = m_title->text();
    c.colour = m_colour->colour();
    c.sizeIndex = m_size->currentIndex();
    c.customSize = QSize(m_width->value(), m_height->value());
    if (const QListWidgetItem* item = m_templates->currentItem())
        c.templateFile = item->data(Qt::UserRole).toString();
    c.imageFile = m_imageFile;
    c.imageQuality = m_quality->value();
    return c;
}

TBoardWindowSettings TfrmNewBoard::settings() const {
    TBoardWindowSettings s = m_stored;
    const TNewBoardChoice c = choice();
    s.LatestWbType = c.kind;
    s.XBoardColor = c.colour;
    s.XBoardSizeIndex = c.sizeIndex;
    s.XBoardSizeW = c.customSize.width();
    s.XBoardSizeH = c.customSize.height();
    // With no template selected, currentRow is -1, which is stored as 0.
    s.LatestWbTemplateIndex = std::max(m_templates->currentRow(), 0);
    return s;
}

void TfrmNewBoard::accept() {
    auto result = newBoardRequest(choice());
    // On a refusal the dialog stays open after the warning, so the user can correct the entry.
    if (const QString* refusal = std::get_if<QString>(&result)) {
        m_prompt.messageBox(*refusal, protocol::BoxKind::Warning, protocol::OK);
        return;
    }
    m_request = std::get<TNewBoardRequest>(std::move(result));
    QDialog::accept();
}

} // namespace whiteboard::ui
