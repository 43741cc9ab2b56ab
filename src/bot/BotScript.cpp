#include "bot/BotScript.h"

#include <QRegularExpression>

#include <optional>

namespace bot {
namespace {

std::optional<int> number(const QString& word, int low, int high) {
    bool ok = false;
    const int n = word.toInt(&ok);
    if (!ok || n < low || n > high)
        return std::nullopt;
    return n;
}

std::optional<QList<QPoint>> points(const QStringList& words) {
    QList<QPoint> result;
    for (const QString& word : words) {
        const QStringList xy = word.split(u',');
        const auto x = xy.size() == 2 ? number(xy[0], -32768, 32767) : std::nullopt;
        const auto y = xy.size() == 2 ? number(xy[1], -32768, 32767) : std::nullopt;
        if (!x || !y)
            return std::nullopt;
        result << QPoint(*x, *y);
    }
    return result;
}

// One line without its comment marker; the error text when it is not an action.
std::optional<BotAction> parseLine(const QString& line, QString& error) {
    static const QRegularExpression blanks(QStringLiteral("\\s+"));
    const QString verb = line.section(blanks, 0, 0);
    const QString rest = line.section(blanks, 1).trimmed();
    const QStringList args = rest.split(blanks, Qt::SkipEmptyParts);
    const auto simple = [&](BotActionKind kind) -> std::optional<BotAction> {
        if (!rest.isEmpty()) {
            error = QStringLiteral("\"%1\" takes nothing after it").arg(verb);
            return std::nullopt;
        }
        return BotAction{kind};
    };
    const auto addressed = [&](BotActionKind kind) -> std::optional<BotAction> {
        const auto id = args.size() >= 2 ? number(args[0], 0, INT32_MAX) : std::nullopt;
        if (!id) {
            error = QStringLiteral("\"%1\" needs a user id and a text").arg(verb);
            return std::nullopt;
        }
        return BotAction{kind, *id, rest.section(blanks, 1).trimmed()};
    };
    if (verb == u"wait") {
        const auto ms = args.size() == 1 ? number(args[0], 0, kMaxWaitMs) : std::nullopt;
        if (!ms)
            error = QStringLiteral("\"wait\" needs milliseconds from 0 to %1").arg(kMaxWaitMs);
        return ms ? std::optional(BotAction{BotActionKind::Wait, *ms}) : std::nullopt;
    }
    if (verb == u"say") {
        if (rest.isEmpty())
            error = QStringLiteral("\"say\" needs a text");
        return rest.isEmpty() ? std::nullopt : std::optional(BotAction{BotActionKind::Say, 0, rest});
    }
    if (verb == u"tell")
        return addressed(BotActionKind::Tell);
    if (verb == u"note")
        return addressed(BotActionKind::Note);
    if (verb == u"hand")
        return simple(BotActionKind::Hand);
    if (verb == u"speak")
        return simple(BotActionKind::Speak);
    if (verb == u"quit")
        return simple(BotActionKind::Quit);
    if (verb == u"draw") {
        const auto stroke = args.size() <= kMaxStrokePoints ? points(args) : std::nullopt;
        if (!stroke || stroke->isEmpty()) {
            error = QStringLiteral("\"draw\" needs 1 to %1 points written X,Y").arg(kMaxStrokePoints);
            return std::nullopt;
        }
        return BotAction{BotActionKind::Draw, 0, {}, *stroke};
    }
    error = QStringLiteral("unknown action \"%1\"").arg(verb);
    return std::nullopt;
}

} // namespace

BotScript parseBotScript(const QString& text) {
    BotScript script;
    const QStringList lines = text.split(u'\n');
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const QString line = lines[i].trimmed();
        if (line.isEmpty() || line.startsWith(u'#'))
            continue;
        QString error;
        const auto action = parseLine(line, error);
        if (!action) {
            script.actions.clear();
            script.error = QStringLiteral("line %1: %2").arg(i + 1).arg(error);
            return script;
        }
        script.actions.push_back(*action);
    }
    return script;
}

} // namespace bot
