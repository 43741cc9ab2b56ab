#pragma once
// TDocuments: the room's document library as the session sees it. Keeps the file list (code 18), uploads and
// downloads files over the transfer channel, deletes items (38, 40, 58), pushes a file to everybody (30) and
// answers a push: the question, the download, opening the file and the acknowledgement (55) to the pusher.
// Main thread only; transfers run on threads of their own (TTransfers).

#include "documents/Transfers.h"
#include "protocol/TDM.h"

#include <QObject>

#include <vector>

namespace documents {

/// The library an item belongs to; its value is the code that deletes it.
enum class TLibraryKind : std::uint16_t { Files = 38, WebLinks = 40, Presentations = 58 };
/// What a push carries; its value is the code.
enum class TPushKind : std::uint16_t { File = 30, WebAddress = 32 };

/// Where and as whom this session's transfers connect.
TTransferEndpoint sessionEndpoint(protocol::TDM& tdm);

class TDocuments : public QObject, public protocol::Subsystem {
    Q_OBJECT
public:
    explicit TDocuments(protocol::TDM& tdm);
    ~TDocuments() override;

    protocol::TDM& tdm() { return m_tdm; }
    TTransfers& transfers() { return m_transfers; }

    /// May manage the libraries: the account role or the library role of 1000 or more.
    bool hasLibraryRights() const;
    /// May launch a file on everybody's computer: the account role alone.
    bool mayLaunch() const;

    /// The last list the server sent, in its order.
    const std::vector<wire::ResourceRecord>& files() const { return m_files; }

    /// Code 18.
    void RequestFileList();
    /// Starts the upload of a library file (fire and forget; the list reloads when the server has stored it).
    /// Returns why it could not start (the file is missing or too large), or an empty text.
    QString UploadLibraryFile(const QString& path, const QString& comment);
    /// Downloads an item to target. With openAfter the file is opened once written; with notify and a requester
    /// other than the own user, the requester then gets the acknowledgement.
    void DownloadResource(const QString& name, const QString& target, const QString& comment, std::int32_t requesterId,
                          bool notify, bool openAfter);
    /// Asks, then sends the delete of the library's code; nothing while the connection is down. True when sent.
    bool DeleteResource(const wire::ResourceRecord& item, TLibraryKind library);
    /// The answer to a delete: true when the item is gone (the library reloads), else the user is told.
    bool DeleteAnswered(std::uint16_t status);
    /// Clears every acknowledgement mark and sends the push; nothing while the connection is down.
    void PushResource(const wire::ResourceRecord& item, TPushKind kind);
    /// Code 55 to the pusher; only connected and for a non-zero id.
    void SendAcknowledge(std::int32_t pusherId);
    /// The library window's "Launch": the own copy goes to the temporary folder and opens, then everybody is
    /// asked to do the same.
    void LaunchFile(const wire::ResourceRecord& item);

    /// Where a pushed or launched item lands: the temporary folder, a tick count and the item's extension.
    QString temporaryTarget(const QString& ext);

    /// Asked when a push arrives: true downloads and opens the file. The program asks the user.
    std::function<bool(const QString& pusher, const QString& fileName)> acceptPush;
    /// Opens a downloaded file; returns why it was not opened, or an empty text. The program hands the file to
    /// the desktop when it is safe to (openDocument).
    std::function<QString(const QString& path)> openFile;

signals:
    /// A new file list arrived.
    void fileListChanged();
    /// A file this session downloaded has been written (and opened when asked).
    void downloaded(const QString& path);

private:
    void registerHandlers();
    void onFileList(const protocol::Message& m);
    void onPush(const protocol::Message& m);
    void onFileDeleted(const protocol::Message& m);
    void answerPush(const wire::ResourceRecord& item, std::int32_t pusherId, const QString& pusherName);
    void afterDownload(const QString& path, std::int32_t requesterId, bool notify, bool openAfter);

    protocol::TDM& m_tdm;
    TTransfers m_transfers;
    std::vector<wire::ResourceRecord> m_files;
    qint64 m_lastTick = 0;
};

} // namespace documents
