#pragma once
// TfrmAppShareViewWindow, "Application Sharing": the viewer of a share. A white tool strip with the scaling
// links sits above a holder panel that shows the picture fitted, or a scroll box that shows it at its own size.
// The window normally sits docked in the sharing view of the main window and can float on top of everything;
// closing a floating viewer docks it. While remote control is on, its mouse and keys go to the sharer.
// Main thread.

#include <QWidget>

class QLabel;
class QScrollArea;

namespace appshare {
class TAppShareSession;
}

namespace appshare::ui {

class TSharePicture;
class TSharingView;

class TfrmAppShareViewWindow : public QWidget {
    Q_OBJECT
public:
    static constexpr QSize kMinimumSize{320, 240};

    /// Docks itself into the view; follows the session's signals (start, frames, end, forwarding).
    TfrmAppShareViewWindow(TAppShareSession& session, TSharingView& view);

    bool fitMode() const { return m_fit; }
    bool floating() const { return m_floating; }
    bool toolStripVisible() const;
    TSharePicture* picture() const { return m_picture; }

    /// Arranges the picture for the current mode: fitted in the holder, or 1 : 1 in the scroll box.
    void LayoutViewer();
    void RepaintViewer();
    void DockViewer();
    void FloatViewer();
    /// The scaling links: the mode is kept, and the picture laid out again while a share runs.
    void showOriginalSize();
    void fitToWindow();

signals:
    void floatingChanged(bool floating);

protected:
    bool event(QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    QWidget* buildToolStrip();
    void setMode(bool fit);
    void forwardKey(QKeyEvent* event, bool down);

    TAppShareSession& m_session;
    TSharingView& m_view;
    QWidget* m_toolStrip = nullptr;
    QLabel* m_floatLink = nullptr;
    QWidget* m_holder = nullptr;
    QScrollArea* m_scroll = nullptr;
    TSharePicture* m_picture = nullptr;
    bool m_fit = true;
    bool m_floating = false;
};

/// The sharing view of the main window: the docked viewer, or, while it floats, the two notes that say so and
/// bring it back.
class TSharingView : public QWidget {
    Q_OBJECT
public:
    explicit TSharingView(QWidget* parent = nullptr);

    void dock(QWidget* viewer);
    /// The notes appear while the viewer floats.
    void setFloating(bool floating);
    bool notesVisible() const;

signals:
    /// "Click here to dock the viewer."
    void dockRequested();

private:
    QWidget* m_notes;
};

} // namespace appshare::ui
