#pragma once
// TWhiteBoardBoxes: the view of the board collection in the program's windows. It makes one paint box per board,
// in creation order, all children of one panel (the board area's drawing panel, or any widget a test passes);
// only the box of the current board is shown. It forwards the boxes' local pointer to the collection, and tells
// the board area what changed. Main thread only.
//
// Boxes are freed from the event loop (deleteLater): a board can be removed by a message handled in a nested
// event loop that one of its box's own handlers opened (the picture dialog, a message box). The box keeps its
// board alive until then.

#include "whiteboard/BoardView.h"
#include "whiteboard/ui/ActivePaintBox.h"

#include <QList>
#include <QMenu>
#include <QObject>
#include <QPointer>

#include <vector>

namespace whiteboard::ui {

class TWhiteBoardBoxes : public QObject, public TBoardView {
    Q_OBJECT
public:
    /// The pointer picture new boards start with.
    static constexpr int kInitialPointerIndex = 2;

    /// Boxes are parented to `panel`; without one they are top-level widgets (tests).
    explicit TWhiteBoardBoxes(QWidget* panel = nullptr);
    ~TWhiteBoardBoxes() override;

    /// Moves every box to another panel (the board area's, once it exists).
    void setPanel(QWidget* panel);

    /// The box of the current board.
    TActivePaintBox* Current() const { return m_current; }
    /// The box of a board; none for a board the collection does not hold.
    TActivePaintBox* FindByIndex(int index) const;
    /// The boxes in the boards' creation order.
    QList<TActivePaintBox*> Boards() const;
    /// The kind of the current board's selected object; pkNone without one.
    TPaintObjectKind SelectedKind() const;
    bool ReadOnly() const { return m_readOnly; }
    void SetScale(bool on);
    void SetPointerIndex(int index);
    int PointerIndex() const { return m_pointerIndex; }
    /// The pointer pictures of every box, present and future.
    void SetPointerImages(const QList<QImage>& images);
    /// The context menu of objects on every box.
    void SetObjectMenu(QMenu* menu);

    // TBoardView
    void attach(TXAuloraWhiteBoards* collection) override { m_collection = collection; }
    void boardAdded(const std::shared_ptr<TBoardModel>& board) override;
    void boardRemoved(TBoardModel& board) override;
    void currentChanged(TBoardModel* board) override;
    void showPointer(TBoardModel& board, int x, int y, int pointerIndex) override;
    void setReadOnly(bool readOnly) override;

signals:
    void boxAdded(whiteboard::ui::TActivePaintBox* box);
    /// Just before the box's board leaves the collection.
    void boxRemoved(whiteboard::ui::TActivePaintBox* box);
    /// The shown board changed; null when none is shown.
    void currentBoxChanged(whiteboard::ui::TActivePaintBox* box);
    void markupChanged(whiteboard::ui::TActivePaintBox* board);
    void modeChanged(whiteboard::ui::TActivePaintBox* board, whiteboard::TMode mode);
    void selectedItem(whiteboard::ui::TActivePaintBox* board, whiteboard::TPaintObject* object);

private:
    TActivePaintBox* boxOf(const TBoardModel* board) const;
    void connectBox(TActivePaintBox* box);

    QPointer<QWidget> m_panel;
    bool m_panelGone = false;
    TXAuloraWhiteBoards* m_collection = nullptr;
    // The panel owns the widgets and may be destroyed first; the pointers then read null.
    std::vector<QPointer<TActivePaintBox>> m_list;
    QPointer<TActivePaintBox> m_current;
    bool m_scale = true;
    bool m_readOnly = false;
    int m_pointerIndex = kInitialPointerIndex;
    QList<QImage> m_pointerImages;
    QPointer<QMenu> m_objectMenu;
};

} // namespace whiteboard::ui
