/*
 * Runs the connection check from the command line. It resolves the target, runs a TConnectionCheck
 * inside a local event loop, prints the attempts in order as they end, and then prints the advice
 * line and returns an exit code taken from it.
 */
#include "protocol/CheckConnectionCommand.h"

#include "protocol/ConnectionAdvice.h"
#include "protocol/Settings.h"

#include <QEventLoop>
#include <QTextStream>

namespace protocol {

int runCheckConnectionCommand(const QString& argument, SettingsStore& store, QTextStream& out, CheckTimeouts timeouts) {
    const CheckTarget target = checkTargetFromArgument(argument, loadConnectionSettings(store));
    if (target.host.isEmpty()) {
        out << "Recommended: name the room server to check: aulora --check-connection HOST[:PORT], or a join link."
            << Qt::endl;
        return 1;
    }
    TConnectionCheck check(target, timeouts);
    std::size_t printed = 0;
    const auto printReady = [&] {
        const auto& rows = check.attempts();
        // Stops at the first attempt still pending, so a later attempt that ends first waits until
        // all those above it have printed; printed carries over between calls.
        for (; printed < rows.size() && rows[printed].result != CheckResult::Pending; ++printed)
            out << attemptLine(rows[printed], target) << Qt::endl;
    };
    QEventLoop loop;
    QObject::connect(&check, &TConnectionCheck::attemptFinished, &loop, printReady);
    QObject::connect(&check, &TConnectionCheck::finished, &loop, &QEventLoop::quit);
    check.start();
    // The check may already be done when start() returns; entering the loop then would wait for a
    // finished signal that was already sent.
    if (!check.done())
        loop.exec();
    printReady();
    const ConnectionAdvice advice = adviseConnection(target, check.attempts());
    out << "Recommended: " << advice.text << Qt::endl;
    return advice.reachable ? 0 : 1;
}

} // namespace protocol
