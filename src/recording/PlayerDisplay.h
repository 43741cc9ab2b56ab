#pragma once
// The arithmetic of the player window, kept apart from its widgets: captions, percentages and where the slider
// goes. A recording whose header counts no records shows 0 % and seeks nowhere.

#include <QString>

#include <cstdint>
#include <optional>

namespace recording {

/// In the user's language: "Aulora Live Player - Downloaded" when done = total (a file on disk reports 0 of 0),
/// otherwise "Aulora Live Player - Downloading <done div 1024> KB of <total div 1024> KB".
QString playerCaption(std::int64_t total, std::int64_t done);
/// The download bar in percent: done/total rounded when both are positive, 100 when done = total, 0 when
/// nothing is done of a known total; nullopt leaves the bar as it is.
std::optional<int> downloadPercent(std::int64_t total, std::int64_t done);
/// index / count × 100, at most 100, with two decimals and "%" ("45.00%"); "0.00%" without records.
QString progressText(std::uint32_t index, std::uint32_t count);
/// The slider's left edge for a record: round(index ÷ (count ÷ barWidth)), kept between 2 and
/// barWidth − sliderWidth − 1.
int sliderLeft(std::uint32_t index, std::uint32_t count, int barWidth, int sliderWidth);
/// A slider's left edge within the same bounds.
int clampSlider(int left, int barWidth, int sliderWidth);
/// The record a release at x (in the bar) asks for: round(count ÷ barWidth × x), within 0 … count.
std::uint32_t seekTarget(int x, std::uint32_t count, int barWidth);
/// The hint while dragging: the slider's left edge as a percentage of the bar ("45.00%").
QString dragHint(int left, int barWidth);

} // namespace recording
