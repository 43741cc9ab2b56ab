#pragma once
// The "Aulora Live Document Loader" printer of the advanced upload: a print queue of the system's print service
// (CUPS) whose backend hands every job to aulora-docloader as the user who printed it. It is installed only when
// the user asks for it, with administrator rights; without CUPS there is none.

#include <QString>

namespace platform {

/// The queue's name (CUPS names hold no blanks) and what print dialogs show.
inline const QString kLoaderPrinterQueue = QStringLiteral("Aulora_Live_Document_Loader");
inline const QString kLoaderPrinterDescription = QStringLiteral("Aulora Live Document Loader");

struct LoaderPrinterStatus {
    /// CUPS answers (its tools are there and its scheduler runs).
    bool printService = false;
    /// The queue exists.
    bool installed = false;
};

LoaderPrinterStatus loaderPrinterStatus();

/// Installs the backend script (with the loader's path written into it) and the queue, asking for
/// administrator rights through pkexec. False with the reason when that failed or was refused.
bool installLoaderPrinter(const QString& backendScript, const QString& loaderProgram, QString& error);

} // namespace platform
