#pragma once
// TfrmAppShare_Control: the sharer's control bar. The sharer's main window is hidden while sharing, so this
// narrow, borderless, always-on-top and slightly translucent bar at the top right of the screen is how the share
// is stopped and the session reached. Its grip slides it out to the screen's edge and back. Main thread.

#include <QWidget>

class QToolButton;

namespace appshare::ui {

class TfrmAppShare_Control : public QWidget {
    Q_OBJECT
public:
    static constexpr int kAlpha = 200; ///< of 255

    explicit TfrmAppShare_Control(QWidget* parent = nullptr);

    /// ShowControlBar: at the top right of the work area, in place.
    void ShowControlBar();
    void CloseControlBar();
    /// Shows the bar again at its place (the main window was hidden again).
    void showInPlace();
    bool slidOut() const { return m_slidOut; }
    /// The grip: slid out, only the grip shows at the screen's right edge; in place, the whole bar.
    void toggleSlide();

signals:
    void stopClicked();
    void usersClicked();
    void chatClicked();
    void auloraClicked();

private:
    void place();

    QToolButton* m_grip;
    bool m_slidOut = false;
};

} // namespace appshare::ui
