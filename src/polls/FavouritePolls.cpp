/*
 * Stores favourite polls in the settings store, one subkey per question under StoredPolls, with
 * the question escaped into the subkey name. Listing decodes the names, while reading and deleting
 * escape the given question again to find its key.
 */
#include "polls/FavouritePolls.h"

#include "protocol/SettingsStore.h"

namespace polls {

namespace {

const QString kStoredPolls = protocol::kSettingsKey + QStringLiteral("\\StoredPolls");

QString keyName(const QString& question) {
    QString name = question.trimmed();
    // '%' is escaped first, so the '%' of the later escapes is not escaped again.
    name.replace(u'%', QStringLiteral("%25"))
        .replace(u'/', QStringLiteral("%2F"))
        .replace(u'\\', QStringLiteral("%5C"));
    return name;
}

// "%25" is decoded last: "a%2F" is stored as "a%252F", which holds no "%2F" to decode, and so it
// becomes "a%2F" again.
QString questionOfKey(QString name) {
    return name.replace(QStringLiteral("%2F"), QStringLiteral("/"))
        .replace(QStringLiteral("%5C"), QStringLiteral("\\"))
        .replace(QStringLiteral("%25"), QStringLiteral("%"));
}

QString keyOf(const QString& question) {
    return kStoredPolls + u'\\' + keyName(question);
}

} // namespace

QStringList favouriteQuestions(const protocol::SettingsStore& store) {
    QStringList questions;
    for (const QString& name : store.subkeys(kStoredPolls))
        questions << questionOfKey(name).trimmed();
    return questions;
}

void storeFavourite(protocol::SettingsStore& store, const PollContent& poll) {
    const QString key = keyOf(poll.question);
    for (const char* name : {"Id", "FromId", "ToId"})
        store.writeSetting(key, QString::fromLatin1(name), 0);
    store.writeSetting(key, QStringLiteral("PingType"), int(wire::PollRecord::Poll));
    store.writeSetting(key, QStringLiteral("AnswerMask"), poll.answerMask);
    store.writeSetting(key, QStringLiteral("MustReply"), poll.mustReply);
    store.writeSetting(key, QStringLiteral("MultipleAns"), poll.multipleAnswers);
    store.sync();
}

std::optional<PollContent> readFavourite(const protocol::SettingsStore& store, const QString& question) {
    const QString key = keyOf(question);
    // The presence of AnswerMask alone decides whether the favourite exists.
    if (!store.settingExists(key, QStringLiteral("AnswerMask")))
        return std::nullopt;
    using protocol::SettingKind;
    PollContent poll;
    // The question comes from the argument, trimmed like the stored name, not from the store.
    poll.question = question.trimmed();
    poll.answerMask = store.readSetting(key, QStringLiteral("AnswerMask"), SettingKind::Integer).toInt();
    poll.mustReply = store.readSetting(key, QStringLiteral("MustReply"), SettingKind::Flag).toBool();
    poll.multipleAnswers = store.readSetting(key, QStringLiteral("MultipleAns"), SettingKind::Flag).toBool();
    return poll;
}

void deleteFavourite(protocol::SettingsStore& store, const QString& question) {
    // keyName trims as well, so the same subkey is named with or without surrounding spaces.
    store.removeSetting(kStoredPolls, keyName(question));
    store.sync();
}

} // namespace polls
