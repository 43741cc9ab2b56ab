#pragma once
// The pages of the "Settings" dialog. Each shows its part of TSettingsForm and reads it back; the dialog (and
// TSettingsEditor behind it) decides what happens with the values. The controls carry object names, so the
// program's tests find them. Main thread only.

#include "session/SettingsEditor.h"

#include <QWidget>

#include <functional>
#include <memory>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QSlider;
class QSpinBox;
class QTimer;
class QVBoxLayout;

namespace platform {
class CameraBackend;
}

namespace session::ui {

/// A page: its heading in bold over the page's controls.
class TSettingsPage : public QWidget {
    Q_OBJECT
public:
    TSettingsPage(const QString& heading, const QString& subheading, QWidget* parent = nullptr);
    virtual void showForm(const TSettingsForm& form) = 0;
    virtual void readForm(TSettingsForm& form) const = 0;

protected:
    QVBoxLayout* body() const { return m_body; }
    QCheckBox* addCheck(const QString& caption, const char* name);

private:
    QVBoxLayout* m_body;
};

class TConnectionPage : public TSettingsPage {
    Q_OBJECT
public:
    explicit TConnectionPage(QWidget* parent = nullptr);
    void showForm(const TSettingsForm& form) override;
    void readForm(TSettingsForm& form) const override;
    /// Host, port and authentication with a proxy; user name and password when authentication is on too.
    void refreshEnabled();

private:
    QComboBox* m_type;
    QLineEdit* m_host;
    QSpinBox* m_port;
    QCheckBox* m_authentication;
    QLineEdit* m_user;
    QLineEdit* m_password;
};

class TAudioPage : public TSettingsPage {
    Q_OBJECT
public:
    explicit TAudioPage(QWidget* parent = nullptr);
    /// The device lists, before showForm selects in them.
    void setDevices(const QStringList& playback, const QStringList& capture);
    void showForm(const TSettingsForm& form) override;
    void readForm(TSettingsForm& form) const override;
    /// The two buttons work only in a room.
    void setSessionButtonsEnabled(bool enabled);

signals:
    void audioTestRequested();
    void reconnectRequested();

private:
    QComboBox* m_playback;
    QComboBox* m_capture;
    QComboBox* m_pushToTalk;
    QPushButton* m_test;
    QPushButton* m_reconnect;
};

class TVoicePage : public TSettingsPage {
    Q_OBJECT
public:
    explicit TVoicePage(QWidget* parent = nullptr);
    void showForm(const TSettingsForm& form) override;
    void readForm(TSettingsForm& form) const override;

signals:
    /// The user chose a quality level in the box.
    void qualityChosen(int level);

private:
    QComboBox* m_quality;
    QComboBox* m_talkers;
};

class TSilencePage : public TSettingsPage {
    Q_OBJECT
public:
    explicit TSilencePage(QWidget* parent = nullptr);
    void showForm(const TSettingsForm& form) override;
    void readForm(TSettingsForm& form) const override;

private:
    void showSensitivity();

    QCheckBox* m_control;
    QSlider* m_sensitivity;
    QLabel* m_value;
    QCheckBox* m_automatic;
};

class TAlertsPage : public TSettingsPage {
    Q_OBJECT
public:
    explicit TAlertsPage(QWidget* parent = nullptr);
    void showForm(const TSettingsForm& form) override;
    void readForm(TSettingsForm& form) const override;

private:
    std::vector<std::pair<QCheckBox*, bool TSettingsForm::*>> m_boxes;
};

class TRecorderPage : public TSettingsPage {
    Q_OBJECT
public:
    explicit TRecorderPage(QWidget* parent = nullptr);
    void showForm(const TSettingsForm& form) override;
    void readForm(TSettingsForm& form) const override;

private:
    QCheckBox* m_reminder;
    QLineEdit* m_name;
};

class TWhiteboardPage : public TSettingsPage {
    Q_OBJECT
public:
    explicit TWhiteboardPage(QWidget* parent = nullptr);
    void showForm(const TSettingsForm& form) override;
    void readForm(TSettingsForm& form) const override;

private:
    QCheckBox* m_smooth;
    QCheckBox* m_aero;
    QComboBox* m_compression;
};

/// The camera, the picture size a broadcast sends and the camera test; the panels for no camera, a broadcast in
/// progress and a missing video codec, whose download link starts a check every 10 s until the codec is there.
class TVideoPage : public TSettingsPage {
    Q_OBJECT
public:
    static constexpr int kCodecRecheckMs = 10000;

    /// codecInstalled: whether this program can make the configured compressor.
    TVideoPage(std::shared_ptr<platform::CameraBackend> cameras, std::function<bool()> codecInstalled,
               QWidget* parent = nullptr);
    /// broadcasting: the own webcam is sending, so changes wait for the next broadcast and the test is off. A
    /// stored camera that is absent gives way to the first one; returns the camera then selected (or the
    /// stored one when there is none).
    QString load(const TSettingsForm& form, bool broadcasting, const QString& codecName);
    void showForm(const TSettingsForm& form) override;
    void readForm(TSettingsForm& form) const override;

    bool noCameraShown() const;
    bool missingCodecShown() const;
    bool broadcastNoteShown() const;
    bool recheckRunning() const;

signals:
    void testRequested(const QString& camera);
    void codecDownloadRequested();

private:
    void recheckCodec();

    std::shared_ptr<platform::CameraBackend> m_backend;
    std::function<bool()> m_codecInstalled;
    QWidget* m_choices;
    QLabel* m_noCamera;
    QWidget* m_missingCodec;
    QLabel* m_codecName;
    QLabel* m_broadcastNote;
    QComboBox* m_cameras;
    QComboBox* m_sizes;
    QPushButton* m_test;
    QTimer* m_recheck;
};

/// The favourite polls stored on this computer, with "Delete" and "Delete All".
class TPollsPage : public TSettingsPage {
    Q_OBJECT
public:
    /// remove deletes one favourite from storage.
    TPollsPage(std::function<void(const QString&)> remove, QWidget* parent = nullptr);
    void setPolls(const QStringList& questions);
    void showForm(const TSettingsForm&) override {}
    void readForm(TSettingsForm&) const override {}

private:
    void refreshButtons();
    void deleteRow(int row);

    std::function<void(const QString&)> m_remove;
    QListWidget* m_list;
    QPushButton* m_delete;
    QPushButton* m_deleteAll;
};

} // namespace session::ui
