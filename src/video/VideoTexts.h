#pragma once
// The texts the video windows show while they start, run and fail.

#include <QString>

#include <cstdint>

namespace video::texts {

inline constexpr char kInitializingCamera[] = "Initializing the video camera.";
inline constexpr char kCameraDidNotRespond[] =
    "The camera did not respond. It may be in use by another application.\r\n"
    "Please open File -> Settings -> Video Settings for details.";
inline constexpr char kCheckingFormat[] = "Checking video format.";
inline constexpr char kInitializingCompressor[] = "Initializing the video compressor...";
inline constexpr char kCommunicatingWithServer[] = "Communicating with the server...";
inline constexpr char kUpdatingCompressionInfo[] = "Updating compression info...";
inline constexpr char kInitializingTransmission[] = "Initializing transmission...";
inline constexpr char kBroadcastConnectFailed[] = "Unable to connect to the video server. Please try again in a few "
                                                  "seconds";
inline constexpr char kWebcamStopped[] = "The webcam stopped.";

inline constexpr char kInitializingViewer[] = "Initializing the camera.";
inline constexpr char kCommunicatingWithVideoServer[] = "Communicating with the video server...";
inline constexpr char kGettingVideoInformation[] = "Getting video information...";
inline constexpr char kViewerConnectFailed[] = "Unable to connect to the video server.\r\nPlease try again in a few "
                                               "seconds.";
inline constexpr char kVideoNotAvailable[] = "Video is not available.\r\nNo video stream from this user.";
inline constexpr char kUpdating[] = "Updating...";
inline constexpr char kReceiving[] = "Receiving...";
inline constexpr char kVideoFailedReason[] = "Video failed.\r\nReason:";
inline constexpr char kCompressorFailed[] = "Video compressor failed. \r\nPlease try again.";
inline constexpr char kVideoStopped[] = "Video stopped!";

inline constexpr char kWebcamInitFailed[] =
    "Aulora Live was not able to initialize your web camera.\r\nPlease make sure the camera is plugged in and that "
    "there is no other application using it at the moment.\r\nYou may also need to check that the proper camera "
    "driver is installed. Please visit the camera vendor website for help.";

/// The four characters of a FOURCC, unprintable ones shown as '?'.
QString fourccText(std::uint32_t fourcc);

/// The red text for a codec this layer does not have: the Windows Media Video 9 text when it really is WMV3,
/// otherwise one that names the four characters.
QString missingCodecText(std::uint32_t fourcc);

} // namespace video::texts
