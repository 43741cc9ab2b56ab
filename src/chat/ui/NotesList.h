#pragma once
// TNotesList: the "Notes and Questions" page: the list of received session notes and its commands.
//
// The main window calls applyNotesSwitch for window message 1081 (not during playback).

#include "chat/ChatHost.h"

#include <QWidget>

class QAction;
class QToolButton;
class QTreeView;

namespace chat {
class TChat;
}

namespace chat::ui {

class TNotesList : public QWidget {
    Q_OBJECT
public:
    explicit TNotesList(TChat& chat, QWidget* parent = nullptr);

    /// The program's message box, for the questions of the commands.
    void setAsk(AskFn ask) { m_ask = std::move(ask); }
    /// Window message 1081: "Post a note" and the "Notes" button are enabled exactly when notes are not disabled.
    void applyNotesSwitch(int flag);
    /// The own role: the notes switch's controls are shown to moderators only.
    void setModerator(bool moderator);

    QTreeView* view() const { return m_view; }
    int selectedRow() const;

    QAction* acNewNote() const { return m_new; }
    QAction* acDisplay() const { return m_display; }
    QAction* acComplete() const { return m_complete; }
    QAction* acDelete() const { return m_delete; }
    QAction* acClearAll() const { return m_clearAll; }
    QAction* acSaveNotes() const { return m_save; }
    /// Moderators' "Enable/disable the session notes." toggle, and its two halves.
    QAction* acToggleNotes() const { return m_toggle; }
    QAction* acEnableNotes() const { return m_enable; }
    QAction* acDisableNotes() const { return m_disable; }
    /// The "Notes" tool button above the list (posts a note to everybody).
    QToolButton* notesButton() const { return m_notesButton; }

private:
    void buildActions();
    void updateActions();
    void saveNotesDialog();

    TChat& m_chat;
    AskFn m_ask;
    QTreeView* m_view;
    QAction* m_new;
    QAction* m_display;
    QAction* m_complete;
    QAction* m_delete;
    QAction* m_clearAll;
    QAction* m_save;
    QAction* m_toggle;
    QAction* m_enable;
    QAction* m_disable;
    QToolButton* m_notesButton;
    QToolButton* m_switchButton;
    bool m_moderator = false;
};

} // namespace chat::ui
