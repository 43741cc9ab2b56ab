/*
 * Builds the poll dialog and turns its widgets into a PollContent and back. content() reads the
 * trimmed question and the checked boxes into a mask. updateSend runs on every edit or toggle and
 * enables Send only for a non-empty question with at least one marked answer. Exam files load
 * through readExamFile into the same widgets and are saved from content(); a failed write is
 * reported in a message box.
 */
#include "polls/ui/PollDialog.h"

#include "polls/AnswerTable.h"
#include "polls/ExamFile.h"
#include "protocol/UserPrompt.h"

#include "ui/BuddyLabel.h"

#include <QCheckBox>
#include <QFileDialog>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace polls::ui {

namespace {

constexpr int kAnswerColumns = 4;

QString examFilter() {
    return TfrmPing::tr("Aulora Exam Files (*.exm)");
}

} // namespace

TfrmPing::TfrmPing(protocol::UserPrompt& prompt, QWidget* parent)
    : QDialog(parent), m_prompt(prompt), m_path(new QLineEdit(this)), m_question(new QPlainTextEdit(this)),
      m_favourite(new QCheckBox(tr("Add to my favourite polls"), this)), m_send(new QPushButton(tr("Send"), this)) {
    setWindowTitle(tr("Polling"));
    setModal(true);

    m_path->setReadOnly(true);
    auto* browse = new QToolButton(this);
    browse->setText(QStringLiteral("..."));
    browse->setAccessibleName(tr("Choose a Poll File"));
    connect(browse, &QToolButton::clicked, this, &TfrmPing::chooseExamFile);
    auto* fileRow = new QHBoxLayout;
    fileRow->addWidget(::ui::buddyLabel(tr("Load From File:"), m_path, this));
    fileRow->addWidget(m_path, 1);
    fileRow->addWidget(browse);

    // The placeholder is real text and is selected below, so the first keystroke replaces it; if
    // left unchanged, it still counts as a question for Send.
    m_question->setPlainText(tr("<specify your question here>"));
    m_question->setTabChangesFocus(true);
    // Four text lines high plus 12 pixels.
    m_question->setFixedHeight(m_question->fontMetrics().lineSpacing() * 4 + 12);
    connect(m_question, &QPlainTextEdit::textChanged, this, &TfrmPing::updateSend);

    auto* answers = new QGroupBox(tr("Mark the valid entries:"), this);
    auto* grid = new QGridLayout(answers);
    for (int i = 1; i <= kAnswerCount; ++i) {
        auto* box = new QCheckBox(answerCaption(i), answers);
        connect(box, &QCheckBox::toggled, this, &TfrmPing::updateSend);
        // Four boxes per row: box i goes to row (i - 1) / 4 and column (i - 1) % 4, so box 6 sits
        // in row 1, column 1.
        grid->addWidget(box, (i - 1) / kAnswerColumns, (i - 1) % kAnswerColumns);
        m_answers[std::size_t(i - 1)] = box;
    }

    auto* cancel = new QPushButton(tr("Cancel"), this);
    auto* save = new QPushButton(tr("Save To File"), this);
    m_send->setDefault(true);
    // Send only closes the dialog with accept; nothing is sent from here.
    connect(m_send, &QPushButton::clicked, this, &QDialog::accept);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(save, &QPushButton::clicked, this, &TfrmPing::chooseSaveFile);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(save);
    buttons->addStretch(1);
    buttons->addWidget(m_send);
    buttons->addWidget(cancel);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(fileRow);
    layout->addWidget(::ui::buddyLabel(tr("Short Question:"), m_question, this));
    layout->addWidget(m_question);
    layout->addWidget(answers);
    layout->addWidget(m_favourite);
    layout->addLayout(buttons);
    updateSend();
    m_question->setFocus();
    m_question->selectAll();
}

PollContent TfrmPing::content() const {
    std::vector<int> marked;
    for (int i = 1; i <= kAnswerCount; ++i)
        if (answerBox(i)->isChecked())
            marked.push_back(i);
    // Only the question and the mask are set; multipleAnswers and mustReply stay false.
    return {m_question->toPlainText().trimmed(), answerMask(marked)};
}

bool TfrmPing::addToFavourites() const {
    return m_favourite->isChecked();
}

void TfrmPing::updateSend() {
    const PollContent c = content();
    m_send->setEnabled(!c.question.isEmpty() && c.answerMask != 0);
}

void TfrmPing::loadExamFile(const QString& path) {
    m_path->setText(path);
    // An unreadable file leaves the question and the boxes as they were, although the path field
    // already shows the new path.
    const auto poll = readExamFile(path);
    if (!poll)
        return;
    m_question->setPlainText(poll->question);
    const std::vector<int> offered = offeredAnswers(poll->answerMask);
    // Every box is set, so the marks of an earlier load or edit are cleared.
    for (int i = 1; i <= kAnswerCount; ++i)
        answerBox(i)->setChecked(std::find(offered.begin(), offered.end(), i) != offered.end());
}

bool TfrmPing::saveExamFile(const QString& path) {
    const PollContent c = content();
    if (writeExamFile(path, c.question, c.answerMask))
        return true;
    m_prompt.messageBox(tr("Unable to create poll file \r\n%1").arg(path), protocol::BoxKind::Error, protocol::OK);
    return false;
}

void TfrmPing::chooseExamFile() {
    const QString path = QFileDialog::getOpenFileName(this, QString(), QString(), examFilter());
    // An empty path means the file dialog was cancelled.
    if (!path.isEmpty())
        loadExamFile(path);
}

void TfrmPing::chooseSaveFile() {
    QString path = QFileDialog::getSaveFileName(this, QString(), QString(), examFilter());
    if (path.isEmpty())
        return;
    // A name with no extension gets .exm ("quiz" becomes "quiz.exm"); a name with another
    // extension, such as "quiz.txt", is kept as typed.
    if (QFileInfo(path).suffix().isEmpty())
        path += QStringLiteral(".exm");
    saveExamFile(path);
}

} // namespace polls::ui
