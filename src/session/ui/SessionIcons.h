#pragma once
// The icons of the participant list, drawn with QPainter at start-up into the shared image list.

#include "session/ui/ImageList.h"

class QColor;
class QPainter;

namespace session::ui {

/// Image indexes used by the participant list window for the microphone and webcam states.
namespace icons {
inline constexpr int kMikeRequest = 12;
inline constexpr int kMikeSpeak = 42;
inline constexpr int kCamRequest = 46;
inline constexpr int kCamBroadcast = 49;
inline constexpr int kMikeForbidden = 50;
inline constexpr int kMikeGranted = 58;
} // namespace icons

/// A microphone in a 16-unit box: the participant list's marks and the settings' voice page.
void paintMicrophone(QPainter& p, const QColor& fill, const QColor& line);

/// Adds the motion, microphone, webcam, typing, sharing and content-received icons.
void addSessionIcons(TImageList& list);

} // namespace session::ui
