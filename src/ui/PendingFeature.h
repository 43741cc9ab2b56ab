#pragma once
// Controls of features this version does not have yet: never a control that does nothing when chosen. The control
// stays where users will find it, disabled, and its tooltip says why; the feature enables it when it arrives.

#include <QString>

class QAction;

namespace ui {

/// Why a control waits: "<feature> is not available in this version of Aulora Live."
QString unavailableReason(const QString& feature);
/// Disables the action and puts the reason in its tooltip and status tip.
void markUnavailable(QAction* action, const QString& feature);

} // namespace ui
