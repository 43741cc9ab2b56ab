/*
 * Each constant is a plain char array holding English source text. QT_TRANSLATE_NOOP only marks it
 * for extraction under the "Messages" context and leaves the bytes unchanged, so the lookup
 * happens wherever the text is shown. Being inline constexpr, every including file shares one
 * definition. Line breaks inside a message are written as \r\n, and the two functions turn a
 * FOURCC code into display text for codec messages.
 */
#pragma once
// The texts the video windows show while they start, run and fail, marked for ui::translatedMessage.

#include <QString>

#include <cstdint>

namespace video::texts {

inline constexpr char kInitializingCamera[] = QT_TRANSLATE_NOOP("Messages", "Initializing the video camera.");
// The adjacent literals join into one string at compile time. That whole text, \r\n included, is
// the key a translation is matched against, so any edit to the wording drops the existing
// translations.
inline constexpr char kCameraDidNotRespond[] =
    QT_TRANSLATE_NOOP("Messages", "The camera did not respond. It may be in use by another application.\r\n"
                                  "Please open File -> Settings -> Video Settings for details.");
inline constexpr char kCheckingFormat[] = QT_TRANSLATE_NOOP("Messages", "Checking video format.");
inline constexpr char kInitializingCompressor[] = QT_TRANSLATE_NOOP("Messages", "Initializing the video compressor...");
inline constexpr char kCommunicatingWithServer[] = QT_TRANSLATE_NOOP("Messages", "Communicating with the server...");
inline constexpr char kUpdatingCompressionInfo[] = QT_TRANSLATE_NOOP("Messages", "Updating compression info...");
inline constexpr char kInitializingTransmission[] = QT_TRANSLATE_NOOP("Messages", "Initializing transmission...");
inline constexpr char kBroadcastConnectFailed[] =
    QT_TRANSLATE_NOOP("Messages", "Unable to connect to the video server. Please try again in a few "
                                  "seconds");
inline constexpr char kWebcamStopped[] = QT_TRANSLATE_NOOP("Messages", "The webcam stopped.");

// From here on are the texts TVideoViewer shows, roughly in the order a view passes through them:
// starting, asking the server, reading the description, then updating and receiving.
inline constexpr char kInitializingViewer[] = QT_TRANSLATE_NOOP("Messages", "Initializing the camera.");
inline constexpr char kCommunicatingWithVideoServer[] =
    QT_TRANSLATE_NOOP("Messages", "Communicating with the video server...");
inline constexpr char kGettingVideoInformation[] = QT_TRANSLATE_NOOP("Messages", "Getting video information...");
inline constexpr char kViewerConnectFailed[] =
    QT_TRANSLATE_NOOP("Messages", "Unable to connect to the video server.\r\nPlease try again in a few "
                                  "seconds.");
inline constexpr char kVideoNotAvailable[] =
    QT_TRANSLATE_NOOP("Messages", "Video is not available.\r\nNo video stream from this user.");
inline constexpr char kUpdating[] = QT_TRANSLATE_NOOP("Messages", "Updating...");
inline constexpr char kReceiving[] = QT_TRANSLATE_NOOP("Messages", "Receiving...");
// TVideoViewer appends the codec's error text right after the colon, with no space or line break
// between.
inline constexpr char kVideoFailedReason[] = QT_TRANSLATE_NOOP("Messages", "Video failed.\r\nReason:");
inline constexpr char kCompressorFailed[] =
    QT_TRANSLATE_NOOP("Messages", "Video compressor failed. \r\nPlease try again.");
inline constexpr char kVideoStopped[] = QT_TRANSLATE_NOOP("Messages", "Video stopped!");

inline constexpr char kWebcamInitFailed[] = QT_TRANSLATE_NOOP(
    "Messages",
    "Aulora Live was not able to initialize your web camera.\r\nPlease make sure the camera is plugged in and that "
    "there is no other application using it at the moment.\r\nYou may also need to check that the proper camera "
    "driver is installed. Please visit the camera vendor website for help.");

/// The four characters of a FOURCC, unprintable ones shown as '?'.
QString fourccText(std::uint32_t fourcc);

/// The red text for a codec this layer does not have: the Windows Media Video 9 text when it really is WMV3,
/// otherwise one that names the four characters.
QString missingCodecText(std::uint32_t fourcc);

} // namespace video::texts
