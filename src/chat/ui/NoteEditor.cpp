/*
 * Builds the modal note dialog and runs it. composeNote opens it only while the chat is connected,
 * and sends the note only when the dialog ends accepted. Send goes through trySend, which refuses
 * an empty note with a warning and keeps the dialog open. Cancel rejects.
 */
#include "chat/ui/NoteEditor.h"

#include "chat/Chat.h"
#include "ui/DragHandle.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace chat::ui {

TfrmNoteEditor::TfrmNoteEditor(const QString& addressee, AskFn ask, QWidget* parent)
    : QDialog(parent), m_ask(std::move(ask)), m_sendTo(new QLineEdit(addressee, this)),
      m_note(new QPlainTextEdit(this)), m_send(new QPushButton(tr("Send"), this)) {
    setWindowTitle(tr("Send a Session Note"));
    setModal(true);
    resize(360, 240);

    auto* header = new QLabel(tr("Send a Session Note"), this);
    QFont bold = header->font();
    bold.setBold(true);
    header->setFont(bold);
    header->setContentsMargins(6, 4, 6, 4);
    header->setAutoFillBackground(true);
    header->setBackgroundRole(QPalette::Mid);
    new ::ui::TDragHandle(header);

    // The addressee text is only shown; the note goes to the id given to composeNote, not to this
    // text.
    m_sendTo->setReadOnly(true);
    auto* cancel = new QPushButton(tr("Cancel"), this);
    m_send->setDefault(true);
    connect(m_send, &QPushButton::clicked, this, &TfrmNoteEditor::trySend);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);

    auto* form = new QFormLayout;
    form->addRow(tr("Send To:"), m_sendTo);
    form->addRow(tr("Your Note:"), m_note);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(m_send);
    buttons->addWidget(cancel);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(header);
    layout->addLayout(form, 1);
    layout->addLayout(buttons);
    m_note->setFocus();
}

QString TfrmNoteEditor::note() const {
    return m_note->toPlainText();
}

void TfrmNoteEditor::trySend() {
    // Trimming makes a note of only spaces or line breaks count as empty. Without m_ask the
    // refusal is silent, but the dialog still stays open.
    if (note().trimmed().isEmpty()) {
        if (m_ask)
            m_ask(protocol::BoxKind::Warning,
                  tr("Nothing to send. \r\nPlease type your note and press Send. To close without sending "
                     "press Cancel."),
                  protocol::OK);
        return;
    }
    accept();
}

// Returns at once when not connected, so no dialog appears.
void composeNote(TChat& chat, std::int32_t addressee, const AskFn& ask, QWidget* parent) {
    if (!chat.connected())
        return;
    // The editor lives on the stack. exec blocks until Send accepts or Cancel or closing rejects,
    // and note() is read before the editor is destroyed.
    TfrmNoteEditor editor(chat.noteAddresseeText(addressee), ask, parent);
    if (editor.exec() == QDialog::Accepted)
        chat.sendNote(addressee, editor.note());
}

} // namespace chat::ui
