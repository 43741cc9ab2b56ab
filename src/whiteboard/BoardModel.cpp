/*
 * Holds one board's content: its objects in drawing order, its background picture and its display
 * flags. The background is written as a bitmap file in the temporary folder and kept in memory
 * only while the board is current, so BackgroundPicture falls back to the file. Received streams
 * reach the objects through ApplyObject, DeleteObject and MoveObject. Edits made on the objects
 * come back through the owner callbacks and leave as signals; announcements carry the editor's
 * mode and drag state, or browse mode and mmNone when no editor is set. Render and RenderTo draw
 * through TBoardScene::paintBoard, and SaveToFile encodes the design-size render.
 */
#include "whiteboard/BoardModel.h"

#include "whiteboard/JpegCodec.h"
#include "whiteboard/PngCodec.h"
#include "wire/Bytes.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QImageWriter>
#include <QPainter>

namespace whiteboard {

namespace {

// Empty bytes fail before the file is opened, so an existing file is not truncated. Success needs
// every byte to be written.
bool writeFile(const QString& fileName, const wire::Bytes& bytes) {
    QFile f(fileName);
    return !bytes.empty() && f.open(QIODevice::WriteOnly | QIODevice::Truncate) &&
           f.write(reinterpret_cast<const char*>(bytes.data()), static_cast<qint64>(bytes.size())) ==
               static_cast<qint64>(bytes.size());
}

} // namespace

// A zero height gives ratio 1.0 instead of dividing by zero; 1600 × 1200 gives 1.333. The file tag
// for localUserId 7 is "7b".
TBoardModel::TBoardModel(int index, const QString& temporaryFolder, const QString& title, int height, int width,
                         int localUserId)
    : BoardTitle(title), BoardAspectRatio(height != 0 ? double(width) / height : 1.0), m_index(index),
      m_tempFolder(temporaryFolder), m_fileTag(QString::number(localUserId) + QLatin1Char('b')),
      m_designSize(width, height), m_localUserId(localUserId) {}

// Removes the background file, if one was written, when the board goes.
TBoardModel::~TBoardModel() {
    dropBackground();
}

// Properties ------------------------------------------------------------------------------------------------------

void TBoardModel::SetFileNameTag(int ownUserId) {
    m_fileTag = QString::number(ownUserId) + QLatin1Char('b');
}

QString TBoardModel::BackgroundFileName() const {
    // With tag "7b" and index 3, this is "awbI7b3.tmp" inside the temporary folder.
    return QDir(m_tempFolder)
        .filePath(QStringLiteral("awbI") + m_fileTag + QString::number(m_index) + QStringLiteral(".tmp"));
}

void TBoardModel::SetBackColor(TColor c) {
    m_backColor = c;
    emit changed();
}

void TBoardModel::SetMarkupVisible(bool visible) {
    m_markupVisible = visible;
    emit markupChanged(visible);
    emit changed();
}

void TBoardModel::SetBoardLoaded(bool loaded) {
    m_boardLoaded = loaded;
    emit changed();
}

void TBoardModel::SetUseSmoothing(bool on) {
    m_useSmoothing = on;
    // Each object drops its cached drawing so that the next paint uses the new stroke style;
    // restyled makes views redraw every object.
    forgetDrawings();
}

void TBoardModel::SetEnablePencilWidth(bool on) {
    m_enablePencilWidth = on;
    forgetDrawings();
}

void TBoardModel::forgetDrawings() {
    for (const auto& o : m_objects)
        o->forgetDrawing();
    emit restyled();
    emit changed();
}

TMode TBoardModel::ownerMode() const {
    return m_editor ? m_editor->editorMode() : TMode::tmBrowse;
}

TMouseMode TBoardModel::ownerDragState() const {
    return m_editor ? m_editor->editorDragState() : TMouseMode::mmNone;
}

double TBoardModel::ownerScaleX() const {
    return m_editor ? m_editor->editorScaleX() : 1.0;
}

double TBoardModel::ownerScaleY() const {
    return m_editor ? m_editor->editorScaleY() : 1.0;
}

// Background picture and current board ----------------------------------------------------------------------------

void TBoardModel::SetBackgroundImage(const QImage& picture) {
    // The counter is static and shared by every board, so two pictures never get the same
    // revision. The first picture set on any board gets 1, and the next one on another board gets
    // 2. A null picture gives 0. The revision moves even when the write below fails.
    static quint64 revisions = 0;
    m_backgroundRevision = picture.isNull() ? 0 : ++revisions;
    if (picture.isNull()) {
        // A null picture removes the file and the copy in memory, and tells views the background
        // is gone.
        dropBackground();
        m_background = QImage();
        emit backgroundChanged();
        return;
    }
    QImageWriter writer(BackgroundFileName(), "BMP");
    // On failure the user sees the writer's error, and m_hasBackgroundFile keeps its earlier
    // value.
    if (!writer.write(picture.convertToFormat(QImage::Format_RGB32))) {
        emit ErrorMessage(QCoreApplication::translate(
                              "Messages", "Unable to store the slide on your local disk. Error message is: \r\n%1")
                              .arg(writer.errorString()));
        return;
    }
    m_hasBackgroundFile = true;
    // Only the current board reads the file back into memory; the others keep the picture only on
    // disk.
    if (m_isCurrent)
        loadBackground();
}

QImage TBoardModel::BackgroundPicture() const {
    QImage background = m_background;
    // A board that is not current keeps its background only in its file.
    if (background.isNull() && m_hasBackgroundFile)
        background.load(BackgroundFileName(), "BMP");
    return background;
}

void TBoardModel::loadBackground() {
    if (!m_hasBackgroundFile)
        return;
    QImage picture;
    if (!QFile::exists(BackgroundFileName()) || !picture.load(BackgroundFileName(), "BMP")) {
        emit ErrorMessage(
            QCoreApplication::translate("Messages", "Unable to load the slide:\r\n%1").arg(BackgroundFileName()));
        return;
    }
    m_background = picture;
    emit backgroundChanged();
}

void TBoardModel::dropBackground() {
    // The flag is cleared, so a second call removes nothing.
    if (m_hasBackgroundFile)
        QFile::remove(BackgroundFileName());
    m_hasBackgroundFile = false;
}

void TBoardModel::SetCurrent(bool current) {
    m_isCurrent = current;
    // A board becoming current loads its background only once its content has arrived. A board
    // that stops being current frees its in-memory copy, and signals this only when there was one.
    if (current) {
        if (m_boardLoaded)
            loadBackground();
    } else if (!m_background.isNull()) {
        m_background = QImage();
        emit backgroundChanged();
    }
}

// Objects ---------------------------------------------------------------------------------------------------------

TPaintObject* TBoardModel::FindObject(int userId, int objectId) const {
    // A linear search that matches both ids, since object ids repeat across users.
    for (const auto& o : m_objects) {
        if (o->UserId() == userId && o->ObjectId() == objectId)
            return o.get();
    }
    return nullptr;
}

TPaintObject* TBoardModel::ObjectAt(int x, int y) const {
    // Searches from the end, because later objects are drawn over earlier ones.
    for (auto it = m_objects.rbegin(); it != m_objects.rend(); ++it) {
        if ((*it)->HitTest(x, y))
            return it->get();
    }
    return nullptr;
}

int TBoardModel::indexOf(const TPaintObject* object) const {
    for (std::size_t i = 0; i < m_objects.size(); ++i) {
        if (m_objects[i].get() == object)
            return static_cast<int>(i);
    }
    return -1;
}

void TBoardModel::moveToPosition(TPaintObject* object, int newIndex) {
    const int from = indexOf(object);
    if (from < 0)
        return;
    const int last = static_cast<int>(m_objects.size()) - 1;
    // With 5 objects, newIndex -1 or 9 becomes 4. After the erase the list holds 4 objects, so
    // inserting at 4 appends. The object itself stays where it is in memory, so the pointer passed
    // in stays valid.
    const int to = newIndex < 0 || newIndex > last ? last : newIndex;
    auto owned = std::move(m_objects[static_cast<std::size_t>(from)]);
    m_objects.erase(m_objects.begin() + from);
    m_objects.insert(m_objects.begin() + to, std::move(owned));
    objectInvalidated(*object);
}

void TBoardModel::objectInvalidated(TPaintObject& object) {
    emit objectChanged(object);
}

void TBoardModel::objectEdited(TPaintObject& object, bool notify) {
    emit changed();
    // changed is always raised; the room hears of the edit only with notify, under the object's
    // own board index.
    if (notify)
        emit OnPaintObject(object.BoardIndex(), &object, ownerMode(), ownerDragState());
}

void TBoardModel::drawObjectNow(TPaintObject&) {
    emit changed();
}

void TBoardModel::removeAllObjects() {
    // Raised while the objects still exist, before the list frees them.
    emit cleared();
    m_objects.clear();
}

void TBoardModel::RemoveObject(TPaintObject* object, bool notify) {
    if (notify)
        emit OnBeforeDeleteObject(m_index, object, ownerMode(), ownerDragState());
    // A handler of the announcement may already have removed it.
    const int i = indexOf(object);
    if (i >= 0) {
        emit objectRemoving(object);
        m_objects.erase(m_objects.begin() + i);
    }
    // Raised even when the object was already gone.
    emit changed();
}

// Received changes ------------------------------------------------------------------------------------------------

bool TBoardModel::ApplyObject(std::span<const std::uint8_t> stream, int userId, int objectId, bool redraw) {
    if (stream.empty())
        return false;
    wire::ByteReader r(stream);
    TPaintObject* object = FindObject(userId, objectId);
    try {
        if (object) {
            // An existing object is read in place. A new one is added only after its stream was
            // read without error, so a malformed stream adds nothing.
            object->ReadFrom(r, false);
        } else {
            auto fresh = std::make_unique<TPaintObject>(this, objectId, userId);
            fresh->ReadFrom(r, false);
            object = AddObject(std::move(fresh));
            // Keeps local numbering above every received id: objectId 41 with counter 10 sets the
            // counter to 42. The sum is formed in 64 bits, so an id at the int maximum does not
            // overflow.
            if (m_counter <= objectId)
                m_counter = saturate(std::int64_t{objectId} + 1);
        }
    } catch (const wire::WireError&) {
        return false;
    }
    // The message's ids key the object; a stream claiming others must not make it collide with another object.
    object->setIds(userId, objectId);
    // While a button is down the tool's own drawing is on screen; the received object shows once it comes up.
    if (redraw && !(m_editor && m_editor->editorPressed()))
        emit changed();
    return true;
}

void TBoardModel::DeleteObject(int userId, int objectId) {
    // Unknown ids are ignored. Nothing is announced, because the change came from the room.
    if (TPaintObject* o = FindObject(userId, objectId))
        RemoveObject(o, false);
}

void TBoardModel::MoveObject(int objectId, int newIndex, bool notify, int userId) {
    TPaintObject* o = FindObject(userId, objectId);
    if (!o)
        return;
    moveToPosition(o, newIndex);
    emit changed();
    if (notify)
        emit ItemReordered(static_cast<quint32>(userId), m_index, objectId, newIndex);
}

void TBoardModel::Refresh() {
    emit changed();
}

TPaintObject* TBoardModel::RestoreObject(const TPaintObjectData& data) {
    auto object = std::make_unique<TPaintObject>(this, data.ObjectId, data.UserId);
    object->SetData(data);
    if (m_counter <= data.ObjectId)
        m_counter = saturate(std::int64_t{data.ObjectId} + 1);
    return AddObject(std::move(object));
}

void TBoardModel::ClearAll(bool notify) {
    try {
        removeAllObjects();
        // A null picture removes the background file and resets the revision to 0.
        SetBackgroundImage(QImage());
        if (notify)
            emit OnBoardClear(0);
        emit changed();
    } catch (...) {
    }
}

void TBoardModel::ClearMarkup(bool notify) {
    try {
        removeAllObjects();
        if (notify)
            emit OnBoardClear(2);
        emit changed();
    } catch (...) {
    }
}

// Pictures of the board -------------------------------------------------------------------------------------------

void TBoardModel::RenderTo(QImage& target, double sx, double sy, bool withObjects) const {
    QPainter p(&target);
    // withObjects false passes no list, so only the background or back colour is painted.
    TBoardScene::paintBoard(p, target.size(), BackgroundPicture(), m_backColor, withObjects ? &m_objects : nullptr, sx,
                            sy);
}

QImage TBoardModel::Render() const {
    // A zero design size gives a null image, on which nothing is drawn.
    QImage image(m_designSize, QImage::Format_RGB32);
    if (!image.isNull())
        RenderTo(image, 1.0, 1.0, m_markupVisible);
    return image;
}

bool TBoardModel::SaveToFile(const QString& fileName, int format) const {
    const QImage image = Render();
    // 0 writes BMP through Qt; 1 and every other value go through the project's JPEG and PNG
    // encoders, and fail when the encoder returns no bytes.
    switch (format) {
    case 0:
        return image.save(fileName, "BMP");
    case 1:
        return writeFile(fileName, encodeJpeg(image, 100));
    default:
        return writeFile(fileName, encodePng(image, 0));
    }
}

} // namespace whiteboard
