#pragma once
// TfrmPlayer: the small player window of playback, kept on top at the bottom-right of the screen. A caption bar
// "Aulora Live Player" (dragging it moves the window; its close button is Stop and exit), the download bar, the
// play progress bar with its slider, the buttons Play, Pause, Stop and exit, Full Screen and Search, and a bottom
// row with the volume, the progress in percent, the recording's clock and the status. Search opens a panel above
// the controls: the recording's chat lines, notes, board titles and text objects that hold the words typed, each
// with its time; choosing one seeks there. "Export to Video" (once the whole recording is here) asks for a file
// name and turns the recording into a video in a progress dialog. Main thread only.

#include <QPointer>

#include <QWidget>
#include <functional>

class QAction;
class QLabel;
class QLineEdit;
class QListWidget;
class QSlider;
class QToolButton;

namespace platform {
class AudioBackend;
}

namespace recording {
class TPlayback;
}

namespace recording::ui {

class TDownloadBar;
class TPlayerTrack;

class TfrmPlayer : public QWidget {
    Q_OBJECT
public:
    static constexpr int kWidth = 378;
    static constexpr int kHeight = 75;

    /// The volume slider works on the playback device's output volume.
    TfrmPlayer(TPlayback& playback, std::shared_ptr<platform::AudioBackend> audio, int playbackDeviceId,
               QWidget* parent = nullptr);
    ~TfrmPlayer() override;

    /// Shows the window at the bottom-right corner of its screen, on top.
    void showAtCorner();

    QAction* playAction() const { return m_play; }
    QAction* pauseAction() const { return m_pause; }
    QAction* stopAction() const { return m_stop; }
    QAction* fullScreenAction() const { return m_fullScreen; }
    QAction* searchAction() const { return m_search; }
    QAction* exportAction() const { return m_export; }
    /// Asks for the video file, given the name to suggest; empty when the user cancels. A save dialog unless set.
    void setVideoFileChooser(std::function<QString(const QString& suggested)> chooser) {
        m_chooseVideo = std::move(chooser);
    }
    /// The exporter the dialog runs; aulora-export beside this program unless set.
    void setExportProgram(const QString& program) { m_exportProgram = program; }
    TPlayerTrack* track() const { return m_track; }
    TDownloadBar* downloadBar() const { return m_download; }
    QSlider* volumeSlider() const { return m_volume; }
    QString captionText() const;
    QString progressText() const;
    QString clockText() const;
    QString statusText() const;
    QLineEdit* searchBox() const { return m_searchBox; }
    QListWidget* searchResults() const { return m_results; }

signals:
    /// The Full Screen button: the main window shows only the room area (on) or its control panel again.
    void fullScreenToggled(bool on);

protected:
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget* buildCaption();
    QWidget* buildControls();
    QWidget* buildSearch();
    void connectPlayback();
    void connectSearch();
    void showStatus(const QString& status);
    void showSearch(bool on);
    void runSearch();
    void placeAtCorner();
    void exportToVideo();

    TPlayback& m_playback;
    std::shared_ptr<platform::AudioBackend> m_audio;
    int m_deviceId;
    QLabel* m_caption;
    QToolButton* m_close;
    TDownloadBar* m_download;
    TPlayerTrack* m_track;
    QAction* m_play;
    QAction* m_pause;
    QAction* m_stop;
    QAction* m_fullScreen;
    QAction* m_search;
    QAction* m_export;
    std::function<QString(const QString&)> m_chooseVideo;
    QString m_exportProgram;
    QSlider* m_volume;
    QLabel* m_progress;
    QLabel* m_clock;
    QLabel* m_status;
    QWidget* m_searchPanel;
    QLineEdit* m_searchBox;
    QListWidget* m_results;
    QPoint m_grab;
    int m_width = kWidth;
    bool m_moving = false;
    bool m_closing = false;
};

} // namespace recording::ui
