#pragma once
// Opening a document with the desktop's program for its type (the shell's "open" verb). Whether a document may be
// opened at all is the caller's decision; this only hands it over.

#include <QString>
#include <QStringList>

#include <memory>

namespace platform {

class DocumentOpener {
public:
    virtual ~DocumentOpener() = default;
    /// Hands the file to the desktop and returns at once; false when that could not even be started. Main thread.
    virtual bool open(const QString& path) = 0;
};

/// xdg-open, started detached.
std::unique_ptr<DocumentOpener> makeXdgDocumentOpener();

/// Test backend: keeps the paths it was asked to open.
class RecordingDocumentOpener final : public DocumentOpener {
public:
    bool open(const QString& path) override {
        opened << path;
        return true;
    }
    QStringList opened;
};

/// The program's opener: xdg-open unless another was set.
DocumentOpener& documentOpener();
void setDocumentOpener(std::unique_ptr<DocumentOpener> opener);

} // namespace platform
