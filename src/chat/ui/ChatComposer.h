#pragma once
// TChatComposer: the line editors under the chat pages. One of a single-line and a multi-line editor is
// visible; Enter sends from either, and a double click or toggleMultiLine swaps them, carrying the text.

#include <QWidget>

class QLineEdit;
class QPlainTextEdit;
class QPushButton;

namespace chat::ui {

class TChatComposer : public QWidget {
    Q_OBJECT
public:
    static constexpr int kSingleLineHeight = 25;
    static constexpr int kMultiLineHeight = 70;

    explicit TChatComposer(QWidget* parent = nullptr);

    /// The visible editor's text.
    QString text() const;
    /// Replaces the visible editor's text.
    void setText(const QString& text);
    void clearEditor();
    bool isMultiLine() const { return m_multiLine; }
    void toggleMultiLine();
    /// Puts an emoticon text into the visible editor (replacing a single line, appended as a line to the
    /// multi-line text) and sends at once.
    void insertSmileyAndSend(const QString& smiley);

    QLineEdit* singleLineEditor() const { return m_single; }
    QPlainTextEdit* multiLineEditor() const { return m_multi; }
    QPushButton* sendButton() const { return m_send; }

public slots:
    /// Emits sendRequested with the visible editor's text (even when empty: the receiver clears the typing
    /// mark then). The receiver calls clearEditor when the line went out.
    void send();

signals:
    void sendRequested(const QString& text);
    /// The visible editor went from empty to non-empty (true) or back (false).
    void typingChanged(bool nonEmpty);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void updateTyping();

    QLineEdit* m_single;
    QPlainTextEdit* m_multi;
    QPushButton* m_send;
    bool m_multiLine = false;
    bool m_nonEmpty = false;
};

} // namespace chat::ui
