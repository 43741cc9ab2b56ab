#include "platform/SecretStore.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>

namespace platform {
namespace {

class FileSecretStore final : public SecretStore {
public:
    explicit FileSecretStore(QString path) : m_path(std::move(path)) {}

    std::optional<QString> read(const QString& name) override {
        QSettings s(m_path, QSettings::IniFormat);
        if (!s.contains(name))
            return std::nullopt;
        return s.value(name).toString();
    }

    bool write(const QString& name, const QString& value) override {
        ensurePrivateFile();
        {
            QSettings s(m_path, QSettings::IniFormat);
            s.setValue(name, value);
            s.sync();
        }
        // QSettings replaces the file on sync; keep it private afterwards too.
        QFile::setPermissions(m_path, QFile::ReadOwner | QFile::WriteOwner);
        return true;
    }

    void remove(const QString& name) override {
        if (!QFileInfo::exists(m_path))
            return;
        QSettings s(m_path, QSettings::IniFormat);
        s.remove(name);
        s.sync();
        QFile::setPermissions(m_path, QFile::ReadOwner | QFile::WriteOwner);
    }

private:
    // The folder and the file are owner-only before any secret is written, so the temporary file that
    // QSettings writes and renames is never readable by others either.
    void ensurePrivateFile() {
        const QString dir = QFileInfo(m_path).path();
        QDir().mkpath(dir);
        QFile::setPermissions(dir, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        if (!QFileInfo::exists(m_path)) {
            QFile f(m_path);
            if (f.open(QIODevice::WriteOnly))
                f.close();
        }
        QFile::setPermissions(m_path, QFile::ReadOwner | QFile::WriteOwner);
    }

    QString m_path;
};

} // namespace

std::unique_ptr<SecretStore> makeFileSecretStore(const QString& path) {
    return std::make_unique<FileSecretStore>(path);
}

} // namespace platform
