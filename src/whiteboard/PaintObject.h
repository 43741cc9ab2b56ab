#pragma once
// TPaintObject: one drawing object of a whiteboard (line, shape, text, picture, freehand stroke, grid), how it is
// measured, normalised, hit-tested and drawn, and its stream form. Main thread only, like the board that owns it.

#include "whiteboard/PaintTypes.h"
#include "whiteboard/Picture.h"
#include "wire/Bytes.h"

#include <QPainterPath>
#include <QPoint>
#include <QPolygonF>
#include <QRect>

#include <array>
#include <memory>
#include <vector>

class QPainter;

namespace wire {
class ByteReader;
class ByteWriter;
} // namespace wire

namespace whiteboard {

class TPaintObject;

/// What a paint object needs from the board that holds it. TActivePaintBox implements it; an object without an
/// owner (tests, tools) measures at scale 1 and draws with smoothing and pencil widths on.
class TPaintObjectOwner {
public:
    virtual int ownerIndex() const = 0;
    virtual TMode ownerMode() const = 0;
    virtual TMouseMode ownerDragState() const = 0;
    virtual bool ownerUseSmoothing() const = 0;
    virtual bool ownerEnablePencilWidth() const = 0;
    virtual double ownerScaleX() const = 0;
    virtual double ownerScaleY() const = 0;
    /// The font a new object starts with.
    virtual TObjectFont ownerCanvasFont() const = 0;
    /// Something the object draws changed: the board must not reuse what it drew of it before.
    virtual void objectInvalidated(TPaintObject& object) = 0;
    /// A pen, fill or font setter ran while the board is in browse mode: redraw and, with notify, announce.
    virtual void objectEdited(TPaintObject& object, bool notify) = 0;
    /// ReadFrom with redraw: draw the object at once.
    virtual void drawObjectNow(TPaintObject& object) = 0;

protected:
    ~TPaintObjectOwner() = default;
};

/// Every field of a paint object that travels in its stream, plus the board index. Plain data, so that a stream
/// can be read into a copy and applied only when it was read completely.
struct TPaintObjectData {
    int BoardIndex = 0;
    std::int32_t ObjectId = 0;
    std::int32_t UserId = 0;
    TPaintObjectKind Kind = TPaintObjectKind::pkLine;
    int Left = 0;
    int Top = 0;
    int Right = 0;
    int Bottom = 0;
    bool Reserved1 = true;
    int PenWidth = 1;
    QString Text = QStringLiteral("Text");
    TObjectFont Font;
    int CornerRadius = 15;
    bool Framed = false;
    TColor PenColor = kColorBlack;
    std::vector<QPoint> Points;
    bool WordWrap = false;
    TColor FillColor = kColorWhite;
    TPicture Image;
    std::int32_t Reserved2 = 0;
    int ImageFormat = kImagePng;
};

/// True when two objects draw and travel the same (pictures compared by identity: a copy shares its data).
bool sameObject(const TPaintObjectData& a, const TPaintObjectData& b);

/// Where the board scene drew the object last; kept by TBoardScene.
struct TSceneState {
    bool drawn = false;
    QRect bounds;
};

class TPaintObject {
public:
    static constexpr int kHandleSize = 6;
    static constexpr int kHitMargin = 10;
    static constexpr int kMinExtent = 20;

    /// BoardIndex from the owner, the font a copy of the owner's.
    TPaintObject(TPaintObjectOwner* owner, int objectId, int userId);
    ~TPaintObject();
    TPaintObject(const TPaintObject&) = delete;
    TPaintObject& operator=(const TPaintObject&) = delete;

    const TPaintObjectData& data() const { return m_d; }
    TPaintObjectOwner* owner() const { return m_owner; }
    int BoardIndex() const { return m_d.BoardIndex; }
    int ObjectId() const { return m_d.ObjectId; }
    int UserId() const { return m_d.UserId; }
    TPaintObjectKind Kind() const { return m_d.Kind; }
    int Left() const { return m_d.Left; }
    int Top() const { return m_d.Top; }
    int Right() const { return m_d.Right; }
    int Bottom() const { return m_d.Bottom; }
    int PenWidth() const { return m_d.PenWidth; }
    const QString& Text() const { return m_d.Text; }
    const TObjectFont& Font() const { return m_d.Font; }
    TColor PenColor() const { return m_d.PenColor; }
    TColor FillColor() const { return m_d.FillColor; }
    const std::vector<QPoint>& Points() const { return m_d.Points; }
    bool WordWrap() const { return m_d.WordWrap; }
    bool Framed() const { return m_d.Framed; }
    const TPicture& Image() const { return m_d.Image; }
    int ImageFormat() const { return m_d.ImageFormat; }

    void SetKind(TPaintObjectKind kind);
    void SetLeft(int v);
    void SetTop(int v);
    void SetRight(int v);
    void SetBottom(int v);
    void SetRect(int left, int top, int right, int bottom);
    /// Pen and fill setters raise the owner's change event only in browse mode; elsewhere they store silently,
    /// which is how a new object takes its defaults.
    void SetPenWidth(int v);
    void SetPenColor(TColor v);
    void SetFillColor(TColor v);
    /// Pen width, pen colour and fill colour of an object being made, stored without any event.
    void InitStyle(int penWidth, TColor penColor, TColor fillColor);
    void SetFont(const QString& name, TColor color, int size, bool notify);
    /// Replaces the whole font (a copy of the box's default font); re-measures a text.
    void SetFontData(const TObjectFont& font);
    /// A text that is blank after trimming is stored empty; any other text is stored and re-measured.
    void SetText(const QString& text);
    void SetWordWrap(bool v);
    void SetUserId(int id);
    void SetFramed(bool v);
    /// Replaces the stroke points (board units); the rectangle becomes their bounding box.
    void SetPoints(std::vector<QPoint> points);
    void SetPicture(TPicture picture, int imageFormat);

    /// Loads a picture file (see loadPictureFile); with naturalSize the rectangle takes the picture's size.
    /// false when the file is missing or cannot be decoded; the object is then without picture.
    bool LoadImage(const QString& fileName, bool naturalSize);
    /// The message shown when LoadImage fails.
    static QString loadImageError(const QString& fileName);

    /// Orders the edges and gives a rectangle-like object at least 20 units each way; lines and strokes untouched.
    void Normalise();
    /// Moves the rectangle, and the points of a stroke, by a delta in board units.
    void MoveBy(int dx, int dy);
    /// Re-measures a non-empty text in its font.
    void MeasureText();

    /// The eight resize handles (board units); an all-zero rectangle is an absent handle.
    std::array<TRect, 8> Handles() const;
    bool HitTest(int x, int y) const;
    int HandleAt(int x, int y) const;
    bool IsLink() const;

    /// The object's stream. imageFormat: 1 JPEG, 2 PNG, -1 the object's own format.
    void WriteTo(wire::ByteWriter& w, bool includeImage, int imageFormat) const;
    wire::Bytes toStream(bool includeImage, int imageFormat) const;
    /// Reads a stream into the object; throws wire::WireError and leaves the object unchanged when the stream is
    /// short or malformed. With redraw the owner draws the object at once.
    void ReadFrom(wire::ByteReader& r, bool redraw);
    /// Keys the object with ids other than the ones its stream carried (ApplyObject keeps the message's ids).
    void setIds(int userId, int objectId);
    /// Every field at once, as saved earlier (the board index stays the owner's).
    void SetData(const TPaintObjectData& data);

    /// Builds what Draw needs at these scale factors (stroke geometry, the scaled picture, the bounds). Drawing at
    /// them afterwards only reads the object, so several threads may then draw it at once (the tiles of a scene)
    /// while nothing changes it.
    void Prepare(double sx, double sy) const;
    /// Draws at an offset (board units) and scale factors.
    void Draw(QPainter& canvas, QPoint offset, double sx, double sy) const;
    /// Draws, and when this is the selected object its selection frame and handles.
    void DrawWithSelection(QPainter& canvas, const TPaintObject* selected, double sx, double sy) const;
    /// The selection frame and handles alone.
    void DrawSelection(QPainter& canvas, double sx, double sy) const;
    /// Every pixel Draw may touch at these scale factors (no offset).
    QRect ScreenBounds(double sx, double sy) const;

    /// Drops the drawing caches; the board calls it when its smoothing or pencil-width switch changes.
    void forgetDrawing() const;

    /// Drawing caches (stroke outlines, scaled pictures); rebuilt when a drawn field or the scale changes.
    struct DrawCache;
    mutable TSceneState sceneState;

private:
    void changed();
    void edited(bool notify);
    DrawCache& cacheFor(double sx, double sy) const;
    void prepareStroke(DrawCache& c) const;
    double scaleX() const;
    double scaleY() const;

    TPaintObjectOwner* m_owner;
    TPaintObjectData m_d;
    mutable std::unique_ptr<DrawCache> m_cache;
};

} // namespace whiteboard
