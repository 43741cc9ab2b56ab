#include "whiteboard/BoardWindowSettings.h"

#include "protocol/SettingsStore.h"

namespace whiteboard {

namespace {

constexpr TColor kSystem = 0xFF000000;

constexpr TNamedColour kNamedColours[] = {
    {"clBlack", "Black", 0x000000},
    {"clMaroon", "Maroon", 0x000080},
    {"clGreen", "Green", 0x008000},
    {"clOlive", "Olive", 0x008080},
    {"clNavy", "Navy", 0x800000},
    {"clPurple", "Purple", 0x800080},
    {"clTeal", "Teal", 0x808000},
    {"clGray", "Gray", 0x808080},
    {"clSilver", "Silver", 0xC0C0C0},
    {"clRed", "Red", 0x0000FF},
    {"clLime", "Lime", 0x00FF00},
    {"clYellow", "Yellow", 0x00FFFF},
    {"clBlue", "Blue", 0xFF0000},
    {"clFuchsia", "Fuchsia", 0xFF00FF},
    {"clAqua", "Aqua", 0xFFFF00},
    {"clWhite", "White", 0xFFFFFF},
    {"clScrollBar", "Scroll Bar", kSystem | 0},
    {"clBackground", "Desktop", kSystem | 1},
    {"clActiveCaption", "Active Caption", kSystem | 2},
    {"clInactiveCaption", "Inactive Caption", kSystem | 3},
    {"clMenu", "Menu", kSystem | 4},
    {"clWindow", "Window", kSystem | 5},
    {"clWindowFrame", "Window Frame", kSystem | 6},
    {"clMenuText", "Menu Text", kSystem | 7},
    {"clWindowText", "Window Text", kSystem | 8},
    {"clCaptionText", "Caption Text", kSystem | 9},
    {"clActiveBorder", "Active Border", kSystem | 10},
    {"clInactiveBorder", "Inactive Border", kSystem | 11},
    {"clAppWorkSpace", "Application Workspace", kSystem | 12},
    {"clHighlight", "Highlight", kSystem | 13},
    {"clHighlightText", "Highlight Text", kSystem | 14},
    {"clBtnFace", "Button Face", kSystem | 15},
    {"clBtnShadow", "Button Shadow", kSystem | 16},
    {"clGrayText", "Gray Text", kSystem | 17},
    {"clBtnText", "Button Text", kSystem | 18},
    {"clInactiveCaptionText", "Inactive Caption Text", kSystem | 19},
    {"clBtnHighlight", "Button Highlight", kSystem | 20},
    {"cl3DDkShadow", "3D Dark Shadow", kSystem | 21},
    {"cl3DLight", "3D Light", kSystem | 22},
    {"clInfoText", "Info Text", kSystem | 23},
    {"clInfoBk", "Info Background", kSystem | 24},
};

const QString& key() {
    return protocol::kSettingsKey;
}

int readInt(const protocol::SettingsStore& store, const char* name, int low, int high, int fallback) {
    if (!store.settingExists(key(), QLatin1String(name)))
        return fallback;
    const int v = store.readSetting(key(), QLatin1String(name), protocol::SettingKind::Integer).toInt();
    return v >= low && v <= high ? v : fallback;
}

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

QString colourToText(TColor colour) {
    for (const TNamedColour& c : kNamedColours) {
        if (c.colour == colour)
            return QLatin1String(c.name);
    }
    return QStringLiteral("$%1").arg(colour, 8, 16, QLatin1Char('0')).toUpper();
}

std::optional<TColor> colourFromText(const QString& text) {
    const QString t = text.trimmed();
    for (const TNamedColour& c : kNamedColours) {
        if (t.compare(QLatin1String(c.name), Qt::CaseInsensitive) == 0)
            return c.colour;
    }
    bool ok = false;
    const uint value = t.startsWith(u'$') ? t.mid(1).toUInt(&ok, 16) : t.toUInt(&ok, 10);
    if (!ok || (value > 0xFFFFFF && (value & 0xFFFFFF00u) != kSystem))
        return std::nullopt;
    return static_cast<TColor>(value);
}

TBoardWindowSettings TBoardWindowSettings::load(const protocol::SettingsStore& store) {
    TBoardWindowSettings s;
    s.LatestWbType = static_cast<TNewBoardKind>(readInt(store, "LatestWbType", 0, 2, 0));
    s.XBoardColor = colourFromText(readText(store, "XBoardColor")).value_or(kColorWhite);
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
