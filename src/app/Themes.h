#pragma once
// The colour themes of the main window's panes and headers ("Change Theme"), and the pane fonts that every
// theme change sets again. Widgets take part by their "paneRole" property: "pane", "header", "divider",
// "navButton", "counters".

#include <QFont>
#include <QString>

namespace app {

inline constexpr int kThemeStandard = 0;
inline constexpr int kThemeSilver = 1;
inline constexpr int kThemeBlue = 2;
inline constexpr int kThemeOlive = 3;
inline constexpr int kThemeCount = 4;

/// "Standard", "Silver", "Blue", "Olive"; empty for other values.
QString themeCaption(int theme);
/// The theme a stored value gives: the value itself for 0..3, else the standard look.
int effectiveTheme(int stored);
/// The style sheet of a theme (any value outside 0..3 gives the standard look).
QString themeStyleSheet(int theme);

struct PaneFonts {
    QFont divider;    ///< 8 pt
    QFont header;     ///< Tahoma 7 pt, regular
    QFont navigation; ///< 8 pt
    QFont viewTitle;  ///< the room area's title, above the pane headers
};
/// The pane fonts, built on the application's font.
PaneFonts paneFonts(const QFont& base);

} // namespace app
