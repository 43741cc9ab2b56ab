#pragma once
// TVideoWindows: the session's open video windows. It opens the own camera ("Webcam") and other participants'
// cameras ("View Participant's Web Cam", one window per participant), keeps the list (each window leaves it
// when destroyed), and closes them all when the connection is lost or the program ends. Main thread only.

#include <QObject>
#include <QPointer>

#include <vector>

class QWidget;

namespace protocol {
class TDM;
}

namespace video {
class TVideoSession;
}

namespace video::ui {

class TfrmVideo;

class TVideoWindows : public QObject {
    Q_OBJECT
public:
    /// owner: the main window, above which the windows float. Installs the hub's closeVideoWindows hook.
    TVideoWindows(protocol::TDM& tdm, TVideoSession& session, QWidget* owner);
    ~TVideoWindows() override;

    /// "Webcam" may run: the own participant may broadcast and no own broadcast runs.
    bool mayStartWebcam() const;
    /// Opens the own camera, labelled "My cam"; nothing while a broadcast runs. Should the window fail to
    /// come up, the user is warned and nothing stays open.
    TfrmVideo* startWebcam();
    /// Brings the open window of that participant to the front, or opens one labelled with the name.
    TfrmVideo* viewWebcam(std::int32_t userId, const QString& name);
    void closeAll();
    /// The open windows, oldest first.
    std::vector<TfrmVideo*> windows() const;

signals:
    /// A window wants the video settings shown.
    void settingsRequested();

private:
    TfrmVideo* open(TfrmVideo* window);

    protocol::TDM& m_tdm;
    TVideoSession& m_session;
    QPointer<QWidget> m_owner;
    std::vector<TfrmVideo*> m_windows; ///< each leaves the list when destroyed
};

} // namespace video::ui
