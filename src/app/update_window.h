#pragma once

#include <QDialog>
#include <QUrl>

#include <functional>

class QLabel;
class QNetworkAccessManager;
class QNetworkReply;
class QPushButton;

namespace app {

// The update window "frmGetRss": reads the maker's version feed (RSS 2.0) from the address kept in the setting
// "UpdateFeedUrl" and tells whether a newer release of the program is out. The check never blocks the window; it
// runs whether the window is loaded hidden or shown modally, and always ends by calling the exit callback once, with
// true when a newer version was found (its text is then in Lib().NewVersionText). A feed that cannot be read, or is
// not a version feed, counts as nothing found.
//
// The feed: an <rss version="2.0"> document whose channel items are titled with a program's name and its version,
// "Stock Split 1.2.0" (a "v" before the version is allowed); the item's <link> is where to get it. Items of other
// programs are passed over.
class UpdateWindow : public QDialog
{
    Q_OBJECT

public:
    using ExitCallback = std::function<void(bool found)>;

    // The check starts as soon as events are processed after construction (or at once through start()). The
    // callback must not delete the window itself; deleteLater() is fine.
    explicit UpdateWindow(ExitCallback onExit = {}, QWidget* parent = nullptr);
    ~UpdateWindow() override;

    // Starts the check unless it has started already.
    void start();
    bool isFinished() const { return m_finished; }
    bool found() const { return m_found; }
    // The user went to fetch the new version from the window.
    bool wentToDownload() const { return m_wentToDownload; }
    // Where a newer version can be fetched (from the feed); empty when none.
    QUrl downloadUrl() const { return m_downloadUrl; }

    static QString FeedUrlSetting() { return QStringLiteral("UpdateFeedUrl"); }
    // Feeds bigger than this are not version feeds; the read stops there.
    static constexpr qint64 kMaxFeedBytes = 1024 * 1024;
    static constexpr int kTimeoutMs = 30000;

signals:
    void checkFinished(bool found);

public slots:
    // Closing the window before the check ends stops it; that counts as nothing found.
    void done(int result) override;

private:
    void readReply();
    void finish(bool found, const QString& status);
    void finishLater(bool found, const QString& status);
    void stopReply();

    ExitCallback m_onExit;
    QNetworkAccessManager* m_network = nullptr;
    QNetworkReply* m_reply = nullptr;
    QLabel* m_lblStatus = nullptr;
    QPushButton* m_cmdDownload = nullptr;
    QPushButton* m_cmdClose = nullptr;
    QUrl m_downloadUrl;
    bool m_started = false;
    bool m_finished = false;
    bool m_found = false;
    bool m_wentToDownload = false;
};

} // namespace app
