#pragma once
// Status values the server puts in reply headers: indices into the client's status texts.

#include <cstdint>

namespace roomd {

enum TStatus : std::uint16_t {
    kStatusOk = 0,
    kStatusInvalidLogin = 1,
    kStatusNoPermission = 3,
    kStatusFileExists = 16,
    kStatusFileMissing = 17,
    kStatusInvalidRoom = 18,
    kStatusVersionMismatch = 21,
    kStatusUploadFailed = 22,
    kStatusNoSuchResource = 24,
    kStatusNoMicrophonePermission = 26,
    kStatusNoBoardPermission = 27,
    kStatusNoItems = 29,
    kStatusNotAllowed = 31,
    kStatusOperationFailed = 33,
    kStatusRecorderRunning = 42,
    kStatusSharingInProgress = 43,
    kStatusRecorderStopped = 45,
    kStatusInvalidParameter = 46,
    kStatusServerBusy = 53,
    kStatusNoFreeMicrophone = 54,
};

} // namespace roomd
