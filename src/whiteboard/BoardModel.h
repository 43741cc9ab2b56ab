#pragma once
// TBoardModel: the content of one whiteboard, without any window. It holds the board's paint objects in drawing
// order, keyed by (UserId, ObjectId), its background picture and colour, its markup visibility, its design size
// and what the room created it with. Received board messages change it through ApplyObject, DeleteObject and
// MoveObject; local drawing adds objects through Draw (or MakeObject, AddObject and Announce). It tells every
// change through signals: the board collection turns the announcements into board messages, and whatever shows
// the board (its paint box) repaints. RenderTo and Render draw it into an image without a widget.
//
// Main thread only: received messages reach it through the dispatcher on the main thread.

#include "whiteboard/BoardDrawing.h"
#include "whiteboard/BoardScene.h"
#include "whiteboard/PaintObject.h"

#include <QImage>
#include <QObject>
#include <QSize>
#include <QString>

#include <cstdint>
#include <span>

namespace whiteboard {

/// Everything a board is created with (codes 156 and 159).
struct TBoardInfo {
    int index = 0;
    quint32 presentationId = 0;
    int slideNo = 0;
    int creatorId = 0;
    /// Design size; a decoded picture of a loaded board replaces it.
    int width = 0;
    int height = 0;
    TColor backColor = kColorWhite;
    bool markupVisible = true;
    QString title;
    /// The decoded background; null when none came or it did not decode.
    QImage picture;
    bool useSmoothing = true;
    bool enablePencilWidth = true;
};

/// The input tool working on a board (its paint box). Edits of objects are announced with its mode and drag
/// state, texts are measured at its scale, and received objects wait for its button to come up. A board without
/// one is browsed at scale 1.
class TBoardEditor {
public:
    virtual TMode editorMode() const = 0;
    virtual TMouseMode editorDragState() const = 0;
    virtual double editorScaleX() const = 0;
    virtual double editorScaleY() const = 0;
    virtual bool editorPressed() const = 0;

protected:
    ~TBoardEditor() = default;
};

class TBoardModel : public QObject, public TPaintObjectOwner {
    Q_OBJECT
public:
    /// An empty board of width × height design units whose objects are drawn as localUserId until announced;
    /// its background picture is kept in temporaryFolder.
    TBoardModel(int index, const QString& temporaryFolder, const QString& title, int height, int width,
                int localUserId);
    /// Deletes the background file.
    ~TBoardModel() override;

    // What the board is.
    int Index() const { return m_index; }
    QString BoardTitle;
    quint32 PresentationID = 0;
    int SlideNo = 0;
    /// Design width ÷ design height; stored only.
    double BoardAspectRatio = 1.0;
    QSize DesignSize() const { return m_designSize; }
    /// The UserId of objects made here until they are announced (the board's creator).
    int LocalUserId() const { return m_localUserId; }
    void SetLocalUserId(int id) { m_localUserId = id; }
    /// The tag of background file names: the own user id followed by "b".
    void SetFileNameTag(int ownUserId);
    QString BackgroundFileName() const;
    bool HasBackgroundFile() const { return m_hasBackgroundFile; }

    // How it looks.
    TColor BackColor() const { return m_backColor; }
    void SetBackColor(TColor c);
    /// In memory only while the board is current; otherwise in its file.
    const QImage& BackgroundImage() const { return m_background; }
    /// Stores the picture in the temporary folder ("awbI" + tag + Index + ".tmp") and loads it when current; a
    /// null picture removes the file.
    void SetBackgroundImage(const QImage& picture);
    /// The background, from memory or from its file; null when the board has none.
    QImage BackgroundPicture() const;
    /// Changes with every SetBackgroundImage and is never the same for two pictures of any boards; 0: none set.
    quint64 BackgroundRevision() const { return m_backgroundRevision; }
    bool MarkupVisible() const { return m_markupVisible; }
    void SetMarkupVisible(bool visible);
    /// A board whose content has not arrived shows "Loading Board...".
    bool BoardLoaded() const { return m_boardLoaded; }
    void SetBoardLoaded(bool loaded);
    bool UseSmoothing() const { return m_useSmoothing; }
    void SetUseSmoothing(bool on);
    /// Pencil strokes honour their pen width; otherwise new ones get width 1.
    bool EnablePencilWidth() const { return m_enablePencilWidth; }
    void SetEnablePencilWidth(bool on);
    bool IsCurrent() const { return m_isCurrent; }
    /// The current board keeps its background picture in memory; the others only in its file.
    void SetCurrent(bool current);
    /// The tool whose mode, drag and scale edits follow; nullptr for none.
    void SetEditor(TBoardEditor* editor) { m_editor = editor; }

    // The objects.
    const TPaintObjectList& Objects() const { return m_objects; }
    int ObjectsCount() const { return static_cast<int>(m_objects.size()); }
    /// The next local ObjectId is this + 1.
    int ObjectCounter() const { return m_counter; }
    TPaintObject* FindObject(int userId, int objectId) const;
    /// The topmost object under a point in board units.
    TPaintObject* ObjectAt(int x, int y) const;

    // Received changes.
    /// Reads a received stream into the object with these ids, creating it at the top when missing. The ids stay
    /// those of the message. false, with the board unchanged, for an empty or malformed stream.
    bool ApplyObject(std::span<const std::uint8_t> stream, int userId, int objectId, bool redraw);
    void DeleteObject(int userId, int objectId);
    /// Moves an object to list position newIndex (-1 or beyond the end: last); with notify raises ItemReordered.
    void MoveObject(int objectId, int newIndex, bool notify, int userId);
    /// Shows what was applied without redrawing.
    void Refresh();
    /// Frees every object and the background picture.
    void ClearAll(bool notify);
    /// Frees every object.
    void ClearMarkup(bool notify);

    // Local changes.
    /// A fresh object numbered counter + 1, as the local user, filled with the board colour; not yet on the board.
    std::unique_ptr<TPaintObject> NewObject(int penWidth, TColor penColor);
    /// The object a tool makes from a gesture (a text with the size of "Text" and no text yet), not yet on the
    /// board; nullptr when the gesture makes nothing: no tool, a stroke without points, a picture that does not
    /// load (reported through ErrorMessage).
    std::unique_ptr<TPaintObject> MakeObject(const TDrawGesture& gesture, const TDrawDefaults& defaults);
    /// Puts an object on top, without announcing it.
    TPaintObject* AddObject(std::unique_ptr<TPaintObject> object);
    /// Raises OnPaintObject: tmPaint for an object just made here, any other mode for a change.
    void Announce(TPaintObject* object, TMode mode, TMouseMode updateType);
    /// MakeObject, AddObject and Announce; a text is made with the gesture's text and never when blank.
    TPaintObject* Draw(const TDrawGesture& gesture, const TDrawDefaults& defaults,
                       TMouseMode updateType = TMouseMode::mmNone);
    /// A wrapped text object of a width (board units) at a point, announced; nothing for a blank text.
    TPaintObject* PasteText(const QString& text, QPoint at, int width, const TDrawDefaults& defaults);
    /// A picture object over a rectangle (natural size when asked), announced; nullptr, reported through
    /// ErrorMessage, when the file does not load.
    TPaintObject* InsertImage(const QString& fileName, TRect rect, bool naturalSize, const TDrawDefaults& defaults);
    /// Removes and frees an object; with notify OnBeforeDeleteObject is raised first.
    void RemoveObject(TPaintObject* object, bool notify);
    /// Puts an object saved earlier back on top, keyed by its own ids, without announcing it; the counter stays
    /// above its id (playback's saved states).
    TPaintObject* RestoreObject(const TPaintObjectData& data);
    void SetObjectCounter(int counter) { m_counter = counter; }

    // Pictures of the board.
    /// Background and objects into an image at a scale; no selection marks, no loading text.
    void RenderTo(QImage& target, double sx, double sy, bool withObjects) const;
    /// The board at its design size and scale 1, with its objects unless the markup is hidden.
    QImage Render() const;
    /// Saves Render(): 0 Windows bitmap, 1 JPEG quality 100, anything else PNG level 0.
    bool SaveToFile(const QString& fileName, int format) const;

signals:
    /// Something shown changed: views repaint, and their scenes catch up from the objects' own change marks.
    void changed();
    /// An object's look changed: the area it covered must be drawn again.
    void objectChanged(const whiteboard::TPaintObject& object);
    /// The object is about to leave the board.
    void objectRemoving(whiteboard::TPaintObject* object);
    /// Every object left the board.
    void cleared();
    /// Every object must be drawn anew (the stroke style changed).
    void restyled();
    void backgroundChanged();
    void markupChanged(bool visible);

    // Announcements, which the board collection sends to the room.
    /// AMode tmPaint: a new local object, not yet announced; any other mode: an existing object changed.
    void OnPaintObject(int ABoradIndex, whiteboard::TPaintObject* AObject, whiteboard::TMode AMode,
                       whiteboard::TMouseMode AUpdateType);
    void OnBeforeDeleteObject(int ABoradIndex, whiteboard::TPaintObject* AObject, whiteboard::TMode AMode,
                              whiteboard::TMouseMode AUpdateType);
    void ItemReordered(quint32 AObjectUserID, int ABoardIndex, int AItemId, int AMoveTo);
    /// ClearType 0: everything including the background, 2: the objects only.
    void OnBoardClear(int ClearType);
    /// A failure the user must see ("Error loading the file ...", the background file messages).
    void ErrorMessage(const QString& text);

private:
    // TPaintObjectOwner
    int ownerIndex() const override { return m_index; }
    TMode ownerMode() const override;
    TMouseMode ownerDragState() const override;
    bool ownerUseSmoothing() const override { return m_useSmoothing; }
    bool ownerEnablePencilWidth() const override { return m_enablePencilWidth; }
    double ownerScaleX() const override;
    double ownerScaleY() const override;
    TObjectFont ownerCanvasFont() const override { return {}; }
    void objectInvalidated(TPaintObject& object) override;
    void objectEdited(TPaintObject& object, bool notify) override;
    void drawObjectNow(TPaintObject& object) override;

    int indexOf(const TPaintObject* object) const;
    void moveToPosition(TPaintObject* object, int newIndex);
    void removeAllObjects();
    void forgetDrawings();
    void loadBackground();
    void dropBackground();

    int m_index;
    QString m_tempFolder;
    QString m_fileTag;
    QSize m_designSize;
    int m_localUserId;
    TColor m_backColor = kColorWhite;
    QImage m_background;
    bool m_hasBackgroundFile = false;
    quint64 m_backgroundRevision = 0;
    bool m_markupVisible = true;
    bool m_boardLoaded = false;
    bool m_useSmoothing = true;
    bool m_enablePencilWidth = true;
    bool m_isCurrent = false;
    TBoardEditor* m_editor = nullptr;
    TPaintObjectList m_objects;
    int m_counter = 0;
};

} // namespace whiteboard
