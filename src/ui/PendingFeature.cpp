#include "ui/PendingFeature.h"

#include <QAction>

namespace ui {

QString unavailableReason(const QString& feature) {
    return feature + QStringLiteral(" is not available in this version of Aulora Live.");
}

void markUnavailable(QAction* action, const QString& feature) {
    if (!action)
        return;
    const QString reason = unavailableReason(feature);
    action->setEnabled(false);
    action->setToolTip(reason);
    action->setStatusTip(reason);
}

} // namespace ui
