/*
 * Uploads a presentation as a chain of transfers: send stores the page list and calls next, and
 * each upload's callback records its result and calls next again. After the last page, next
 * uploads the index file. The QPointer captured in each callback stops the chain quietly if the
 * sender is destroyed mid-transfer. An empty page list goes straight to the index upload. The
 * first failed page skips the index and reports finished(false).
 */
#include "documents/PresentationSender.h"

#include "documents/ResourceTypes.h"

#include <QPointer>
#include <QSaveFile>

namespace documents {

// For example, user 42 and tick 1700 give "Pres_42_1700".
QString presentationKey(std::int32_t userId, qint64 tick) {
    return QStringLiteral("Pres_") + QString::number(userId) + u'_' + QString::number(tick);
}

// Writes CRLF-separated INI text. Two slides "a.jpg" and "b.jpg" add "[Slides]", "1=a.jpg",
// "2=b.jpg". QSaveFile only replaces the target on commit, so a failed write leaves any earlier
// file as it was.
bool writeIndexFile(const QString& path, const QString& name, const QString& fileName, int slidesCount,
                    const QStringList& slides) {
    QString text = QStringLiteral("[Presentation]\r\nName=") + name + QStringLiteral("\r\nFileName=") + fileName +
                   QStringLiteral("\r\n");
    if (slidesCount >= 0)
        text += QStringLiteral("SlidesCount=") + QString::number(slidesCount) + QStringLiteral("\r\n");
    if (!slides.isEmpty()) {
        text += QStringLiteral("\r\n[Slides]\r\n");
        for (int i = 0; i < slides.size(); ++i)
            text += QString::number(i + 1) + u'=' + slides[i] + QStringLiteral("\r\n");
    }
    QSaveFile out(path);
    if (!out.open(QIODevice::WriteOnly))
        return false;
    out.write(text.toUtf8());
    return out.commit();
}

TPresentationSender::TPresentationSender(TDocuments& documents, QString key, QString tag, std::int32_t roomId,
                                         QObject* parent)
    : QObject(parent), m_documents(documents), m_key(std::move(key)), m_tag(std::move(tag)), m_roomId(roomId) {}

// A call made while a send is running is ignored and returns nothing. Otherwise every counter is
// reset, so one instance can send again after finished.
void TPresentationSender::send(const QStringList& pages, const QString& indexFile, int pageCount) {
    if (m_sending)
        return;
    m_sending = true;
    m_pages = pages;
    m_indexFile = indexFile;
    m_pageCount = pageCount;
    m_done = 0;
    m_failed = false;
    next();
}

void TPresentationSender::next() {
    const int n = int(m_pages.size());
    TUploadRequest request;
    request.comment = m_key;
    request.tag = m_tag;
    request.roomId = m_roomId;
    if (!m_failed && m_done < n) {
        const int page = m_done + 1;
        request.path = m_pages[m_done];
        request.pages = page;
        request.kind = TUploadKind::PresentationPage;
        emit pageStarted(page, n);
        m_documents.transfers().upload(sessionEndpoint(m_documents.tdm()), request,
                                       [self = QPointer(this), page, n](const TTransferResult& result) {
                                           if (!self)
                                               return;
                                           // A page that did not reach the library ends the upload: the
                                           // presentation would miss it.
                                           self->m_failed = !result.ok();
                                           // Advancing m_done even after a failure lets the next
                                           // call see m_failed and end the chain.
                                           self->m_done = page;
                                           emit self->pageEnded(page, n);
                                           self->next();
                                       });
        return;
    }
    if (m_failed) {
        m_sending = false;
        emit finished(false);
        return;
    }
    // The index carries the pageCount passed to send, which need not equal the number of pages
    // uploaded.
    request.path = m_indexFile;
    request.pages = m_pageCount;
    request.kind = TUploadKind::Presentation;
    m_documents.transfers().upload(
        sessionEndpoint(m_documents.tdm()), request, [self = QPointer(this)](const TTransferResult& result) {
            if (!self)
                return;
            self->m_sending = false;
            // Stored only when the transfer succeeded and the server replied with the
            // presentation-stored code.
            emit self->finished(result.ok() && result.replyCommand == wire::kPresentationStoredCode);
        });
}

} // namespace documents
