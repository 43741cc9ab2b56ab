#include "whiteboard/ui/BoardToolStrip.h"

#include <QButtonGroup>
#include <QFontComboBox>
#include <QGridLayout>
#include <QMenu>
#include <QPainter>
#include <QPainterPath>
#include <QSpinBox>
#include <QToolButton>
#include <QVBoxLayout>

namespace whiteboard::ui {

namespace {

using K = TPaintObjectKind;

struct ToolRow {
    TBoardTool tool;
    TMode mode;
    TPaintObjectKind kind;
    const char* hint;
};

constexpr ToolRow kTools[kBoardToolCount] = {
    {TBoardTool::Browse, TMode::tmBrowse, K::pkNone, "Object selection tool"},
    {TBoardTool::Line, TMode::tmPaint, K::pkLine, "Draws a straight line"},
    {TBoardTool::Rectangle, TMode::tmPaint, K::pkRectangle, "Draws a rectangle"},
    {TBoardTool::Ellipse, TMode::tmPaint, K::pkEllipse, "Draws an ellipse or a circle"},
    {TBoardTool::Text, TMode::tmPaint, K::pkText, "Type text on the whiteboard"},
    {TBoardTool::Image, TMode::tmPaint, K::pkImage, "Place an image on the whiteboard"},
    {TBoardTool::Pencil, TMode::tmPaint, K::pkPencil, "Handwriting Tool"},
    {TBoardTool::Highlighter, TMode::tmPaint, K::pkHighlighter, "Highlighter Tool"},
    {TBoardTool::FilledRectangle, TMode::tmPaint, K::pkFilledRectangle, "Draws a filled rectangle"},
    {TBoardTool::FilledEllipse, TMode::tmPaint, K::pkFilledEllipse, "Draws a filled ellipse or circle"},
    {TBoardTool::CoordSystem, TMode::tmPaint, K::pkCoordSystem, "Draws a coordinate system"},
    {TBoardTool::Pointer, TMode::tmPointer, K::pkNone, "Point to areas of interest on the whiteboard"},
    {TBoardTool::Eraser, TMode::tmMultipleEraser, K::pkNone,
     "Erase multiple objects at a time. Click and drag over the whiteboard."},
};

// The sixteen standard colours, 0x00BBGGRR.
constexpr TColor kStandardColours[] = {0x000000, 0x000080, 0x008000, 0x008080, 0x800000, 0x800080, 0x808000, 0x808080,
                                       0xC0C0C0, 0x0000FF, 0x00FF00, 0x00FFFF, 0xFF0000, 0xFF00FF, 0xFFFF00, 0xFFFFFF};

constexpr int kIconSize = 20;

QIcon swatch(TColor colour) {
    QPixmap pixmap(14, 14);
    pixmap.fill(toQColor(colour));
    QPainter(&pixmap).drawRect(0, 0, 13, 13);
    return QIcon(pixmap);
}

void paintToolGlyph(QPainter& p, TBoardTool tool) {
    const QRectF box(4, 5, 12, 10);
    p.setPen(QPen(Qt::black, 1.5));
    switch (tool) {
    case TBoardTool::Browse:
        p.setBrush(Qt::white);
        p.drawPolygon(QPolygonF({{5, 3}, {5, 16}, {8, 13}, {11, 18}, {13, 17}, {10, 12}, {14, 12}}));
        break;
    case TBoardTool::Line:
        p.drawLine(4, 16, 16, 4);
        break;
    case TBoardTool::Rectangle:
        p.drawRect(box);
        break;
    case TBoardTool::Ellipse:
        p.drawEllipse(box);
        break;
    case TBoardTool::Text:
        p.setFont(QFont(QStringLiteral("Serif"), 12, QFont::Bold));
        p.drawText(QRect(0, 0, kIconSize, kIconSize), Qt::AlignCenter, QStringLiteral("T"));
        break;
    case TBoardTool::Image:
        p.drawRect(box);
        p.drawPolyline(QPolygonF({{4, 14}, {8, 9}, {11, 12}, {13, 10}, {16, 14}}));
        break;
    case TBoardTool::Pencil: {
        QPainterPath path(QPointF(3, 14));
        path.cubicTo(7, 2, 10, 20, 17, 6);
        p.drawPath(path);
        break;
    }
    case TBoardTool::Highlighter:
        p.setPen(QPen(QColor(255, 255, 0, 180), 6, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(4, 12, 16, 8);
        break;
    case TBoardTool::FilledRectangle:
        p.setBrush(Qt::yellow);
        p.drawRect(box);
        break;
    case TBoardTool::FilledEllipse:
        p.setBrush(Qt::yellow);
        p.drawEllipse(box);
        break;
    case TBoardTool::CoordSystem:
        p.drawLine(3, 10, 17, 10);
        p.drawLine(10, 3, 10, 17);
        break;
    case TBoardTool::Pointer:
    case TBoardTool::Eraser:
        p.setBrush(tool == TBoardTool::Eraser ? QColor(255, 170, 190) : QColor(Qt::red));
        p.drawRoundedRect(QRectF(4, 6, 12, 8), 2, 2);
        break;
    }
}

QIcon toolIcon(TBoardTool tool) {
    QPixmap pixmap(kIconSize, kIconSize);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    paintToolGlyph(p, tool);
    return QIcon(pixmap);
}

QToolButton* commandButton(const QString& text, const QString& hint, QWidget* parent) {
    auto* b = new QToolButton(parent);
    b->setText(text);
    b->setToolTip(hint);
    b->setToolButtonStyle(Qt::ToolButtonTextOnly);
    b->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    return b;
}

QSpinBox* widthBox(int min, int max, int value, const QString& prefix, QWidget* parent) {
    auto* s = new QSpinBox(parent);
    s->setRange(min, max);
    s->setValue(std::clamp(value, min, max));
    s->setPrefix(prefix);
    return s;
}

} // namespace

TToolAction toolAction(TBoardTool tool) {
    const ToolRow& row = kTools[static_cast<int>(tool)];
    return {row.mode, row.kind};
}

TBoardTool toolOf(TMode mode, TPaintObjectKind kind) {
    for (const ToolRow& row : kTools) {
        if (row.mode == mode && (mode != TMode::tmPaint || row.kind == kind))
            return row.tool;
    }
    return TBoardTool::Browse;
}

QList<QImage> boardPointerImages() {
    const QColor colours[] = {Qt::red, Qt::blue, QColor(0, 160, 0), Qt::black};
    QList<QImage> images;
    for (int shape = 0; shape < 2; ++shape) {
        for (const QColor& c : colours) {
            QImage image(24, 24, QImage::Format_RGB32);
            image.fill(Qt::white);
            QPainter p(&image);
            p.setPen(QPen(c, 2));
            if (shape == 0) {
                // An arrow whose tip is the picked point.
                p.setBrush(c);
                p.drawPolygon(QPolygon({{12, 12}, {12, 22}, {15, 19}, {18, 23}, {20, 22}, {17, 18}, {21, 18}}));
            } else {
                p.drawEllipse(QPoint(12, 12), 9, 9);
                p.drawEllipse(QPoint(12, 12), 4, 4);
                p.drawPoint(12, 12);
            }
            images << image;
        }
    }
    return images;
}

TBoardToolStrip::TBoardToolStrip(QWidget* parent) : QWidget(parent) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(2, 2, 2, 2);
    layout->setSpacing(3);
    m_new = commandButton(QStringLiteral("New"), QStringLiteral("New Whiteboard"), this);
    m_remove = commandButton(QStringLiteral("Remove"), QStringLiteral("Remove the board"), this);
    m_removeAll = commandButton(QStringLiteral("Remove all"), QStringLiteral("Remove all whiteboards"), this);
    m_erase = commandButton(QStringLiteral("Erase"), QStringLiteral("Erase markup and objects"), this);
    for (QToolButton* b : {m_new, m_remove, m_removeAll, m_erase})
        layout->addWidget(b);
    buildTools();
    buildProperties();
    layout->addStretch(1);
    updatePanels();
}

void TBoardToolStrip::buildTools() {
    auto* grid = new QGridLayout;
    grid->setSpacing(1);
    m_tools = new QButtonGroup(this);
    m_tools->setExclusive(true);
    for (const ToolRow& row : kTools) {
        auto* b = new QToolButton(this);
        b->setCheckable(true);
        b->setIcon(toolIcon(row.tool));
        b->setIconSize(QSize(kIconSize, kIconSize));
        b->setToolTip(QString::fromLatin1(row.hint));
        const int i = static_cast<int>(row.tool);
        m_toolButtons[static_cast<std::size_t>(i)] = b;
        m_tools->addButton(b, i);
        grid->addWidget(b, i / 2, i % 2);
    }
    m_toolButtons[0]->setChecked(true);
    connect(m_tools, &QButtonGroup::idClicked, this, [this](int id) {
        m_tool = static_cast<TBoardTool>(id);
        updatePanels();
        emit toolChosen(m_tool);
    });
    // The pointer tool's drop-down offers the pointer pictures.
    QToolButton* pointer = m_toolButtons[static_cast<std::size_t>(TBoardTool::Pointer)];
    auto* menu = new QMenu(pointer);
    const QList<QImage> pictures = boardPointerImages();
    for (int i = 0; i < pictures.size(); ++i) {
        menu->addAction(QIcon(QPixmap::fromImage(pictures[i])), QString(), this, [this, pointer, pictures, i] {
            m_pointerIndex = i;
            pointer->setIcon(QIcon(QPixmap::fromImage(pictures[i])));
            pointer->setChecked(true);
            m_tool = TBoardTool::Pointer;
            updatePanels();
            emit pointerChosen(i);
            emit toolChosen(m_tool);
        });
    }
    pointer->setMenu(menu);
    pointer->setPopupMode(QToolButton::MenuButtonPopup);
    pointer->setIcon(QIcon(QPixmap::fromImage(pictures[m_pointerIndex])));
    static_cast<QVBoxLayout*>(layout())->addLayout(grid);
}

QToolButton* TBoardToolStrip::colourPicker(TColor TBoardProperties::*field, const QString& hint) {
    auto* b = new QToolButton(this);
    b->setToolTip(hint);
    b->setPopupMode(QToolButton::InstantPopup);
    auto* menu = new QMenu(b);
    for (TColor c : kStandardColours) {
        menu->addAction(swatch(c), QString(), this, [this, field, c] {
            m_properties.*field = c;
            refreshColourIcons();
            emit propertiesChanged();
        });
    }
    b->setMenu(menu);
    layout()->addWidget(b);
    return b;
}

void TBoardToolStrip::buildProperties() {
    m_lineColor = colourPicker(&TBoardProperties::lineColor, QStringLiteral("Line colour"));
    m_fillColor = colourPicker(&TBoardProperties::fillColor, QStringLiteral("Fill colour"));
    m_penWidth = widthBox(kPenWidthMin, kPenWidthMax, m_properties.penWidth, QStringLiteral("Pen "), this);
    m_highlighterWidth = widthBox(kHighlighterWidthMin, kHighlighterWidthMax, m_properties.highlighterWidth,
                                  QStringLiteral("Width "), this);
    m_fontName = new QFontComboBox(this);
    m_fontName->setMaximumWidth(120);
    m_fontSize = widthBox(kFontSizeMin, kFontSizeMax, m_properties.fontSize, QStringLiteral("Size "), this);
    for (QWidget* w : std::initializer_list<QWidget*>{m_penWidth, m_highlighterWidth, m_fontName, m_fontSize})
        layout()->addWidget(w);
    m_fontColor = colourPicker(&TBoardProperties::fontColor, QStringLiteral("Font colour"));
    connect(m_penWidth, &QSpinBox::valueChanged, this, [this](int v) {
        m_properties.penWidth = v;
        emit propertiesChanged();
    });
    connect(m_highlighterWidth, &QSpinBox::valueChanged, this, [this](int v) {
        m_properties.highlighterWidth = v;
        emit propertiesChanged();
    });
    connect(m_fontSize, &QSpinBox::valueChanged, this, [this](int v) {
        m_properties.fontSize = v;
        emit propertiesChanged();
    });
    connect(m_fontName, &QFontComboBox::currentFontChanged, this, [this](const QFont& f) {
        m_properties.fontName = f.family();
        emit propertiesChanged();
    });
    refreshColourIcons();
}

void TBoardToolStrip::refreshColourIcons() {
    m_lineColor->setIcon(swatch(m_properties.lineColor));
    m_fillColor->setIcon(swatch(m_properties.fillColor));
    m_fontColor->setIcon(swatch(m_properties.fontColor));
}

void TBoardToolStrip::setProperties(const TBoardProperties& properties) {
    const QSignalBlocker b1(m_penWidth), b2(m_highlighterWidth), b3(m_fontName), b4(m_fontSize);
    m_properties = properties;
    m_penWidth->setValue(properties.penWidth);
    m_highlighterWidth->setValue(properties.highlighterWidth);
    m_fontSize->setValue(properties.fontSize);
    m_fontName->setCurrentFont(QFont(properties.fontName));
    // The spin boxes keep their limits; what they show is what new objects take.
    m_properties.penWidth = m_penWidth->value();
    m_properties.highlighterWidth = m_highlighterWidth->value();
    m_properties.fontSize = m_fontSize->value();
    refreshColourIcons();
}

void TBoardToolStrip::showFont(const TObjectFont& font) {
    TBoardProperties p = m_properties;
    p.fontName = font.Name;
    p.fontSize = font.Size;
    p.fontColor = font.Color;
    setProperties(p);
}

void TBoardToolStrip::setTextSelected(bool selected) {
    m_textSelected = selected;
    updatePanels();
}

void TBoardToolStrip::showTool(TBoardTool tool) {
    m_tool = tool;
    m_toolButtons[static_cast<std::size_t>(tool)]->setChecked(true);
    updatePanels();
}

QToolButton* TBoardToolStrip::toolButton(TBoardTool tool) const {
    return m_toolButtons[static_cast<std::size_t>(tool)];
}

void TBoardToolStrip::updatePanels() {
    using T = TBoardTool;
    const auto is = [this](std::initializer_list<T> tools) {
        return std::find(tools.begin(), tools.end(), m_tool) != tools.end();
    };
    const bool shapes = is({T::Rectangle, T::Line, T::Ellipse, T::FilledRectangle, T::FilledEllipse});
    m_lineColor->setVisible(shapes || m_tool == T::Pencil);
    m_penWidth->setVisible(shapes || m_tool == T::Pencil);
    m_fillColor->setVisible(is({T::FilledRectangle, T::FilledEllipse, T::Highlighter}));
    m_highlighterWidth->setVisible(m_tool == T::Highlighter);
    const bool font = m_tool == T::Text || m_textSelected;
    for (QWidget* w : std::initializer_list<QWidget*>{m_fontName, m_fontSize, m_fontColor})
        w->setVisible(font);
}

} // namespace whiteboard::ui
