#pragma once

#include <QElapsedTimer>
#include <QString>

namespace accounts {
class Connection;
}
namespace addonlib {
struct CompanyContext;
}

namespace split {

// The run held on the package too, where it holds the company's Auto Split itself (for every computer, not only
// those that share this one's lock files), as a lease renewed as the run goes on: a run stopped dead lets it lapse.
class PackageHold
{
public:
    explicit PackageHold(const addonlib::CompanyContext& company);
    ~PackageHold() { release(); }
    PackageHold(const PackageHold&) = delete;
    PackageHold& operator=(const PackageHold&) = delete;

    // False, with the text to tell in refusal(), when another run holds it.
    bool take(accounts::Connection& connection);
    void renewIfDue();
    void release() noexcept;
    const QString& refusal() const { return m_refusal; }

private:
    static constexpr int kLeaseSeconds = 60;
    static constexpr qint64 kRenewAfterMs = 20'000;
    QString m_holder;
    QString m_refusal;
    accounts::Connection* m_connection = nullptr;
    QElapsedTimer m_renewed;
};

} // namespace split
