#pragma once
// TfrmXBoard: the whiteboard window, the user's side of the room's boards. On top the "Whiteboards" sync panel,
// the board list, the markup panel and the three scaling buttons; in the middle the current board in a scroll box;
// on the left the tools and board commands and at the bottom the properties new objects take, both only with the
// board permission outside playback. It offers new boards (blank, from a template, from a picture), screen
// snapshots, clip art, saving and storing boards in the library. Everything it does to the room goes through the
// board collection. Main thread only.

#include "whiteboard/BoardWindowSettings.h"
#include "whiteboard/NewBoardRequest.h"
#include "whiteboard/ScreenSnapshot.h"
#include "whiteboard/ui/BoardPropertyBar.h"
#include "whiteboard/ui/BoardToolStrip.h"

#include <QPointer>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>

class QComboBox;
class QLabel;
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
class TfrmClipArt;
class TWhiteBoardBoxes;

/// "WBScaleState": how the current board fits the drawing area.
enum class TBoardScaling : int { OriginalSize = 0, FitInView = 1, FitToWidth = 2 };

class TfrmXBoard : public QWidget {
    Q_OBJECT
public:
    /// Shows the collection's boards; its boards move into this window's drawing panel.
    TfrmXBoard(TXAuloraWhiteBoards& boards, TWhiteBoardBoxes& boxes, QWidget* parent = nullptr);
    ~TfrmXBoard() override;

    /// The collection and its boards; null once the session has gone.
    TXAuloraWhiteBoards* collection() const;
    TWhiteBoardBoxes* boxes() const;
    TBoardToolStrip* toolStrip() const { return m_strip; }
    TBoardPropertyBar* propertyBar() const { return m_properties; }
    QComboBox* boardList() const { return m_list; }
    QToolButton* markupButton() const { return m_markup; }
    QLabel* markupPanel() const { return m_markupPanel; }
    QToolButton* scaleButton(TBoardScaling scaling) const { return m_scaleButtons[static_cast<int>(scaling)]; }
    QPushButton* syncPanel() const { return m_sync; }
    QMenu* objectMenu() const { return m_objectMenu; }
    /// Undo (Ctrl+Z) and redo (Ctrl+Y) of the own last board actions; in the board's menu, and their keys work
    /// while the focus is in the window.
    QAction* undoAction() const { return m_undo; }
    QAction* redoAction() const { return m_redo; }
    QScrollArea* scrollBox() const { return m_scroll; }
    QWidget* drawer() const { return m_drawer; }
    /// The clip-art library, once it was shown.
    TfrmClipArt* clipArtWindow() const;
    TBoardScaling scaling() const { return m_scaling; }
    void setScaling(TBoardScaling scaling);
    /// Where screen snapshots come from; the desktop unless replaced.
    void setScreenSource(std::unique_ptr<TScreenSource> source);

    /// The user's side of the dialogs, replaceable (tests): the "New Whiteboard" dialog, the snapshot dialog, the
    /// file and folder choosers, the library name. nullopt or an empty text: cancelled.
    std::function<std::optional<TNewBoardRequest>()> askNewBoard;
    std::function<std::optional<TCaptureChoice>()> askSnapshot;
    std::function<QString(const QString& suggestedName)> askSaveFile;
    std::function<QString()> askFolder;
    std::function<std::optional<QString>()> askLibraryName;
    /// The user cuts an area out of a desktop picture; nullopt: cancelled.
    std::function<std::optional<QRect>(const QImage& desktop)> askArea;

    /// The whiteboard view's title after a layout: "Whiteboard - scaled " + percent + "%".
    static QString scaledTitle(int percent);
    /// The title of the last layout (empty before the first), for a view header that was reset meanwhile.
    QString viewTitle() const { return m_viewTitle; }
    /// The size the current board takes in a drawing area of the given client size.
    static QSize fittedSize(QSize design, QSize client, TBoardScaling scaling);

    // The window's commands, as its actions run them.
    void newBoard();
    void removeBoard();
    void removeAllBoards();
    void eraseMarkup();
    void toggleMarkup();
    void saveBoard();
    void saveAllBoards();
    void storeToLibrary();
    void captureScreen();
    void showClipArt();
    /// Inserts a picture file into the current board at its natural size, placed by the clip-art rule.
    void insertClipArt(const QString& fileName);

signals:
    /// The main window titles its whiteboard view with it.
    void viewTitleChanged(const QString& title);
    /// A slide of the presentation on the boards was picked (1-based).
    void slideChosen(int slide);

protected:
    /// The drawing area's size decides the layout; its wheel scrolls.
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // XBoardWindow.cpp
    void buildTopStrip();
    void buildObjectMenu();
    void buildHistoryActions();
    void updateHistoryActions();
    void connectCollection();
    void connectCommands();
    void layoutBoard();
    void onBoardAdded(TActivePaintBox* board);
    void onBoardRemoved(TActivePaintBox* board);
    void onCurrentChanged(TActivePaintBox* board);
    void onPermissionChanged(bool mayWrite);
    void showMarkupState(TActivePaintBox* board);
    void updateCommands();
    void updatePanels();
    void onToolChosen(TBoardTool tool);
    void onPropertiesChanged();
    void applyProperties(TActivePaintBox* board) const;
    bool scrollByWheel(int delta);
    /// The current board, or none (also once the collection has gone with the session).
    TActivePaintBox* current() const;
    // XBoardCommands.cpp
    bool confirm(const QString& text);
    void notify(const QString& text, int kind);
    void sendNewBoard(const TNewBoardRequest& request);
    void placeSnapshot(const TCaptureChoice& choice, const QImage& picture);
    void runSnapshot(const TCaptureChoice& choice);
    void setDefaultDialogs();

    QPointer<TXAuloraWhiteBoards> m_boards;
    QPointer<TWhiteBoardBoxes> m_boxes;
    TBoardWindowSettings m_settings;
    TBoardScaling m_scaling = TBoardScaling::OriginalSize;
    QPushButton* m_sync = nullptr;
    QComboBox* m_list = nullptr;
    QLabel* m_markupPanel = nullptr;
    QToolButton* m_markup = nullptr;
    QToolButton* m_scaleButtons[3] = {};
    TBoardToolStrip* m_strip = nullptr;
    TBoardPropertyBar* m_properties = nullptr;
    QScrollArea* m_scroll = nullptr;
    QWidget* m_drawer = nullptr;
    QMenu* m_objectMenu = nullptr;
    QAction* m_undo = nullptr;
    QAction* m_redo = nullptr;
    QPointer<TfrmClipArt> m_clipArt;
    std::unique_ptr<TScreenSource> m_screen;
    bool m_capturing = false;
    QString m_viewTitle;
};

/// The program's way in: adds the board collection to the hub and returns the window that shows it, ready for the
/// main window's whiteboard view.
TfrmXBoard* addBoardWindow(protocol::TDM& tdm, QWidget* parent = nullptr);

} // namespace whiteboard::ui
