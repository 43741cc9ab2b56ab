/*
 * Builds the widget around its board model and keeps the box's own state in step with that model.
 * The constructor makes the box the board's editor and connects the model's signals: removals and
 * clears drop the selection and close any open text editor before the scene is updated, and the
 * other signals invalidate the scene's cached drawing or redraw. Screen points map to board units
 * by dividing by the scales m_sx and m_sy. Cursors come from one table shared by every box, filled
 * through SetNamedCursor with Qt shapes as fallback, and the setters of scale, visibility and the
 * update lock redraw when needed.
 */
#include "whiteboard/ui/ActivePaintBox.h"

#include "ui/FileDialogs.h"

#include <QFileDialog>
#include <QLineEdit>
#include <QMap>

namespace whiteboard::ui {

namespace {

// One table for every box, filled by SetNamedCursor and read by updateCursor.
QMap<int, QCursor>& namedCursors() {
    static QMap<int, QCursor> cursors;
    return cursors;
}

// A number never installed gives the Qt shape passed as fallback.
QCursor namedCursor(int number, Qt::CursorShape fallback) {
    return namedCursors().value(number, QCursor(fallback));
}

} // namespace

TActivePaintBox::TActivePaintBox(std::shared_ptr<TBoardModel> board, QWidget* parent)
    : QWidget(parent), m_board(std::move(board)) {
    m_chooseImageFile = [this] {
        return QFileDialog::getOpenFileName(this, QString(), ::ui::startFolder(),
                                            tr("Pictures (*.bmp *.jpg *.jpeg *.png *.gif *.ico);;All files (*)"));
    };
    // The base call, not the override, so building a box neither allocates buffers nor redraws.
    QWidget::setVisible(false);
    resize(m_board->DesignSize());
    setFocusPolicy(Qt::ClickFocus);
    setAccessibleName(tr("Drawing area"));
    setMouseTracking(true);
    setAttribute(Qt::WA_OpaquePaintEvent);
    m_editor = new QLineEdit(this);
    m_editor->setFrame(false);
    m_editor->setAccessibleName(tr("Text"));
    m_editor->setTextMargins(0, 0, 0, 0);
    m_editor->hide();
    // The box sees the editor's events in eventFilter before the editor does.
    m_editor->installEventFilter(this);
    connect(m_editor, &QLineEdit::textChanged, this, [this] { resizeTextEditor(); });
    m_scene.setBackColor(m_board->BackColor());
    m_scene.setBackground(m_board->BackgroundImage());
    connectBoard();
}

TActivePaintBox::~TActivePaintBox() {
    // Children are destroyed after this body, when the box is only a QWidget; removing the filter
    // keeps their teardown events away. The board may outlive the box, so it drops the box as its
    // editor.
    m_editor->removeEventFilter(this);
    m_editing = nullptr;
    m_selected = nullptr;
    m_board->SetEditor(nullptr);
}

void TActivePaintBox::SetNamedCursor(int number, const QCursor& cursor) {
    namedCursors().insert(number, cursor);
}

// The board -------------------------------------------------------------------------------------------------------

void TActivePaintBox::connectBoard() {
    TBoardModel* b = m_board.get();
    b->SetEditor(this);
    connect(b, &TBoardModel::changed, this, &TActivePaintBox::Redraw);
    connect(b, &TBoardModel::objectChanged, this, [this](const TPaintObject& o) { m_scene.objectInvalidated(o); });
    connect(b, &TBoardModel::objectRemoving, this, &TActivePaintBox::objectRemoving);
    connect(b, &TBoardModel::cleared, this, &TActivePaintBox::boardCleared);
    connect(b, &TBoardModel::restyled, this, [this] { m_scene.invalidateAll(); });
    connect(b, &TBoardModel::backgroundChanged, this, [this] {
        m_scene.setBackground(m_board->BackgroundImage());
        Redraw();
    });
}

// Runs before the object goes: the editing and selection pointers are cleared first so neither is
// left pointing at it.
void TActivePaintBox::objectRemoving(TPaintObject* object) {
    if (object == m_editing) {
        m_editing = nullptr;
        m_editor->hide();
    }
    if (object == m_selected)
        SetSelectedObject(nullptr);
    m_scene.objectRemoved(*object);
}

// Every object is gone, so the text editor is hidden without closeTextEditor, the selection
// cleared and the whole scene invalidated.
void TActivePaintBox::boardCleared() {
    if (m_editing) {
        m_editing = nullptr;
        m_editor->hide();
    }
    SetSelectedObject(nullptr);
    m_scene.invalidateAll();
}

QPoint TActivePaintBox::toBoard(QPoint screen) const {
    return QPoint(boardX(screen.x()), boardY(screen.y()));
}

// Example: at m_sx = 0.5 (board shown at half size), screen x = 100 is board x 200.
int TActivePaintBox::boardX(int x) const {
    return roundEven(x / m_sx);
}

int TActivePaintBox::boardY(int y) const {
    return roundEven(y / m_sy);
}

TPaintObject* TActivePaintBox::objectAt(QPoint screen) const {
    return Readonly ? nullptr : m_board->ObjectAt(boardX(screen.x()), boardY(screen.y()));
}

// Properties ------------------------------------------------------------------------------------------------------

void TActivePaintBox::SetScale(bool on) {
    // Redraws only when updateScale reports true.
    m_scale = on;
    if (updateScale())
        Redraw();
}

void TActivePaintBox::SetKeepAspectRatio(bool on) {
    m_keepAspectRatio = on;
    if (updateScale())
        Redraw();
}

void TActivePaintBox::SetPointerImages(const QList<QImage>& images) {
    m_pointerImages = images;
    m_maskedPointers.clear();
    // Rebuilt in the same order, so a pointer index picks the matching picture in both lists.
    for (const QImage& image : images)
        m_maskedPointers << maskedPointer(image);
}

void TActivePaintBox::setVisible(bool visible) {
    QWidget::setVisible(visible);
    m_buffers = visible;
    if (visible)
        Redraw();
    else
        releaseBuffers();
}

void TActivePaintBox::SetCurrentTool(TPaintObjectKind tool) {
    m_tool = tool;
    updateCursor();
}

void TActivePaintBox::SetUpdateLock(bool on) {
    m_updateLock = on;
    // Lifting the lock redraws what the locked period skipped.
    if (!on)
        Redraw();
}

// Modes -----------------------------------------------------------------------------------------------------------

void TActivePaintBox::updateCursor() {
    using K = TPaintObjectKind;
    // Eraser mode wins, then every other non-paint mode gets the arrow, and only paint mode picks
    // by tool.
    if (m_mode == TMode::tmMultipleEraser) {
        setCursor(namedCursor(2, Qt::PointingHandCursor));
        return;
    }
    if (m_mode != TMode::tmPaint) {
        setCursor(Qt::ArrowCursor);
        return;
    }
    switch (m_tool) {
    case K::pkLine:
        setCursor(namedCursor(4, Qt::CrossCursor));
        break;
    case K::pkRectangle:
    case K::pkRoundRect:
        setCursor(namedCursor(7, Qt::CrossCursor));
        break;
    case K::pkEllipse:
        setCursor(namedCursor(5, Qt::CrossCursor));
        break;
    case K::pkText:
        setCursor(Qt::IBeamCursor);
        break;
    case K::pkPencil:
        setCursor(namedCursor(1, Qt::CrossCursor));
        break;
    case K::pkHighlighter:
        setCursor(namedCursor(9, Qt::CrossCursor));
        break;
    case K::pkFilledRectangle:
        setCursor(namedCursor(8, Qt::CrossCursor));
        break;
    case K::pkFilledEllipse:
        setCursor(namedCursor(6, Qt::CrossCursor));
        break;
    default:
        setCursor(Qt::CrossCursor);
        break;
    }
}

void TActivePaintBox::SetMode(TMode mode) {
    const TMode old = m_mode;
    m_mode = mode;
    // Leaving paint mode commits the text being typed; browse mode drops the selection, and the
    // pointer is hidden on entering or leaving pointer mode.
    if (old == TMode::tmPaint && m_editing)
        closeTextEditor(true, false);
    if (mode == TMode::tmBrowse)
        SetSelectedObject(nullptr);
    if (old == TMode::tmPointer || mode == TMode::tmPointer)
        HidePointer();
    updateCursor();
    Redraw();
    emit OnModeChanged(this, mode, old);
}

void TActivePaintBox::SetSelectedObject(TPaintObject* object) {
    // Same object: nothing happens and no signal repeats.
    if (object == m_selected)
        return;
    m_selected = object;
    update();
    emit OnSelectedItem(object);
}

// Operations on the selection -------------------------------------------------------------------------------------

void TActivePaintBox::BringToFront(bool notify) {
    if (m_selected)
        m_board->MoveObject(m_selected->ObjectId(), -1, notify, m_selected->UserId());
}

void TActivePaintBox::SendToBack(bool notify) {
    if (m_selected)
        m_board->MoveObject(m_selected->ObjectId(), 0, notify, m_selected->UserId());
}

void TActivePaintBox::DeleteSelected(bool notify) {
    // Kept in o since removal may reach objectRemoving, which clears m_selected.
    TPaintObject* o = m_selected;
    if (!o)
        return;
    m_board->RemoveObject(o, notify);
    SetSelectedObject(nullptr);
    Redraw();
}

bool TActivePaintBox::InsertImage(const QString& fileName, int x, int y, int width, int height, bool naturalSize) {
    // Right and bottom are summed in 64 bits and saturated before scaling, so a huge width cannot
    // overflow int; at scale 1, x = 10 and width = 100 give a board right of 110.
    const TRect rect{boardX(x), boardY(y), boardX(saturate(std::int64_t{x} + width)),
                     boardY(saturate(std::int64_t{y} + height))};
    TPaintObject* added = m_board->InsertImage(fileName, rect, naturalSize, *this);
    SetSelectedObject(added);
    Redraw();
    // False when the model added no object; the selection is then cleared.
    return added != nullptr;
}

} // namespace whiteboard::ui
