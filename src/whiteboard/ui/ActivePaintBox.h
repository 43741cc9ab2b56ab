#pragma once
// TActivePaintBox: the control that shows one whiteboard and edits it. It owns the board's paint objects in
// drawing order, turns mouse and keyboard input into new, moved, resized and deleted objects and reports them
// through its signals; received board messages come back in through ApplyObject, DeleteObject and MoveObject.
// Main thread only: received messages reach it through the dispatcher on the main thread.

#include "whiteboard/BoardScene.h"
#include "whiteboard/PaintObject.h"

#include <QImage>
#include <QList>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <span>

class QLineEdit;
class QMenu;

namespace whiteboard::ui {

class TActivePaintBox : public QWidget, public TPaintObjectOwner {
    Q_OBJECT
public:
    static constexpr int kPointerHotspot = 12;

    /// A hidden box with the update lock on; size = width × height, the board's design size.
    TActivePaintBox(int index, bool hasBackgroundFile, const QString& temporaryFolder, const QString& title, int height,
                    int width, int localUserId, QWidget* parent);
    ~TActivePaintBox() override;

    // Properties. Defaults for new objects come from the user's settings through the owner.
    const QImage& BackgroundImage() const { return m_background; }
    /// Stores the picture in the temporary folder ("awbI" + tag + Index + ".tmp"); loads it when current.
    void SetBackgroundImage(const QImage& picture);
    TColor BackColor() const { return m_backColor; }
    void SetBackColor(TColor c);
    int DefaultPenWidth = 1;
    TColor DefaultPenColor = kColorBlack;
    TColor DefaultHighliteColor = 0x00FFFF;
    int DefaultHighliteSize = 10;
    TColor DefaultBackColor = kColorWhite;
    bool Scale() const { return m_scale; }
    void SetScale(bool on);
    bool KeepAspectRatio() const { return m_keepAspectRatio; }
    void SetKeepAspectRatio(bool on);
    double BoardAspectRatio = 1.0;
    bool Readonly = false;
    QPointer<QMenu> ItemPopupMenu;
    TObjectFont DefaultFont;
    const QList<QImage>& PointerImages() const { return m_pointerImages; }
    void SetPointerImages(const QList<QImage>& images);
    int PointerIndex = 0;
    bool UseSmoothing() const { return m_useSmoothing; }
    void SetUseSmoothing(bool on);
    QString BoardTitle;
    int Index() const { return m_index; }
    bool BoardLoaded() const { return m_boardLoaded; }
    void SetBoardLoaded(bool loaded);
    quint32 PresentationID = 0;
    int SlideNo = 0;
    bool MarkupVisible() const { return m_markupVisible; }
    void SetMarkupVisible(bool visible);
    bool EnablePencilWidth() const { return m_enablePencilWidth; }
    void SetEnablePencilWidth(bool on);
    int ObjectsCount() const { return static_cast<int>(m_objects.size()); }
    /// Showing the box allocates its drawing buffers, hiding frees them.
    void setVisible(bool visible) override;

    // State the board collection and window work with.
    TMode Mode() const { return m_mode; }
    void SetMode(TMode mode);
    TPaintObjectKind CurrentTool() const { return m_tool; }
    /// The tool used in paint mode; does not change the mode.
    void SetCurrentTool(TPaintObjectKind tool);
    TMouseMode DragState() const { return m_drag; }
    TPaintObject* SelectedObject() const { return m_selected; }
    void SetSelectedObject(TPaintObject* object);
    bool UpdateLock() const { return m_updateLock; }
    /// While on, redraws do nothing; the collection lifts it while the board is current.
    void SetUpdateLock(bool on);
    /// On by default; boards of the collection turn it off so that a tool stays active after each object.
    bool ReturnToBrowse = true;
    int LocalUserId() const { return m_localUserId; }
    void SetLocalUserId(int id) { m_localUserId = id; }
    /// The tag of background file names: the own user id followed by "b".
    void SetFileNameTag(int ownUserId);
    QString BackgroundFileName() const;
    bool HasBackgroundFile() const { return m_hasBackgroundFile; }
    int ObjectCounter() const { return m_counter; }
    double ScaleX() const { return m_sx; }
    double ScaleY() const { return m_sy; }
    QSize DesignSize() const { return m_designSize; }
    bool IsCurrent() const { return m_isCurrent; }
    const TPaintObjectList& Objects() const { return m_objects; }
    TPaintObject* FindObject(int userId, int objectId) const;
    /// The topmost object under a point in board units, none when read-only.
    TPaintObject* ObjectAt(int x, int y) const;
    /// The picture-open dialog of the image tool (a file name, empty when cancelled); replaceable.
    void SetImageFileChooser(std::function<QString()> chooser) { m_chooseImageFile = std::move(chooser); }
    /// Installs one of the whiteboard cursors loaded at start-up (1 pencil, 2 eraser, 4 line, 5 ellipse,
    /// 6 filled ellipse, 7 rectangle, 8 filled rectangle, 9 highlighter).
    static void SetNamedCursor(int number, const QCursor& cursor);

    // Operations.
    void Redraw();
    /// Background and objects into an external image at the current scale; no selection, no loading text.
    void RenderTo(QImage& target) const;
    /// Saves what RenderTo draws at the control's size: 0 Windows bitmap, 1 JPEG quality 100, 2 PNG level 0.
    bool SaveToFile(const QString& fileName, int format) const;
    /// Reads a received stream into the object with these ids, creating it at the top when missing. The ids stay
    /// those of the message. false, with the board unchanged, for an empty or malformed stream.
    bool ApplyObject(std::span<const std::uint8_t> stream, int userId, int objectId, bool redraw);
    void DeleteObject(int userId, int objectId);
    /// Moves an object to list position newIndex (-1 or beyond the end: last).
    void MoveObject(int objectId, int newIndex, bool notify, int userId);
    void BringToFront(bool notify);
    void SendToBack(bool notify);
    void DeleteSelected(bool notify);
    /// Frees every object and the background picture.
    void ClearAll(bool notify);
    /// Frees every object.
    void ClearMarkup(bool notify);
    /// A picture object at a screen rectangle (natural size when asked), selected and announced.
    bool InsertImage(const QString& fileName, int x, int y, int width, int height, bool naturalSize);
    /// Text from the clipboard as a new wrapped text object at a screen position (outside paint mode).
    void Paste(int x, int y);
    void SetCurrent(bool current);
    /// Shows pointer picture `index` with its top-left at a screen position (local or remote pointer).
    void ShowPointer(int x, int y, int index);
    void HidePointer();
    bool PointerShown() const { return m_pointerIndexShown >= 0; }
    QPoint PointerPosition() const { return m_pointerPos; }
    /// The text editor of the text tool (hidden unless a text is being typed).
    QLineEdit* TextEditor() const { return m_editor; }

    // TPaintObjectOwner
    int ownerIndex() const override { return m_index; }
    TMode ownerMode() const override { return m_mode; }
    TMouseMode ownerDragState() const override { return m_drag; }
    bool ownerUseSmoothing() const override { return m_useSmoothing; }
    bool ownerEnablePencilWidth() const override { return m_enablePencilWidth; }
    double ownerScaleX() const override { return m_sx; }
    double ownerScaleY() const override { return m_sy; }
    TObjectFont ownerCanvasFont() const override { return DefaultFont; }
    void objectInvalidated(TPaintObject& object) override;
    void objectEdited(TPaintObject& object, bool notify) override;
    void drawObjectNow(TPaintObject& object) override;

signals:
    void OnSelectedItem(whiteboard::TPaintObject* selected);
    /// AMode tmPaint: a new local object, not yet announced; any other mode: an existing object changed.
    void OnPaintObject(int ABoradIndex, whiteboard::TPaintObject* AObject, whiteboard::TMode AMode,
                       whiteboard::TMouseMode AUpdateType);
    void OnBeforeDeleteObject(int ABoradIndex, whiteboard::TPaintObject* AObject, whiteboard::TMode AMode,
                              whiteboard::TMouseMode AUpdateType);
    /// The local pointer was shown or moved; X, Y in board units.
    void OnPointer(whiteboard::ui::TActivePaintBox* Sender, int PointerIndex, int X, int Y, bool Show);
    void OnModeChanged(whiteboard::ui::TActivePaintBox* Sender, whiteboard::TMode NewMode, whiteboard::TMode OldMode);
    /// ClearType 0: everything including the background, 2: the objects only.
    void OnBoardClear(whiteboard::ui::TActivePaintBox* Sender, int ClearType);
    void ItemReordered(quint32 AObjectUserID, int ABoardIndex, int AItemId, int AMoveTo);
    void OnMouseMove(Qt::KeyboardModifiers Shift, int X, int Y);
    /// A failure the user must see ("Error loading the file ...", the background file messages); the window
    /// shows it in the program's message box.
    void ErrorMessage(const QString& text);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // ActivePaintBox.cpp: objects, buffers, painting.
    bool updateScale();
    void syncScene();
    void refreshScene();
    QPoint toBoard(QPoint screen) const;
    int boardX(int x) const;
    int boardY(int y) const;
    TPaintObject* append(std::unique_ptr<TPaintObject> object);
    std::unique_ptr<TPaintObject> newObject(int penWidth);
    void removeObject(TPaintObject* object);
    void removeAllObjects();
    void deleteWithNotify(TPaintObject* object);
    int indexOf(const TPaintObject* object) const;
    void moveToPosition(TPaintObject* object, int newIndex);
    void loadBackground(bool redraw);
    void dropBackgroundFile();
    void releaseBuffers();
    void updateCursor();
    void paintOverlays(QPainter& p);
    QRect pointerRect() const;
    // ActivePaintBoxInput.cpp: mouse, keyboard, rubber bands, text entry.
    TMouseMode handleTest(QPoint screen);
    void applyDrag(QPoint screen, Qt::KeyboardModifiers mods);
    void resizeSelected(QPoint board, Qt::KeyboardModifiers mods);
    QRect dragRect() const;
    TRect bandCorners() const;
    QRect bandRect() const;
    void paintBand(QPainter& p) const;
    void paintLiveStroke(QPainter& p) const;
    int bandPenWidth() const;
    void finishObject(QPoint screen, Qt::KeyboardModifiers mods, TMouseMode drag);
    void openTextEditor(TPaintObject* object);
    void resizeTextEditor();
    void closeTextEditor(bool commit, bool startNextLine);

    int m_index;
    QString m_tempFolder;
    QString m_fileTag;
    QSize m_designSize;
    int m_localUserId;
    bool m_hasBackgroundFile;
    QImage m_background;
    TColor m_backColor = kColorWhite;
    bool m_scale = false;
    bool m_keepAspectRatio = true;
    bool m_useSmoothing = true;
    bool m_boardLoaded = false;
    bool m_markupVisible = true;
    bool m_enablePencilWidth = true;
    QList<QImage> m_pointerImages;
    QList<QImage> m_maskedPointers;

    TPaintObjectList m_objects;
    TBoardScene m_scene;
    bool m_sceneStale = false; ///< the scene misses changes that the next paint brings in
    int m_counter = 0;
    TMode m_mode = TMode::tmBrowse;
    TMouseMode m_drag = TMouseMode::mmNone;
    int m_grabbedHandle = -1;
    TPaintObject* m_selected = nullptr;
    bool m_pressed = false;
    QPoint m_down;
    QPoint m_currentPoint;
    TPaintObjectKind m_tool = TPaintObjectKind::pkNone;
    std::vector<QPoint> m_live;
    double m_sx = 1.0;
    double m_sy = 1.0;
    bool m_updateLock = true;
    bool m_isCurrent = false;
    bool m_buffers = false;
    QRect m_dragShown;
    bool m_bandShown = false;
    Qt::KeyboardModifiers m_bandModifiers;
    int m_pointerIndexShown = -1;
    QPoint m_pointerPos;
    QLineEdit* m_editor = nullptr;
    TPaintObject* m_editing = nullptr;
    std::function<QString()> m_chooseImageFile;
};

} // namespace whiteboard::ui
