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
//   testSignIn: the caller only tests the sign-in (the user change); a success is not reported, a failure is.
//   readOnly:   the connection will only read; postings through it are refused.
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
