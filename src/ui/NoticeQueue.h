#pragma once
// Notices the user only acknowledges (a server's status texts and refusals), shown one box at a time without a
// nested event loop: a box opened from inside another's exec() would stack, and a server sending notices in a
// row would pile up boxes inside each other while the caller waits. Later notices wait for the shown one to be
// closed; a text already shown or waiting is counted once. Main thread only.

#include "protocol/UserPrompt.h"
#include "ui/MessageBox.h"

#include <QObject>
#include <QPointer>

#include <deque>

class QWidget;

namespace ui {

class TNoticeQueue : public QObject {
    Q_OBJECT
public:
    /// Distinct notices waiting behind the shown one; more are dropped (nobody reads a hundred boxes).
    static constexpr std::size_t kMaxWaiting = 16;

    /// parent: the window the boxes belong to.
    explicit TNoticeQueue(QWidget* parent);
    ~TNoticeQueue() override;

    /// Shows the notice now when no other is shown, else queues it. Returns at once.
    void show(const QString& text, protocol::BoxKind kind);

    /// The box on screen, if any.
    TMessageBox* shown() const { return m_box; }
    std::size_t waiting() const { return m_waiting.size(); }

private:
    struct TNotice {
        QString text;
        protocol::BoxKind kind;
    };

    void open(const TNotice& notice);
    void showNext();

    QPointer<QWidget> m_parent;
    QPointer<TMessageBox> m_box;
    QString m_shownText;
    std::deque<TNotice> m_waiting;
};

} // namespace ui
