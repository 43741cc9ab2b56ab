#include "whiteboard/ui/ActivePaintBox.h"

#include "whiteboard/JpegCodec.h"
#include "whiteboard/ObjectPainter.h"
#include "whiteboard/PngCodec.h"
#include "wire/Bytes.h"

#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QImageWriter>
#include <QLineEdit>
#include <QMap>
#include <QPaintEvent>
#include <QPainter>

namespace whiteboard::ui {

namespace {

QMap<int, QCursor>& namedCursors() {
    static QMap<int, QCursor> cursors;
    return cursors;
}

QCursor namedCursor(int number, Qt::CursorShape fallback) {
    return namedCursors().value(number, QCursor(fallback));
}

double roundTo4Places(double v) {
    return roundEven(v * 10000.0) / 10000.0;
}

bool writeFile(const QString& fileName, const wire::Bytes& bytes) {
    QFile f(fileName);
    return !bytes.empty() && f.open(QIODevice::WriteOnly | QIODevice::Truncate) &&
           f.write(reinterpret_cast<const char*>(bytes.data()), static_cast<qint64>(bytes.size())) ==
               static_cast<qint64>(bytes.size());
}

} // namespace

TActivePaintBox::TActivePaintBox(int index, bool hasBackgroundFile, const QString& temporaryFolder,
                                 const QString& title, int height, int width, int localUserId, QWidget* parent)
    : QWidget(parent), BoardTitle(title), m_index(index), m_tempFolder(temporaryFolder),
      m_fileTag(QString::number(localUserId) + QLatin1Char('b')), m_designSize(width, height),
      m_localUserId(localUserId), m_hasBackgroundFile(hasBackgroundFile) {
    m_chooseImageFile = [this] {
        return QFileDialog::getOpenFileName(
            this, QString(), QString(),
            QStringLiteral("Pictures (*.bmp *.jpg *.jpeg *.png *.gif *.ico);;All files (*)"));
    };
    QWidget::setVisible(false);
    BoardAspectRatio = height != 0 ? double(width) / height : 1.0;
    resize(width, height);
    setFocusPolicy(Qt::ClickFocus);
    setMouseTracking(true);
    setAttribute(Qt::WA_OpaquePaintEvent);
    m_editor = new QLineEdit(this);
    m_editor->setFrame(false);
    m_editor->setTextMargins(0, 0, 0, 0);
    m_editor->hide();
    m_editor->installEventFilter(this);
    connect(m_editor, &QLineEdit::textChanged, this, [this] { resizeTextEditor(); });
    m_scene.setBackColor(m_backColor);
}

TActivePaintBox::~TActivePaintBox() {
    m_editor->removeEventFilter(this);
    m_editing = nullptr;
    m_selected = nullptr;
    dropBackgroundFile();
}

void TActivePaintBox::SetNamedCursor(int number, const QCursor& cursor) {
    namedCursors().insert(number, cursor);
}

// Properties ------------------------------------------------------------------------------------------------------

void TActivePaintBox::SetBackColor(TColor c) {
    m_backColor = c;
    m_scene.setBackColor(c);
    Redraw();
}

void TActivePaintBox::SetScale(bool on) {
    m_scale = on;
    if (updateScale())
        Redraw();
}

void TActivePaintBox::SetKeepAspectRatio(bool on) {
    m_keepAspectRatio = on;
    if (updateScale())
        Redraw();
}

void TActivePaintBox::SetPointerImages(const QList<QImage>& images) {
    m_pointerImages = images;
    m_maskedPointers.clear();
    // Pointer pictures are drawn as 24-bit pictures with white transparent.
    for (const QImage& image : images) {
        QImage masked = image.convertToFormat(QImage::Format_RGB32).convertToFormat(QImage::Format_ARGB32);
        for (int y = 0; y < masked.height(); ++y) {
            auto* px = reinterpret_cast<QRgb*>(masked.scanLine(y));
            for (int x = 0; x < masked.width(); ++x) {
                if ((px[x] & 0xFFFFFF) == 0xFFFFFF)
                    px[x] = 0;
            }
        }
        m_maskedPointers << masked.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    }
}

void TActivePaintBox::SetUseSmoothing(bool on) {
    m_useSmoothing = on;
    for (const auto& o : m_objects)
        o->forgetDrawing();
    m_scene.invalidateAll();
    Redraw();
}

void TActivePaintBox::SetEnablePencilWidth(bool on) {
    m_enablePencilWidth = on;
    for (const auto& o : m_objects)
        o->forgetDrawing();
    m_scene.invalidateAll();
    Redraw();
}

void TActivePaintBox::SetBoardLoaded(bool loaded) {
    m_boardLoaded = loaded;
    update();
}

void TActivePaintBox::SetMarkupVisible(bool visible) {
    m_markupVisible = visible;
    Redraw();
}

void TActivePaintBox::setVisible(bool visible) {
    QWidget::setVisible(visible);
    m_buffers = visible;
    if (visible)
        Redraw();
    else
        releaseBuffers();
}

void TActivePaintBox::releaseBuffers() {
    m_scene.release();
    m_live.clear();
    m_bandShown = false;
    m_dragShown = QRect();
}

void TActivePaintBox::SetCurrentTool(TPaintObjectKind tool) {
    m_tool = tool;
    updateCursor();
}

void TActivePaintBox::SetUpdateLock(bool on) {
    m_updateLock = on;
    if (!on)
        Redraw();
}

void TActivePaintBox::SetFileNameTag(int ownUserId) {
    m_fileTag = QString::number(ownUserId) + QLatin1Char('b');
}

QString TActivePaintBox::BackgroundFileName() const {
    return QDir(m_tempFolder)
        .filePath(QStringLiteral("awbI") + m_fileTag + QString::number(m_index) + QStringLiteral(".tmp"));
}

// Modes ---------------------------------------------------------------------------------------------------------

void TActivePaintBox::updateCursor() {
    using K = TPaintObjectKind;
    if (m_mode == TMode::tmMultipleEraser) {
        setCursor(namedCursor(2, Qt::PointingHandCursor));
        return;
    }
    if (m_mode != TMode::tmPaint) {
        setCursor(Qt::ArrowCursor);
        return;
    }
    switch (m_tool) {
    case K::pkLine:
        setCursor(namedCursor(4, Qt::CrossCursor));
        break;
    case K::pkRectangle:
    case K::pkRoundRect:
        setCursor(namedCursor(7, Qt::CrossCursor));
        break;
    case K::pkEllipse:
        setCursor(namedCursor(5, Qt::CrossCursor));
        break;
    case K::pkText:
        setCursor(Qt::IBeamCursor);
        break;
    case K::pkPencil:
        setCursor(namedCursor(1, Qt::CrossCursor));
        break;
    case K::pkHighlighter:
        setCursor(namedCursor(9, Qt::CrossCursor));
        break;
    case K::pkFilledRectangle:
        setCursor(namedCursor(8, Qt::CrossCursor));
        break;
    case K::pkFilledEllipse:
        setCursor(namedCursor(6, Qt::CrossCursor));
        break;
    default:
        setCursor(Qt::CrossCursor);
        break;
    }
}

void TActivePaintBox::SetMode(TMode mode) {
    const TMode old = m_mode;
    m_mode = mode;
    if (old == TMode::tmPaint && m_editing)
        closeTextEditor(true, false);
    if (mode == TMode::tmBrowse)
        SetSelectedObject(nullptr);
    if (old == TMode::tmPointer || mode == TMode::tmPointer)
        HidePointer();
    updateCursor();
    Redraw();
    emit OnModeChanged(this, mode, old);
}

void TActivePaintBox::SetSelectedObject(TPaintObject* object) {
    if (object == m_selected)
        return;
    m_selected = object;
    update();
    emit OnSelectedItem(object);
}

// Scale and painting ----------------------------------------------------------------------------------------------

bool TActivePaintBox::updateScale() {
    double sx = 1.0, sy = 1.0;
    if (m_scale && m_designSize.width() > 0 && m_designSize.height() > 0) {
        sx = roundTo4Places(double(width()) / m_designSize.width());
        sy = m_keepAspectRatio ? sx : roundTo4Places(double(height()) / m_designSize.height());
    }
    if (sx == m_sx && sy == m_sy)
        return false;
    m_sx = sx;
    m_sy = sy;
    for (const auto& o : m_objects)
        o->forgetDrawing();
    return true;
}

void TActivePaintBox::syncScene() {
    m_scene.setSize(size());
    m_scene.setScale(m_sx, m_sy);
    m_scene.setObjectsVisible(m_mode != TMode::tmBrowse || m_markupVisible);
}

void TActivePaintBox::Redraw() {
    if (m_updateLock || !m_buffers)
        return;
    // The scene is brought up to date when the next frame is painted, so a burst of received objects costs one
    // re-rasterisation of their areas instead of one each.
    m_sceneStale = true;
    update();
}

void TActivePaintBox::refreshScene() {
    if (!m_sceneStale)
        return;
    m_sceneStale = false;
    updateScale();
    syncScene();
    m_scene.update(m_objects);
}

void TActivePaintBox::resizeEvent(QResizeEvent*) {
    updateScale();
    Redraw();
}

void TActivePaintBox::paintEvent(QPaintEvent* event) {
    if (updateScale())
        Redraw();
    if (!m_updateLock && m_buffers)
        refreshScene();
    QPainter p(this);
    const QImage& scene = m_scene.image();
    if (scene.isNull())
        p.fillRect(event->rect(), toQColor(m_backColor));
    else
        p.drawImage(event->rect().topLeft(), scene, event->rect());
    paintOverlays(p);
}

void TActivePaintBox::paintOverlays(QPainter& p) {
    if (m_mode == TMode::tmBrowse && m_markupVisible && m_selected)
        m_selected->DrawSelection(p, m_sx, m_sy);
    if (!m_boardLoaded) {
        p.setPen(Qt::black);
        p.setFont(font());
        p.drawText(QRect(0, 0, width(), height()), Qt::AlignLeft | Qt::AlignTop, QStringLiteral("Loading Board..."));
    }
    if (m_bandShown)
        paintBand(p);
    if (!m_live.empty())
        paintLiveStroke(p);
    if (!m_dragShown.isNull()) {
        p.setCompositionMode(QPainter::RasterOp_NotSourceXorDestination);
        paint::dottedRect(
            p, TRect{m_dragShown.left(), m_dragShown.top(), m_dragShown.right() + 1, m_dragShown.bottom() + 1},
            Qt::red);
        p.setCompositionMode(QPainter::CompositionMode_SourceOver);
    }
    if (m_pointerIndexShown >= 0 && m_pointerIndexShown < m_maskedPointers.size())
        p.drawImage(m_pointerPos, m_maskedPointers[m_pointerIndexShown]);
}

void TActivePaintBox::RenderTo(QImage& target) const {
    QImage background = m_background;
    // A board that is not current keeps its background only in its file; load it for the export.
    if (background.isNull() && m_hasBackgroundFile)
        background.load(BackgroundFileName(), "BMP");
    QPainter p(&target);
    const bool objects = m_mode != TMode::tmBrowse || m_markupVisible;
    TBoardScene::paintBoard(p, target.size(), background, m_backColor, objects ? &m_objects : nullptr, m_sx, m_sy);
}

bool TActivePaintBox::SaveToFile(const QString& fileName, int format) const {
    QImage image(size(), QImage::Format_RGB32);
    RenderTo(image);
    switch (format) {
    case 0:
        return image.save(fileName, "BMP");
    case 1:
        return writeFile(fileName, encodeJpeg(image, 100));
    default:
        return writeFile(fileName, encodePng(image, 0));
    }
}

// Objects -------------------------------------------------------------------------------------------------------

QPoint TActivePaintBox::toBoard(QPoint screen) const {
    return QPoint(boardX(screen.x()), boardY(screen.y()));
}

int TActivePaintBox::boardX(int x) const {
    return roundEven(x / m_sx);
}

int TActivePaintBox::boardY(int y) const {
    return roundEven(y / m_sy);
}

TPaintObject* TActivePaintBox::FindObject(int userId, int objectId) const {
    for (const auto& o : m_objects) {
        if (o->UserId() == userId && o->ObjectId() == objectId)
            return o.get();
    }
    return nullptr;
}

TPaintObject* TActivePaintBox::ObjectAt(int x, int y) const {
    if (Readonly)
        return nullptr;
    for (auto it = m_objects.rbegin(); it != m_objects.rend(); ++it) {
        if ((*it)->HitTest(x, y))
            return it->get();
    }
    return nullptr;
}

int TActivePaintBox::indexOf(const TPaintObject* object) const {
    for (std::size_t i = 0; i < m_objects.size(); ++i) {
        if (m_objects[i].get() == object)
            return static_cast<int>(i);
    }
    return -1;
}

TPaintObject* TActivePaintBox::append(std::unique_ptr<TPaintObject> object) {
    m_objects.push_back(std::move(object));
    return m_objects.back().get();
}

std::unique_ptr<TPaintObject> TActivePaintBox::newObject(int penWidth) {
    m_counter = saturate(std::int64_t{m_counter} + 1);
    auto o = std::make_unique<TPaintObject>(this, m_counter, m_localUserId);
    // Defaults are stored silently: an object that is not yet on the board must not be announced as changed.
    o->InitStyle(penWidth, DefaultPenColor, m_backColor);
    return o;
}

void TActivePaintBox::removeObject(TPaintObject* object) {
    const int i = indexOf(object);
    if (i < 0)
        return;
    if (object == m_editing) {
        m_editing = nullptr;
        m_editor->hide();
    }
    if (object == m_selected)
        SetSelectedObject(nullptr);
    m_scene.objectRemoved(*object);
    m_objects.erase(m_objects.begin() + i);
}

void TActivePaintBox::removeAllObjects() {
    if (m_editing) {
        m_editing = nullptr;
        m_editor->hide();
    }
    SetSelectedObject(nullptr);
    m_objects.clear();
    m_scene.invalidateAll();
}

void TActivePaintBox::deleteWithNotify(TPaintObject* object) {
    emit OnBeforeDeleteObject(m_index, object, m_mode, m_drag);
    // The handler may already have removed it; removeObject checks.
    removeObject(object);
    Redraw();
}

void TActivePaintBox::moveToPosition(TPaintObject* object, int newIndex) {
    const int from = indexOf(object);
    if (from < 0)
        return;
    const int last = static_cast<int>(m_objects.size()) - 1;
    const int to = newIndex < 0 || newIndex > last ? last : newIndex;
    auto owned = std::move(m_objects[static_cast<std::size_t>(from)]);
    m_objects.erase(m_objects.begin() + from);
    m_objects.insert(m_objects.begin() + to, std::move(owned));
    m_scene.objectInvalidated(*object);
}

void TActivePaintBox::objectInvalidated(TPaintObject& object) {
    m_scene.objectInvalidated(object);
}

void TActivePaintBox::objectEdited(TPaintObject& object, bool notify) {
    Redraw();
    if (notify)
        emit OnPaintObject(object.BoardIndex(), &object, m_mode, m_drag);
}

void TActivePaintBox::drawObjectNow(TPaintObject&) {
    Redraw();
}

bool TActivePaintBox::ApplyObject(std::span<const std::uint8_t> stream, int userId, int objectId, bool redraw) {
    if (stream.empty())
        return false;
    wire::ByteReader r(stream);
    TPaintObject* object = FindObject(userId, objectId);
    try {
        if (object) {
            object->ReadFrom(r, false);
        } else {
            auto fresh = std::make_unique<TPaintObject>(this, objectId, userId);
            fresh->ReadFrom(r, false);
            object = append(std::move(fresh));
            if (m_counter <= objectId)
                m_counter = saturate(std::int64_t{objectId} + 1);
        }
    } catch (const wire::WireError&) {
        return false;
    }
    // The message's ids key the object; a stream claiming others must not make it collide with another object.
    object->setIds(userId, objectId);
    if (redraw && !m_pressed)
        Redraw();
    return true;
}

void TActivePaintBox::DeleteObject(int userId, int objectId) {
    if (TPaintObject* o = FindObject(userId, objectId)) {
        removeObject(o);
        Redraw();
    }
}

void TActivePaintBox::MoveObject(int objectId, int newIndex, bool notify, int userId) {
    TPaintObject* o = FindObject(userId, objectId);
    if (!o)
        return;
    moveToPosition(o, newIndex);
    Redraw();
    if (notify)
        emit ItemReordered(static_cast<quint32>(userId), m_index, objectId, newIndex);
}

void TActivePaintBox::BringToFront(bool notify) {
    if (!m_selected)
        return;
    moveToPosition(m_selected, -1);
    Redraw();
    if (notify)
        emit ItemReordered(static_cast<quint32>(m_selected->UserId()), m_index, m_selected->ObjectId(), -1);
}

void TActivePaintBox::SendToBack(bool notify) {
    if (!m_selected)
        return;
    moveToPosition(m_selected, 0);
    Redraw();
    if (notify)
        emit ItemReordered(static_cast<quint32>(m_selected->UserId()), m_index, m_selected->ObjectId(), 0);
}

void TActivePaintBox::DeleteSelected(bool notify) {
    TPaintObject* o = m_selected;
    if (!o)
        return;
    if (notify)
        emit OnBeforeDeleteObject(m_index, o, m_mode, m_drag);
    removeObject(o);
    SetSelectedObject(nullptr);
    Redraw();
}

void TActivePaintBox::ClearAll(bool notify) {
    try {
        removeAllObjects();
        m_background = QImage();
        m_scene.setBackground(QImage());
        dropBackgroundFile();
        if (notify)
            emit OnBoardClear(this, 0);
        Redraw();
    } catch (...) {
    }
}

void TActivePaintBox::ClearMarkup(bool notify) {
    try {
        removeAllObjects();
        if (notify)
            emit OnBoardClear(this, 2);
        Redraw();
    } catch (...) {
    }
}

bool TActivePaintBox::InsertImage(const QString& fileName, int x, int y, int width, int height, bool naturalSize) {
    auto o = newObject(0);
    o->SetKind(TPaintObjectKind::pkImage);
    o->SetWordWrap(false);
    o->SetFontData(DefaultFont);
    o->SetRect(boardX(x), boardY(y), boardX(saturate(std::int64_t{x} + width)),
               boardY(saturate(std::int64_t{y} + height)));
    if (!o->LoadImage(fileName, naturalSize)) {
        emit ErrorMessage(TPaintObject::loadImageError(fileName));
        SetSelectedObject(nullptr);
        Redraw();
        return false;
    }
    TPaintObject* added = append(std::move(o));
    SetSelectedObject(added);
    emit OnPaintObject(m_index, added, TMode::tmPaint, TMouseMode::mmNone);
    Redraw();
    return true;
}

// Background picture and current board ---------------------------------------------------------------------------

void TActivePaintBox::SetBackgroundImage(const QImage& picture) {
    if (picture.isNull()) {
        dropBackgroundFile();
        m_background = QImage();
        m_scene.setBackground(QImage());
        Redraw();
        return;
    }
    QImageWriter writer(BackgroundFileName(), "BMP");
    if (!writer.write(picture.convertToFormat(QImage::Format_RGB32))) {
        emit ErrorMessage(QStringLiteral("Unable to store the slide on your local disk. Error message is: \r\n") +
                          writer.errorString());
        return;
    }
    m_hasBackgroundFile = true;
    if (m_isCurrent)
        loadBackground(true);
}

void TActivePaintBox::loadBackground(bool redraw) {
    if (!m_hasBackgroundFile)
        return;
    QImage picture;
    if (!QFile::exists(BackgroundFileName()) || !picture.load(BackgroundFileName(), "BMP")) {
        emit ErrorMessage(QStringLiteral("Unable to load the slide:\r\n") + BackgroundFileName());
        return;
    }
    m_background = picture;
    m_scene.setBackground(picture);
    if (redraw)
        Redraw();
}

void TActivePaintBox::dropBackgroundFile() {
    if (m_hasBackgroundFile)
        QFile::remove(BackgroundFileName());
    m_hasBackgroundFile = false;
}

void TActivePaintBox::SetCurrent(bool current) {
    m_isCurrent = current;
    if (current) {
        if (m_boardLoaded)
            loadBackground(true);
    } else {
        m_background = QImage();
        m_scene.setBackground(QImage());
    }
}

// Pointer ---------------------------------------------------------------------------------------------------------

QRect TActivePaintBox::pointerRect() const {
    if (m_pointerIndexShown < 0 || m_pointerIndexShown >= m_maskedPointers.size())
        return QRect();
    return QRect(m_pointerPos, m_maskedPointers[m_pointerIndexShown].size());
}

void TActivePaintBox::ShowPointer(int x, int y, int index) {
    update(pointerRect());
    m_pointerPos = QPoint(x, y);
    m_pointerIndexShown = index;
    update(pointerRect());
}

void TActivePaintBox::HidePointer() {
    update(pointerRect());
    m_pointerPos = QPoint();
    m_pointerIndexShown = -1;
}

} // namespace whiteboard::ui
