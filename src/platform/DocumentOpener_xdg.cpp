/*
 * Provides the xdg-open backend and a process-wide opener slot. documentOpener creates the
 * xdg-open opener on first use unless setDocumentOpener installed another. setDocumentOpener
 * destroys the opener held before, so references to it become invalid.
 */
#include "platform/DocumentOpener.h"

#include <QProcess>

namespace platform {

namespace {

class XdgDocumentOpener final : public DocumentOpener {
public:
    bool open(const QString& path) override {
        // The path is one argument of its own: no shell sees it.
        return QProcess::startDetached(QStringLiteral("xdg-open"), {path});
    }
};

std::unique_ptr<DocumentOpener>& current() {
    static std::unique_ptr<DocumentOpener> opener;
    return opener;
}

} // namespace

std::unique_ptr<DocumentOpener> makeXdgDocumentOpener() {
    return std::make_unique<XdgDocumentOpener>();
}

DocumentOpener& documentOpener() {
    auto& opener = current();
    if (!opener)
        opener = makeXdgDocumentOpener();
    return *opener;
}

void setDocumentOpener(std::unique_ptr<DocumentOpener> opener) {
    current() = std::move(opener);
}

} // namespace platform
