/*
 * Shows OK-only notices one at a time, each in a non-blocking message box. A text equal to the one
 * on screen, or to one already waiting, is dropped. So is any new text once kMaxWaiting notices
 * are waiting. The closing of a box is delivered queued to showNext(), which opens the oldest
 * waiting notice.
 */
#include "ui/NoticeQueue.h"

#include "ui/MessageBox.h"

#include <algorithm>

namespace ui {

TNoticeQueue::TNoticeQueue(QWidget* parent) : m_parent(parent) {}

TNoticeQueue::~TNoticeQueue() {
    // A box still open when the queue goes away is deleted with it.
    delete m_box.data();
}

void TNoticeQueue::show(const QString& text, protocol::BoxKind kind) {
    if (m_box && text == m_shownText)
        return;
    if (std::any_of(m_waiting.begin(), m_waiting.end(), [&](const TNotice& n) { return n.text == text; }))
        return;
    if (m_box) {
        if (m_waiting.size() < kMaxWaiting)
            m_waiting.push_back({text, kind});
        return;
    }
    open({text, kind});
}

void TNoticeQueue::open(const TNotice& notice) {
    auto* box = new TMessageBox(notice.text, notice.kind, protocol::OK, m_parent);
    box->setAttribute(Qt::WA_DeleteOnClose);
    m_box = box;
    m_shownText = notice.text;
    // Queued, so the next box opens after this one is gone rather than from inside its closing.
    connect(box, &QDialog::finished, this, &TNoticeQueue::showNext, Qt::QueuedConnection);
    box->showCentred();
}

void TNoticeQueue::showNext() {
    // Clearing the shown state first lets a repeat of the closed text be queued or shown again.
    m_box = nullptr;
    m_shownText.clear();
    if (m_waiting.empty())
        return;
    const TNotice next = m_waiting.front();
    m_waiting.pop_front();
    open(next);
}

} // namespace ui
