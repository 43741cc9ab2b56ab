#pragma once
// TfrmSharedDocuments: the "File Transfer Library" window. A tool bar (Reload, Launch, Upload, Delete, Download,
// Close), the room's files in a list with their size, uploader and time, and a status bar. Showing it asks for
// the list; the list follows every reply. Main thread only.

#include "documents/Documents.h"

#include <QWidget>

#include <functional>
#include <optional>

class QAction;
class QLabel;
class QTreeWidget;

namespace documents::ui {

class TfrmSharedDocuments : public QWidget {
    Q_OBJECT
public:
    enum class TCommand { Reload, Launch, Upload, Delete, Download, Close };

    explicit TfrmSharedDocuments(TDocuments& documents, QWidget* parent = nullptr);

    QAction* action(TCommand command) const;
    QTreeWidget* list() const { return m_list; }
    /// The item of the selected entry, if any.
    std::optional<wire::ResourceRecord> selectedItem() const;

    /// The dialogs the commands use; replaced in tests. An empty answer cancels.
    std::function<QString()> askFileToUpload;
    std::function<std::optional<QString>(const QString& fileName)> askComment;
    std::function<QString(const QString& startFolder)> askTargetFolder;

    void reload();
    void launch();
    void upload();
    void remove();
    void download();

protected:
    void showEvent(QShowEvent* event) override;

private:
    void fillList();
    void updateActions();
    void tell(const QString& text);

    TDocuments& m_documents;
    QTreeWidget* m_list;
    QLabel* m_status;
    std::vector<QAction*> m_actions;
};

/// An OLE date (local time) in the system's short date and long time format.
QString dateTimeText(double oleDate);

} // namespace documents::ui
