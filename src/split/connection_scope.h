#pragma once

#include "split/split_engine.h"
#include "split/split_texts.h"

#include "accounts/sdo_link.h"
#include "addonlib/reporter.h"

namespace split {

// The accounts connection of one split operation, opened on the engine's company. While it is open the engine posts
// through it. Whatever way the operation ends, a connection it opened is closed and status panel 3 emptied, so the
// company data is never left open behind a failed split.
class ConnectionScope
{
public:
    explicit ConnectionScope(SplitEngine& engine)
        : m_engine(engine)
    {}
    ~ConnectionScope() { close(); }
    ConnectionScope(const ConnectionScope&) = delete;
    ConnectionScope& operator=(const ConnectionScope&) = delete;

    // Opens the company data; a read-only connection refuses every posting. On success panel 3 shows the user; a
    // failure is told the user, under the add-on's title, with what to do.
    // A quiet open tells nothing of a failure: the caller has nothing to do without the data, and what opens it
    // next tells the user.
    bool open(bool readOnly, bool quiet = false)
    {
        return openTelling(readOnly, quiet ? Telling::Nothing : Telling::Reason);
    }
    // The same for an operation that has a failure message of its own: the user is told once, that message with the
    // reason below it.
    bool open(bool readOnly, const QString& failed) { return openTelling(readOnly, Telling::Failure, failed); }

    // Why the last open failed, for a caller that opened quietly and then finds it must tell.
    const QString& reason() const { return m_reason; }

    // The open connection, handed over to the caller instead of closed, as a close would leave the engine and the
    // status panel.
    std::unique_ptr<accounts::Connection> release() noexcept
    {
        if (!m_connection)
            return nullptr;
        m_engine.m_connection = nullptr;
        m_engine.m_reporter.showSignedInUser(QString());
        return std::move(m_connection);
    }

    void close() noexcept
    {
        if (!m_connection)
            return;
        m_engine.m_connection = nullptr;
        try {
            accounts::SdoDisconnect(m_connection);
        } catch (...) {
            // Closing runs while a failure may already be on its way to the user; a second fault adds nothing.
        }
        m_connection.reset();
        m_engine.m_reporter.showSignedInUser(QString());
    }

private:
    enum class Telling { Reason, Failure, Nothing };

    bool openTelling(bool readOnly, Telling telling, const QString& failed = {})
    {
        close();
        accounts::ConnectResult opened = accounts::SdoConnect(m_engine.m_company, false, readOnly);
        if (!opened) {
            m_reason = opened.reason;
            if (telling == Telling::Reason)
                m_engine.tell(QStringLiteral("Stock Split"), opened.reason, addonlib::MessageIcon::Critical);
            else if (telling == Telling::Failure)
                m_engine.reportFailure(texts::WithReason(failed, opened.reason));
            return false;
        }
        m_connection = std::move(opened.connection);
        m_engine.m_connection = m_connection.get();
        m_engine.m_reporter.showSignedInUser(m_engine.m_company.UserName.toUpper());
        return true;
    }

    SplitEngine& m_engine;
    std::unique_ptr<accounts::Connection> m_connection;
    QString m_reason;
};

} // namespace split
