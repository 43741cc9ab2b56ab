#pragma once
// What the whiteboard window remembers between runs beyond the drawing defaults of Settings: the last new board's
// kind, colour, size and template, the screen snapshot's choices and the clip-art library's folder and group.
// Stored under the settings key with the other values, read when the window is made and written when the user
// confirms a dialog. Main thread only.

#include "whiteboard/PaintTypes.h"

#include <QSize>
#include <QString>

#include <optional>
#include <span>

namespace protocol {
class SettingsStore;
}

namespace whiteboard {

/// "LatestWbType".
enum class TNewBoardKind : int { Blank = 0, Template = 1, Image = 2 };
/// "StoredCaptureType".
enum class TCaptureType : int { Desktop = 0, Area = 1, TopmostWindow = 2 };

/// The index of "Custom Size" among the blank board sizes.
inline constexpr int kCustomBoardSize = 4;
inline constexpr int kDefaultBoardSize = 1;

struct TBoardWindowSettings {
    // The "New Whiteboard" dialog.
    TNewBoardKind LatestWbType = TNewBoardKind::Blank;
    TColor XBoardColor = kColorWhite;
    int XBoardSizeIndex = kDefaultBoardSize;
    int XBoardSizeW = 1024;
    int XBoardSizeH = 768;
    int LatestWbTemplateIndex = 0;
    // "Take a Screen Snapshot".
    TCaptureType StoredCaptureType = TCaptureType::Desktop;
    bool StoredCaptureDoNotHideAulora = false;
    bool StoredCaptureWait10Secs = false;
    bool StoredCaptureUseSameBoard = false;
    int StoredCaptureQuality = 60;
    // "Clip Art Library".
    QString CurrentClipartFolder;
    QString LatestClipartGroup;

    /// Missing or unusable values take their defaults.
    static TBoardWindowSettings load(const protocol::SettingsStore& store);
    void saveNewBoard(protocol::SettingsStore& store) const;
    void saveCapture(protocol::SettingsStore& store) const;
    void saveClipArt(protocol::SettingsStore& store) const;
};

/// A colour with a name: the sixteen standard colours and the system colours the colour pickers offer.
struct TNamedColour {
    const char* name;    ///< as the settings write it ("clWhite")
    const char* caption; ///< as the pickers show it, through ui::translatedMessage
    TColor colour;
};
std::span<const TNamedColour> namedColours();

/// A colour as the settings keep it: the name of a standard colour ("clWhite") or "$00BBGGRR".
QString colourToText(TColor colour);
/// The colour a text names; nullopt for anything else.
std::optional<TColor> colourFromText(const QString& text);

} // namespace whiteboard
