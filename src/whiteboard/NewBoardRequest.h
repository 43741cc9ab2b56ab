#pragma once
// What the "New Whiteboard" dialog asks the room for, without the dialog: the three kinds of board, the refusals
// and the NewBoard request each choice makes. QtGui only.

#include "whiteboard/BoardWindowSettings.h"

#include <QImage>
#include <QSize>
#include <QStringList>

#include <variant>

namespace whiteboard {

/// The blank board sizes in the dialog's order (in the user's language); the last is "Custom Size".
QStringList blankBoardSizeCaptions();
/// The size of a blank board: a preset by index, or the custom size for kCustomBoardSize.
QSize blankBoardSize(int index, QSize custom);

/// The JPEG quality a template's picture travels at.
inline constexpr int kTemplateQuality = 90;
/// The image quality slider's range and default.
inline constexpr int kMinImageQuality = 10;
inline constexpr int kMaxImageQuality = 100;
inline constexpr int kDefaultImageQuality = 60;

/// What the user picked in the dialog.
struct TNewBoardChoice {
    TNewBoardKind kind = TNewBoardKind::Blank;
    QString title = QStringLiteral("New Whiteboard");
    TColor colour = kColorWhite;
    int sizeIndex = kDefaultBoardSize;
    QSize customSize{1024, 768};
    QString templateFile;
    QString imageFile;
    int imageQuality = kDefaultImageQuality;
};

/// The NewBoard message a choice sends (code 156).
struct TNewBoardRequest {
    QString title;
    QSize size;
    TColor colour = kColorWhite;
    /// The background picture; null for a blank board.
    QImage picture;
    int jpegQuality = kDefaultImageQuality;
};

/// The request, or the text that refuses the choice: an empty title, a template that is gone, an image that does
/// not load, a custom size no board may have.
std::variant<TNewBoardRequest, QString> newBoardRequest(const TNewBoardChoice& choice);

/// The picture files of the templates folders, by name (the first folder wins a name both hold).
QStringList boardTemplates(const QStringList& folders);
/// The title a picture file gives a board: its name without folder and extension.
QString titleOfPictureFile(const QString& fileName);

} // namespace whiteboard
