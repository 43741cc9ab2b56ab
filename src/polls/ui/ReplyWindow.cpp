/*
 * Builds the participant's reply window for one received poll and runs its countdown. The window's
 * state lives in a TPollReply built from the poll record, which supplies the question, the offered
 * answer indices, the seconds left and whether cancelling is allowed. Its tick() yields the second
 * to show. The answer buttons sit in an exclusive group keyed by answer index, so send() reads the
 * chosen answer as the group's checked id and passes it with the poller's id to the session. A
 * one-second timer calls tick() until it returns zero, then closes the window, which deletes
 * itself.
 */
#include "polls/ui/ReplyWindow.h"

#include "polls/AnswerTable.h"
#include "polls/PollSession.h"
#include "protocol/UserPrompt.h"

#include <QButtonGroup>
#include <QGridLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

#include <algorithm>

namespace polls::ui {

namespace {

// The window is frameless and has no system title bar, so this strip in the palette's highlight
// colours stands in for one.
QLabel* titleBar(QWidget* parent) {
    auto* title = new QLabel(TfrmExam::tr("Please reply to the following"), parent);
    QFont font = title->font();
    font.setBold(true);
    title->setFont(font);
    title->setContentsMargins(8, 5, 8, 5);
    title->setAutoFillBackground(true);
    QPalette p = title->palette();
    p.setColor(QPalette::Window, p.color(QPalette::Highlight));
    p.setColor(QPalette::WindowText, p.color(QPalette::HighlightedText));
    title->setPalette(p);
    return title;
}

// The caption comes from answerCaption(index); the button is checkable so the exclusive group can
// keep exactly one down.
QPushButton* answerButton(int index, QWidget* parent) {
    auto* b = new QPushButton(answerCaption(index), parent);
    b->setCheckable(true);
    b->setFlat(true);
    QFont font = b->font();
    font.setPointSize(8);
    b->setFont(font);
    QPalette p = b->palette();
    p.setColor(QPalette::ButtonText, Qt::black);
    b->setPalette(p);
    // A flat button shows its state only by its frame; a pressed answer needs to stand out.
    b->setStyleSheet(QStringLiteral("QPushButton { border: 1px solid #a0a0a0; background: #f4f4f4; }"
                                    "QPushButton:checked { border: 2px solid #204a87; background: #c6dbf2; }"));
    // Square, or wider where a translated answer needs it.
    b->setFixedSize(std::max(TfrmExam::kAnswerButtonSize, b->sizeHint().width()), TfrmExam::kAnswerButtonSize);
    return b;
}

} // namespace

TfrmExam::TfrmExam(const wire::PollRecord& poll, TPollSession& session, protocol::UserPrompt& prompt, QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint), m_reply(poll),
      m_session(session), m_prompt(prompt), m_answers(new QButtonGroup(this)), m_countdown(new QLabel(this)),
      m_send(new QPushButton(tr("Send"), this)),
      m_cancel(new QPushButton(QCoreApplication::translate("x", "Cancel"), this)) {
    setWindowTitle(tr("Reply to the following"));
    setAttribute(Qt::WA_DeleteOnClose);
    setAttribute(Qt::WA_QuitOnClose, false);

    auto* question = new QLabel(m_reply.question(), this);
    question->setWordWrap(true);
    QFont big = question->font();
    big.setPointSize(big.pointSize() + 2);
    big.setBold(true);
    question->setFont(big);

    m_answers->setExclusive(true);
    auto* grid = new QGridLayout;
    grid->setSpacing(4);
    int n = 0;
    for (int index : m_reply.answers()) {
        QPushButton* b = answerButton(index, this);
        // The id is the answer index itself, not the position n, so checkedId() in send() returns
        // the index the poller offered.
        m_answers->addButton(b, index);
        // Row-major placement: with nine buttons per row, the eleventh answer (n = 10) lands at
        // row 1, column 1.
        grid->addWidget(b, n / kButtonsPerRow, n % kButtonsPerRow);
        ++n;
    }
    // An empty stretching column after the last button column keeps the buttons packed to the left
    // when the window is wider.
    grid->setColumnStretch(kButtonsPerRow, 1); // left-aligned

    m_countdown->setText(QString::number(m_reply.secondsLeft()));
    // Wide enough for three digits, so the Send button does not shift as the count shrinks from
    // 120 down to 9.
    m_countdown->setMinimumWidth(m_countdown->fontMetrics().horizontalAdvance(QStringLiteral("000")));
    QFont boldCount = m_countdown->font();
    boldCount.setBold(true);
    m_countdown->setFont(boldCount);
    auto* countdownRow = new QHBoxLayout;
    countdownRow->setSpacing(6);
    countdownRow->addWidget(new QLabel(tr("Time to close"), this));
    countdownRow->addWidget(m_countdown);
    countdownRow->addStretch(1);
    countdownRow->addWidget(m_send);
    countdownRow->addWidget(m_cancel);
    // Cancel is hidden when the poll does not let the participant cancel; when shown, it only
    // closes and sends nothing.
    m_cancel->setVisible(m_reply.mayCancel());
    m_send->setDefault(true);
    connect(m_send, &QPushButton::clicked, this, &TfrmExam::send);
    connect(m_cancel, &QPushButton::clicked, this, &QWidget::close);

    auto* body = new QVBoxLayout;
    body->setContentsMargins(10, 8, 10, 10);
    body->setSpacing(8);
    body->addWidget(question);
    body->addWidget(new QLabel(tr("Please, mark your answer and press the Send button"), this));
    body->addLayout(grid);
    body->addLayout(countdownRow);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(1, 1, 1, 1);
    layout->setSpacing(0);
    layout->addWidget(titleBar(this));
    layout->addLayout(body);
    setAttribute(Qt::WA_StyledBackground);
    // The selector is the class's qualified name with :: written as --, as Qt style sheets expect;
    // WA_StyledBackground lets this plain QWidget draw the border.
    setStyleSheet(QStringLiteral("polls--ui--TfrmExam { border: 1px solid #505050; }"));

    // The size is settled before centring, because rect() must hold the final size for the window
    // to land in the middle of the primary screen's available area.
    adjustSize();
    setMinimumWidth(360);
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());

    m_tmrClose.setInterval(1000);
    connect(&m_tmrClose, &QTimer::timeout, this, &TfrmExam::tick);
    m_tmrClose.start();
}

QList<QAbstractButton*> TfrmExam::answerButtons() const {
    return m_answers->buttons();
}

void TfrmExam::tick() {
    // At zero the window closes without sending any answer; every other value is shown as the
    // seconds left.
    const int shown = m_reply.tick();
    if (shown == 0) {
        close();
        return;
    }
    m_countdown->setText(QString::number(shown));
}

void TfrmExam::send() {
    const int index = m_answers->checkedId();
    // checkedId() is -1 when no button is down, so this catches the case of no choice; the window
    // stays open for another try.
    if (index <= 0) {
        m_prompt.messageBox(tr("No answer selected. \r\nPlease select an answer entry by pressing the "
                               "appropriate answer button."),
                            protocol::BoxKind::Error, protocol::OK);
        return;
    }
    m_session.SendPollAnswer(m_reply.pollerId(), index);
    // Closing deletes the window (WA_DeleteOnClose), which also stops its countdown.
    close();
}

} // namespace polls::ui
