#include "documents/PresentationSender.h"

#include "documents/ResourceTypes.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QPointer>
#include <QSaveFile>

namespace documents {

QString presentationKey(std::int32_t userId, qint64 tick) {
    return QStringLiteral("Pres_") + QString::number(userId) + u'_' + QString::number(tick);
}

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
    request.path = m_indexFile;
    request.pages = m_pageCount;
    request.kind = TUploadKind::Presentation;
    m_documents.transfers().upload(
        sessionEndpoint(m_documents.tdm()), request, [self = QPointer(this)](const TTransferResult& result) {
            if (!self)
                return;
            self->m_sending = false;
            emit self->finished(result.ok() && result.replyCommand == wire::kPresentationStoredCode);
        });
}

void storeBoardImage(TDocuments& documents, const QImage& board, const QString& name,
                     std::function<void(bool stored)> done) {
    protocol::TDM& tdm = documents.tdm();
    const qint64 tick = QDateTime::currentMSecsSinceEpoch();
    const QString folder = tdm.folders().temp + QStringLiteral("wbrd") + QString::number(tick) + u'/';
    const QString slide = folder + QStringLiteral("Slide_1.jpg");
    // The name becomes a file name here and on the server: nothing in it may lead out of the folder.
    QString fileName = localFileName(name);
    if (fileName.isEmpty())
        fileName = QStringLiteral("Whiteboard Snapshot");
    const QString description = folder + fileName + QStringLiteral(".jpg");
    const auto cleanUp = [folder] { QDir(folder).removeRecursively(); };
    if (!QDir().mkpath(folder) || !board.save(slide, "JPEG", 100) || !writeIndexFile(description, name, name, -1, {})) {
        cleanUp();
        done(false);
        return;
    }
    const QString key = QStringLiteral("wbrd") + QString::number(tdm.ownUserId()) + QStringLiteral("_r") +
                        QString::number(tdm.ownRoom()) + QStringLiteral("_tc") + QString::number(tick);
    auto* sender = new TPresentationSender(documents, key, kStoredWhiteboardsTag, tdm.ownUser().room(), &documents);
    QObject::connect(sender, &TPresentationSender::finished, sender, [sender, cleanUp, done](bool stored) {
        cleanUp();
        sender->deleteLater();
        done(stored);
    });
    sender->send({slide}, description, 1);
}

} // namespace documents
