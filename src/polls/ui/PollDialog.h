#pragma once
// TfrmPing: the modal "Polling" dialog. The moderator writes a short question, marks the answers to offer, may
// load the poll from an exam file or save it to one, and may keep it among the favourite polls. "Send" is
// enabled only while the trimmed question is not empty and an answer is marked.

#include "polls/PollRequest.h"

#include <QDialog>

#include <array>

class QCheckBox;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

namespace protocol {
class UserPrompt;
}

namespace polls::ui {

class TfrmPing : public QDialog {
    Q_OBJECT
public:
    /// prompt shows the file error.
    explicit TfrmPing(protocol::UserPrompt& prompt, QWidget* parent = nullptr);

    /// The question and the mask of the marked answers (both flags off).
    PollContent content() const;
    bool addToFavourites() const;

    /// "...": shows the path, takes the file's question and marks exactly its answers. A file that cannot be
    /// read changes nothing but the path.
    void loadExamFile(const QString& path);
    /// "Save To File": the question and the marked answers; an error box when the file cannot be written.
    bool saveExamFile(const QString& path);

    QPlainTextEdit* questionField() const { return m_question; }
    QCheckBox* answerBox(int index) const { return m_answers.at(std::size_t(index - 1)); }
    QCheckBox* favouriteBox() const { return m_favourite; }
    QPushButton* sendButton() const { return m_send; }
    QLineEdit* pathField() const { return m_path; }

private:
    void chooseExamFile();
    void chooseSaveFile();
    void updateSend();

    protocol::UserPrompt& m_prompt;
    QLineEdit* m_path;
    QPlainTextEdit* m_question;
    std::array<QCheckBox*, 26> m_answers{};
    QCheckBox* m_favourite;
    QPushButton* m_send;
};

} // namespace polls::ui
