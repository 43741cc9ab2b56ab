/*
 * Keeps one TActivePaintBox per board of the collection, made in boardAdded and dropped in
 * boardRemoved, and held through QPointer so that boxes destroyed with their panel read null and
 * are skipped by Boards(), FindByIndex and boxOf. The settings shared by the boxes (scale,
 * read-only, pointer index and pictures, object menu) are stored here first and then pushed to the
 * existing boxes, so that boxes made later start with them. currentChanged hides and update-locks
 * the old current box, then unlocks and shows the new one. The boxes' signals come out again as
 * this object's signals, and the local pointer goes to the attached collection.
 */
#include "whiteboard/ui/WhiteBoardBoxes.h"

#include "whiteboard/WhiteBoards.h"

namespace whiteboard::ui {

TWhiteBoardBoxes::TWhiteBoardBoxes(QWidget* panel) {
    // Going through setPanel sets up the watch on the panel's destruction in the same way as a
    // later panel change.
    setPanel(panel);
}

TWhiteBoardBoxes::~TWhiteBoardBoxes() {
    // Boards() leaves out boxes already destroyed with their panel, so none is deleted twice.
    for (TActivePaintBox* box : Boards())
        delete box;
}

void TWhiteBoardBoxes::setPanel(QWidget* panel) {
    // The old panel's destroyed connection is dropped, so its later destruction cannot mark the
    // new panel as gone.
    if (m_panel)
        disconnect(m_panel, nullptr, this, nullptr);
    m_panel = panel;
    m_panelGone = false;
    if (panel)
        connect(panel, &QObject::destroyed, this, [this] { m_panelGone = true; });
    for (TActivePaintBox* box : Boards()) {
        box->setParent(panel);
        // Reparenting a widget hides it, so visibility is set again: only the current box is
        // shown.
        box->setVisible(box == m_current);
    }
}

// The boxes -------------------------------------------------------------------------------------------------------

QList<TActivePaintBox*> TWhiteBoardBoxes::Boards() const {
    QList<TActivePaintBox*> boxes;
    for (const auto& b : m_list) {
        if (b)
            boxes << b.data();
    }
    return boxes;
}

TActivePaintBox* TWhiteBoardBoxes::FindByIndex(int index) const {
    for (const auto& b : m_list) {
        // A linear search that returns the first box whose board has this index; a box that is
        // gone is skipped.
        if (b && b->Board().Index() == index)
            return b;
    }
    return nullptr;
}

TActivePaintBox* TWhiteBoardBoxes::boxOf(const TBoardModel* board) const {
    for (const auto& b : m_list) {
        // Matches by the model's address, not by board index.
        if (b && &b->Board() == board)
            return b;
    }
    return nullptr;
}

TPaintObjectKind TWhiteBoardBoxes::SelectedKind() const {
    // No current box, or nothing selected, both give pkNone.
    const TPaintObject* selected = m_current ? m_current->SelectedObject() : nullptr;
    return selected ? selected->Kind() : TPaintObjectKind::pkNone;
}

void TWhiteBoardBoxes::connectBox(TActivePaintBox* box) {
    connect(box, &TActivePaintBox::OnPointer, this,
            [this](TActivePaintBox* sender, int pointerIndex, int x, int y, bool show) {
                // Before attach() has given a collection, pointer moves are dropped.
                if (m_collection)
                    m_collection->pointerMoved(sender->Board().Index(), pointerIndex, x, y, show);
            });
    connect(box, &TActivePaintBox::OnModeChanged, this,
            [this](TActivePaintBox* sender, TMode mode, TMode) { emit modeChanged(sender, mode); });
    connect(box, &TActivePaintBox::OnSelectedItem, this,
            [this, box](TPaintObject* object) { emit selectedItem(box, object); });
    // This watches the board model itself, not the box, which is why boardRemoved disconnects the
    // board as well.
    connect(&box->Board(), &TBoardModel::markupChanged, this, [this, box] { emit markupChanged(box); });
}

// The collection's news -------------------------------------------------------------------------------------------

void TWhiteBoardBoxes::boardAdded(const std::shared_ptr<TBoardModel>& board) {
    // Once the panel is destroyed, new boxes get no parent and so become top-level widgets.
    auto* box = new TActivePaintBox(board, m_panelGone ? nullptr : m_panel.data());
    box->Readonly = m_readOnly;
    box->ReturnToBrowse = false;
    box->SetScale(m_scale);
    box->SetPointerImages(m_pointerImages);
    box->PointerIndex = m_pointerIndex;
    box->ItemPopupMenu = m_objectMenu;
    // Appended, so the list and Boards() stay in creation order.
    m_list.emplace_back(box);
    connectBox(box);
    // Emitted only after the box has every setting and connection, so listeners get a box ready
    // for use.
    emit boxAdded(box);
}

void TWhiteBoardBoxes::boardRemoved(TBoardModel& board) {
    TActivePaintBox* box = boxOf(&board);
    if (!box)
        return;
    // Emitted while the box is still listed and connected, before anything is torn down.
    emit boxRemoved(box);
    disconnect(box, nullptr, this, nullptr);
    disconnect(&board, nullptr, this, nullptr);
    // Taken out of the list at once, so lookups stop finding it although freeing waits for
    // deleteLater.
    std::erase_if(m_list, [box](const QPointer<TActivePaintBox>& b) { return b == box; });
    box->hide();
    box->deleteLater();
}

void TWhiteBoardBoxes::currentChanged(TBoardModel* board) {
    TActivePaintBox* box = board ? boxOf(board) : nullptr;
    // Setting the same box again does nothing and emits nothing; a board this object does not hold
    // counts as no board shown.
    if (box == m_current)
        return;
    if (TActivePaintBox* old = m_current) {
        old->hide();
        // The hidden box is update-locked; the new one is unlocked before being shown.
        old->SetUpdateLock(true);
    }
    m_current = box;
    if (box) {
        box->SetUpdateLock(false);
        // While the program closes, the panel may be gone before the collection: no stray top-level board.
        if (!m_panelGone)
            box->show();
    }
    emit currentBoxChanged(box);
}

void TWhiteBoardBoxes::showPointer(TBoardModel& board, int x, int y, int pointerIndex) {
    TActivePaintBox* box = boxOf(&board);
    if (!box)
        return;
    const auto at = [](int v, double scale) {
        // The board coordinate is scaled to box pixels, rounded with roundEven and moved by the
        // pointer hotspot in 64-bit arithmetic, so the subtraction cannot overflow before
        // saturate.
        return saturate(std::int64_t{roundEven(v * scale)} - TActivePaintBox::kPointerHotspot);
    };
    box->ShowPointer(at(x, box->ScaleX()), at(y, box->ScaleY()), pointerIndex);
}

void TWhiteBoardBoxes::setReadOnly(bool on) {
    // Stored so that boxes made later start with the same setting.
    m_readOnly = on;
    for (TActivePaintBox* box : Boards()) {
        box->Readonly = on;
        // Turning read-only on also puts every box in browse mode; turning it off leaves each mode
        // as it is.
        if (on)
            box->SetMode(TMode::tmBrowse);
    }
}

// Settings of every box -------------------------------------------------------------------------------------------

void TWhiteBoardBoxes::SetScale(bool on) {
    // Like the other setters below, the value is kept for boardAdded and applied to every existing
    // box.
    m_scale = on;
    for (TActivePaintBox* box : Boards())
        box->SetScale(on);
}

void TWhiteBoardBoxes::SetPointerIndex(int index) {
    m_pointerIndex = index;
    for (TActivePaintBox* box : Boards())
        box->PointerIndex = index;
}

void TWhiteBoardBoxes::SetPointerImages(const QList<QImage>& images) {
    m_pointerImages = images;
    for (TActivePaintBox* box : Boards())
        box->SetPointerImages(images);
}

void TWhiteBoardBoxes::SetObjectMenu(QMenu* menu) {
    // Held in a QPointer, so once the menu is destroyed new boxes get null.
    m_objectMenu = menu;
    for (TActivePaintBox* box : Boards())
        box->ItemPopupMenu = menu;
}

} // namespace whiteboard::ui
