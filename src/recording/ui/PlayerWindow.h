#pragma once
// TfrmPlayer: the small player window of playback, kept on top at the bottom-right of the screen. A caption bar
// "Aulora Live Player" (dragging it moves the window; its close button is Stop and exit), the download bar, the
// play progress bar with its slider, the buttons Play, Pause, Stop and exit, Full Screen and Search, and a bottom
// row with the volume, the progress in percent, the recording's clock and the status. Search opens a panel above
// the controls: the recording's chat lines, notes, board titles and text objects that hold the words typed, each
// with its time; choosing one seeks there. Main thread only.

#include <QPointer>
#include <QWidget>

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
    QSlider* m_volume;
    QLabel* m_progress;
    QLabel* m_clock;
    QLabel* m_status;
    QWidget* m_searchPanel;
    QLineEdit* m_searchBox;
    QListWidget* m_results;
    QPoint m_grab;
    bool m_moving = false;
    bool m_closing = false;
};

} // namespace recording::ui
