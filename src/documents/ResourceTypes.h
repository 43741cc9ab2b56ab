#pragma once
// What the libraries show for an item and how a received item becomes a local file: the picture of an
// extension, the size in KB, the file name a download may take, and whether a downloaded file may be opened.
// Plain functions; any thread unless said otherwise.

#include "wire/DocumentRecords.h"

#include <QString>

#include <vector>

namespace documents {

/// Pictures of the shared 16-pixel image list the libraries use for their items.
namespace images {
inline constexpr int kPicture = 1;
inline constexpr int kText = 2;
inline constexpr int kSpreadsheet = 3;
inline constexpr int kArchive = 4;
inline constexpr int kOtherFile = 5;
inline constexpr int kMedia = 6;
inline constexpr int kWordDocument = 7;
inline constexpr int kWebPage = 8;
inline constexpr int kSlides = 16;
inline constexpr int kPdf = 29;
} // namespace images

/// The picture of an extension (dot included), compared without regard to case.
int imageForExtension(const QString& ext);

/// "2 KB": the size divided by 1024, rounded to the nearest whole number, halves to even.
QString sizeInKb(qint64 bytes);

/// A record's text field (UTF-8) as a QString.
inline QString text(const std::string& utf8) {
    return QString::fromUtf8(utf8.data(), qsizetype(utf8.size()));
}

/// The first item of a list with that name, or null.
const wire::ResourceRecord* findByName(const std::vector<wire::ResourceRecord>& items, const QString& name);

/// The name a file from the server may take on this disk: the last part of the item's name, with nothing that
/// could climb out of the folder it is put into; empty when nothing usable is left.
QString localFileName(const QString& serverName);

/// The extension of a received item as a file name may carry it: a dot and up to 19 letters or digits; empty
/// for anything else, so no extension can add a folder or hide another type.
QString safeExtension(const QString& ext);

/// Why a downloaded file must not be handed to the desktop: it is executable, or its name or its content say it
/// is a program or a script (the desktop would run it). Empty when it may be opened.
QString openRefusal(const QString& path);

/// Opens a downloaded file with the desktop's program unless openRefusal() forbids it; returns the refusal, or
/// an empty text when the file went to the desktop. Main thread.
QString openDocument(const QString& path);

} // namespace documents
