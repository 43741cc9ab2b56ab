/*
 * Keeps secrets in the desktop keyring by running QtKeychain jobs synchronously. Each call builds
 * its job on the stack and waits in a local event loop until the job finishes or five seconds
 * pass. Once an error shows the keyring itself is unusable, the store marks itself unavailable,
 * and every later call returns at once as unreachable.
 */
#include "platform/SecretStore.h"

#include <QEventLoop>
#include <QTimer>
#include <qt6keychain/keychain.h>

namespace platform {
namespace {

constexpr int kKeyringTimeoutMs = 5000;

class KeyringSecretStore final : public SecretStore {
public:
    explicit KeyringSecretStore(QString service) : m_service(std::move(service)) {}

    std::optional<QString> read(const QString& name) override {
        if (m_unavailable)
            return std::nullopt;
        QKeychain::ReadPasswordJob job(m_service);
        // The job is a stack object, so the library must not delete it itself.
        job.setAutoDelete(false);
        job.setKey(name);
        if (!run(job))
            return std::nullopt;
        return job.textData();
    }

    bool write(const QString& name, const QString& value) override {
        if (m_unavailable)
            return false;
        QKeychain::WritePasswordJob job(m_service);
        job.setAutoDelete(false);
        job.setKey(name);
        job.setTextData(value);
        return run(job);
    }

    void remove(const QString& name) override {
        if (m_unavailable)
            return;
        QKeychain::DeletePasswordJob job(m_service);
        job.setAutoDelete(false);
        job.setKey(name);
        run(job);
    }

private:
    // Waits for the job; remembers when no keyring answers so later calls do not wait again.
    bool run(QKeychain::Job& job) {
        QEventLoop loop;
        QObject::connect(&job, &QKeychain::Job::finished, &loop, &QEventLoop::quit);
        // The loop quits on whichever comes first, the job's finished signal or this timer.
        QTimer::singleShot(kKeyringTimeoutMs, &loop, &QEventLoop::quit);
        job.start();
        loop.exec();
        const auto err = job.error();
        // A missing entry is not among these errors, so reading an absent name returns nullopt and
        // leaves the keyring in use.
        if (err == QKeychain::NoBackendAvailable || err == QKeychain::AccessDenied || err == QKeychain::OtherError ||
            err == QKeychain::NotImplemented)
            m_unavailable = true;
        return err == QKeychain::NoError;
    }

    QString m_service;
    // Never cleared, so it lasts for the rest of this object's life.
    bool m_unavailable = false;
};

} // namespace

std::unique_ptr<SecretStore> makeKeyringSecretStore(const QString& service) {
    return std::make_unique<KeyringSecretStore>(service);
}

} // namespace platform
