#pragma once
// TfrmNoteEditor: the modal "Send a Session Note" window, and composeNote, which opens it and sends the note.

#include "chat/ChatHost.h"

#include <QDialog>

#include <cstdint>

class QLineEdit;
class QPlainTextEdit;
class QPushButton;

namespace chat {
class TChat;
}

namespace chat::ui {

class TfrmNoteEditor : public QDialog {
    Q_OBJECT
public:
    /// addressee is the "Send To:" text; ask shows the empty-note warning.
    TfrmNoteEditor(const QString& addressee, AskFn ask, QWidget* parent = nullptr);

    QString note() const;
    QLineEdit* sendToField() const { return m_sendTo; }
    QPlainTextEdit* noteField() const { return m_note; }
    QPushButton* sendButton() const { return m_send; }

private:
    void trySend();

    AskFn m_ask;
    QLineEdit* m_sendTo;
    QPlainTextEdit* m_note;
    QPushButton* m_send;
};

/// "Notes", "New Note" and "Send a private note to this participant": while connected, asks for a note to
/// addressee (0 = everybody) and sends it. Cancel or closing the window sends nothing.
void composeNote(TChat& chat, std::int32_t addressee, const AskFn& ask, QWidget* parent = nullptr);

} // namespace chat::ui
