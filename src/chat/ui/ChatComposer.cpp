/*
 * Wraps a single-line and a multi-line editor plus a Send button, with only the editor chosen by
 * m_multiLine visible. Event filters catch double clicks on either editor to swap them, and Enter
 * in the multi-line editor to send, while the line editor's returnPressed and the button also
 * reach send. Text changes in either editor run updateTyping, which emits typingChanged only when
 * the visible text flips between empty and non-empty.
 */
#include "chat/ui/ChatComposer.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpression>

namespace chat::ui {

TChatComposer::TChatComposer(QWidget* parent)
    : QWidget(parent), m_single(new QLineEdit(this)), m_multi(new QPlainTextEdit(this)),
      m_send(new QPushButton(tr("Send"), this)) {
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(1, 1, 1, 1);
    layout->setSpacing(2);
    layout->addWidget(m_single);
    layout->addWidget(m_multi);
    layout->addWidget(m_send, 0, Qt::AlignTop);
    m_single->setAccessibleName(tr("Message"));
    m_multi->setAccessibleName(tr("Message"));
    m_multi->hide();
    // Tab moves focus on instead of inserting a tab character.
    m_multi->setTabChangesFocus(true);
    setFixedHeight(kSingleLineHeight);
    m_send->setFixedHeight(kSingleLineHeight - 2);

    // Both editors are filtered so a double click on either swaps the mode in eventFilter.
    m_single->installEventFilter(this);
    m_multi->installEventFilter(this);
    m_multi->viewport()->installEventFilter(this); // double clicks land on the viewport
    connect(m_single, &QLineEdit::returnPressed, this, &TChatComposer::send);
    connect(m_send, &QPushButton::clicked, this, &TChatComposer::send);
    // Both editors report changes, but updateTyping reads only the visible one through text().
    connect(m_single, &QLineEdit::textChanged, this, &TChatComposer::updateTyping);
    connect(m_multi, &QPlainTextEdit::textChanged, this, &TChatComposer::updateTyping);
}

QString TChatComposer::text() const {
    return m_multiLine ? m_multi->toPlainText() : m_single->text();
}

void TChatComposer::setText(const QString& text) {
    if (m_multiLine)
        m_multi->setPlainText(text);
    else
        m_single->setText(text);
}

void TChatComposer::clearEditor() {
    setText({});
}

void TChatComposer::toggleMultiLine() {
    // The text is taken before the flag flips, since text() reads whichever editor m_multiLine
    // selects.
    QString carried = text();
    m_multiLine = !m_multiLine;
    {
        // Typing transitions are worked out once, after the swap.
        const QSignalBlocker blockSingle(m_single);
        const QSignalBlocker blockMulti(m_multi);
        if (m_multiLine) {
            m_multi->setPlainText(carried);
            m_multi->moveCursor(QTextCursor::End);
            m_single->clear();
        } else {
            // One line cannot hold line breaks; they become blanks.
            static const QRegularExpression breaks(QStringLiteral("\r\n|\r|\n"));
            // For example "hi\r\nthere" becomes "hi there"; replace edits carried in place, which
            // is why it is a non-const copy.
            m_single->setText(carried.replace(breaks, QStringLiteral(" ")));
            m_multi->clear();
        }
    }
    m_single->setVisible(!m_multiLine);
    m_multi->setVisible(m_multiLine);
    (m_multiLine ? static_cast<QWidget*>(m_multi) : m_single)->setFocus();
    // The composer's own height is fixed per mode, so the surrounding layout grows or shrinks with
    // the swap.
    setFixedHeight(m_multiLine ? kMultiLineHeight : kSingleLineHeight);
    updateTyping();
}

void TChatComposer::insertSmileyAndSend(const QString& smiley) {
    if (m_multiLine) {
        const QString current = m_multi->toPlainText();
        // With "hello" already typed the multi-line text becomes "hello\n:)"; an empty editor gets
        // the smiley alone, with no leading break.
        m_multi->setPlainText(current.isEmpty() ? smiley : current + u'\n' + smiley);
    } else {
        // In single-line mode any typed text is replaced by the smiley.
        m_single->setText(smiley);
    }
    send();
}

void TChatComposer::send() {
    // After emitting, focus returns to the visible editor, which a click on Send would otherwise
    // leave on the button.
    emit sendRequested(text());
    (m_multiLine ? static_cast<QWidget*>(m_multi) : m_single)->setFocus();
}

bool TChatComposer::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::MouseButtonDblClick) {
        toggleMultiLine();
        // The double click is consumed so the editor does not also select a word.
        return true;
    }
    if (watched == m_multi && event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        // Both the main Return key and the keypad Enter count.
        const bool enter = key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter;
        // Enter sends; Shift+Enter still breaks the line.
        if (enter && !(key->modifiers() & Qt::ShiftModifier)) {
            send();
            // Returning true keeps the key from the editor, so no line break is inserted.
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void TChatComposer::updateTyping() {
    const bool nonEmpty = !text().isEmpty();
    // For example typing "a" into an empty editor emits true once, further characters emit
    // nothing, and deleting the last character emits false.
    if (nonEmpty == m_nonEmpty)
        return;
    m_nonEmpty = nonEmpty;
    emit typingChanged(nonEmpty);
}

} // namespace chat::ui
