#pragma once
// TfrmNewBoard: the "New Whiteboard" dialog. A title and one of three kinds of board: blank (a colour and a size),
// from a template of the templates folder, or with a picture from the disk as its background. OK is refused, with
// the reason in a message box, until the choice makes a board. Main thread only.

#include "whiteboard/NewBoardRequest.h"

#include <QDialog>

#include <functional>

class QButtonGroup;
class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QSlider;
class QSpinBox;
class QStackedWidget;

namespace protocol {
class UserPrompt;
}

namespace whiteboard::ui {

class TColourPicker;

class TfrmNewBoard : public QDialog {
    Q_OBJECT
public:
    /// Starts from the stored choices; `templates` are the template files offered.
    TfrmNewBoard(const TBoardWindowSettings& settings, const QStringList& templates, protocol::UserPrompt& prompt,
                 QWidget* parent = nullptr);

    /// The choice as it stands.
    TNewBoardChoice choice() const;
    /// The request of an accepted dialog.
    const TNewBoardRequest& request() const { return m_request; }
    /// The stored choices with this dialog's.
    TBoardWindowSettings settings() const;

    /// Picks the background picture's file (empty: cancelled); a file dialog unless replaced.
    std::function<QString()> chooseImage;

    QLineEdit* titleEdit() const { return m_title; }
    void setKind(TNewBoardKind kind);
    QComboBox* sizeBox() const { return m_size; }
    QSpinBox* widthBox() const { return m_width; }
    QSpinBox* heightBox() const { return m_height; }
    QListWidget* templateList() const { return m_templates; }
    QSlider* qualitySlider() const { return m_quality; }
    /// "Select Image".
    void selectImage();

public slots:
    /// OK: accepted only when the choice makes a board.
    void accept() override;

private:
    QWidget* buildBlankPage();
    QWidget* buildTemplatePage(const QStringList& templates);
    QWidget* buildImagePage();

    TBoardWindowSettings m_stored;
    protocol::UserPrompt& m_prompt;
    TNewBoardRequest m_request;
    QString m_imageFile;
    QLineEdit* m_title = nullptr;
    QButtonGroup* m_kinds = nullptr;
    QStackedWidget* m_pages = nullptr;
    TColourPicker* m_colour = nullptr;
    QComboBox* m_size = nullptr;
    QSpinBox* m_width = nullptr;
    QSpinBox* m_height = nullptr;
    QListWidget* m_templates = nullptr;
    QLabel* m_imageName = nullptr;
    QSlider* m_quality = nullptr;
    QLabel* m_qualityValue = nullptr;
};

} // namespace whiteboard::ui
