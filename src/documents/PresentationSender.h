#pragma once
// Storing a presentation in the room's library: its page pictures go up one after the other as page items (51),
// then its index file as the presentation item (50), all under one presentation key. Also the index file itself
// and the hub's presentation upload (a stored whiteboard). Main thread; the transfers run on their own threads.

#include "documents/Documents.h"

#include <QObject>
#include <QStringList>

namespace documents {

/// The presentation key: "Pres_" + own user id + "_" + a tick count. It ties the pages to their presentation.
QString presentationKey(std::int32_t userId, qint64 tick);

/// Writes the index file: section "Presentation" with "Name", "FileName" and "SlidesCount" (left out when
/// slidesCount is negative), section "Slides" with "1", "2", ... = each page's file name. False when it cannot
/// be written.
bool writeIndexFile(const QString& path, const QString& name, const QString& fileName, int slidesCount,
                    const QStringList& slides);

class TPresentationSender : public QObject {
    Q_OBJECT
public:
    TPresentationSender(TDocuments& documents, QString key, QString tag, std::int32_t roomId,
                        QObject* parent = nullptr);

    /// Uploads the pages in order, stopping at the first that fails, then (when all went up) the index file with
    /// the page count. One send at a time.
    void send(const QStringList& pages, const QString& indexFile, int pageCount);
    bool sending() const { return m_sending; }

signals:
    /// Page i of n is going up (1-based).
    void pageStarted(int i, int n);
    /// Page i of n has ended, stored or not.
    void pageEnded(int i, int n);
    /// The end: stored is true when the presentation item was stored.
    void finished(bool stored);

private:
    void next();

    TDocuments& m_documents;
    const QString m_key;
    const QString m_tag;
    const std::int32_t m_roomId;
    QStringList m_pages;
    QString m_indexFile;
    int m_pageCount = 0;
    int m_done = 0;
    bool m_failed = false;
    bool m_sending = false;
};

} // namespace documents
