/*
 * Fetches the version feed without blocking, picks the newest release listed for this program and
 * compares it with the running version. The path runs from start() through the network reply to
 * readReply(), which hands the bytes to readFeed() and reports through finish(). Closing the
 * window early, a bad address and a failed read also end in finish(), whose m_finished flag lets
 * only the first outcome count. m_reply is set only while a request is under way, and whoever
 * clears it also disposes of the reply. A result is kept both in the library state and in the
 * settings, for the next start.
 */
#include "app/update_window.h"

#include "addonlib/lib.h"
#include "addonlib/settings.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QHBoxLayout>
#include <QLabel>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPushButton>
#include <QRegularExpression>
#include <QTimer>
#include <QVBoxLayout>
#include <QXmlStreamReader>

#include <array>
#include <optional>

namespace app {

namespace {

using Version = std::array<int, 3>;

// The version compares element by element from the left, so 1.10.0 is newer than 1.9.9. An empty
// link means the release has no address that may be opened.
struct Release
{
    Version version{};
    QUrl link;
};

// A readable feed without a release of this program is a valid answer: newest is then empty and
// problem is not set.
struct FeedResult
{
    bool readable = false;
    QString problem;
    std::optional<Release> newest;
};

// Splits a title into name and version: "Stock Split v1.2.0" gives "Stock Split" and {1, 2, 0}.
// The name must equal one of the given names, letter case aside; an empty given name matches
// nothing. At most nine digits a part keeps each number within an int.
std::optional<Version> versionOf(const QString& title, const QStringList& names)
{
    static const QRegularExpression pattern(
        QStringLiteral("^\\s*(.*\\S)\\s+[vV]?(\\d{1,9})\\.(\\d{1,9})\\.(\\d{1,9})\\s*$"));
    const QRegularExpressionMatch match = pattern.match(title);
    if (!match.hasMatch())
        return std::nullopt;
    const QString name = match.captured(1);
    bool ours = false;
    for (const QString& n : names)
        ours = ours || (!n.isEmpty() && name.compare(n, Qt::CaseInsensitive) == 0);
    if (!ours)
        return std::nullopt;
    return Version{match.captured(2).toInt(), match.captured(3).toInt(), match.captured(4).toInt()};
}

// Only a web or file address from the feed is offered to open; anything else could start another program.
QUrl safeLink(const QString& text)
{
    const QUrl url(text.trimmed(), QUrl::StrictMode);
    if (!url.isValid())
        return {};
    // Other schemes give an empty QUrl, and finish() then keeps the Download button hidden.
    const QString scheme = url.scheme().toLower();
    return scheme == u"https" || scheme == u"http" ? url : QUrl();
}

// The newest release of this program the feed lists. A document with any XML fault, or not RSS 2.0, is not read
// at all: half a feed could name an old release as the newest.
FeedResult readFeed(const QByteArray& data, const QStringList& names)
{
    FeedResult result;
    QXmlStreamReader xml(data);
    if (!xml.readNextStartElement() || xml.name() != u"rss" ||
        !xml.attributes().value(QStringLiteral("version")).startsWith(u"2.")) {
        // An XML fault this early has its own text; a well-formed document with another root or
        // version has none, so one is supplied.
        result.problem = xml.hasError() ? xml.errorString()
                                        : QCoreApplication::translate("app::UpdateWindow", "it is not an RSS 2.0 feed");
        return result;
    }
    std::optional<Release> newest;
    // Depth counts the open elements, with rss as 1, channel 2, item 3 and the item's own title
    // and link 4. This keeps the channel's title, at depth 3, from being taken for a release.
    int depth = 1;
    bool inItem = false;
    QString title;
    QString link;
    while (!xml.atEnd()) {
        const QXmlStreamReader::TokenType token = xml.readNext();
        if (token == QXmlStreamReader::StartElement) {
            ++depth;
            if (xml.name() == u"item" && depth == 3) {
                inItem = true;
                title.clear();
                link.clear();
            } else if (inItem && depth == 4 && xml.name() == u"title") {
                title = xml.readElementText(QXmlStreamReader::IncludeChildElements);
                // readElementText has already consumed the end tag, so the EndElement branch will
                // not see it and the depth is taken back here.
                --depth;
            } else if (inItem && depth == 4 && xml.name() == u"link") {
                link = xml.readElementText(QXmlStreamReader::IncludeChildElements);
                --depth;
            }
        } else if (token == QXmlStreamReader::EndElement) {
            if (inItem && depth == 3 && xml.name() == u"item") {
                inItem = false;
                // The item is judged only at its end tag, because title and link may come in
                // either order. Items need not be sorted by version; of two equal versions the
                // first listed stays.
                if (const std::optional<Version> version = versionOf(title, names)) {
                    if (!newest || *version > newest->version)
                        newest = Release{*version, safeLink(link)};
                }
            }
            --depth;
        }
    }
    // atEnd() is also true after a fault, so the loop ending does not prove that the document was
    // whole. Whatever was found before the fault is dropped.
    if (xml.hasError()) {
        result.problem = xml.errorString();
        return result;
    }
    result.readable = true;
    result.newest = newest;
    return result;
}

QString versionText(const Version& v)
{
    return QStringLiteral("%1.%2.%3").arg(v[0]).arg(v[1]).arg(v[2]);
}

} // namespace

UpdateWindow::UpdateWindow(ExitCallback onExit, QWidget* parent)
    : QDialog(parent)
    , m_onExit(std::move(onExit))
{
    setObjectName(QStringLiteral("frmGetRss"));
    setWindowTitle(tr("Check for Update"));
    setModal(true);

    auto* layout = new QVBoxLayout(this);
    m_lblStatus = new QLabel(tr("Checking for a newer version..."), this);
    m_lblStatus->setObjectName(QStringLiteral("lblStatus"));
    m_lblStatus->setWordWrap(true);
    m_lblStatus->setMinimumWidth(360);
    layout->addWidget(m_lblStatus);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    m_cmdDownload = new QPushButton(tr("Download"), this);
    m_cmdDownload->setObjectName(QStringLiteral("cmdDownload"));
    m_cmdDownload->setAutoDefault(false);
    m_cmdDownload->setVisible(false);
    m_cmdClose = new QPushButton(tr("Stop"), this);
    m_cmdClose->setObjectName(QStringLiteral("cmdClose"));
    m_cmdClose->setDefault(true);
    buttons->addWidget(m_cmdDownload);
    buttons->addWidget(m_cmdClose);
    layout->addLayout(buttons);

    // Stop, Close and Download all pass through accept() to done(), which ends a check still
    // running.
    connect(m_cmdClose, &QPushButton::clicked, this, &QDialog::accept);
    connect(m_cmdDownload, &QPushButton::clicked, this, [this] {
        if (m_downloadUrl.isValid())
            QDesktopServices::openUrl(m_downloadUrl);
        m_wentToDownload = true;
        accept();
    });

    // Deferred so that the constructor returns before anything is reported. With the window as
    // context, the call is dropped if the window is destroyed first.
    QTimer::singleShot(0, this, &UpdateWindow::start);
}

UpdateWindow::~UpdateWindow()
{
    // No callback from here: whoever destroys the window is done with the check.
    stopReply();
}

void UpdateWindow::start()
{
    // Both the timer from the constructor and a direct call arrive here; the second one does
    // nothing.
    if (m_started)
        return;
    m_started = true;

    const QString address = addonlib::ReadSetting(FeedUrlSetting(), QString()).trimmed();
    if (address.isEmpty()) {
        finishLater(false, tr("No update feed is set, so no check was made."));
        return;
    }
    const QUrl url(address, QUrl::StrictMode);
    const QString scheme = url.scheme().toLower();
    if (!url.isValid() || (scheme != u"https" && scheme != u"http" && scheme != u"file")) {
        finishLater(false, tr("The update feed address \"%1\" cannot be used.").arg(address));
        return;
    }

    m_network = new QNetworkAccessManager(this);
    QNetworkRequest request(url);
    request.setTransferTimeout(kTimeoutMs);
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
    m_reply = m_network->get(request);
    connect(m_reply, &QNetworkReply::downloadProgress, this, [this](qint64 received, qint64) {
        // Stops an oversized download early. abort() makes the reply emit finished, so readReply()
        // still runs and reports the failure.
        if (received > kMaxFeedBytes && m_reply)
            m_reply->abort();
    });
    connect(m_reply, &QNetworkReply::finished, this, &UpdateWindow::readReply);
}

void UpdateWindow::readReply()
{
    QNetworkReply* reply = m_reply;
    // Cleared before anything is reported, so that a window closed or destroyed from the callback
    // does not abort a reply that has already ended.
    m_reply = nullptr;
    if (!reply)
        return;
    reply->deleteLater();
    if (reply->error() != QNetworkReply::NoError) {
        finish(false, tr("The update feed could not be read: %1").arg(reply->errorString()));
        return;
    }
    // One byte over the limit is enough to tell a feed of exactly kMaxFeedBytes, which is
    // accepted, from a larger one.
    const QByteArray data = reply->read(kMaxFeedBytes + 1);
    if (data.size() > kMaxFeedBytes) {
        finish(false, tr("The update feed could not be read: it is too large."));
        return;
    }

    const addonlib::AddOnState& lib = addonlib::Lib();
    // An item may carry either the add-on's title or the program's.
    const FeedResult feed = readFeed(data, {lib.AddOnTitle, lib.ProgramTitle});
    if (!feed.readable) {
        finish(false, tr("The update feed could not be read: %1").arg(feed.problem));
        return;
    }
    const Version running{lib.VersionMajor, lib.VersionMinor, lib.VersionRevision};
    if (feed.newest && feed.newest->version > running) {
        const QString text = versionText(feed.newest->version);
        addonlib::Lib().NewVersionText = text;
        // Kept so the next start knows of it before its own check ends.
        addonlib::WriteSetting(QStringLiteral("NewVersionText"), text);
        // Must be set before finish(), which shows the Download button only for a valid address.
        m_downloadUrl = feed.newest->link;
        finish(true, tr("Version %1 is available (this is version %2).").arg(text, versionText(running)));
        return;
    }
    // A feed that was read and lists nothing newer settles it: a version remembered from an earlier check is
    // installed or withdrawn.
    addonlib::Lib().NewVersionText.clear();
    addonlib::WriteSetting(QStringLiteral("NewVersionText"), QString());
    finish(false, tr("You have the latest version (%1).").arg(versionText(running)));
}

void UpdateWindow::finishLater(bool found, const QString& status)
{
    // Reported from the event loop, never from inside start(), so the caller has its window in hand first.
    QTimer::singleShot(0, this, [this, found, status] { finish(found, status); });
}

void UpdateWindow::finish(bool found, const QString& status)
{
    // A report queued by finishLater() can arrive after done() has already ended the check; it is
    // ignored here, so the callback runs once.
    if (m_finished)
        return;
    m_finished = true;
    m_found = found;
    m_lblStatus->setText(status);
    m_cmdClose->setText(tr("Close"));
    m_cmdDownload->setVisible(found && m_downloadUrl.isValid());
    // The flags and texts are set by now, so a listener that asks isFinished() or found() gets the
    // final answer.
    emit checkFinished(found);
    // Last: the callback may leave the window to be deleted.
    if (m_onExit)
        m_onExit(found);
}

void UpdateWindow::stopReply()
{
    if (!m_reply)
        return;
    QNetworkReply* reply = m_reply;
    m_reply = nullptr;
    // abort() emits finished at once; without the disconnect, readReply() would run and report a
    // network error for a check that was deliberately stopped.
    disconnect(reply, nullptr, this, nullptr);
    reply->abort();
    reply->deleteLater();
}

void UpdateWindow::done(int result)
{
    if (!m_finished) {
        // Keeps a start() still waiting in the event loop from beginning a request after the
        // window has closed.
        m_started = true;
        stopReply();
        // Reported before QDialog::done(), so the outcome is settled by the time the dialog's own
        // finished signal goes out.
        finish(false, tr("The check was stopped."));
    }
    QDialog::done(result);
}

} // namespace app
