// The bot's documents part: it uploads files into the room's library, pushes them and puts presentation pages on
// the boards as a moderator would, and as a participant accepts pushed files or not as its script says. A file
// it accepts is downloaded, never opened (a bot has no desktop), removed again and acknowledged to the pusher.

#include "bot/BotParts.h"

#include "documents/Documents.h"
#include "documents/Presentations.h"
#include "documents/ResourceTypes.h"
#include "protocol/TDM.h"

#include <QFile>
#include <QFileInfo>
#include <QTimer>

namespace bot {
namespace {

// Upload, push and present wait for the library to answer and then call the script back once;
// accept only sets what the push callback answers.
class TBotDocuments : public TBotPart {
public:
    /// How long a list or an upload may take before the script goes on without it.
    static constexpr int kTimeoutMs = 60000;

    TBotDocuments(protocol::TDM& tdm, documents::TDocuments& documents, QTextStream& log)
        : m_tdm(tdm), m_log(log), m_documents(documents),
          m_presentations(tdm.addSubsystem<documents::TPresentations>(m_documents)) {
        // m_accept starts false, so pushed files are declined until an accept action with a
        // non-zero number.
        m_documents.acceptPush = [this](const QString& pusher, const QString& fileName) {
            m_log << "push from " << pusher << ": " << fileName << (m_accept ? " accepted" : " declined") << Qt::endl;
            return m_accept;
        };
        // A downloaded file is logged with its size and deleted at once; the callback returns an
        // empty string.
        m_documents.openFile = [this](const QString& path) {
            m_log << "downloaded " << QFileInfo(path).size() << " bytes" << Qt::endl;
            QFile::remove(path);
            return QString();
        };
        // Only finished uploads end a wait; finished downloads are left to the library.
        QObject::connect(&m_documents.transfers(), &documents::TTransfers::finished, &m_documents,
                         [this](int, const QString& title, bool upload, const documents::TTransferResult& result) {
                             if (upload)
                                 uploaded(title, result);
                         });
        // A push waits for a fresh file list, so the name is looked up in what the room holds now
        // rather than in an older list.
        QObject::connect(&m_documents, &documents::TDocuments::fileListChanged, &m_documents, [this] {
            if (m_pendingPush)
                push();
        });
        QObject::connect(&m_presentations, &documents::TPresentations::listChanged, &m_presentations, [this] {
            if (m_pendingPresent)
                present();
        });
        m_timeout.setSingleShot(true);
        m_timeout.setInterval(kTimeoutMs);
        // On timeout both pending actions are dropped, so a list that arrives late starts nothing,
        // and finish lets the script go on.
        QObject::connect(&m_timeout, &QTimer::timeout, &m_documents, [this] {
            m_log << "documents: no answer in time" << Qt::endl;
            m_pendingPush.reset();
            m_pendingPresent.reset();
            finish();
        });
    }

    bool run(const BotAction& action) override {
        if (action.kind != BotActionKind::Accept)
            return false;
        // Any non-zero number accepts; 0 declines.
        m_accept = action.number != 0;
        m_log << "pushed files " << (m_accept ? "accepted" : "declined") << Qt::endl;
        return true;
    }

    bool runAndWait(const BotAction& action, const std::function<void()>& done) override {
        switch (action.kind) {
        case BotActionKind::Upload: {
            // A non-empty refusal means no transfer starts, so done is called at once instead of
            // waiting for a finished signal or the timeout.
            const QString refusal = m_documents.UploadLibraryFile(action.text, action.comment);
            if (!refusal.isEmpty()) {
                m_log << "upload " << action.text << ": " << refusal.simplified() << Qt::endl;
                done();
                return true;
            }
            break;
        }
        case BotActionKind::Push:
            m_pendingPush = action;
            m_documents.RequestFileList();
            break;
        case BotActionKind::Present:
            m_pendingPresent = action;
            m_presentations.RequestPresentationList(QString());
            break;
        default:
            return false;
        }
        // The callback is stored and the timer armed only for requests that still await an answer.
        m_done = done;
        m_timeout.start();
        return true;
    }

private:
    void uploaded(const QString& title, const documents::TTransferResult& result) {
        if (result.ok())
            m_log << "uploaded " << title << Qt::endl;
        else
            m_log << "upload " << title << " failed, status " << result.status << Qt::endl;
        finish();
    }

    // The exchange clears the pending push before it is handled, so a later file-list change does
    // not push the same file again.
    void push() {
        const BotAction action = *std::exchange(m_pendingPush, std::nullopt);
        const wire::ResourceRecord* item = documents::findByName(m_documents.files(), action.text);
        if (!item) {
            m_log << "push " << action.text << ": not in the library" << Qt::endl;
        } else if (!m_documents.hasLibraryRights()) {
            m_log << "push: no library rights" << Qt::endl;
        } else {
            m_documents.PushResource(*item, documents::TPushKind::File);
            m_log << "pushed " << action.text << Qt::endl;
        }
        finish();
    }

    // The page number must not exceed the presentation's page count; an open presentation with the
    // same id is reused instead of being opened again.
    void present() {
        const BotAction action = *std::exchange(m_pendingPresent, std::nullopt);
        const wire::ResourceRecord* item = documents::findByName(m_presentations.list(), action.text);
        if (!item) {
            m_log << "present " << action.text << ": not in the library" << Qt::endl;
        } else if (item->pages() < action.number) {
            m_log << "present " << action.text << ": it has " << item->pages() << " pages" << Qt::endl;
        } else {
            const auto& open = m_presentations.openPresentation();
            const bool isOpen = open && open->record.id() == item->id();
            if (isOpen || m_presentations.OpenPresentation(*item)) {
                // The page is launched only when it differs from the open presentation's current
                // page; if opening fails, nothing is logged and the wait still ends.
                if (action.number != m_presentations.openPresentation()->currentPage)
                    m_presentations.LaunchPage(action.number);
                m_log << "presented " << action.text << " page " << action.number << Qt::endl;
            }
        }
        finish();
    }

    void finish() {
        m_timeout.stop();
        // The exchange empties m_done before calling it, so a second finish (a late upload signal
        // or the timeout) calls nothing.
        if (m_done)
            std::exchange(m_done, nullptr)();
    }

    protocol::TDM& m_tdm;
    QTextStream& m_log;
    documents::TDocuments& m_documents;
    documents::TPresentations& m_presentations;
    bool m_accept = false;
    // At most one push and one present are pending; a new action of the same kind replaces the
    // earlier one.
    std::optional<BotAction> m_pendingPush;
    std::optional<BotAction> m_pendingPresent;
    std::function<void()> m_done;
    QTimer m_timeout;
};

} // namespace

std::unique_ptr<TBotPart> makeBotDocuments(documents::TDocuments& documents, QTextStream& log) {
    return std::make_unique<TBotDocuments>(documents.tdm(), documents, log);
}

} // namespace bot
