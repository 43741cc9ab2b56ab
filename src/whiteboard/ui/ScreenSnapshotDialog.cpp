/*
 * Builds the snapshot dialog from a stored TCaptureChoice and reads it back through choice(), and
 * runs TAreaPicker, a frameless modal window showing a still desktop picture on which the user
 * drags a rectangle. The picker's only state is two points and a dragging flag, set by the mouse
 * handlers. selection() turns the points into a normalized rectangle clipped to the window;
 * paintEvent draws from it, and area() keeps it only when it is wider and taller than one pixel.
 * pick() sizes the window to the picture, so window coordinates are picture pixels, and returns
 * area() only after an accepted exec().
 */
#include "whiteboard/ui/ScreenSnapshotDialog.h"

#include "ui/MessageBox.h"
#include "whiteboard/NewBoardRequest.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QRadioButton>
#include <QSlider>
#include <QVBoxLayout>

namespace whiteboard::ui {

TfrmScreenSnapshot::TfrmScreenSnapshot(const TCaptureChoice& initial, QWidget* parent) : QDialog(parent) {
    setWindowTitle(tr("Take a Screen Snapshot"));
    setObjectName(QStringLiteral("frmScreenSnapshot"));
    auto* layout = new QVBoxLayout(this);
    m_types = new QButtonGroup(this);
    // Marked for translation here and translated by tr() in the loop; a caption's index becomes
    // its button id, which is the TCaptureType value that choice() casts back.
    const char* captions[] = {QT_TR_NOOP("Capture the entire desktop"), QT_TR_NOOP("Capture a screen area"),
                              QT_TR_NOOP("Capture the topmost window")};
    for (int i = 0; i < 3; ++i) {
        auto* b = new QRadioButton(tr(captions[i]), this);
        m_types->addButton(b, i);
        layout->addWidget(b);
    }
    // The button id is the enum's value, so initial.type must be one of the three ids given above
    // for button() to find a button.
    m_types->button(static_cast<int>(initial.type))->setChecked(true);
    m_hide = new QCheckBox(tr("Hide Aulora Live before capturing"), this);
    m_hide->setChecked(initial.hideProgram);
    m_wait = new QCheckBox(tr("Wait for 10 seconds before capture"), this);
    m_wait->setChecked(initial.wait10Seconds);
    m_newBoard = new QCheckBox(tr("Place the captured image as a slide on a new whiteboard"), this);
    m_newBoard->setChecked(initial.newBoard);
    for (QCheckBox* c : {m_hide, m_wait, m_newBoard})
        layout->addWidget(c);

    m_newBoardPanel = new QWidget(this);
    auto* form = new QFormLayout(m_newBoardPanel);
    // The 20-pixel left margin indents the title and quality rows under the check box they belong
    // to.
    form->setContentsMargins(20, 0, 0, 0);
    m_title = new QLineEdit(initial.title, m_newBoardPanel);
    m_quality = new QSlider(Qt::Horizontal, m_newBoardPanel);
    m_quality->setRange(kMinImageQuality, kMaxImageQuality);
    m_quality->setValue(initial.quality);
    m_quality->setAccessibleName(tr("Image Quality"));
    auto* value = new QLabel(QString::number(initial.quality), m_newBoardPanel);
    // qOverload picks setNum(int), since QLabel::setNum is also overloaded for double; the label
    // follows every slider move.
    connect(m_quality, &QSlider::valueChanged, value, qOverload<int>(&QLabel::setNum));
    auto* quality = new QHBoxLayout;
    quality->addWidget(m_quality, 1);
    quality->addWidget(value);
    form->addRow(tr("Title:"), m_title);
    form->addRow(tr("Image Quality"), quality);
    layout->addWidget(m_newBoardPanel);
    // The panel starts in step with the check box, and the toggled connection keeps it so.
    m_newBoardPanel->setVisible(initial.newBoard);
    connect(m_newBoard, &QCheckBox::toggled, m_newBoardPanel, &QWidget::setVisible);

    layout->addWidget(::ui::okCancelButtons(this));
}

TCaptureChoice TfrmScreenSnapshot::choice() const {
    TCaptureChoice c;
    // checkedId() is the id given in the constructor, 0 to 2, in the captions' order; one button
    // is always checked from the start.
    c.type = static_cast<TCaptureType>(m_types->checkedId());
    c.hideProgram = m_hide->isChecked();
    c.wait10Seconds = m_wait->isChecked();
    c.newBoard = m_newBoard->isChecked();
    c.title = m_title->text();
    c.quality = m_quality->value();
    return c;
}

// Area picker -----------------------------------------------------------------------------------------------------

TAreaPicker::TAreaPicker(const QImage& desktop, QWidget* parent) : QDialog(parent), m_desktop(desktop) {
    setWindowFlags(Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::Tool);
    setCursor(Qt::CrossCursor);
    setModal(true);
}

std::optional<QRect> TAreaPicker::pick(const QImage& desktop) {
    TAreaPicker picker(desktop);
    // Placing the window at (0,0) with the picture's size makes event positions equal picture
    // pixels, so the rectangle needs no conversion.
    picker.setGeometry(QRect(QPoint(0, 0), desktop.size()));
    if (picker.exec() != QDialog::Accepted)
        return std::nullopt;
    return picker.area();
}

QRect TAreaPicker::selection() const {
    // normalized() lets the drag go in any direction and & rect() clips it to the window; dragging
    // from (50,40) back to (10,10) gives left 10, top 10, width 41, height 31.
    return QRect(m_from, m_to).normalized() & rect();
}

std::optional<QRect> TAreaPicker::area() const {
    const QRect r = selection();
    // A click without movement gives a 1 x 1 rectangle, which this refuses, so such a click counts
    // as a cancel.
    return r.width() > 1 && r.height() > 1 ? std::optional(r) : std::nullopt;
}

void TAreaPicker::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.drawImage(0, 0, m_desktop);
    // The desktop dimmed, the area being cut out in its own colours with a frame.
    p.fillRect(rect(), QColor(0, 0, 0, 110));
    const QRect r = selection();
    if (r.isEmpty())
        return;
    // The selected part is drawn again from the same region of the picture, over the dimming, so
    // it shows in its own colours.
    p.drawImage(r.topLeft(), m_desktop, r);
    p.setPen(QPen(QColor(255, 200, 0), 2, Qt::DashLine));
    p.drawRect(r.adjusted(0, 0, -1, -1));
    p.setPen(Qt::white);
    // The size label sits just under the area's bottom-left corner, 4 pixels right and 16 down.
    p.drawText(r.bottomLeft() + QPoint(4, 16), QStringLiteral("%1 x %2").arg(r.width()).arg(r.height()));
}

void TAreaPicker::mousePressEvent(QMouseEvent* event) {
    // Any button but the left one cancels the whole picker at once.
    if (event->button() != Qt::LeftButton) {
        reject();
        return;
    }
    // Both points start at the press, so the selection is never empty once a drag has begun.
    m_from = m_to = event->position().toPoint();
    m_dragging = true;
    update();
}

void TAreaPicker::mouseMoveEvent(QMouseEvent* event) {
    if (!m_dragging)
        return;
    // Moves without a preceding left press are ignored.
    m_to = event->position().toPoint();
    update();
}

void TAreaPicker::mouseReleaseEvent(QMouseEvent* event) {
    if (!m_dragging)
        return;
    m_dragging = false;
    // The release point is final; an area too small for area() rejects the dialog, so pick()
    // returns nothing.
    m_to = event->position().toPoint();
    if (area())
        accept();
    else
        reject();
}

} // namespace whiteboard::ui
