#pragma once
// TfrmSharedBrowser: the "Shared Web Browser" view of the main area. A navigation bar (address box, Back,
// Forward, Reload, "Blank", "Favourites") over the page, whose engine is made when the view is first shown.
// What it shows is the tour's to decide (TWebTour); the view reports its page's navigations and loads back.
// Main thread only.

#include "webtour/WebTour.h"

#include <QWidget>

class QComboBox;
class QToolButton;
class QWebEngineView;

namespace webtour::ui {

class TLazyWebView;

class TfrmSharedBrowser : public QWidget {
    Q_OBJECT
public:
    explicit TfrmSharedBrowser(TWebTour& tour, QWidget* parent = nullptr);

    QComboBox* addressBox() const { return m_address; }
    QToolButton* button(const QString& objectName) const;
    /// Null until the view was first shown.
    QWebEngineView* view() const;

signals:
    /// "Favourites": the "Web Links" window, filled with this page (empty texts for a blank page).
    void favouritesRequested(const QString& url, const QString& title);

protected:
    void showEvent(QShowEvent* event) override;

private:
    QToolButton* addButton(const QString& name, const QString& caption, const QString& hint);
    void openTyped(const QString& text);
    void fillHistory();
    void connectPage(QWebEngineView* view);

    TWebTour& m_tour;
    QComboBox* m_address;
    TLazyWebView* m_page;
};

} // namespace webtour::ui
