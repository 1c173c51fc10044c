#pragma once

#include "addonlib/company_context.h"

namespace accounts {
class Connection;
}

#include <QString>

#include <optional>

namespace split {

// The number after n in the split sequence: 1 to 999, wrapping from 999 to 1; a number outside (never written by the
// program) gives 1, so a reference never carries a minus sign or a fourth digit.
qint32 NextSplitNumber(qint64 n);

// Keeps in the user's own option the number a package took for a pair inside its posting, as the numbers it takes
// beforehand are kept.
void NoteNumberTaken(addonlib::CompanyContext& company, qint32 number);

// The split sequence numbers of a company, kept in its Option::SplitNumber. Every taking reads the stored number
// afresh, moves it on and stores it alone, inside the company's number lock, so two programs never take the same
// number, and a number is stored before any posting carries it, so a crash can skip a number but never hand it out
// twice. The company's option value follows what was stored.
class SplitNumbers
{
public:
    explicit SplitNumbers(addonlib::CompanyContext& company)
        : m_company(company)
    {}

    // Takes the numbers from the package itself where it keeps them (Connection::SdoTakesSplitNumbers), for every
    // user on every computer, instead of from the company's number file.
    void TakeFrom(accounts::Connection* connection) { m_connection = connection; }

    // One number, for a manual split. Empty, with problem() saying why, when it could not be taken or stored.
    std::optional<qint32> TakeOne();

    // The next number of a block taken ahead (Auto Split), so that one write to the settings serves many pairs.
    std::optional<qint32> Next();
    // Gives back the numbers of the block that were not handed out, so the numbering runs on without a gap, when no
    // other program has taken numbers since; otherwise they stay skipped.
    void GiveBack();

    const QString& problem() const { return m_problem; }

private:
    // Takes count numbers in one store; false with the problem set.
    bool reserve(int count);

    // Takes count numbers from the package; false with the problem set.
    bool reserveFromPackage(int count);
    bool fromPackage() const;

    addonlib::CompanyContext& m_company;
    accounts::Connection* m_connection = nullptr;
    QString m_problem;
    qint32 m_next = 0;       // the next number of the block to hand out
    int m_left = 0;          // numbers of the block not yet handed out
    qint32 m_blockEnd = 0;   // the number stored for the block
    QString m_beforeBlock;   // the stored text the block was taken from
    qint32 m_lastHanded = 0; // the last number handed out of the block, 0 for none
    int m_blockSize = 0;
};

} // namespace split
