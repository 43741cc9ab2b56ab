/*
 * Turns a theme number into a caption, a Qt style sheet and a set of pane fonts. Each theme is one
 * row of kThemes: a caption and ten colour strings. themeStyleSheet fills kSheet's ten
 * placeholders from one row, after effectiveTheme has mapped any out-of-range number to the
 * standard theme. Captions are only marked for translation in the table; themeCaption translates
 * them under the app::TMainActions context when asked.
 */
#include "app/Themes.h"

#include <QCoreApplication>
#include <QStringList>

#include <array>

namespace app {
namespace {

// The colour fields follow kSheet's placeholders in order: pane is %1, and so on to selected as %9
// and accent as %10. The caption is not used in the sheet.
struct ThemeColours {
    const char* caption;
    const char* pane;
    const char* headerTop;
    const char* headerBottom;
    const char* text;
    const char* border;
    const char* buttonTop;
    const char* buttonBottom;
    const char* hover;
    const char* selected;
    const char* accent;
};

// One row per theme, indexed by kThemeStandard to kThemeOlive. QT_TRANSLATE_NOOP leaves each
// caption a plain string and only marks it for extraction.
constexpr std::array<ThemeColours, kThemeCount> kThemes = {{
    {QT_TRANSLATE_NOOP("app::TMainActions", "Standard"), "#f7f8fa", "#ffffff", "#eceef1", "#1f2933", "#cfd4da",
     "#fbfbfc", "#f0f2f4", "#e6ebf2", "#dbe6f7", "#2f6fd0"},
    {QT_TRANSLATE_NOOP("app::TMainActions", "Silver"), "#f3f3f6", "#f6f6f8", "#d2d4db", "#2b2e36", "#b3b6c0", "#f7f7f9",
     "#e5e6eb", "#e1e3ea", "#cdd1dc", "#6b7385"},
    {QT_TRANSLATE_NOOP("app::TMainActions", "Blue"), "#eef4fc", "#dbe8fb", "#b3cdf2", "#143a6e", "#8fb0de", "#eaf2fd",
     "#d3e3f8", "#dae7fa", "#bcd5f5", "#2c62b9"},
    {QT_TRANSLATE_NOOP("app::TMainActions", "Olive"), "#f5f7ec", "#eef2dc", "#cdd8a6", "#3a4619", "#aab884", "#f6f8ee",
     "#e4ead0", "#e6ecd3", "#d5dfb2", "#6f8a2f"},
}};

// Fonts stay out of the sheet: the pane fonts are set on the widgets after every change.
constexpr const char* kSheet = R"(
*[paneRole="pane"] { background: %1; }
*[paneRole="header"] {
    background: qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 %2, stop:1 %3);
    color: %4; border: none; border-bottom: 1px solid %5; }
QLabel[paneRole="header"] { padding: 6px 8px; }
*[paneRole="header"] QLabel { color: %4; background: transparent; }
QFrame[paneRole="divider"] { background: %5; border: none; }
*[paneRole="counters"] { background: %1; border-top: 1px solid %5; }
*[paneRole="counters"] QLabel { color: %4; }
*[paneRole="counters"] QLabel[counter="value"] { font-weight: bold; }
QToolButton[paneRole="navButton"] {
    background: qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 %6, stop:1 %7);
    color: %4; border: none; border-bottom: 1px solid %5; border-left: 3px solid transparent;
    padding: 6px 8px; text-align: left; }
QToolButton[paneRole="navButton"]:hover { background: %8; }
QToolButton[paneRole="navButton"]:checked { background: %9; border-left: 3px solid %10; }
QToolButton[paneRole="navButton"]:disabled { color: palette(mid); }
QSplitter#mainSplitter::handle, QSplitter#leftSplitter::handle { background: %3; }
QToolButton#speakButton, QToolButton#audioReconnectButton {
    background: qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 %6, stop:1 %7);
    color: %4; border: 1px solid %5; border-radius: 4px; padding: 5px 10px; }
QToolButton#speakButton:hover { background: %8; }
QToolButton#speakButton:checked { background: #2ea04c; border-color: #23803c; color: white; }
QToolButton#speakButton:disabled { color: palette(mid); }
QToolButton#audioReconnectButton { background: #fdecea; border-color: #d0312d; color: #a11d1a; }
QToolButton#audioReconnectButton:hover { background: #fadad7; }
)";

} // namespace

// An out-of-range number gives an empty string, not the standard caption the way themeStyleSheet
// does.
QString themeCaption(int theme) {
    return theme >= 0 && theme < kThemeCount
               ? QCoreApplication::translate("app::TMainActions", kThemes[std::size_t(theme)].caption)
               : QString();
}

// Example: a stored 7 or -1 gives kThemeStandard (0), while 2 stays 2.
int effectiveTheme(int stored) {
    return stored >= 0 && stored < kThemeCount ? stored : kThemeStandard;
}

QString themeStyleSheet(int theme) {
    // The index is always in range here, because effectiveTheme has already clamped it.
    const ThemeColours& c = kThemes[std::size_t(effectiveTheme(theme))];
    // The first arg call fills %1 to %9. The second fills the lowest marker left, %10.
    return QString::fromLatin1(kSheet)
        .arg(QLatin1String(c.pane), QLatin1String(c.headerTop), QLatin1String(c.headerBottom), QLatin1String(c.text),
             QLatin1String(c.border), QLatin1String(c.buttonTop), QLatin1String(c.buttonBottom), QLatin1String(c.hover),
             QLatin1String(c.selected))
        .arg(QLatin1String(c.accent));
}

PaneFonts paneFonts(const QFont& base) {
    // Each font starts as a copy of base, so any family, size or style not set here comes from the
    // application font.
    PaneFonts fonts{base, base, base, base};
    fonts.divider.setPointSize(8);
    fonts.navigation.setPointSize(8);
    // Tahoma where installed, else the desktop's own face at the same size.
    fonts.header.setFamilies(QStringList{QStringLiteral("Tahoma"), base.family()});
    fonts.header.setPointSize(7);
    // Weight and italics are reset explicitly, so a bold or italic base font does not reach the
    // headers.
    fonts.header.setWeight(QFont::Normal);
    fonts.header.setItalic(false);
    fonts.viewTitle.setPointSize(10);
    fonts.viewTitle.setWeight(QFont::DemiBold);
    return fonts;
}

} // namespace app
