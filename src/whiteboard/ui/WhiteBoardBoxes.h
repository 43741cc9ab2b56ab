#pragma once
// TWhiteBoardBoxes: the boards of the collection as paint boxes, one per board, in creation order, all children
// of one panel (the board area's drawing panel, or any widget a test passes); only the current one is shown.
// It carries out the collection operations TXAuloraWhiteBoards drives, forwards the boxes' events to it and
// tells the board area what changed. Main thread only.
//
// Boards are freed from the event loop (deleteLater): a board can be removed by a message handled in a nested
// event loop that one of its own handlers opened (the picture dialog, a message box).

#include "whiteboard/BoardHost.h"
#include "whiteboard/ui/ActivePaintBox.h"

#include <QList>
#include <QMenu>
#include <QObject>
#include <QPointer>

#include <vector>

namespace whiteboard::ui {

class TWhiteBoardBoxes : public QObject, public TBoardHost {
    Q_OBJECT
public:
    /// The pointer picture new boards start with.
    static constexpr int kInitialPointerIndex = 2;

    /// Boards are parented to `panel`; without one they are top-level widgets (tests).
    explicit TWhiteBoardBoxes(QWidget* panel = nullptr);
    ~TWhiteBoardBoxes() override;

    /// Moves every board to another panel (the board area's, once it exists).
    void setPanel(QWidget* panel);

    // The collection.
    TActivePaintBox* Current() const { return m_current; }
    TActivePaintBox* First() const;
    int Count() const { return static_cast<int>(Boards().size()); }
    TActivePaintBox* FindByIndex(int index) const;
    TActivePaintBox* FindBySlide(quint32 presentationId, int slideNo) const;
    /// The boards in creation order.
    QList<TActivePaintBox*> Boards() const;
    /// The kind of the current board's selected object; pkNone without one.
    TPaintObjectKind SelectedKind() const;
    void SetCurrent(TActivePaintBox* board);
    void Remove(TActivePaintBox* board);
    bool ReadOnly() const { return m_readOnly; }
    /// Read-only boards ignore input and return to browse mode.
    void SetReadOnly(bool on);
    void SetScale(bool on);
    void SetUseSmoothing(bool on);
    void SetEnablePencilWidth(bool on);
    void SetPointerIndex(int index);
    int PointerIndex() const { return m_pointerIndex; }
    /// The pointer pictures of every board, present and future.
    void SetPointerImages(const QList<QImage>& images);
    /// The context menu of objects on every board.
    void SetObjectMenu(QMenu* menu);
    /// Saves every board, numbered from 0, as folder/"<n> <title>" with ".bmp" (format 0), ".jpg" (1) or ".png"
    /// (anything else). False when a file could not be written.
    bool SaveAll(const QString& folder, int format) const;

    // TBoardHost
    void attach(TXAuloraWhiteBoards* collection) override { m_collection = collection; }
    bool addOrGetBoard(const TBoardInfo& info, bool loaded, bool makeCurrent) override;
    bool hasBoard(int index) const override { return FindByIndex(index) != nullptr; }
    int count() const override { return Count(); }
    bool boardLoaded(int index) const override;
    int currentIndex() const override { return m_current ? m_current->Index() : 0; }
    void setCurrentIndex(int index) override { SetCurrent(FindByIndex(index)); }
    void removeByIndex(int index) override { Remove(FindByIndex(index)); }
    void removeAllExcept(int index) override;
    void removeAll() override;
    bool applyObject(int board, std::span<const std::uint8_t> stream, int userId, int objectId, bool redraw) override;
    void deleteObject(int board, int userId, int objectId) override;
    void moveObject(int board, int objectId, int moveTo, int userId) override;
    void refresh(int board) override;
    void setMarkupVisible(int board, bool visible) override;
    void eraseMarkup(int board) override;
    void showPointer(int board, int x, int y, int pointerIndex) override;
    void setReadOnly(bool readOnly) override { SetReadOnly(readOnly); }

signals:
    void boardAdded(whiteboard::ui::TActivePaintBox* board);
    /// Just before the board leaves the collection.
    void boardRemoved(whiteboard::ui::TActivePaintBox* board);
    /// The shown board changed; null when none is shown.
    void currentChanged(whiteboard::ui::TActivePaintBox* board);
    void markupChanged(whiteboard::ui::TActivePaintBox* board);
    void modeChanged(whiteboard::ui::TActivePaintBox* board, whiteboard::TMode mode);
    void selectedItem(whiteboard::ui::TActivePaintBox* board, whiteboard::TPaintObject* object);
    /// A failure the user must see, from a board.
    void errorMessage(const QString& text);

private:
    TActivePaintBox* createBoard(const TBoardInfo& info, bool loaded);
    void connectBoard(TActivePaintBox* board);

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
