#pragma once

#include <QString>

#include <functional>
#include <memory>

namespace addonlib {
class Reporter;
}

// The connection to the current company's accounts data. It is opened for the length of one operation (a load, a
// split, an Auto Split run) and closed at its end.
namespace accounts {

class WorkSpace;

// Opens the company data at Lib().DataPath as Lib().UserName with Lib().UserPassword. True when open: WorkSpace()
// then creates the record and posting objects, Lib().Connected is true.
//   testSignIn: the caller only tests the sign-in (the user change); a success is not reported, a failure is. The
//               data is opened for reading only, as a test never writes.
//   readOnly:   the connection will only read; postings through it are refused.
// A company without users has no sign-in: any user name (also none) opens it, and that name goes on its postings.
// A failure is told to the user through the reporter (no company data, wrong user name or password, data locked or
// damaged), never with the password in the text; with no reporter it is only returned.
bool SdoConnect(bool testSignIn, bool readOnly, addonlib::Reporter* reporter = nullptr);
// Closes the connection (if any) and clears Lib().Connected.
void SdoDisconnect();
// The open connection's work space, or null when not connected.
accounts::WorkSpace* CurrentWorkSpace();
// The value rounded (halves away from zero) to the company's cost price decimals (2 when not connected), as a text
// with a full stop: "0.50".
QString SdoPriceText(double value);
// The rounding of SdoPriceText for the given decimals. The half is judged on the value's first 15 significant digits,
// so 1.005 gives "1.01" although its binary form lies just below the half. A value that is not a finite number gives
// "1E+999" ("-1E+999" below zero), which reads back as an infinity that no posting accepts as a cost price.
QString RoundedDecimalText(double value, int decimals);
// True when the open company lets an Adjustment Out take stock below zero (also when not connected, as new company
// data does): an undo of a split is refused up front where the child's stock would not cover it.
bool SdoAllowsNegativeStock();
// True when the last connection was opened through a checked sign-in (the company data has users); false for company
// data without passwords or before any connection.
bool SdoFlag();
// The reason the last SdoConnect failed (empty after a success).
QString LastConnectError();

// Tests wrap the opened work space to inject refused or failing postings.
using WorkSpaceDecorator = std::function<std::unique_ptr<WorkSpace>(std::unique_ptr<WorkSpace>)>;
void SetWorkSpaceDecorator(WorkSpaceDecorator decorator);

// Lets the library show company names (DataPathTitle) and lets start-up test folders and sign-in needs.
void RegisterWithLibrary();
QString CompanyNameAt(const QString& folder);
bool NeedsSignIn(const QString& folder);

} // namespace accounts
