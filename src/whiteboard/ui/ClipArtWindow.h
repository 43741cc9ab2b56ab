#pragma once
// TfrmClipArt: the "Clip Art Library", a window beside the main window. The library's root folder holds one
// sub-folder per group; the chosen group's pictures show as thumbnails with a preview, and "Insert" (or a double
// click) asks for the selected picture on the board. Main thread only.

#include <QWidget>

#include <functional>

class QComboBox;
class QLabel;
class QListWidget;
class QPushButton;

namespace whiteboard::ui {

class TfrmClipArt : public QWidget {
    Q_OBJECT
public:
    /// The root is `configuredFolder` when it exists, else the installation's "ClipArt" folder; `initialGroup` is the
    /// one shown first when the root has it.
    TfrmClipArt(const QString& configuredFolder, const QString& programFolder, const QString& initialGroup,
                QWidget* parent = nullptr);

    QString root() const { return m_root; }
    QString group() const;
    QComboBox* groupBox() const { return m_groups; }
    QListWidget* pictures() const { return m_pictures; }
    QPushButton* insertButton() const { return m_insert; }
    /// The picture file selected, empty for none.
    QString selectedFile() const;
    /// Picks another root folder (empty: cancelled); a folder dialog unless replaced.
    std::function<QString()> chooseFolder;

signals:
    void insertRequested(const QString& fileName);
    /// The configured folder or the group changed (to be remembered).
    void placeChanged(const QString& configuredFolder, const QString& group);

private:
    void setRoot(const QString& configured, const QString& group);
    void showGroup(const QString& group);
    void showPreview();
    void insertSelected();

    QString m_programFolder;
    QString m_configured;
    QString m_root;
    QComboBox* m_groups = nullptr;
    QListWidget* m_pictures = nullptr;
    QLabel* m_preview = nullptr;
    QPushButton* m_insert = nullptr;
};

} // namespace whiteboard::ui
