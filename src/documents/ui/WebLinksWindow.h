#pragma once
// TfrmWebLinks: the "Web Links" window. A tool bar (Refresh, Open, Bookmark, Delete, Close), the "URL:" and
// "Title:" fields of a new bookmark, and the room's web links with their date, title and user. Showing it asks
// for the list; the list follows every reply. Main thread only.

#include "webtour/WebTour.h"

#include <QWidget>

#include <optional>

class QAction;
class QLineEdit;
class QTreeWidget;

namespace documents::ui {

class TfrmWebLinks : public QWidget {
    Q_OBJECT
public:
    enum class TCommand { Refresh, Open, Bookmark, Delete, Close };

    explicit TfrmWebLinks(webtour::TWebTour& tour, QWidget* parent = nullptr);

    QAction* action(TCommand command) const;
    QTreeWidget* list() const { return m_list; }
    QLineEdit* urlField() const { return m_url; }
    QLineEdit* titleField() const { return m_title; }
    /// "Favourites": the fields ready to bookmark the browser's page.
    void fill(const QString& url, const QString& title);

    void refresh();
    void open();
    void bookmark();
    void remove();

protected:
    void showEvent(QShowEvent* event) override;

private:
    void fillList();
    void updateActions();

    webtour::TWebTour& m_tour;
    QLineEdit* m_url;
    QLineEdit* m_title;
    QTreeWidget* m_list;
    std::vector<QAction*> m_actions;
};

} // namespace documents::ui
