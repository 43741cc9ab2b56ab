#pragma once
// TExportDialog: "Export to Video" of the player window. The export runs as aulora-export in a process of its own,
// so the player plays on, memory goes back when it ends and a failure cannot take the window with it. The dialog
// shows its progress (the position in the recording, the speed and the time left); Cancel stops it, which leaves
// no file. At the end it says where the video is, or why there is none. Main thread only.

#include <QDialog>
#include <QElapsedTimer>
#include <QProcess>

class QLabel;
class QProgressBar;
class QPushButton;

namespace recording::ui {

class TExportDialog : public QDialog {
    Q_OBJECT
public:
    /// program: the exporter; by default aulora-export beside this program.
    TExportDialog(QString recording, QString video, QWidget* parent = nullptr, QString program = {});
    ~TExportDialog() override;

    /// Starts the export.
    void start();
    bool running() const { return m_process.state() != QProcess::NotRunning; }

    QProgressBar* progressBar() const { return m_bar; }
    QString statusText() const;
    QPushButton* button() const { return m_button; }

    /// The name the player window offers for the video of a recording: its own name with ".mp4", in its folder,
    /// or in the user's videos folder for a recording fetched from a link.
    static QString suggestedName(const QString& recording, const QString& link);

signals:
    /// The export ended: the video is there (ok) or not.
    void exported(bool ok);

protected:
    void reject() override;

private:
    void readProgress();
    void ended(int exitCode, QProcess::ExitStatus status);

    const QString m_recording;
    const QString m_video;
    const QString m_program;
    QProcess m_process;
    QElapsedTimer m_elapsed;
    QLabel* m_status;
    QProgressBar* m_bar;
    QPushButton* m_button;
    bool m_cancelled = false;
};

} // namespace recording::ui
