// One call puts every process-wide state of the program back to its start, as the tests rely on between cases.

#include "accounts/object_model.h"
#include "accounts/sdo_link.h"
#include "addonlib/file_services.h"
#include "addonlib/lib.h"
#include "addonlib/process_state.h"
#include "support/company_fixture.h"
#include "support/test_environment.h"
#include "ui_common/file_dialog.h"
#include "ui_common/message_box.h"

#include <QTest>

#include <memory>

// Sets something in each kind of shared state, calls the reset once, then looks at the states
// again. A state added to the program needs a line on both sides of the reset.
class ProcessResetTest : public QObject
{
    Q_OBJECT

private slots:
    void oneResetClearsEveryProcessWideState()
    {
        testing_support::TestEnvironment env;
        addonlib::Lib().DataPath = env.path(QStringLiteral("company"));
        addonlib::Lib().LoginSkipped = true;
        addonlib::SetCompanyNameReader([](const QString&) { return QStringLiteral("Named Ltd"); });
        const QString file = env.path(QStringLiteral("numbered.txt"));
        // Nothing here closes the file, so its number stays in use up to the reset. FreeFile
        // giving 1 again afterwards shows that the number was released.
        QVERIFY(addonlib::OpenForOutput(file, addonlib::FreeFile()));
        ui_common::MessageBox::answerAllWithDefault();
        ui_common::MessageBox::show(nullptr, QStringLiteral("Title"), QStringLiteral("Text"),
                                    addonlib::MessageIcon::Information);
        ui_common::FileDialog::setAnswerer([](const ui_common::FileDialog::Asked&) { return QStringLiteral("x"); });
        ui_common::FileDialog::existingFolder(nullptr, QStringLiteral("Folder"), env.path(QString()));
        // Makes sure the call was recorded; without that, the empty list after the reset would
        // prove nothing.
        QCOMPARE(ui_common::FileDialog::asked().size(), size_t(1));
        int wrapped = 0;
        // Counts through a reference to the local, so any later work space that still passes
        // through this decorator would show up in wrapped.
        accounts::SetWorkSpaceDecorator([&wrapped](std::unique_ptr<accounts::WorkSpace> inner) {
            ++wrapped;
            return inner;
        });

        addonlib::ResetProcessState();

        QVERIFY(addonlib::Lib().DataPath.isEmpty());
        QVERIFY(!addonlib::Lib().LoginSkipped);
        // With the reader gone the title comes from the folder, "Acme"; a reader left behind would
        // answer "Named Ltd".
        QCOMPARE(addonlib::DataPathTitle(env.path(QStringLiteral("Acme"))), QStringLiteral("Acme"));
        QCOMPARE(addonlib::FreeFile(), 1);
        QVERIFY(ui_common::MessageBox::shown().empty());
        QVERIFY(ui_common::FileDialog::asked().empty());
        addonlib::CompanyContext company;
        company.DataPath = env.path(QStringLiteral("company"));
        testing_support::CreateCompany(company.DataPath, {});
        // The decorator is tested by its effect: a real connection to a new company must leave the
        // count at 0.
        QVERIFY(accounts::SdoConnect(company, false, true));
        QCOMPARE(wrapped, 0);
    }
};

QTEST_MAIN(ProcessResetTest)
#include "process_reset_test.moc"
