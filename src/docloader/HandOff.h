#pragma once
// What the client leaves for the document loader before every export, under the loader's own key of the
// client's settings: where the page pictures go, how they are named, and where the notices go. A loader that is
// started by a print job (not by the client) reads them from the user's settings file.

#include <QSettings>
#include <QString>

namespace docloader {

inline const QString kHandOffKey = QStringLiteral("Software\\AULORA COMMUNICATIONS\\Aulora Live 6 Document Loader");
inline const QString kExportFolderValue = QStringLiteral("CurrentExportFolder");
inline const QString kPatternValue = QStringLiteral("FileNamePattern");
inline const QString kHostValue = QStringLiteral("Host");
inline const QString kPortValue = QStringLiteral("Port");

inline const QString kDefaultPattern = QStringLiteral("Slide_");
inline const QString kDefaultHost = QStringLiteral("127.0.0.1");
inline constexpr quint16 kDefaultPort = 27777;

/// The hand-off as read from a settings file.
struct THandOff {
    QString exportFolder;
    QString pattern = kDefaultPattern;
    QString host = kDefaultHost;
    quint16 port = kDefaultPort;
};

/// Reads the hand-off values of an INI settings file (the client's key path, its separators as groups).
inline THandOff readHandOff(const QString& iniFile) {
    QSettings ini(iniFile, QSettings::IniFormat);
    const QString group = QString(kHandOffKey).replace(u'\\', u'/') + u'/';
    THandOff h;
    h.exportFolder = ini.value(group + kExportFolderValue).toString();
    h.pattern = ini.value(group + kPatternValue, kDefaultPattern).toString();
    h.host = ini.value(group + kHostValue, kDefaultHost).toString();
    h.port = static_cast<quint16>(ini.value(group + kPortValue, kDefaultPort).toUInt());
    return h;
}

} // namespace docloader
