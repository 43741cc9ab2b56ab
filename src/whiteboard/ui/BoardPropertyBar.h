#pragma once
// TBoardPropertyBar: the whiteboard window's bottom bar: the properties new objects take (line colour, pen width,
// fill colour, highlighter width, the text font) in panels shown for the tool that uses them, and the navigation
// of a presentation shown on the boards (its file, the slide selector, previous and next). It only reports what
// the user picks. Main thread only.

#include "whiteboard/ui/BoardTools.h"

#include <QWidget>

class QComboBox;
class QFontComboBox;
class QLabel;
class QSpinBox;
class QToolButton;

namespace whiteboard::ui {

class TColourPicker;

/// The ranges of the property controls.
inline constexpr int kPenWidthMin = 1;
inline constexpr int kPenWidthMax = 25;
inline constexpr int kHighlighterWidthMin = 10;
inline constexpr int kHighlighterWidthMax = 30;
inline constexpr int kFontSizeMin = 10;
inline constexpr int kFontSizeMax = 30;

/// Properties new objects take.
struct TBoardProperties {
    TColor lineColor = kColorBlack;
    TColor fillColor = 0x00FFFF;
    int penWidth = 2;
    int highlighterWidth = 15;
    QString fontName = QStringLiteral("Arial");
    int fontSize = 12;
    TColor fontColor = kColorBlack;
};

class TBoardPropertyBar : public QWidget {
    Q_OBJECT
public:
    explicit TBoardPropertyBar(QWidget* parent = nullptr);

    const TBoardProperties& properties() const { return m_properties; }
    /// Shows properties without reporting them; values beyond a control's range take its nearest limit.
    void setProperties(const TBoardProperties& properties);
    /// Loads a selected text's font into the font controls without reporting it.
    void showFont(const TObjectFont& font);
    /// Shows the panels a tool uses (propertyPanels).
    void showPanels(unsigned panels);
    unsigned shownPanels() const { return m_panels; }

    /// The presentation navigation: shown while a presentation is on the boards (slide count > 0).
    void setPresentation(const QString& fileName, int slideCount, int currentSlide);
    QComboBox* slideSelector() const { return m_slides; }

signals:
    void propertiesChanged();
    /// The slide selector picked slide n (1-based).
    void slideChosen(int slide);

private:
    QWidget* panel(const QList<QWidget*>& controls, const QString& name);
    void buildPresentation();
    void report();

    TBoardProperties m_properties;
    unsigned m_panels = 0;
    QWidget* m_linePanel = nullptr;
    QWidget* m_penPanel = nullptr;
    QWidget* m_fillPanel = nullptr;
    QWidget* m_highlighterPanel = nullptr;
    QWidget* m_fontPanel = nullptr;
    QWidget* m_presentation = nullptr;
    TColourPicker* m_lineColor = nullptr;
    TColourPicker* m_fillColor = nullptr;
    TColourPicker* m_fontColor = nullptr;
    QSpinBox* m_penWidth = nullptr;
    QSpinBox* m_highlighterWidth = nullptr;
    QFontComboBox* m_fontName = nullptr;
    QSpinBox* m_fontSize = nullptr;
    QLabel* m_fileName = nullptr;
    QComboBox* m_slides = nullptr;
    QToolButton* m_previous = nullptr;
    QToolButton* m_next = nullptr;
    QLabel* m_slideMark = nullptr;
};

} // namespace whiteboard::ui
