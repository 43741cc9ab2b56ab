#pragma once
// TNavigationPane: pages stacked under a caption strip, chosen with full-width buttons at the bottom (one page
// visible at a time). The main window keeps the chat and the notes in one. Main thread only.

#include <QWidget>

class QAbstractButton;
class QButtonGroup;
class QLabel;
class QStackedWidget;
class QVBoxLayout;

namespace ui {

class TNavigationPane : public QWidget {
    Q_OBJECT
public:
    explicit TNavigationPane(QWidget* parent = nullptr);

    /// Appends a page (an empty one when page is null) and returns its index; the first page becomes current.
    int addPage(const QString& caption, const QIcon& icon, QWidget* page = nullptr);
    /// Replaces a page's content; the old content is deleted.
    void setPageWidget(int index, QWidget* page);
    /// The page's content; null while it is away (in a window of its own).
    QWidget* pageWidget(int index) const;
    int pageCount() const;

    /// Shows a page; out-of-range or disabled pages are not shown.
    void setCurrentPage(int index);
    int currentPage() const;
    /// A disabled page keeps its button, greyed, and cannot be chosen.
    void setPageEnabled(int index, bool enabled);
    bool isPageEnabled(int index) const;

    QLabel* caption() const { return m_caption; }
    QAbstractButton* pageButton(int index) const;
    /// Fonts of the caption strip and of the page buttons (the colour theme sets them again after a change).
    void setPaneFonts(const QFont& captionFont, const QFont& buttonFont);

signals:
    void currentPageChanged(int index);

private:
    QLabel* m_caption;
    QStackedWidget* m_stack;
    QVBoxLayout* m_buttons;
    QButtonGroup* m_group;
};

} // namespace ui
