/*
 * Builds the translated text that explains why a control is off, then disables an action and puts
 * that text in its tooltip and status tip; a null action is ignored.
 */
#include "ui/PendingFeature.h"

#include <QAction>
#include <QCoreApplication>

namespace ui {

QString unavailableReason(const QString& feature) {
    return QCoreApplication::translate("ui::PendingFeature", "%1 is not available in this version of Aulora Live.")
        .arg(feature);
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
