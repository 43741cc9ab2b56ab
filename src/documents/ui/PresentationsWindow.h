#pragma once
// TfrmPresentations: "Synchronized Presentations - PPT, PDF, DOC...". The room's presentations with a tag filter,
// the commands that open one and step through its pages on everybody's boards, upload and delete; with no
// presentations, a panel explains the library instead (the side panel switches between the two). Showing it
// asks for the full list. Main thread only.

#include "documents/Presentations.h"

#include <QWidget>

#include <functional>

class QAction;
class QComboBox;
class QStackedWidget;
class QTreeWidget;

namespace documents::ui {

class TfrmPresentations : public QWidget {
    Q_OBJECT
public:
    enum class TCommand { Open, Next, Previous, Reload, Upload, Delete };

    explicit TfrmPresentations(TPresentations& presentations, QWidget* parent = nullptr);

    QAction* action(TCommand command) const;
    QTreeWidget* list() const { return m_list; }
    QComboBox* tagBox() const { return m_tags; }
    /// True while the explanation shows instead of the list.
    bool explaining() const;
    std::optional<wire::ResourceRecord> selectedItem() const;

    /// The uploader for a tag and a room number; the program opens its uploader window.
    std::function<void(const QString& tag, std::int32_t room)> openUploader;

    void applyFilter();
    void clearFilter();
    void toggleExplanation();

protected:
    void showEvent(QShowEvent* event) override;

private:
    QWidget* buildSidePanel();
    QWidget* buildExplanation();
    /// The tag box's text, the all-files entry by its core name.
    QString chosenTag() const;
    void fillList();
    void updateActions();
    void openSelected();
    void deleteSelected();

    TPresentations& m_presentations;
    QComboBox* m_tags;
    QStackedWidget* m_pages;
    QTreeWidget* m_list;
    std::vector<QAction*> m_actions;
};

} // namespace documents::ui
