/*
 * Wires one session's poll windows to that session. The favourite-poll menu, the results window
 * and the breakout-room window are created once and live as long as this object. Each poll
 * received opens a new reply window, which deletes itself when closed and is tracked only through
 * a guarded pointer. The poll dialog is built on the stack for each run, and its accepted content
 * is stored as a favourite when asked, then sent. Favourites chosen from the menu are read back
 * from the settings store by their question and sent only after a confirmation box.
 */
#include "polls/ui/PollWindows.h"

#include "polls/BreakoutRooms.h"
#include "polls/FavouritePolls.h"
#include "polls/PollSession.h"
#include "polls/ui/BreakoutWindow.h"
#include "polls/ui/FavouritePollsMenu.h"
#include "polls/ui/PollDialog.h"
#include "polls/ui/ReplyWindow.h"
#include "polls/ui/ResultsWindow.h"
#include "protocol/UserPrompt.h"

namespace polls::ui {

TPollWindows::TPollWindows(TPollSession& polls, TBreakoutRooms& breakout, protocol::SettingsStore& store,
                           protocol::UserPrompt& prompt, QWidget* parent)
    : m_polls(polls), m_store(store), m_prompt(prompt), m_parent(parent),
      m_favourites(std::make_unique<TFavouritePollsMenu>(favouriteQuestions(store))),
      m_results(std::make_unique<TfrmPollresults>(polls.results())),
      m_breakout(std::make_unique<TfrmBreakOutRooms>(breakout)) {
    connect(m_favourites.get(), &TFavouritePollsMenu::favouriteChosen, this, &TPollWindows::sendFavourite);
    connect(&polls, &TPollSession::pollReceived, this, [this](const wire::PollRecord& poll) {
        // A closed reply window deletes itself and its QPointer turns null; dropping those entries
        // first keeps the list from growing with every poll over a long session.
        std::erase_if(m_replies, [](const QPointer<TfrmExam>& r) { return r.isNull(); });
        // No parent, so the reply is a top-level window of its own; it holds references to m_polls
        // and m_prompt, which is why the destructor deletes the ones still open.
        auto* reply = new TfrmExam(poll, m_polls, m_prompt);
        m_replies.emplace_back(reply);
        reply->show();
    });
    connect(&polls, &TPollSession::answerReceived, this, &TPollWindows::showResults);
}

// Reply windows still open go with the session that would take their answers.
TPollWindows::~TPollWindows() {
    // Deleting a null pointer does nothing, so windows already closed are skipped without a check.
    for (const QPointer<TfrmExam>& reply : m_replies)
        delete reply.data();
}

void TPollWindows::runPollDialog() {
    // The results are reset before the dialog opens, even when the dialog is then cancelled.
    m_polls.results().reset(QString());
    TfrmPing dialog(m_prompt, m_parent);
    if (dialog.exec() != QDialog::Accepted)
        return;
    const PollContent poll = dialog.content();
    if (dialog.addToFavourites()) {
        // The favourite is written to the store before its menu entry is added, so the entry added
        // here can be read back by sendFavourite.
        storeFavourite(m_store, poll);
        m_favourites->addFavourite(poll.question);
    }
    m_polls.poll(poll);
}

void TPollWindows::showResults() {
    m_results->showResults();
}

void TPollWindows::showBreakoutRooms() {
    m_breakout->showRooms();
}

void TPollWindows::sendFavourite(const QString& question) {
    const auto poll = readFavourite(m_store, question);
    // The menu entry and the stored poll are kept apart; when the store has no poll under this
    // question, the poller is told and nothing is sent.
    if (!poll) {
        m_prompt.messageBox(tr("This poll could not be found. Try to create the poll again."),
                            protocol::BoxKind::Information, protocol::OK);
        return;
    }
    if (m_prompt.messageBox(tr("You are about to send a poll.\r\nPress OK to continue or Cancel."),
                            protocol::BoxKind::Confirmation, protocol::OK | protocol::Cancel) != protocol::OK)
        return;
    m_polls.poll(*poll);
}

} // namespace polls::ui
