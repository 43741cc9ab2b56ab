#pragma once
// TActivePaintBox: the control that shows one whiteboard and edits it. The board's content is its TBoardModel;
// the box paints it at its own size and scale, and is the input tool over it: it turns mouse and keyboard input
// into new, moved, resized and deleted objects, which the model announces. It also carries the tools' state (mode,
// tool, selection, the defaults new objects take) and the local and remote pointer.
// Main thread only: received messages reach the model through the dispatcher on the main thread.

#include "whiteboard/BoardModel.h"
#include "whiteboard/BoardScene.h"
#include "whiteboard/PointerImages.h"

#include <QImage>
#include <QList>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <memory>

class QLineEdit;
class QMenu;

namespace whiteboard::ui {

class TActivePaintBox : public QWidget, public TDrawDefaults, private TBoardEditor {
    Q_OBJECT
public:
    static constexpr int kPointerHotspot = whiteboard::kPointerHotspot;

    /// A hidden view of the board at its design size, with the update lock on. The box is the board's editor
    /// while it lives, and keeps the board alive as long as it does.
    explicit TActivePaintBox(std::shared_ptr<TBoardModel> board, QWidget* parent = nullptr);
    ~TActivePaintBox() override;

    TBoardModel& Board() const { return *m_board; }

    // How the board is shown. The Default... properties of TDrawDefaults come from the user's settings through
    // the owner.
    bool Scale() const { return m_scale; }
    /// Scales the board to the control's size.
    void SetScale(bool on);
    bool KeepAspectRatio() const { return m_keepAspectRatio; }
    void SetKeepAspectRatio(bool on);
    bool Readonly = false;
    QPointer<QMenu> ItemPopupMenu;
    const QList<QImage>& PointerImages() const { return m_pointerImages; }
    void SetPointerImages(const QList<QImage>& images);
    int PointerIndex = 0;
    /// Showing the box allocates its drawing buffers, hiding frees them.
    void setVisible(bool visible) override;

    // The tools' state.
    TMode Mode() const { return m_mode; }
    void SetMode(TMode mode);
    TPaintObjectKind CurrentTool() const { return m_tool; }
    /// The tool used in paint mode; does not change the mode.
    void SetCurrentTool(TPaintObjectKind tool);
    TMouseMode DragState() const { return m_drag; }
    TPaintObject* SelectedObject() const { return m_selected; }
    void SetSelectedObject(TPaintObject* object);
    bool UpdateLock() const { return m_updateLock; }
    /// While on, redraws do nothing; the view lifts it while the board is current.
    void SetUpdateLock(bool on);
    /// On by default; boards of the collection turn it off so that a tool stays active after each object.
    bool ReturnToBrowse = true;
    /// A full redraw has tiles left that show older pixels; it goes on by itself from the event loop.
    bool DrawingPending() const { return m_scene.pending(); }
    double ScaleX() const { return m_sx; }
    double ScaleY() const { return m_sy; }
    /// The picture-open dialog of the image tool (a file name, empty when cancelled); replaceable.
    void SetImageFileChooser(std::function<QString()> chooser) { m_chooseImageFile = std::move(chooser); }
    /// Installs one of the whiteboard cursors loaded at start-up (1 pencil, 2 eraser, 4 line, 5 ellipse,
    /// 6 filled ellipse, 7 rectangle, 8 filled rectangle, 9 highlighter).
    static void SetNamedCursor(int number, const QCursor& cursor);

    // Operations.
    void Redraw();
    /// Background and objects into an external image at the current scale, as this box shows them; no
    /// selection, no loading text.
    void RenderTo(QImage& target) const;
    /// The selected object to the top or the bottom of the drawing order.
    void BringToFront(bool notify);
    void SendToBack(bool notify);
    void DeleteSelected(bool notify);
    /// A picture object at a screen rectangle (natural size when asked), selected and announced.
    bool InsertImage(const QString& fileName, int x, int y, int width, int height, bool naturalSize);
    /// Text from the clipboard as a new wrapped text object at a screen position (outside paint mode).
    void Paste(int x, int y);
    /// Shows pointer picture `index` with its top-left at a screen position (local or remote pointer).
    void ShowPointer(int x, int y, int index);
    void HidePointer();
    bool PointerShown() const { return m_pointerIndexShown >= 0; }
    QPoint PointerPosition() const { return m_pointerPos; }
    /// The text editor of the text tool (hidden unless a text is being typed).
    QLineEdit* TextEditor() const { return m_editor; }

signals:
    void OnSelectedItem(whiteboard::TPaintObject* selected);
    /// The local pointer was shown or moved; X, Y in board units.
    void OnPointer(whiteboard::ui::TActivePaintBox* Sender, int PointerIndex, int X, int Y, bool Show);
    void OnModeChanged(whiteboard::ui::TActivePaintBox* Sender, whiteboard::TMode NewMode, whiteboard::TMode OldMode);
    void OnMouseMove(Qt::KeyboardModifiers Shift, int X, int Y);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // TBoardEditor
    TMode editorMode() const override { return m_mode; }
    TMouseMode editorDragState() const override { return m_drag; }
    double editorScaleX() const override { return m_sx; }
    double editorScaleY() const override { return m_sy; }
    bool editorPressed() const override { return m_pressed; }

    // ActivePaintBox.cpp: the board's signals, modes, cursors, selection.
    void connectBoard();
    void objectRemoving(TPaintObject* object);
    void boardCleared();
    void updateCursor();
    QPoint toBoard(QPoint screen) const;
    int boardX(int x) const;
    int boardY(int y) const;
    /// The topmost object under a screen point, none when read-only.
    TPaintObject* objectAt(QPoint screen) const;
    // ActivePaintBoxPaint.cpp: scale, the scene, overlays, rubber bands, live strokes, the pointer.
    bool updateScale();
    void syncScene();
    void refreshScene();
    void releaseBuffers();
    bool objectsShown() const;
    void paintOverlays(QPainter& p);
    QRect pointerRect() const;
    QRect dragRect() const;
    /// The pixels a segment of a stroke or band covers, grown by a pen's reach.
    static QRect segmentRect(QPoint a, QPoint b, int grow);
    TRect bandCorners() const;
    QRect bandRect() const;
    int bandPenWidth() const;
    void paintBand(QPainter& p) const;
    void paintLiveStroke(QPainter& p) const;
    // ActivePaintBoxInput.cpp: mouse and keyboard.
    TMouseMode handleTest(QPoint screen);
    void applyDrag(QPoint screen, Qt::KeyboardModifiers mods);
    void resizeSelected(QPoint board, Qt::KeyboardModifiers mods);
    void finishObject(QPoint screen, Qt::KeyboardModifiers mods, TMouseMode drag);
    bool moveSelectedByKey(int key, bool ctrl);
    // ActivePaintBoxText.cpp: typing text objects.
    void openTextEditor(TPaintObject* object);
    void resizeTextEditor();
    void closeTextEditor(bool commit, bool startNextLine);

    std::shared_ptr<TBoardModel> m_board;
    bool m_scale = false;
    bool m_keepAspectRatio = true;
    QList<QImage> m_pointerImages;
    QList<QImage> m_maskedPointers;

    TBoardScene m_scene;
    bool m_sceneStale = false; ///< the scene misses changes that the next paint brings in
    bool m_continuing = false; ///< the next portion of a full redraw is queued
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
