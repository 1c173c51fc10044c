#include "split/split_numbers.h"

#include "accounts/sdo_link.h"

#include "addonlib/company_context.h"
#include "addonlib/company_folder.h"
#include "addonlib/company_lock.h"
#include "addonlib/number_text.h"
#include "addonlib/settings.h"

#include <QCoreApplication>
#include <algorithm>
#include <chrono>

using namespace Qt::StringLiterals;

namespace split {

namespace {

// A holder keeps the number lock only while it reads and stores one value.
constexpr std::chrono::milliseconds kNumberLockWait{10000};
// Auto Split's blocks grow from the first to the largest: a short run skips few numbers if it is killed, a long one
// stores the number once for many pairs.
constexpr int kFirstBlock = 8;
constexpr int kLargestBlock = 64;

QString NotStored(const QString& reason)
{
    return QCoreApplication::translate("split",
                                       "The next split number could not be stored, so nothing was posted: every "
                                       "split needs a number of its own, and a number that is not stored would "
                                       "be handed out again. %1 Then split again.")
        .arg(reason);
}

// Reads the stored number inside the lock, gives it to the step, and stores what the step makes of it.
class NumberLock
{
public:
    explicit NumberLock(addonlib::CompanyContext& company)
        : m_company(company)
        , m_lock(company, addonlib::CompanyLock::Kind::SplitNumber)
    {}

    bool take(QString& problem)
    {
        if (m_lock.lock(kNumberLockWait))
            return true;
        if (!m_lock.heldElsewhere()) {
            problem = NotStored(m_lock.errorText());
            return false;
        }
        problem =
            QCoreApplication::translate(
                "split", "The next split number could not be taken: %1 kept the split numbers of this company for more "
                         "than %2 seconds. Nothing was posted; try again in a moment.")
                .arg(m_lock.errorText())
                .arg(kNumberLockWait.count() / 1000);
        return false;
    }

    // The last number handed out, as the number after it is decided for the whole company: the company's own number,
    // which every user and computer moves on, unless this user set option 6 by hand since the last number taken and
    // set it further on within the round (a number set back would hand out again what another user took). A company
    // that keeps no number yet starts from option 6, as the numbers were kept before.
    std::optional<QString> readStored(QString& problem)
    {
        QString error;
        const QString stored = addonlib::ReadStoredOptionValue(
            m_company, addonlib::Option::SplitNumber, m_company.OptionValues[addonlib::Option::SplitNumber], &error);
        if (error.isEmpty())
            m_taken = addonlib::ReadSplitNumberTaken(m_company, &error);
        if (!error.isEmpty()) {
            problem = NotStored(error);
            return std::nullopt;
        }
        m_companyNumber = addonlib::ReadCompanySplitNumber(m_company.DataPath, &error);
        if (!error.isEmpty()) {
            problem = NotStored(error);
            return std::nullopt;
        }
        m_company.OptionValues[addonlib::Option::SplitNumber] = stored;
        if (!m_companyNumber)
            return stored;
        const QString company = QString::number(*m_companyNumber);
        const bool setByHand = m_taken.isEmpty() ? stored != company : stored != m_taken;
        if (setByHand) {
            const std::optional<qint32> own = addonlib::TextToInt32(stored);
            if (own && *own > *m_companyNumber && *own <= 999)
                return stored;
        }
        return company;
    }

    // The company's number is stored first: once it is on the disk nobody is handed the number again, whatever
    // happens to this user's settings.
    bool store(const QString& value, QString& problem)
    {
        QString error;
        // A text that is no number (never written by the program) counts as 0, as it does when it is read.
        const qint32 number = std::clamp<qint32>(addonlib::TextToInt32(value).value_or(0), 0, 999);
        if (!addonlib::StoreCompanySplitNumber(m_company.DataPath, number, &error) ||
            !addonlib::StoreSplitNumberTaken(m_company, value, &error)) {
            problem = NotStored(error);
            return false;
        }
        m_company.OptionValues[addonlib::Option::SplitNumber] = value;
        return true;
    }

    // The company's number as it was read, for giving back a block nobody else has taken from since.
    const std::optional<qint32>& companyNumber() const { return m_companyNumber; }

private:
    addonlib::CompanyContext& m_company;
    addonlib::CompanyLock m_lock;
    QString m_taken;
    std::optional<qint32> m_companyNumber;
};

qint32 AfterStored(const QString& stored)
{
    const std::optional<qint32> last = addonlib::TextToInt32(stored);
    return NextSplitNumber(last ? static_cast<qint64>(*last) : 0);
}

} // namespace

qint32 NextSplitNumber(qint64 n)
{
    const qint64 next = n + 1;
    // References carry three digits: beyond 999 the numbering starts again, and a stored value below 0 would
    // otherwise give a reference with a minus sign inside it.
    if (next > 999 || next < 1)
        return 1;
    return static_cast<qint32>(next);
}

void NoteNumberTaken(addonlib::CompanyContext& company, qint32 number)
{
    addonlib::StoreSplitNumberTaken(company, QString::number(number));
    company.OptionValues[addonlib::Option::SplitNumber] = QString::number(number);
}

bool SplitNumbers::fromPackage() const
{
    return m_connection != nullptr && m_connection->SdoTakesSplitNumbers();
}

bool SplitNumbers::reserveFromPackage(int count)
{
    QString problem;
    std::optional<qint32> first;
    try {
        first = m_connection->SdoTakeSplitNumbers(count, problem);
    } catch (const std::exception& fault) {
        problem = QString::fromLocal8Bit(fault.what());
    }
    if (!first) {
        m_problem = QCoreApplication::translate("split", "No split number could be taken, so nothing was posted. %1")
                        .arg(problem);
        return false;
    }
    qint32 last = *first;
    for (int i = 1; i < count; ++i)
        last = NextSplitNumber(last);
    // The user's own option keeps the last number taken, as it does for company data in a folder.
    addonlib::StoreSplitNumberTaken(m_company, QString::number(last));
    m_company.OptionValues[addonlib::Option::SplitNumber] = QString::number(last);
    m_next = *first;
    m_left = count;
    m_blockEnd = last;
    m_lastHanded = 0;
    return true;
}

std::optional<qint32> SplitNumbers::TakeOne()
{
    m_problem.clear();
    if (fromPackage()) {
        if (!reserveFromPackage(1))
            return std::nullopt;
        m_left = 0;
        return m_next;
    }
    NumberLock lock(m_company);
    if (!lock.take(m_problem))
        return std::nullopt;
    const std::optional<QString> stored = lock.readStored(m_problem);
    if (!stored)
        return std::nullopt;
    const qint32 number = AfterStored(*stored);
    if (!lock.store(QString::number(number), m_problem))
        return std::nullopt;
    return number;
}

bool SplitNumbers::reserve(int count)
{
    if (fromPackage())
        return reserveFromPackage(count);
    NumberLock lock(m_company);
    if (!lock.take(m_problem))
        return false;
    const std::optional<QString> stored = lock.readStored(m_problem);
    if (!stored)
        return false;
    const qint32 first = AfterStored(*stored);
    qint32 last = first;
    for (int i = 1; i < count; ++i)
        last = NextSplitNumber(last);
    if (!lock.store(QString::number(last), m_problem))
        return false;
    m_beforeBlock = *stored;
    m_next = first;
    m_left = count;
    m_blockEnd = last;
    m_lastHanded = 0;
    return true;
}

std::optional<qint32> SplitNumbers::Next()
{
    m_problem.clear();
    if (m_left == 0) {
        m_blockSize = m_blockSize == 0 ? kFirstBlock : std::min(m_blockSize * 2, kLargestBlock);
        if (!reserve(m_blockSize))
            return std::nullopt;
    }
    const qint32 number = m_next;
    m_next = NextSplitNumber(m_next);
    --m_left;
    m_lastHanded = number;
    return number;
}

void SplitNumbers::GiveBack()
{
    // Numbers the package took stay taken: another user may have taken the ones after them meanwhile.
    if (m_left == 0 || fromPackage())
        return;
    m_left = 0;
    NumberLock lock(m_company);
    QString problem;
    if (!lock.take(problem))
        return;
    const std::optional<QString> stored = lock.readStored(problem);
    // Another program took numbers after the block: they follow its end, so the rest of the block stays unused
    // rather than be handed out a second time.
    if (!stored || *stored != QString::number(m_blockEnd) || lock.companyNumber() != m_blockEnd)
        return;
    // Not being able to give numbers back only leaves a gap in the numbering.
    lock.store(m_lastHanded != 0 ? QString::number(m_lastHanded) : m_beforeBlock, problem);
}

} // namespace split
