#include "whiteboard/ui/WhiteBoardBoxes.h"

#include "whiteboard/WhiteBoards.h"

#include <QDir>

namespace whiteboard::ui {

TWhiteBoardBoxes::TWhiteBoardBoxes(QWidget* panel) {
    setPanel(panel);
}

TWhiteBoardBoxes::~TWhiteBoardBoxes() {
    for (TActivePaintBox* board : Boards())
        delete board;
}

void TWhiteBoardBoxes::setPanel(QWidget* panel) {
    if (m_panel)
        disconnect(m_panel, nullptr, this, nullptr);
    m_panel = panel;
    m_panelGone = false;
    if (panel)
        connect(panel, &QObject::destroyed, this, [this] { m_panelGone = true; });
    for (TActivePaintBox* board : Boards()) {
        board->setParent(panel);
        board->setVisible(board == m_current);
    }
}

// The collection -------------------------------------------------------------------------------------------------

QList<TActivePaintBox*> TWhiteBoardBoxes::Boards() const {
    QList<TActivePaintBox*> boards;
    for (const auto& b : m_list) {
        if (b)
            boards << b.data();
    }
    return boards;
}

TActivePaintBox* TWhiteBoardBoxes::First() const {
    const auto boards = Boards();
    return boards.isEmpty() ? nullptr : boards.front();
}

TActivePaintBox* TWhiteBoardBoxes::FindByIndex(int index) const {
    for (const auto& b : m_list) {
        if (b && b->Index() == index)
            return b;
    }
    return nullptr;
}

TActivePaintBox* TWhiteBoardBoxes::FindBySlide(quint32 presentationId, int slideNo) const {
    for (const auto& b : m_list) {
        if (b && b->PresentationID == presentationId && b->SlideNo == slideNo)
            return b;
    }
    return nullptr;
}

TPaintObjectKind TWhiteBoardBoxes::SelectedKind() const {
    const TPaintObject* selected = m_current ? m_current->SelectedObject() : nullptr;
    return selected ? selected->Kind() : TPaintObjectKind::pkNone;
}

bool TWhiteBoardBoxes::boardLoaded(int index) const {
    const TActivePaintBox* board = FindByIndex(index);
    return board && board->BoardLoaded();
}

TActivePaintBox* TWhiteBoardBoxes::createBoard(const TBoardInfo& info, bool loaded) {
    const QSize size = loaded && !info.picture.isNull() ? info.picture.size() : QSize(info.width, info.height);
    const int ownUserId = m_collection ? m_collection->tdm().ownUserId() : 0;
    const QString temporaryFolder = m_collection ? m_collection->tdm().folders().temp : QDir::tempPath();
    // The background file exists only once a picture has been stored; the box sets its flag then.
    auto* board = new TActivePaintBox(info.index, false, temporaryFolder, info.title, size.height(), size.width(),
                                      info.creatorId, m_panelGone ? nullptr : m_panel.data());
    board->Readonly = m_readOnly;
    board->SetFileNameTag(ownUserId);
    board->SetEnablePencilWidth(info.enablePencilWidth);
    board->SetUseSmoothing(info.useSmoothing);
    board->SetMarkupVisible(info.markupVisible);
    board->PresentationID = info.presentationId;
    board->SlideNo = info.slideNo;
    board->SetBackColor(info.backColor);
    board->ReturnToBrowse = false;
    board->SetScale(m_scale);
    board->SetPointerImages(m_pointerImages);
    board->PointerIndex = m_pointerIndex;
    board->ItemPopupMenu = m_objectMenu;
    m_list.emplace_back(board);
    connectBoard(board);
    return board;
}

void TWhiteBoardBoxes::connectBoard(TActivePaintBox* board) {
    connect(board, &TActivePaintBox::OnPaintObject, this, [this](int, TPaintObject* object, TMode mode, TMouseMode) {
        if (m_collection)
            m_collection->objectPainted(object, mode);
    });
    connect(board, &TActivePaintBox::OnBeforeDeleteObject, this, [this](int, TPaintObject* object, TMode, TMouseMode) {
        if (m_collection)
            m_collection->objectDeleting(object);
    });
    connect(board, &TActivePaintBox::OnPointer, this,
            [this](TActivePaintBox* sender, int pointerIndex, int x, int y, bool show) {
                if (m_collection)
                    m_collection->pointerMoved(sender->Index(), pointerIndex, x, y, show);
            });
    connect(board, &TActivePaintBox::ItemReordered, this,
            [this](quint32 userId, int boardIndex, int objectId, int moveTo) {
                if (m_collection)
                    m_collection->itemReordered(userId, boardIndex, objectId, moveTo);
            });
    connect(board, &TActivePaintBox::OnModeChanged, this,
            [this](TActivePaintBox* sender, TMode mode, TMode) { emit modeChanged(sender, mode); });
    connect(board, &TActivePaintBox::OnSelectedItem, this,
            [this, board](TPaintObject* object) { emit selectedItem(board, object); });
    connect(board, &TActivePaintBox::ErrorMessage, this, &TWhiteBoardBoxes::errorMessage);
}

bool TWhiteBoardBoxes::addOrGetBoard(const TBoardInfo& info, bool loaded, bool makeCurrent) {
    TActivePaintBox* board = FindByIndex(info.index);
    const bool created = board == nullptr;
    if (created)
        board = createBoard(info, loaded);
    board->SetBoardLoaded(loaded);
    if (loaded && !info.picture.isNull())
        board->SetBackgroundImage(info.picture);
    if (created)
        emit boardAdded(board);
    if (makeCurrent)
        SetCurrent(board);
    return created;
}

void TWhiteBoardBoxes::SetCurrent(TActivePaintBox* board) {
    if (board == m_current)
        return;
    if (TActivePaintBox* old = m_current) {
        old->hide();
        old->SetUpdateLock(true);
        old->SetCurrent(false);
    }
    m_current = board;
    if (board) {
        board->SetCurrent(true);
        board->SetUpdateLock(false);
        // While the program closes, the panel may be gone before the collection: no stray top-level board.
        if (!m_panelGone)
            board->show();
    }
    emit currentChanged(board);
}

void TWhiteBoardBoxes::Remove(TActivePaintBox* board) {
    if (!board)
        return;
    emit boardRemoved(board);
    if (board == m_current) {
        m_current = nullptr;
        emit currentChanged(nullptr);
    }
    disconnect(board, nullptr, this, nullptr);
    std::erase_if(m_list, [board](const QPointer<TActivePaintBox>& b) { return b == board; });
    // The background file goes now: a board with the same index may arrive before this one is freed, and the
    // file name depends on the index only.
    board->SetBackgroundImage(QImage());
    board->hide();
    board->deleteLater();
}

void TWhiteBoardBoxes::removeAllExcept(int index) {
    for (TActivePaintBox* board : Boards()) {
        if (board->Index() != index)
            Remove(board);
    }
}

void TWhiteBoardBoxes::removeAll() {
    for (TActivePaintBox* board : Boards())
        Remove(board);
}

void TWhiteBoardBoxes::SetReadOnly(bool on) {
    m_readOnly = on;
    for (TActivePaintBox* board : Boards()) {
        board->Readonly = on;
        if (on)
            board->SetMode(TMode::tmBrowse);
    }
}

void TWhiteBoardBoxes::SetScale(bool on) {
    m_scale = on;
    for (TActivePaintBox* board : Boards())
        board->SetScale(on);
}

void TWhiteBoardBoxes::SetUseSmoothing(bool on) {
    for (TActivePaintBox* board : Boards())
        board->SetUseSmoothing(on);
}

void TWhiteBoardBoxes::SetEnablePencilWidth(bool on) {
    for (TActivePaintBox* board : Boards())
        board->SetEnablePencilWidth(on);
}

void TWhiteBoardBoxes::SetPointerIndex(int index) {
    m_pointerIndex = index;
    for (TActivePaintBox* board : Boards())
        board->PointerIndex = index;
}

void TWhiteBoardBoxes::SetPointerImages(const QList<QImage>& images) {
    m_pointerImages = images;
    for (TActivePaintBox* board : Boards())
        board->SetPointerImages(images);
}

void TWhiteBoardBoxes::SetObjectMenu(QMenu* menu) {
    m_objectMenu = menu;
    for (TActivePaintBox* board : Boards())
        board->ItemPopupMenu = menu;
}

bool TWhiteBoardBoxes::SaveAll(const QString& folder, int format) const {
    const QString extension = format == 0   ? QStringLiteral(".bmp")
                              : format == 1 ? QStringLiteral(".jpg")
                                            : QStringLiteral(".png");
    bool saved = true;
    int number = 0;
    for (const TActivePaintBox* board : Boards()) {
        // Titles come from other participants: no separator may lead the file out of the folder.
        QString title = board->BoardTitle;
        for (QChar c : {u'.', u'/', u'\\'})
            title.replace(c, u'_');
        const QString file = QDir(folder).filePath(QString::number(number++) + u' ' + title + extension);
        // RenderTo draws from the objects and the background file, so neither the update lock of a hidden board
        // nor its missing drawing buffers matter here.
        saved = board->SaveToFile(file, format) && saved;
    }
    return saved;
}

// Received changes ------------------------------------------------------------------------------------------------

bool TWhiteBoardBoxes::applyObject(int board, std::span<const std::uint8_t> stream, int userId, int objectId,
                                   bool redraw) {
    TActivePaintBox* b = FindByIndex(board);
    return b && b->ApplyObject(stream, userId, objectId, redraw);
}

void TWhiteBoardBoxes::deleteObject(int board, int userId, int objectId) {
    if (TActivePaintBox* b = FindByIndex(board))
        b->DeleteObject(userId, objectId);
}

void TWhiteBoardBoxes::moveObject(int board, int objectId, int moveTo, int userId) {
    if (TActivePaintBox* b = FindByIndex(board))
        b->MoveObject(objectId, moveTo, false, userId);
}

void TWhiteBoardBoxes::refresh(int board) {
    if (TActivePaintBox* b = FindByIndex(board))
        b->Redraw();
}

void TWhiteBoardBoxes::setMarkupVisible(int board, bool visible) {
    if (TActivePaintBox* b = FindByIndex(board)) {
        b->SetMarkupVisible(visible);
        emit markupChanged(b);
    }
}

void TWhiteBoardBoxes::eraseMarkup(int board) {
    if (TActivePaintBox* b = FindByIndex(board))
        b->ClearMarkup(false);
}

void TWhiteBoardBoxes::showPointer(int board, int x, int y, int pointerIndex) {
    if (!m_current || m_current->Index() != board)
        return;
    const auto at = [](int v, double scale) {
        return saturate(std::int64_t{roundEven(v * scale)} - TActivePaintBox::kPointerHotspot);
    };
    m_current->ShowPointer(at(x, m_current->ScaleX()), at(y, m_current->ScaleY()), pointerIndex);
}

} // namespace whiteboard::ui
