#pragma once
// What every call of the desktop portal (xdg-desktop-portal) shares: its bus name and object, and where it answers
// a request. A request's answer comes as a Response signal on a request object whose path follows from the
// caller's unique bus name and the request's handle token; callers listen there before they call, so an early
// answer is never missed.

#include <QDBusConnection>
#include <QString>

namespace platform::portal {

inline const QString kService = QStringLiteral("org.freedesktop.portal.Desktop");
inline const QString kPath = QStringLiteral("/org/freedesktop/portal/desktop");
inline const QString kRequestInterface = QStringLiteral("org.freedesktop.portal.Request");

/// The request object on which the portal answers the call made with this handle token.
QString requestPath(const QDBusConnection& bus, const QString& token);

} // namespace platform::portal
