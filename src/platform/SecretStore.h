#pragma once
// Where passwords rest. The keyring is preferred; without a keyring service they fall back to the settings'
// scrambled form in a file that only the owner can read.

#include <QString>

#include <memory>
#include <optional>

namespace platform {

class SecretStore {
public:
    virtual ~SecretStore() = default;
    /// nullopt when the store holds no value under that name or cannot be reached.
    virtual std::optional<QString> read(const QString& name) = 0;
    /// False when the store cannot be reached; the caller then falls back.
    virtual bool write(const QString& name, const QString& value) = 0;
    virtual void remove(const QString& name) = 0;
};

/// The desktop keyring through QtKeychain (Secret Service). Runs a local event loop for each call, with a
/// time-out, so it must be called on a thread with a QCoreApplication.
std::unique_ptr<SecretStore> makeKeyringSecretStore(const QString& service);

/// An INI file with mode 0600 in a folder with mode 0700 (give it a folder of its own); values are kept as
/// given (the caller scrambles them).
std::unique_ptr<SecretStore> makeFileSecretStore(const QString& path);

} // namespace platform
