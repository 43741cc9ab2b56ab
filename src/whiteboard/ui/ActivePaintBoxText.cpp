// TActivePaintBox text entry: the editor in which text objects are typed, and texts pasted from the clipboard.

#include "whiteboard/ui/ActivePaintBox.h"

#include "whiteboard/ObjectPainter.h"

#include <QClipboard>
#include <QCoreApplication>
#include <QFocusEvent>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>

namespace whiteboard::ui {

namespace {

// Builds a left-button press or release at a local point, with the left button held only for the
// press; postEvent takes ownership of each event it is given.
QMouseEvent* syntheticClick(QEvent::Type type, QWidget* target, QPoint pos) {
    const QPointF local(pos);
    const Qt::MouseButtons buttons = type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton;
    return new QMouseEvent(type, local, target->mapToGlobal(local), Qt::LeftButton, buttons, Qt::NoModifier);
}

} // namespace

// Paste -----------------------------------------------------------------------------------------------------------

void TActivePaintBox::Paste(int x, int y) {
    // Nothing is pasted in read-only boxes or while a paint tool is active.
    if (Readonly || m_mode == TMode::tmPaint)
        return;
    // 60 % of the control's width.
    const int width = boardX(roundEven(this->width() * 0.6));
    // The pasted object, when the board returns one, becomes the selection.
    if (TPaintObject* added =
            m_board->PasteText(QGuiApplication::clipboard()->text(), toBoard(QPoint(x, y)), width, *this))
        SetSelectedObject(added);
}

// Text entry ------------------------------------------------------------------------------------------------------

void TActivePaintBox::openTextEditor(TPaintObject* object) {
    // m_editing marks the object being typed; eventFilter and closeTextEditor act only while it is
    // set.
    m_editing = object;
    // The editor shows the text at the size it will have on screen.
    m_editor->setFont(DefaultFont.toQFont(roundEven(DefaultFont.Size * m_sx)));
    QPalette palette = m_editor->palette();
    palette.setColor(QPalette::Base, toQColor(m_board->BackColor()));
    palette.setColor(QPalette::Text, toQColor(DefaultFont.Color));
    m_editor->setPalette(palette);
    // The editor sits over the object's top-left corner in screen coordinates.
    m_editor->move(toScreen(object->Left(), 0, m_sx), toScreen(object->Top(), 0, m_sy));
    // The text is cleared before resizing, so the editor starts at its empty size.
    m_editor->clear();
    resizeTextEditor();
    m_editor->show();
    m_editor->raise();
    m_editor->setFocus(Qt::OtherFocusReason);
}

void TActivePaintBox::resizeTextEditor() {
    const QFontMetrics fm(m_editor->font());
    const int size = roundEven(DefaultFont.Size * m_sx);
    const QString text = m_editor->text();
    // Empty, the editor is one font size plus a little in each direction, 21 by 23 pixels at size
    // 16; with text it grows by the text's width.
    if (text.isEmpty())
        m_editor->resize(size + 5, size + 7);
    else
        m_editor->resize(size + fm.horizontalAdvance(text) + 5, fm.height() + 2);
}

void TActivePaintBox::closeTextEditor(bool commit, bool startNextLine) {
    TPaintObject* o = m_editing;
    if (!o)
        return;
    // m_editing is cleared before the editor is hidden, because hiding it can send a focus-out
    // that reaches eventFilter, which then ignores it.
    m_editing = nullptr;
    const QString text = m_editor->text();
    const QPoint editorPos = m_editor->pos();
    // The line height is measured on a sample word in the editor's font and used below to place
    // the next line.
    const int h = QFontMetrics(m_editor->font()).boundingRect(QStringLiteral("Text")).height();
    m_editor->hide();
    // A text is announced only when committed, and never when blank.
    if (commit && !text.trimmed().isEmpty()) {
        o->SetText(text);
        m_board->Announce(o, TMode::tmPaint, TMouseMode::mmNone);
    } else {
        // Cancelled and blank texts are taken off the board, since they were added when typing
        // began.
        m_board->RemoveObject(o, false);
    }
    if (ReturnToBrowse && m_mode == TMode::tmPaint)
        SetMode(TMode::tmBrowse);
    Redraw();
    if (startNextLine) {
        // A click one line lower: with the text tool still active it starts the next line as a new text.
        const QPoint next(editorPos.x(), editorPos.y() + h + roundEven(0.3 * h));
        // The clicks are posted, so they run after this call returns and the editor is already
        // closed.
        QCoreApplication::postEvent(this, syntheticClick(QEvent::MouseButtonPress, this, next));
        QCoreApplication::postEvent(this, syntheticClick(QEvent::MouseButtonRelease, this, next));
    }
}

bool TActivePaintBox::eventFilter(QObject* watched, QEvent* event) {
    // Events for other objects, or for the editor when no text is being typed, go through
    // unchanged.
    if (watched != m_editor || !m_editing)
        return QWidget::eventFilter(watched, event);
    if (event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        // Ctrl+Enter is left to the editor; plain Return or Enter commits and starts the next
        // line.
        if ((key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) &&
            !(key->modifiers() & Qt::ControlModifier)) {
            closeTextEditor(true, true);
            return true;
        }
        // Escape drops the text.
        if (key->key() == Qt::Key_Escape) {
            closeTextEditor(false, false);
            return true;
        }
    } else if (event->type() == QEvent::FocusOut) {
        // The editor's own context menu takes the focus for a moment; that is not leaving the text.
        if (static_cast<QFocusEvent*>(event)->reason() != Qt::PopupFocusReason)
            closeTextEditor(true, false);
    }
    return QWidget::eventFilter(watched, event);
}

} // namespace whiteboard::ui
