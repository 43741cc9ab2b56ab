/*
 * Backs the settings store with two INI-format QSettings objects, one per scope, and keeps
 * passwords in a keyring when one is configured, with a scrambled file as the fallback. Each value
 * path is the registry-style key turned into a slash-separated group plus the value name, so
 * reads, writes, existence checks and removal all address the same entry. Numbers and flags are
 * read through readNumber, which parses the stored text, and writeSetting stores flags as 1 or 0
 * so they parse back. scramble and unscramble are exact inverses over the 8-bit code page.
 */
#include "protocol/SettingsStore.h"

#include "platform/SecretStore.h"
#include "wire/Text.h"

#include <QDir>
#include <QSettings>
#include <QStandardPaths>

#include <array>

namespace protocol {
namespace {

constexpr std::array<std::uint8_t, 50> kScrambleTable = {
    0x5A, 0x13, 0xC7, 0x2E, 0x91, 0x48, 0xE3, 0x7F, 0x06, 0xB4, 0x3D, 0xA9, 0x62, 0xF1, 0x1C, 0x85, 0xD8,
    0x27, 0x9E, 0x4B, 0xC0, 0x73, 0x0E, 0xEA, 0x56, 0xB1, 0x39, 0x8C, 0x14, 0xDF, 0x68, 0xA2, 0x0B, 0xF7,
    0x44, 0x9B, 0x2A, 0xCD, 0x71, 0x18, 0xE6, 0x5F, 0xB8, 0x03, 0x96, 0x3B, 0xD2, 0x6D, 0x21, 0xAE};

// Example: "Software\A\B" becomes "Software/A/B", which QSettings treats as nested groups.
QString groupOf(const QString& key) {
    return QString(key).replace(u'\\', u'/');
}

QString shift(const QString& text, int direction) {
    const std::string bytes = wire::utf8ToCp1252(text.toStdString());
    const std::size_t len = bytes.size();
    std::string out(len, '\0');
    // Position i is 1-based and the table index is (len + i - 1) modulo 50, so a 3-byte text uses
    // entries 3, 4 and 5, and texts of equal length always get the same offsets; the byte sum
    // wraps modulo 256 when cast back to char.
    for (std::size_t i = 1; i <= len; ++i) {
        const std::uint8_t t = kScrambleTable[(len + i - 1) % kScrambleTable.size()];
        out[i - 1] = static_cast<char>(static_cast<std::uint8_t>(bytes[i - 1]) + direction * t);
    }
    return QString::fromStdString(wire::cp1252ToUtf8(out));
}

} // namespace

SettingsStore::Locations SettingsStore::defaultLocations() {
    QString dir = qEnvironmentVariable("AULORA_CONFIG_DIR");
    Locations loc;
    if (dir.isEmpty()) {
        dir = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) + "/aulora";
        loc.machineFile = "/etc/xdg/aulora/aulora.ini";
    } else {
        loc.machineFile = dir + "/machine.ini";
        // Without the variable the keyring flag keeps its default of on; with it, the keyring is
        // used only when AULORA_USE_KEYRING is exactly 1, and an unset or non-numeric value reads
        // as 0.
        loc.useKeyring = qEnvironmentVariableIntValue("AULORA_USE_KEYRING") == 1;
    }
    loc.userFile = dir + "/aulora.ini";
    loc.secretsFile = dir + "/private/secrets.ini";
    return loc;
}

SettingsStore::Locations SettingsStore::privateLocations(const QString& folder) {
    return {folder + "/aulora.ini", folder + "/machine.ini", folder + "/private/secrets.ini", false};
}

SettingsStore::SettingsStore(Locations locations)
    : m_locations(std::move(locations)),
      m_user(std::make_unique<QSettings>(m_locations.userFile, QSettings::IniFormat)),
      m_machine(std::make_unique<QSettings>(m_locations.machineFile, QSettings::IniFormat)),
      m_file(platform::makeFileSecretStore(m_locations.secretsFile)) {
    if (m_locations.useKeyring)
        m_keyring = platform::makeKeyringSecretStore(QStringLiteral("Aulora Live"));
}

SettingsStore::~SettingsStore() = default;

QSettings& SettingsStore::scope(bool currentUser) const {
    return currentUser ? *m_user : *m_machine;
}

void SettingsStore::sync() {
    m_user->sync();
    m_machine->sync();
}

QVariant SettingsStore::readSetting(const QString& key, const QString& name, SettingKind kind, bool currentUser) const {
    const QVariant v = scope(currentUser).value(groupOf(key) + u'/' + name);
    bool ok = false;
    switch (kind) {
    case SettingKind::Integer:
        // Integer and Flag ignore v and re-read through readNumber, so " 12 " reads as 12, while
        // "yes" reads as missing and gives -1 or false.
        return readNumber(key, name, currentUser).value_or(-1);
    case SettingKind::Flag:
        return readNumber(key, name, currentUser).value_or(0) != 0;
    case SettingKind::Float: {
        const double d = v.toString().trimmed().toDouble(&ok);
        return ok ? d : 0.0;
    }
    case SettingKind::Text:
        return v.isValid() ? v.toString() : QString();
    }
    return {};
}

std::optional<int> SettingsStore::readNumber(const QString& key, const QString& name, bool currentUser) const {
    const QVariant v = scope(currentUser).value(groupOf(key) + u'/' + name);
    // A list or a byte array converts to an empty text, which is no number either.
    bool ok = false;
    const int i = v.toString().trimmed().toInt(&ok);
    return ok ? std::optional<int>(i) : std::nullopt;
}

void SettingsStore::writeSetting(const QString& key, const QString& name, const QVariant& value, bool currentUser) {
    const QString path = groupOf(key) + u'/' + name;
    // QSettings would store a bool as "true" or "false", which readNumber cannot parse, so a flag
    // written that way would read back as false.
    if (value.typeId() == QMetaType::Bool)
        scope(currentUser).setValue(path, value.toBool() ? 1 : 0);
    else
        scope(currentUser).setValue(path, value);
}

bool SettingsStore::settingExists(const QString& key, const QString& name, bool currentUser) const {
    return scope(currentUser).contains(groupOf(key) + u'/' + name);
}

void SettingsStore::removeSetting(const QString& key, const QString& name) {
    m_user->remove(groupOf(key) + u'/' + name);
}

QStringList SettingsStore::subkeys(const QString& key) const {
    m_user->beginGroup(groupOf(key));
    QStringList names = m_user->childGroups();
    m_user->endGroup();
    return names;
}

QString SettingsStore::readSecret(const QString& name) {
    if (m_keyring) {
        if (auto v = m_keyring->read(name))
            return *v;
    }
    if (auto v = m_file->read(name))
        return unscramble(*v);
    return {};
}

void SettingsStore::writeSecret(const QString& name, const QString& value) {
    // After a successful keyring write the file copy is dropped, so a later run that falls back to
    // the file does not read an older password.
    if (m_keyring && m_keyring->write(name, value)) {
        m_file->remove(name);
        return;
    }
    m_file->write(name, scramble(value));
}

QString scramble(const QString& text) {
    return shift(text, +1);
}
QString unscramble(const QString& text) {
    return shift(text, -1);
}

} // namespace protocol
