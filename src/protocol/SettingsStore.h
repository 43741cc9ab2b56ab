#pragma once
// The settings store: named values under a key path, read with fixed rules, and the passwords at rest.
// Keys keep the registry's path ("Software\AULORA COMMUNICATIONS\...") as their group path so the names
// survive a Windows build. Values live in an INI file per scope (current user, machine-wide).
// Main thread only (the keyring calls run a local event loop).

#include <QString>
#include <QStringList>
#include <QVariant>

#include <memory>
#include <optional>

class QSettings;

namespace platform {
class SecretStore;
}

namespace protocol {

inline const QString kSettingsKey = QStringLiteral("Software\\AULORA COMMUNICATIONS\\Aulora Live 6\\Browser");

enum class SettingKind { Integer, Flag, Text, Float };

class SettingsStore {
public:
    struct Locations {
        QString userFile;    ///< current-user values
        QString machineFile; ///< machine-wide values (read only by the client)
        QString secretsFile; ///< fallback for passwords when no keyring answers; in an owner-only folder
        bool useKeyring = true;
    };
    /// The user's config folder, or AULORA_CONFIG_DIR when set (tests and side-by-side demo clients).
    static Locations defaultLocations();
    /// Every file inside one folder and no keyring: a client of its own (the bot, tests) that leaves the
    /// user's settings alone.
    static Locations privateLocations(const QString& folder);

    explicit SettingsStore(Locations locations);
    ~SettingsStore();

    /// Missing or unreadable: Integer -1, Flag false, Text empty, Float 0.
    QVariant readSetting(const QString& key, const QString& name, SettingKind kind, bool currentUser = true) const;
    /// An integer or flag value as stored; nullopt when it is missing or not a number (a value of the wrong type
    /// reads as missing, so its default applies).
    std::optional<int> readNumber(const QString& key, const QString& name, bool currentUser = true) const;
    void writeSetting(const QString& key, const QString& name, const QVariant& value, bool currentUser = true);
    bool settingExists(const QString& key, const QString& name, bool currentUser = true) const;
    void removeSetting(const QString& key, const QString& name);
    /// The names of the keys right under a key (current user), in no particular order.
    QStringList subkeys(const QString& key) const;

    /// Passwords: kept in the keyring when one answers, else scrambled in the owner-only secrets file.
    QString readSecret(const QString& name);
    void writeSecret(const QString& name, const QString& value);

    const Locations& locations() const { return m_locations; }
    /// Writes pending changes to disk now (they are also written when the store goes away).
    void sync();

private:
    QSettings& scope(bool currentUser) const;

    Locations m_locations;
    // One open file per scope: QSettings caches the values and writes them back in one go.
    std::unique_ptr<QSettings> m_user;
    std::unique_ptr<QSettings> m_machine;
    std::unique_ptr<platform::SecretStore> m_keyring;
    std::unique_ptr<platform::SecretStore> m_file;
};

/// Character i (1-based) of a text of length L moves by T[L + i] (mod 256); the index wraps modulo 50.
/// Works on the 8-bit code page; characters outside it do not survive.
QString scramble(const QString& text);
QString unscramble(const QString& text);

} // namespace protocol
