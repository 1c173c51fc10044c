#pragma once

#include "accounts/sdo_link.h"
#include "addonlib/addon_state.h"
#include "addonlib/reporter.h"

namespace split {

// The accounts connection of one split operation. Whatever way the operation ends, a connection it opened is closed
// and status panel 3 emptied, so the company data is never left open behind a failed split.
class ConnectionScope
{
public:
    explicit ConnectionScope(addonlib::Reporter& reporter)
        : m_reporter(reporter)
    {}
    ~ConnectionScope() { close(); }
    ConnectionScope(const ConnectionScope&) = delete;
    ConnectionScope& operator=(const ConnectionScope&) = delete;

    // Opens the company data; a read-only connection refuses every posting. On success panel 3 shows the user.
    bool open(bool readOnly)
    {
        m_open = accounts::SdoConnect(false, readOnly, &m_reporter);
        if (m_open) {
            const addonlib::AddOnState& lib = addonlib::Lib();
            m_reporter.setStatusText(3, lib.Connected ? lib.UserName.toUpper() : QString());
        }
        return m_open;
    }

    void close() noexcept
    {
        if (!m_open)
            return;
        m_open = false;
        try {
            accounts::SdoDisconnect();
        } catch (...) {
            // Closing runs while a failure may already be on its way to the user; a second fault adds nothing.
        }
        m_reporter.setStatusText(3, QString());
    }

private:
    addonlib::Reporter& m_reporter;
    bool m_open = false;
};

} // namespace split
