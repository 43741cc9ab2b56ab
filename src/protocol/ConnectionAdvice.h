#pragma once
// What the connection check's results mean for the user: one recommendation in plain words, the settings
// that make the client use the route it names, and the table's lines as text for the command line and the
// bot. Pure functions of the results; main thread for applying.

#include "protocol/ConnectionCheck.h"

#include <optional>

namespace protocol {

struct Settings;
class SettingsStore;

/// The settings a recommendation changes. The proxy's host, port, kind and credentials stay as configured.
struct RecommendedSettings {
    bool useProxy = false;
    bool proxyAuthentication = false; ///< only meaningful with useProxy
    int port = 0;                     ///< the server port to try first
    bool operator==(const RecommendedSettings&) const = default;
};

struct ConnectionAdvice {
    bool reachable = false; ///< some route reaches a room server of our version
    QString text;           ///< the recommendation, or what to check when nothing works
    /// What "Apply" sets; none when the current settings already work or nothing works.
    std::optional<RecommendedSettings> settings;
};

/// The target for a server and its ports, with the proxy as the settings configure it (its credentials kept
/// even while authentication is off).
CheckTarget checkTarget(const QString& host, std::vector<int> ports, const Settings& settings);
/// The target a command-line argument names: a join link with its host, port and fallbacks; HOST[:PORT] with the
/// fallbacks a join link has by default; nothing, the server stored by the last sign-in.
CheckTarget checkTargetFromArgument(const QString& argument, const Settings& settings);

/// The recommendation for a finished check: the current settings when they reach the server on its main
/// port; else the first route that reaches it (direct before proxy, the main port before the fallbacks);
/// else what to check, from the most telling failure.
ConnectionAdvice adviseConnection(const CheckTarget& target, const std::vector<CheckAttempt>& attempts);

/// Puts the recommended values into the session's settings and writes them to the store at once, so the next
/// connection and the next start both use them.
void applyRecommendedSettings(const RecommendedSettings& recommended, Settings& settings, SettingsStore& store);

/// One line of the printed table: route, port, result and time in columns, then the detail.
QString attemptLine(const CheckAttempt& attempt, const CheckTarget& target);

} // namespace protocol
