// TXAuloraWhiteBoards' boards: finding, creating, showing, removing and saving them, and the switches every board
// shares.

#include "whiteboard/WhiteBoards.h"

#include "whiteboard/BoardExport.h"

#include <QDir>

namespace whiteboard {

TBoardModel* TXAuloraWhiteBoards::FindByIndex(int index) const {
    for (const auto& b : m_boards) {
        if (b->Index() == index)
            return b.get();
    }
    return nullptr;
}

TBoardModel* TXAuloraWhiteBoards::FindBySlide(quint32 presentationId, int slideNo) const {
    for (const auto& b : m_boards) {
        if (b->PresentationID == presentationId && b->SlideNo == slideNo)
            return b.get();
    }
    return nullptr;
}

std::shared_ptr<TBoardModel> TXAuloraWhiteBoards::createBoard(const TBoardInfo& info, bool loaded) {
    const QSize size = loaded && !info.picture.isNull() ? info.picture.size() : QSize(info.width, info.height);
    // Objects drawn here carry the creator's id until they are announced; the background file is named after the
    // own user.
    auto board = std::make_shared<TBoardModel>(info.index, m_tdm.folders().temp, info.title, size.height(),
                                               size.width(), info.creatorId);
    board->SetFileNameTag(m_tdm.ownUserId());
    board->SetEnablePencilWidth(info.enablePencilWidth);
    board->SetUseSmoothing(info.useSmoothing);
    board->SetMarkupVisible(info.markupVisible);
    board->PresentationID = info.presentationId;
    board->SlideNo = info.slideNo;
    board->SetBackColor(info.backColor);
    TBoardModel* b = board.get();
    connect(b, &TBoardModel::OnPaintObject, this,
            [this](int, TPaintObject* object, TMode mode, TMouseMode) { objectPainted(object, mode); });
    connect(b, &TBoardModel::OnBeforeDeleteObject, this,
            [this](int, TPaintObject* object, TMode, TMouseMode) { objectDeleting(object); });
    connect(b, &TBoardModel::ItemReordered, this, &TXAuloraWhiteBoards::itemReordered);
    connect(b, &TBoardModel::ErrorMessage, this,
            [this](const QString& text) { m_tdm.prompt().notice(text, protocol::BoxKind::Error); });
    return board;
}

bool TXAuloraWhiteBoards::AddOrGetBoard(const TBoardInfo& info, bool loaded, bool makeCurrent) {
    TBoardModel* board = FindByIndex(info.index);
    const bool created = board == nullptr;
    if (created) {
        m_boards.push_back(createBoard(info, loaded));
        board = m_boards.back().get();
    }
    board->SetBoardLoaded(loaded);
    if (loaded && !info.picture.isNull())
        board->SetBackgroundImage(info.picture);
    if (created && m_view)
        m_view->boardAdded(m_boards.back());
    if (makeCurrent)
        SetCurrent(board);
    return created;
}

void TXAuloraWhiteBoards::SetCurrent(TBoardModel* board) {
    if (board == m_current)
        return;
    if (m_current)
        m_current->SetCurrent(false);
    m_current = board;
    if (board)
        board->SetCurrent(true);
    if (m_view)
        m_view->currentChanged(board);
    emit historyChanged();
}

void TXAuloraWhiteBoards::Remove(TBoardModel* board) {
    const auto it = std::find_if(m_boards.begin(), m_boards.end(), [board](const auto& b) { return b.get() == board; });
    if (it == m_boards.end())
        return;
    const std::shared_ptr<TBoardModel> keep = *it;
    if (m_view)
        m_view->boardRemoved(*board);
    if (board == m_current) {
        m_current = nullptr;
        if (m_view)
            m_view->currentChanged(nullptr);
    }
    // A removed board announces nothing, even while a view still holds it.
    disconnect(board, nullptr, this, nullptr);
    m_history.forgetBoard(board->Index());
    emit historyChanged();
    // The background file goes now: a board with the same index may arrive while a view still holds this one, and
    // the file name depends on the index only.
    board->SetBackgroundImage(QImage());
    m_boards.erase(std::find(m_boards.begin(), m_boards.end(), keep));
}

void TXAuloraWhiteBoards::RemoveAll() {
    while (!m_boards.empty())
        Remove(m_boards.front().get());
}

void TXAuloraWhiteBoards::SetReadOnly(bool on) {
    m_readOnly = on;
    if (m_view)
        m_view->setReadOnly(on);
}

void TXAuloraWhiteBoards::SetUseSmoothing(bool on) {
    for (const auto& b : m_boards)
        b->SetUseSmoothing(on);
}

void TXAuloraWhiteBoards::SetEnablePencilWidth(bool on) {
    for (const auto& b : m_boards)
        b->SetEnablePencilWidth(on);
}

bool TXAuloraWhiteBoards::SaveAll(const QString& folder, int format) const {
    const QString extension = format == 0   ? QStringLiteral(".bmp")
                              : format == 1 ? QStringLiteral(".jpg")
                                            : QStringLiteral(".png");
    bool saved = true;
    int number = 0;
    for (const auto& board : m_boards) {
        const QString file =
            QDir(folder).filePath(QString::number(number++) + u' ' + boardFileBaseName(board->BoardTitle) + extension);
        // Drawn from the objects and the background file, so a board that is not shown is saved the same.
        saved = board->SaveToFile(file, format) && saved;
    }
    return saved;
}

} // namespace whiteboard
