#pragma once
// The arithmetic of the viewer and of remote control, without widgets: where a fitted picture is drawn, how a
// point on it becomes an input record, and how a key of this desktop becomes the Windows virtual-key code and
// scan code the peer speaks.

#include "wire/ShareRecords.h"

#include <QPoint>
#include <QRect>
#include <QSize>
#include <Qt>

#include <optional>

namespace appshare {

/// The size a W x H picture is drawn at on a Pw x Ph surface, anchored at the top left: with ex = Pw / W and
/// ey = Ph / H in single precision, round(W x ey) x Ph when ex >= ey, else Pw x round(ex x H). 1 : 1 surfaces
/// give the picture's own size.
QSize fittedSize(const QSize& picture, const QSize& surface);

/// Mouse flags of a button going down or up (the absolute bit included); 0 for other buttons.
std::int32_t buttonFlags(Qt::MouseButton button, bool down);

/// The record of a mouse event at p on the displayed frame (0, 0, Dw, Dh): x = round(65535 / Dw x px), y alike.
/// A move outside the frame gives nothing; a press or release outside still travels, with coordinates beyond
/// 0..65535.
std::optional<wire::InputRecord> mouseRecord(const QPoint& p, const QSize& displayed, std::int32_t flags);

/// Where an absolute point of the shared frame (0..65535 over the captured rectangle, as the viewer sends it)
/// lies in absolute coordinates over `screen`, which the injectors spread over the whole screen: without this
/// a click on an area share, or on a desktop share without the taskbar, lands beside the point the controller
/// chose. A full-screen share maps every point onto itself.
QPoint frameToScreenAbsolute(const QPoint& frameAbsolute, const QRect& capture, const QRect& screen);

/// The Windows virtual-key code of a key as Qt names it (the unshifted key of a US keyboard for punctuation
/// typed with Shift, the numeric keypad's codes with the keypad modifier); 0 for a key without one.
std::uint8_t virtualKeyFor(int qtKey, Qt::KeyboardModifiers modifiers);
/// The scan code Windows gives a virtual key (set 1, as MapVirtualKey answers); 0 when it has none.
std::uint8_t scanCodeFor(std::uint8_t virtualKey);

} // namespace appshare
