/*
 * Builds the path of the portal's request object from the connection's unique bus name, joined
 * with the token.
 */
#include "platform/PortalRequest.h"

namespace platform::portal {

QString requestPath(const QDBusConnection& bus, const QString& token) {
    // ":1.42" becomes "1_42".
    QString sender = bus.baseService().mid(1);
    sender.replace(u'.', u'_');
    return QStringLiteral("%1/request/%2/%3").arg(kPath, sender, token);
}

} // namespace platform::portal
