#pragma once
// TBoardArea: the room's boards in one self-contained widget for the main window's whiteboard view: the sync
// panel, the board list, the markup switch and the scaling buttons on top, the tool strip on the left (only with
// the board permission outside playback), and the current board in a scrolling drawing area. Everything it does
// to the room goes through the board collection. Main thread only.

#include "whiteboard/ui/BoardToolStrip.h"

#include <QPointer>
#include <QWidget>

#include <functional>
#include <optional>

class QComboBox;
class QMenu;
class QPushButton;
class QScrollArea;
class QToolButton;

namespace protocol {
class TDM;
}

namespace whiteboard {
class TXAuloraWhiteBoards;
}

namespace whiteboard::ui {

class TActivePaintBox;
class TWhiteBoardBoxes;

/// "WBScaleState": how the current board fits the drawing area.
enum class TBoardScaling : int { OriginalSize = 0, FitInView = 1, FitToWidth = 2 };

class TBoardArea : public QWidget {
    Q_OBJECT
public:
    /// Design size of a new blank board.
    static constexpr int kNewBoardWidth = 1024;
    static constexpr int kNewBoardHeight = 768;

    /// Shows the collection's boards; its boards move into this area's drawing panel.
    TBoardArea(TXAuloraWhiteBoards& boards, TWhiteBoardBoxes& boxes, QWidget* parent = nullptr);

    /// The collection and its boards; null once the session has gone.
    TXAuloraWhiteBoards* collection() const;
    TWhiteBoardBoxes* boxes() const;
    TBoardToolStrip* toolStrip() const { return m_strip; }
    QComboBox* boardList() const { return m_list; }
    QToolButton* markupButton() const { return m_markup; }
    QMenu* objectMenu() const { return m_objectMenu; }
    /// Undo (Ctrl+Z) and redo (Ctrl+Y) of the own last board actions; in the board's menu, and their keys work
    /// while the focus is in the board area.
    QAction* undoAction() const { return m_undo; }
    QAction* redoAction() const { return m_redo; }
    QWidget* drawer() const { return m_drawer; }
    TBoardScaling scaling() const { return m_scaling; }
    void setScaling(TBoardScaling scaling);
    /// Asks for a new board's title (nullopt: cancelled); a dialog unless replaced.
    std::function<std::optional<QString>()> askBoardTitle;

    /// The whiteboard view's title after a layout: "Whiteboard - scaled " + percent + "%".
    static QString scaledTitle(int percent);
    /// The size the current board takes in a drawing area of the given client size.
    static QSize fittedSize(QSize design, QSize client, TBoardScaling scaling);

signals:
    /// The main window titles its whiteboard view with it.
    void viewTitleChanged(const QString& title);

protected:
    /// The drawing area's size decides the layout of the current board.
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildTopStrip();
    void buildObjectMenu();
    void buildHistoryActions();
    void updateHistoryActions();
    void connectCollection();
    void layoutBoard();
    void onBoardAdded(TActivePaintBox* board);
    void onBoardRemoved(TActivePaintBox* board);
    void onCurrentChanged(TActivePaintBox* board);
    void showMarkupState(TActivePaintBox* board);
    void onToolChosen(TBoardTool tool);
    void onPropertiesChanged();
    void applyProperties(TActivePaintBox* board) const;
    void toggleMarkup();
    void newBoard();
    void removeBoard();
    void removeAllBoards();
    void eraseMarkup();
    bool confirm(const QString& text);
    /// The current board, or none (also once the collection has gone with the session).
    TActivePaintBox* current() const;

    QPointer<TXAuloraWhiteBoards> m_boards;
    QPointer<TWhiteBoardBoxes> m_boxes;
    TBoardScaling m_scaling = TBoardScaling::OriginalSize;
    QPushButton* m_sync = nullptr;
    QComboBox* m_list = nullptr;
    QToolButton* m_markup = nullptr;
    QToolButton* m_scaleButtons[3] = {};
    TBoardToolStrip* m_strip = nullptr;
    QScrollArea* m_scroll = nullptr;
    QWidget* m_drawer = nullptr;
    QMenu* m_objectMenu = nullptr;
    QAction* m_undo = nullptr;
    QAction* m_redo = nullptr;
};

/// The program's way in: adds the board collection to the hub and returns the area that shows it, ready for the
/// main window's whiteboard view.
TBoardArea* addBoardArea(protocol::TDM& tdm, QWidget* parent = nullptr);

} // namespace whiteboard::ui
