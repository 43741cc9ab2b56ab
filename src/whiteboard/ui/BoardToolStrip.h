#pragma once
// TBoardToolStrip: the board commands, the tools of the paint box and the properties new objects take (line and
// fill colour, pen and highlighter width, text font), in one vertical strip. It only reports what the user
// picks; the board area applies it to the current board. Main thread only.

#include "whiteboard/PaintTypes.h"

#include <QImage>
#include <QWidget>

#include <array>

class QButtonGroup;
class QFontComboBox;
class QSpinBox;
class QToolButton;

namespace whiteboard::ui {

/// The tools of the strip, in their order.
enum class TBoardTool {
    Browse,
    Line,
    Rectangle,
    Ellipse,
    Text,
    Image,
    Pencil,
    Highlighter,
    FilledRectangle,
    FilledEllipse,
    CoordSystem,
    Pointer,
    Eraser,
};
inline constexpr int kBoardToolCount = 13;

/// What a tool makes the board do: a mode and, in paint mode, the kind it draws.
struct TToolAction {
    TMode mode;
    TPaintObjectKind kind;
};
TToolAction toolAction(TBoardTool tool);
/// The tool that shows a board's mode and current kind.
TBoardTool toolOf(TMode mode, TPaintObjectKind kind);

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

/// The eight 24 x 24 pointer pictures; white shows the board through. The picked point is the centre.
QList<QImage> boardPointerImages();

class TBoardToolStrip : public QWidget {
    Q_OBJECT
public:
    static constexpr int kPenWidthMin = 1, kPenWidthMax = 25;
    static constexpr int kHighlighterWidthMin = 10, kHighlighterWidthMax = 30;
    static constexpr int kFontSizeMin = 10, kFontSizeMax = 30;

    explicit TBoardToolStrip(QWidget* parent = nullptr);

    TBoardTool tool() const { return m_tool; }
    /// Checks a tool's button without reporting it.
    void showTool(TBoardTool tool);
    QToolButton* toolButton(TBoardTool tool) const;

    const TBoardProperties& properties() const { return m_properties; }
    /// Shows properties without reporting them.
    void setProperties(const TBoardProperties& properties);
    /// Loads a selected text's font into the font controls without reporting it.
    void showFont(const TObjectFont& font);
    /// The font controls show for the text tool and while a text is selected.
    void setTextSelected(bool selected);
    int pointerIndex() const { return m_pointerIndex; }

    QToolButton* newButton() const { return m_new; }
    QToolButton* removeButton() const { return m_remove; }
    QToolButton* removeAllButton() const { return m_removeAll; }
    QToolButton* eraseButton() const { return m_erase; }

signals:
    void toolChosen(whiteboard::ui::TBoardTool tool);
    void propertiesChanged();
    /// A pointer picture was picked (the pointer tool follows).
    void pointerChosen(int index);

private:
    void buildTools();
    void buildProperties();
    QToolButton* colourPicker(TColor TBoardProperties::*field, const QString& hint);
    void refreshColourIcons();
    void updatePanels();

    TBoardTool m_tool = TBoardTool::Browse;
    TBoardProperties m_properties;
    int m_pointerIndex = 2;
    bool m_textSelected = false;
    QButtonGroup* m_tools = nullptr;
    std::array<QToolButton*, kBoardToolCount> m_toolButtons{};
    QToolButton* m_new = nullptr;
    QToolButton* m_remove = nullptr;
    QToolButton* m_removeAll = nullptr;
    QToolButton* m_erase = nullptr;
    QToolButton* m_lineColor = nullptr;
    QToolButton* m_fillColor = nullptr;
    QToolButton* m_fontColor = nullptr;
    QSpinBox* m_penWidth = nullptr;
    QSpinBox* m_highlighterWidth = nullptr;
    QFontComboBox* m_fontName = nullptr;
    QSpinBox* m_fontSize = nullptr;
};

} // namespace whiteboard::ui
