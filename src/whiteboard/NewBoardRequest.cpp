/*
 * Turns the New Whiteboard dialog's choice into a NewBoard request, or into a translated text that
 * refuses it. Template and image boards load their picture file and take the board size from the
 * picture, with a white colour. Blank boards take a preset or custom size, checked against the
 * picture limits. Also lists template pictures across several folders and derives a board title
 * from a file name.
 */
#include "whiteboard/NewBoardRequest.h"

#include "whiteboard/Picture.h"
#include "whiteboard/PictureLimits.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

#include <array>
#include <map>

namespace whiteboard {

namespace {

// Indexed by blankBoardSize, in the order of the first captions of blankBoardSizeCaptions.
constexpr std::array<QSize, kCustomBoardSize> kPresetSizes = {QSize(800, 600), QSize(1024, 768), QSize(1280, 1024),
                                                              QSize(1600, 1200)};

const QStringList kPictureFilters = {QStringLiteral("*.png"), QStringLiteral("*.jpg"), QStringLiteral("*.jpeg"),
                                     QStringLiteral("*.bmp"), QStringLiteral("*.gif")};

// An empty file name refuses at once without touching the disk; a file that fails to load refuses
// with the same text.
std::variant<TNewBoardRequest, QString> withPicture(const QString& title, const QString& file, int quality,
                                                    const QString& refusal) {
    const std::optional<TPicture> picture = file.isEmpty() ? std::nullopt : loadPictureFile(file);
    if (!picture)
        return refusal;
    return TNewBoardRequest{title, picture->image.size(), kColorWhite, picture->image, quality};
}

} // namespace

QStringList blankBoardSizeCaptions() {
    return {QStringLiteral("800 x 600"), QCoreApplication::translate("Messages", "1024 x 768 (Default)"),
            QStringLiteral("1280 x 1024"), QStringLiteral("1600 x 1200"),
            QCoreApplication::translate("Messages", "Custom Size")};
}

QSize blankBoardSize(int index, QSize custom) {
    // Any index outside the presets, negative ones included, selects the custom size.
    if (index >= 0 && index < kCustomBoardSize)
        return kPresetSizes[static_cast<std::size_t>(index)];
    return custom;
}

std::variant<TNewBoardRequest, QString> newBoardRequest(const TNewBoardChoice& choice) {
    // Trimmed first, so a title of only spaces is refused.
    const QString title = choice.title.trimmed();
    if (title.isEmpty())
        return QCoreApplication::translate("Messages", "Please type a title for your new whiteboard.");
    switch (choice.kind) {
    case TNewBoardKind::Template:
        return withPicture(title, choice.templateFile, kTemplateQuality,
                           QCoreApplication::translate(
                               "Messages", "This template cannot be located. It might have been deleted from the "
                                           "templates folder."));
    case TNewBoardKind::Image:
        // The slider value is clamped into 10..100, e.g. 5 becomes 10 and 150 becomes 100.
        return withPicture(title, choice.imageFile, std::clamp(choice.imageQuality, kMinImageQuality, kMaxImageQuality),
                           QCoreApplication::translate(
                               "Messages", "No image selected. Please click the \"Select Image\" button and pick an "
                                           "image file from your disk."));
    // Blank boards leave the switch for the size check below.
    case TNewBoardKind::Blank:
        break;
    }
    const QSize size = blankBoardSize(choice.sizeIndex, choice.customSize);
    // Only blank boards are size-checked here, e.g. a custom 0 × 768 is refused with the allowed
    // maximum in the text.
    if (!pictureSizeAllowed(size.width(), size.height()))
        return QCoreApplication::translate("Messages", "Please type a width and a height from 1 to %1 pixels.")
            .arg(kMaxPictureSide);
    // A blank board carries a null picture and the default quality.
    return TNewBoardRequest{title, size, choice.colour, QImage(), kDefaultImageQuality};
}

QStringList boardTemplates(const QStringList& folders) {
    // Keyed by lower-case file name, so the result comes out sorted by name. try_emplace keeps the
    // first folder's path when "A.png" and "a.PNG" sit in two folders.
    std::map<QString, QString> byName;
    for (const QString& folder : folders) {
        const QDir dir(folder);
        for (const QFileInfo& f : dir.entryInfoList(kPictureFilters, QDir::Files | QDir::Readable, QDir::Name))
            byName.try_emplace(f.fileName().toLower(), f.absoluteFilePath());
    }
    QStringList files;
    for (const auto& [name, path] : byName)
        files << path;
    return files;
}

QString titleOfPictureFile(const QString& fileName) {
    // completeBaseName drops only the last extension: "board.v2.png" gives "board.v2".
    return QFileInfo(fileName).completeBaseName();
}

} // namespace whiteboard
