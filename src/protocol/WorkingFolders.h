#pragma once
// The folders the program works in. Beside the program where its folder is writable (as installed by the
// user); otherwise under the user's data folder. The temporary folder lives under the user's runtime (or
// cache) folder, never at a drive root.

#include <QString>

namespace protocol {

struct WorkingFolders {
    QString program;        ///< the executable's folder, with a trailing slash
    QString localData;      ///< "LocalData/"
    QString temp;           ///< this process's own; removed at shutdown
    QString userPictures;   ///< "UserImages/"
    QString boardTemplates; ///< "WbTemplates/"
    QString base;           ///< where LocalData, UserImages, WbTemplates, Sessions and Version7.ini live

    /// Works the folders out and creates those that must exist. baseOverride (or else AULORA_DATA_DIR), when
    /// set, is the base.
    static WorkingFolders prepare(const QString& executablePath, const QString& baseOverride = {});
    /// Deletes the temporary folder with its content and creates it again.
    void emptyTemp() const;
    /// Deletes the temporary folder with its content, and the shared "AuloraTemp" folder above it when no other
    /// client uses it (at shutdown).
    void removeTemp() const;
};

/// Writes "Version7.ini": section "ProductVersion", keys "Version" and "Released".
void writeVersionIni(const QString& folder);

inline constexpr const char* kProductVersion = "7.3";
inline constexpr const char* kReleaseDate = "Jun-01-2011";

} // namespace protocol
