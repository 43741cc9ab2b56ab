#pragma once
// TfrmWelcome: the room's welcome page, shown over the room area on entry, and the moderator tips, in a 650 x 480
// window centred on it. Pages are plain HTML shown in a text browser (no scripts, no remote pictures): the page is
// downloaded on a worker thread through the proxy settings, so the window never waits on the network. The tips
// come from the configured address, or are the program's own when none is configured. Main thread only.

#include "net/Proxy.h"

#include <QDialog>

#include <memory>
#include <thread>

class QCheckBox;
class QLabel;
class QPushButton;
class QTextBrowser;

namespace protocol::ui {

class TfrmWelcome : public QDialog {
    Q_OBJECT
public:
    static constexpr int kTipsWidth = 650;
    static constexpr int kTipsHeight = 480;
    static constexpr int kDownloadTimeoutMs = 15000;

    /// tempFolder: where downloaded pages are kept while shown.
    TfrmWelcome(QString tempFolder, net::ProxySettings proxy, QWidget* parent = nullptr);
    ~TfrmWelcome() override; ///< waits for a download still running

    /// The room's welcome page, filling the area (global coordinates).
    void showWelcome(const QString& address, const QRect& area);
    /// The moderator tips centred on the area; an empty address shows the program's own tips. showTips is the
    /// "Show tips on startup" box (ShowModeratorTips); changed() reports its changes.
    void showTips(const QString& address, const QRect& area, bool showTips);

    QString address() const { return m_address; }
    QTextBrowser* browser() const { return m_browser; }
    QCheckBox* tipsBox() const { return m_tipsBox; }
    /// True once the page (or the failure text) is shown.
    bool loaded() const { return m_loaded; }

    /// The program's own tips for moderators.
    static QString builtInTips();

signals:
    void showTipsChanged(bool on);

private:
    void load(const QString& address);
    void pageArrived(int request, bool ok, const QString& file, const QString& error);
    void joinDownload();

    QString m_tempFolder;
    net::ProxySettings m_proxy;
    QString m_address;
    QLabel* m_title;
    QTextBrowser* m_browser;
    QCheckBox* m_tipsBox;
    QPushButton* m_openButton;
    std::thread m_download;
    int m_request = 0;
    bool m_loaded = false;
};

} // namespace protocol::ui
