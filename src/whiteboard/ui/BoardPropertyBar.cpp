/*
 * Builds the bottom property bar from colour pickers, spin boxes and a font box, grouped into
 * per-tool panels, with the presentation controls at the right end. A user change to a property
 * control writes its field into m_properties and then reports through propertiesChanged.
 * setProperties and showFont load values into the controls with the spin boxes and font box
 * blocked, so loading is not reported back. Both then read the clamped spin box values back. The
 * slide controls keep no state of their own; they only emit 1-based slide numbers.
 */
#include "whiteboard/ui/BoardPropertyBar.h"

#include "whiteboard/ui/ColourPicker.h"

#include <QComboBox>
#include <QFontComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QSpinBox>
#include <QToolButton>

namespace whiteboard::ui {

namespace {

// The hint serves as both tooltip and accessible name, so screen readers announce the same text a
// mouse user sees.
QSpinBox* spinBox(int min, int max, const QString& name, const QString& hint, QWidget* parent) {
    auto* s = new QSpinBox(parent);
    s->setRange(min, max);
    s->setObjectName(name);
    s->setToolTip(hint);
    s->setAccessibleName(hint);
    return s;
}

// The small left margin keeps each caption apart from the panel before it, since panels sit only 6
// pixels apart.
QLabel* caption(const QString& text, QWidget* parent) {
    auto* l = new QLabel(text, parent);
    l->setContentsMargins(4, 0, 0, 0);
    return l;
}

} // namespace

TBoardPropertyBar::TBoardPropertyBar(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("pnXBoardProperties"));
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(4, 2, 4, 2);
    layout->setSpacing(6);
    m_lineColor = new TColourPicker(tr("Line colour"), this);
    m_lineColor->setObjectName(QStringLiteral("cbxLineColor"));
    m_fillColor = new TColourPicker(tr("Fill colour"), this);
    m_fillColor->setObjectName(QStringLiteral("cbxFillColor"));
    m_fontColor = new TColourPicker(tr("Font colour"), this);
    m_fontColor->setObjectName(QStringLiteral("eXFontColor"));
    m_penWidth = spinBox(kPenWidthMin, kPenWidthMax, QStringLiteral("eXPenSize"), tr("Pen width"), this);
    m_highlighterWidth =
        spinBox(kHighlighterWidthMin, kHighlighterWidthMax, QStringLiteral("eXHlWidth"), tr("Highlighter width"), this);
    m_fontSize = spinBox(kFontSizeMin, kFontSizeMax, QStringLiteral("eXFontSize"), tr("Font size"), this);
    m_fontName = new QFontComboBox(this);
    m_fontName->setObjectName(QStringLiteral("eXFontName"));
    m_fontName->setToolTip(tr("Font"));
    m_fontName->setAccessibleName(tr("Font"));
    m_fontName->setMaximumWidth(160);

    // Each control was created with the bar as parent; panel() moves it into its group's widget,
    // so showPanels hides a caption together with its controls.
    m_linePanel = panel({caption(tr("Line:"), this), m_lineColor}, QStringLiteral("pnLineColor"));
    m_penPanel = panel({caption(tr("Width:"), this), m_penWidth}, QStringLiteral("pnPenWidth"));
    m_fillPanel = panel({caption(tr("Fill:"), this), m_fillColor}, QStringLiteral("pnFillColor"));
    m_highlighterPanel =
        panel({caption(tr("Highlighter:"), this), m_highlighterWidth}, QStringLiteral("pnHighlighterWidth"));
    m_fontPanel = panel({caption(tr("Font:"), this), m_fontName, m_fontSize, m_fontColor}, QStringLiteral("pnFont"));
    for (QWidget* w : {m_linePanel, m_penPanel, m_fillPanel, m_highlighterPanel, m_fontPanel})
        layout->addWidget(w);
    // The stretch pushes the presentation controls to the right edge, away from the property
    // panels.
    layout->addStretch(1);
    buildPresentation();
    layout->addWidget(m_presentation);

    // Builds one handler per colour field through a pointer to member, so the three pickers share
    // the store-and-report code.
    const auto pick = [this](TColor TBoardProperties::*field) {
        return [this, field](TColor c) {
            m_properties.*field = c;
            report();
        };
    };
    connect(m_lineColor, &TColourPicker::colourPicked, this, pick(&TBoardProperties::lineColor));
    connect(m_fillColor, &TColourPicker::colourPicked, this, pick(&TBoardProperties::fillColor));
    connect(m_fontColor, &TColourPicker::colourPicked, this, pick(&TBoardProperties::fontColor));
    const auto number = [this](int TBoardProperties::*field) {
        return [this, field](int v) {
            m_properties.*field = v;
            report();
        };
    };
    connect(m_penWidth, &QSpinBox::valueChanged, this, number(&TBoardProperties::penWidth));
    connect(m_highlighterWidth, &QSpinBox::valueChanged, this, number(&TBoardProperties::highlighterWidth));
    connect(m_fontSize, &QSpinBox::valueChanged, this, number(&TBoardProperties::fontSize));
    connect(m_fontName, &QFontComboBox::currentFontChanged, this, [this](const QFont& f) {
        m_properties.fontName = f.family();
        report();
    });
    // Pushes the default properties into the controls; the spin boxes and font box are blocked
    // during this, so they report nothing.
    setProperties(m_properties);
    // No panel shows until a tool states which ones it uses.
    showPanels(0);
}

QWidget* TBoardPropertyBar::panel(const QList<QWidget*>& controls, const QString& name) {
    auto* w = new QWidget(this);
    w->setObjectName(name);
    auto* layout = new QHBoxLayout(w);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(3);
    for (QWidget* c : controls) {
        c->setParent(w);
        layout->addWidget(c);
    }
    return w;
}

void TBoardPropertyBar::buildPresentation() {
    m_presentation = new QWidget(this);
    m_presentation->setObjectName(QStringLiteral("pnPresentation"));
    auto* layout = new QHBoxLayout(m_presentation);
    layout->setContentsMargins(0, 0, 0, 0);
    m_fileName = new QLabel(m_presentation);
    m_slides = new QComboBox(m_presentation);
    m_slides->setObjectName(QStringLiteral("xSlides"));
    m_slides->setAccessibleName(tr("Slide"));
    m_previous = new QToolButton(m_presentation);
    m_previous->setArrowType(Qt::LeftArrow);
    m_previous->setToolTip(tr("Previous slide"));
    m_previous->setAccessibleName(tr("Previous slide"));
    m_next = new QToolButton(m_presentation);
    m_next->setArrowType(Qt::RightArrow);
    m_next->setToolTip(tr("Next slide"));
    m_next->setAccessibleName(tr("Next slide"));
    m_slideMark = new QLabel(m_presentation);
    m_slideMark->setObjectName(QStringLiteral("lblSlideMark"));
    for (QWidget* w : std::initializer_list<QWidget*>{m_fileName, m_previous, m_slides, m_next, m_slideMark})
        layout->addWidget(w);
    // Rows are 0-based and slides 1-based: row 0 is slide 1.
    connect(m_slides, &QComboBox::activated, this, [this](int row) { emit slideChosen(row + 1); });
    // Slide number for row r is r + 1, so the previous slide is just r; on row 2 (slide 3) this
    // asks for slide 2. Nothing is emitted on the first row.
    connect(m_previous, &QToolButton::clicked, this, [this] {
        if (m_slides->currentIndex() > 0)
            emit slideChosen(m_slides->currentIndex());
    });
    // On row r the next slide is r + 2; with 10 slides the last row is 9, and 9 + 1 < 10 fails, so
    // nothing is emitted.
    connect(m_next, &QToolButton::clicked, this, [this] {
        if (m_slides->currentIndex() + 1 < m_slides->count())
            emit slideChosen(m_slides->currentIndex() + 2);
    });
    // Hidden until setPresentation reports at least one slide.
    m_presentation->hide();
}

void TBoardPropertyBar::setPresentation(const QString& fileName, int slideCount, int currentSlide) {
    // Blocked so that refilling and reselecting the rows does not reach the slide selector's
    // connected handlers.
    const QSignalBlocker block(m_slides);
    m_slides->clear();
    for (int i = 1; i <= slideCount; ++i)
        m_slides->addItem(tr("Slide %1").arg(i));
    // Slide 3 selects row 2; with no slides this sets index -1, leaving nothing selected.
    m_slides->setCurrentIndex(currentSlide - 1);
    m_fileName->setText(fileName);
    // For slide 3 of 10 this shows "3 of 10"; it is blank when there are no slides.
    m_slideMark->setText(slideCount > 0 ? tr("%1 of %2").arg(currentSlide).arg(slideCount) : QString());
    m_presentation->setVisible(slideCount > 0);
}

void TBoardPropertyBar::report() {
    emit propertiesChanged();
}

void TBoardPropertyBar::setProperties(const TBoardProperties& properties) {
    // The colour pickers are not blocked here; only the spin boxes and the font box are.
    const QSignalBlocker b1(m_penWidth), b2(m_highlighterWidth), b3(m_fontName), b4(m_fontSize);
    m_properties = properties;
    m_penWidth->setValue(properties.penWidth);
    m_highlighterWidth->setValue(properties.highlighterWidth);
    m_fontSize->setValue(properties.fontSize);
    m_fontName->setCurrentFont(QFont(properties.fontName));
    m_lineColor->setColour(properties.lineColor);
    m_fillColor->setColour(properties.fillColor);
    m_fontColor->setColour(properties.fontColor);
    // The controls keep their limits; what they show is what new objects take.
    m_properties.penWidth = m_penWidth->value();
    m_properties.highlighterWidth = m_highlighterWidth->value();
    m_properties.fontSize = m_fontSize->value();
}

void TBoardPropertyBar::showFont(const TObjectFont& font) {
    // Starts from the current properties so the line, fill and width settings survive; only the
    // three font fields change.
    TBoardProperties p = m_properties;
    p.fontName = font.Name;
    p.fontSize = font.Size;
    p.fontColor = font.Color;
    setProperties(p);
}

// panels is a bit mask; each panel is visible exactly when its bit is set, and 0 hides them all.
void TBoardPropertyBar::showPanels(unsigned panels) {
    m_panels = panels;
    m_linePanel->setVisible(panels & LineColourPanel);
    m_penPanel->setVisible(panels & PenWidthPanel);
    m_fillPanel->setVisible(panels & FillColourPanel);
    m_highlighterPanel->setVisible(panels & HighlighterWidthPanel);
    m_fontPanel->setVisible(panels & FontPanel);
}

} // namespace whiteboard::ui
