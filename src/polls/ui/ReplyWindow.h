#pragma once
// TfrmExam: the window a participant replies to a poll in. Borderless, always on top, centred; one flat 45 x 45
// button per offered answer, exactly one of which can be down; "Send" sends that answer to the poller and
// closes; "Cancel" (hidden when a reply is a must) closes; after 120 seconds it closes by itself without an
// answer. Each poll opens one; it deletes itself when closed.

#include "polls/PollReply.h"

#include <QTimer>
#include <QWidget>

class QAbstractButton;
class QButtonGroup;
class QLabel;
class QPushButton;

namespace protocol {
class UserPrompt;
}

namespace polls {
class TPollSession;
}

namespace polls::ui {

class TfrmExam : public QWidget {
    Q_OBJECT
public:
    static constexpr int kAnswerButtonSize = 45;
    static constexpr int kButtonsPerRow = 9;

    TfrmExam(const wire::PollRecord& poll, TPollSession& session, protocol::UserPrompt& prompt,
             QWidget* parent = nullptr);

    /// "Send": the answer whose button is down goes to the poller; with none down, an error box.
    void send();
    /// The countdown's second; public so tests need not wait two minutes.
    void tick();

    QList<QAbstractButton*> answerButtons() const;
    QPushButton* sendButton() const { return m_send; }
    QPushButton* cancelButton() const { return m_cancel; }
    QLabel* countdownLabel() const { return m_countdown; }

private:
    TPollReply m_reply;
    TPollSession& m_session;
    protocol::UserPrompt& m_prompt;
    QButtonGroup* m_answers;
    QLabel* m_countdown;
    QPushButton* m_send;
    QPushButton* m_cancel;
    QTimer m_tmrClose;
};

} // namespace polls::ui
