/*
 * Reads and writes the whiteboard window's remembered choices through a SettingsStore, all under
 * the one settings key. load passes every value through small readers that fall back to a default
 * when a value is missing or out of range, and each save method writes one dialog's values and
 * then syncs the store. Colours are stored as text: colourToText writes a table name when there is
 * one and a padded hex form otherwise, and colourFromText accepts either form, so a saved colour
 * reads back as the same value.
 */
#include "whiteboard/BoardWindowSettings.h"

#include "protocol/SettingsStore.h"

namespace whiteboard {

namespace {

// Marks the system colours of the table: their value is this constant with an index in the low
// byte. That is the only form above 0xFFFFFF that colourFromText accepts.
constexpr TColor kSystem = 0xFF000000;

// Searched front to back by both conversions: colourToText returns the name of the first entry
// with the colour, and colourFromText returns the colour of the first entry whose name matches in
// any case.
constexpr TNamedColour kNamedColours[] = {
    {"clBlack", QT_TRANSLATE_NOOP("Messages", "Black"), 0x000000},
    {"clMaroon", QT_TRANSLATE_NOOP("Messages", "Maroon"), 0x000080},
    {"clGreen", QT_TRANSLATE_NOOP("Messages", "Green"), 0x008000},
    {"clOlive", QT_TRANSLATE_NOOP("Messages", "Olive"), 0x008080},
    {"clNavy", QT_TRANSLATE_NOOP("Messages", "Navy"), 0x800000},
    {"clPurple", QT_TRANSLATE_NOOP("Messages", "Purple"), 0x800080},
    {"clTeal", QT_TRANSLATE_NOOP("Messages", "Teal"), 0x808000},
    {"clGray", QT_TRANSLATE_NOOP("Messages", "Gray"), 0x808080},
    {"clSilver", QT_TRANSLATE_NOOP("Messages", "Silver"), 0xC0C0C0},
    {"clRed", QT_TRANSLATE_NOOP("Messages", "Red"), 0x0000FF},
    {"clLime", QT_TRANSLATE_NOOP("Messages", "Lime"), 0x00FF00},
    {"clYellow", QT_TRANSLATE_NOOP("Messages", "Yellow"), 0x00FFFF},
    {"clBlue", QT_TRANSLATE_NOOP("Messages", "Blue"), 0xFF0000},
    {"clFuchsia", QT_TRANSLATE_NOOP("Messages", "Fuchsia"), 0xFF00FF},
    {"clAqua", QT_TRANSLATE_NOOP("Messages", "Aqua"), 0xFFFF00},
    {"clWhite", QT_TRANSLATE_NOOP("Messages", "White"), 0xFFFFFF},
    {"clScrollBar", QT_TRANSLATE_NOOP("Messages", "Scroll Bar"), kSystem | 0},
    {"clBackground", QT_TRANSLATE_NOOP("Messages", "Desktop"), kSystem | 1},
    {"clActiveCaption", QT_TRANSLATE_NOOP("Messages", "Active Caption"), kSystem | 2},
    {"clInactiveCaption", QT_TRANSLATE_NOOP("Messages", "Inactive Caption"), kSystem | 3},
    {"clMenu", QT_TRANSLATE_NOOP("Messages", "Menu"), kSystem | 4},
    {"clWindow", QT_TRANSLATE_NOOP("Messages", "Window"), kSystem | 5},
    {"clWindowFrame", QT_TRANSLATE_NOOP("Messages", "Window Frame"), kSystem | 6},
    {"clMenuText", QT_TRANSLATE_NOOP("Messages", "Menu Text"), kSystem | 7},
    {"clWindowText", QT_TRANSLATE_NOOP("Messages", "Window Text"), kSystem | 8},
    {"clCaptionText", QT_TRANSLATE_NOOP("Messages", "Caption Text"), kSystem | 9},
    {"clActiveBorder", QT_TRANSLATE_NOOP("Messages", "Active Border"), kSystem | 10},
    {"clInactiveBorder", QT_TRANSLATE_NOOP("Messages", "Inactive Border"), kSystem | 11},
    {"clAppWorkSpace", QT_TRANSLATE_NOOP("Messages", "Application Workspace"), kSystem | 12},
    {"clHighlight", QT_TRANSLATE_NOOP("Messages", "Highlight"), kSystem | 13},
    {"clHighlightText", QT_TRANSLATE_NOOP("Messages", "Highlight Text"), kSystem | 14},
    {"clBtnFace", QT_TRANSLATE_NOOP("Messages", "Button Face"), kSystem | 15},
    {"clBtnShadow", QT_TRANSLATE_NOOP("Messages", "Button Shadow"), kSystem | 16},
    {"clGrayText", QT_TRANSLATE_NOOP("Messages", "Gray Text"), kSystem | 17},
    {"clBtnText", QT_TRANSLATE_NOOP("Messages", "Button Text"), kSystem | 18},
    {"clInactiveCaptionText", QT_TRANSLATE_NOOP("Messages", "Inactive Caption Text"), kSystem | 19},
    {"clBtnHighlight", QT_TRANSLATE_NOOP("Messages", "Button Highlight"), kSystem | 20},
    {"cl3DDkShadow", QT_TRANSLATE_NOOP("Messages", "3D Dark Shadow"), kSystem | 21},
    {"cl3DLight", QT_TRANSLATE_NOOP("Messages", "3D Light"), kSystem | 22},
    {"clInfoText", QT_TRANSLATE_NOOP("Messages", "Info Text"), kSystem | 23},
    {"clInfoBk", QT_TRANSLATE_NOOP("Messages", "Info Background"), kSystem | 24},
};

const QString& key() {
    return protocol::kSettingsKey;
}

// A missing value, or one outside low..high inclusive, yields fallback. For example, with
// XBoardSizeW stored as 20000 and a range of 1..16384, load gets 1024.
int readInt(const protocol::SettingsStore& store, const char* name, int low, int high, int fallback) {
    if (!store.settingExists(key(), QLatin1String(name)))
        return fallback;
    const int v = store.readSetting(key(), QLatin1String(name), protocol::SettingKind::Integer).toInt();
    return v >= low && v <= high ? v : fallback;
}

// Only a missing value falls back; a stored value is taken as the store's Flag reading, with no
// range check.
bool readFlag(const protocol::SettingsStore& store, const char* name, bool fallback) {
    if (!store.settingExists(key(), QLatin1String(name)))
        return fallback;
    return store.readSetting(key(), QLatin1String(name), protocol::SettingKind::Flag).toBool();
}

QString readText(const protocol::SettingsStore& store, const char* name) {
    return store.readSetting(key(), QLatin1String(name), protocol::SettingKind::Text).toString();
}

void write(protocol::SettingsStore& store, const char* name, const QVariant& value) {
    store.writeSetting(key(), QLatin1String(name), value);
}

} // namespace

std::span<const TNamedColour> namedColours() {
    return kNamedColours;
}

// A colour that is not in the table, such as 0x123456, becomes "$00123456": eight hex digits,
// zero-padded and upper case. A table colour is written by its name instead.
QString colourToText(TColor colour) {
    for (const TNamedColour& c : kNamedColours) {
        if (c.colour == colour)
            return QLatin1String(c.name);
    }
    return QStringLiteral("$%1").arg(colour, 8, 16, QLatin1Char('0')).toUpper();
}

std::optional<TColor> colourFromText(const QString& text) {
    // Surrounding spaces are ignored and names match in any case, so " CLWHITE " reads as the
    // table's white.
    const QString t = text.trimmed();
    for (const TNamedColour& c : kNamedColours) {
        if (t.compare(QLatin1String(c.name), Qt::CaseInsensitive) == 0)
            return c.colour;
    }
    bool ok = false;
    // A leading "$" means hexadecimal and anything else decimal; a failed parse, such as of an
    // empty text, leaves ok false.
    const uint value = t.startsWith(u'$') ? t.mid(1).toUInt(&ok, 16) : t.toUInt(&ok, 10);
    // Values above 0xFFFFFF pass only when their upper three bytes equal kSystem: "$FF000005" is
    // kept, while "$01000000" gives nullopt.
    if (!ok || (value > 0xFFFFFF && (value & 0xFFFFFF00u) != kSystem))
        return std::nullopt;
    return static_cast<TColor>(value);
}

TBoardWindowSettings TBoardWindowSettings::load(const protocol::SettingsStore& store) {
    TBoardWindowSettings s;
    // The range 0..2 here and for StoredCaptureType matches the enumerators of TNewBoardKind and
    // TCaptureType, so both casts only produce declared values.
    s.LatestWbType = static_cast<TNewBoardKind>(readInt(store, "LatestWbType", 0, 2, 0));
    // Any text that colourFromText rejects falls back to white.
    s.XBoardColor = colourFromText(readText(store, "XBoardColor")).value_or(kColorWhite);
    // The range ends at kCustomBoardSize, the last index; the custom width and height below are
    // read whatever the index is.
    s.XBoardSizeIndex = readInt(store, "XBoardSizeIndex", 0, kCustomBoardSize, kDefaultBoardSize);
    s.XBoardSizeW = readInt(store, "XBoardSizeW", 1, 16384, 1024);
    s.XBoardSizeH = readInt(store, "XBoardSizeH", 1, 16384, 768);
    s.LatestWbTemplateIndex = readInt(store, "LatestWbTemplateIndex", 0, 1 << 20, 0);
    s.StoredCaptureType = static_cast<TCaptureType>(readInt(store, "StoredCaptureType", 0, 2, 0));
    s.StoredCaptureDoNotHideAulora = readFlag(store, "StoredCaptureDoNotHideAulora", false);
    s.StoredCaptureWait10Secs = readFlag(store, "StoredCaptureWait10Secs", false);
    s.StoredCaptureUseSameBoard = readFlag(store, "StoredCaptureUseSameBoard", false);
    s.StoredCaptureQuality = readInt(store, "StoredCaptureQuality", 10, 100, 60);
    s.CurrentClipartFolder = readText(store, "CurrentClipartFolder");
    s.LatestClipartGroup = readText(store, "LatestClipartGroup");
    return s;
}

// Writes only the New Whiteboard values, so confirming that dialog leaves the stored capture and
// clip-art values as they are. The colour goes through colourToText so that load can read it back.
void TBoardWindowSettings::saveNewBoard(protocol::SettingsStore& store) const {
    write(store, "LatestWbType", static_cast<int>(LatestWbType));
    write(store, "XBoardColor", colourToText(XBoardColor));
    write(store, "XBoardSizeIndex", XBoardSizeIndex);
    write(store, "XBoardSizeW", XBoardSizeW);
    write(store, "XBoardSizeH", XBoardSizeH);
    write(store, "LatestWbTemplateIndex", LatestWbTemplateIndex);
    store.sync();
}

void TBoardWindowSettings::saveCapture(protocol::SettingsStore& store) const {
    write(store, "StoredCaptureType", static_cast<int>(StoredCaptureType));
    write(store, "StoredCaptureDoNotHideAulora", StoredCaptureDoNotHideAulora);
    write(store, "StoredCaptureWait10Secs", StoredCaptureWait10Secs);
    write(store, "StoredCaptureUseSameBoard", StoredCaptureUseSameBoard);
    write(store, "StoredCaptureQuality", StoredCaptureQuality);
    store.sync();
}

void TBoardWindowSettings::saveClipArt(protocol::SettingsStore& store) const {
    write(store, "CurrentClipartFolder", CurrentClipartFolder);
    write(store, "LatestClipartGroup", LatestClipartGroup);
    store.sync();
}

} // namespace whiteboard
