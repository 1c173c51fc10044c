/*
 * Checks the command line on two levels: ParseProgramArguments is called directly with a table of
 * argument lists, and the built programs are run as child processes to see their exit codes and
 * both output streams. RunProgram prepares the child's environment, so that display and language
 * depend on the test and not on the desktop it runs on. The programs must lie in the same folder
 * as this test's own executable. Every test function and data row gets a new TestEnvironment, and
 * some tests end by checking that its folders are still empty, as proof that answering or refusing
 * stored nothing.
 */
#include "app/program_arguments.h"

#include "support/test_environment.h"

#include <QCoreApplication>
#include <QDir>
#include <QProcess>
#include <QTest>

#include <memory>

using app::ProgramArguments;

// QFETCH and addColumn need the enum as a registered meta type. The macro has to stand outside
// every namespace and before the first use in a test table.
Q_DECLARE_METATYPE(ProgramArguments::Action)

namespace {

// What a child process left behind. A program that did not start, crashed or ran out of time
// leaves these defaults, and -1 matches none of the exit codes the tests expect.
struct Finished
{
    int code = -1;
    QString out;
    QString err;
};

// Runs one of the built programs with a platform that cannot exist: if it tried to make an application with a window
// system it would stop at once with Qt's fatal error instead of exiting normally.
Finished RunProgram(const QString& program, const QStringList& arguments,
                    const QString& platform = QStringLiteral("no-such-platform"), bool german = false)
{
    QProcess process;
    // Starts from the full environment, so the child still finds its libraries; only the variables
    // that decide platform and language are changed.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), platform);
    // The desktop's language as a German user's session sets it, or none.
    environment.remove(QStringLiteral("LC_ALL"));
    // LC_ALL outranks LC_MESSAGES, and that outranks LANG. Either one left over from the tester's
    // session would override the language chosen below.
    environment.remove(QStringLiteral("LC_MESSAGES"));
    // A UTF-8 locale that names no language of its own, so LANGUAGE alone decides between German
    // and English.
    environment.insert(QStringLiteral("LANG"), QStringLiteral("C.UTF-8"));
    // LANGUAGE is a list in order of preference, separated by colons: first de_DE, then plain de.
    if (german)
        environment.insert(QStringLiteral("LANGUAGE"), QStringLiteral("de_DE:de"));
    else
        environment.remove(QStringLiteral("LANGUAGE"));
    // Without these two the child cannot reach the tester's own desktop, whichever window system
    // that uses.
    environment.remove(QStringLiteral("DISPLAY"));
    environment.remove(QStringLiteral("WAYLAND_DISPLAY"));
    process.setProcessEnvironment(environment);
    // A failed start is not checked here: waitForFinished then returns false, and the caller sees
    // the code -1.
    process.start(QCoreApplication::applicationDirPath() + u'/' + program, arguments);
    Finished finished;
    // The limit is in milliseconds, so two minutes. The exit status is tested as well because
    // exitCode means nothing after a crash.
    if (!process.waitForFinished(120000) || process.exitStatus() != QProcess::NormalExit)
        return finished;
    finished.code = process.exitCode();
    // QProcess has buffered both streams while waiting, so they can be read in full after the end,
    // each on its own.
    finished.out = QString::fromLocal8Bit(process.readAllStandardOutput());
    finished.err = QString::fromLocal8Bit(process.readAllStandardError());
    return finished;
}

} // namespace

// The table tests run in this process; the others start the built programs and need them to be
// built first.
class ProgramArgumentsTest : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test calls this before each test function and again before each row of a table, so no row
    // sees the folders of another.
    void init() { m_env = std::make_unique<testing_support::TestEnvironment>(); }
    // Runs after a failed check too, so the environment is gone before the next one is made.
    void cleanup() { m_env.reset(); }

    // One row for each command line: what is typed, the action it leads to, the arguments handed
    // on to the start, and a part of the text to be shown.
    void readsTheCommandLine_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<ProgramArguments::Action>("action");
        // The arguments in one settled form, option and value as separate entries, whichever way
        // the user wrote them.
        QTest::addColumn<QStringList>("startArguments");
        QTest::addColumn<QString>("textPart");

        using Action = ProgramArguments::Action;
        // The space in the name shows that a folder stays one argument and is not split again.
        const QString dir = QStringLiteral("/srv/Company A");
        QTest::newRow("nothing") << QStringList{} << Action::Run << QStringList{} << QString();
        QTest::newRow("data and user") << QStringList{u"--data"_qs, dir, u"--user"_qs, u"MANAGER"_qs} << Action::Run
                                       << QStringList{u"--data"_qs, dir, u"--user"_qs, u"MANAGER"_qs} << QString();
        // "--data=/srv/Company A" has to come out as the two entries "--data" and "/srv/Company
        // A", just like the row above.
        QTest::newRow("data with =") << QStringList{u"--data="_qs + dir} << Action::Run
                                     << QStringList{u"--data"_qs, dir} << QString();
        QTest::newRow("user only") << QStringList{u"--user=clerk"_qs} << Action::Run
                                   << QStringList{u"--user"_qs, u"clerk"_qs} << QString();
        // A folder may be called anything, even --help: it is the value of --data, not a request for help.
        QTest::newRow("folder named --help") << QStringList{u"--data"_qs, u"--help"_qs} << Action::Run
                                             << QStringList{u"--data"_qs, u"--help"_qs} << QString();
        QTest::newRow("help") << QStringList{u"--help"_qs} << Action::ShowHelp << QStringList{}
                              << u"Usage: stocksplit [options]\n"_qs;
        // Help wins over a valid --data, and nothing is handed on to a start that will not take
        // place.
        QTest::newRow("help beside other options")
            << QStringList{u"--data"_qs, dir, u"-h"_qs} << Action::ShowHelp << QStringList{} << u"--user <NAME>"_qs;
        // Qt's own options are still there before the application takes them out; -platformpluginpath holds an h.
        QTest::newRow("Qt options before version")
            << QStringList{u"-platformpluginpath"_qs, u"/x"_qs, u"-reverse"_qs, u"--version"_qs} << Action::ShowVersion
            << QStringList{} << u"stocksplit "_qs;
        // The same -reverse that is passed over in front of --version is refused when it stands
        // alone.
        QTest::newRow("Qt option is no request for the version")
            << QStringList{u"-reverse"_qs} << Action::BadUsage << QStringList{} << u"Unknown option 'reverse'"_qs;
        QTest::newRow("unknown option") << QStringList{u"--colour"_qs} << Action::BadUsage << QStringList{}
                                        << u"Unknown option 'colour'."_qs;
        QTest::newRow("data without its folder")
            << QStringList{u"--data"_qs} << Action::BadUsage << QStringList{} << u"Missing value after '--data'."_qs;
        // --user takes only "A", which leaves "Company" over: this is what a name with a space
        // becomes when it is typed without quotes.
        QTest::newRow("stray word") << QStringList{u"--user"_qs, u"A"_qs, u"Company"_qs} << Action::BadUsage
                                    << QStringList{} << u"Unexpected argument 'Company'."_qs;
        QTest::newRow("user name with a line break")
            << QStringList{u"--user"_qs, u"A\nB"_qs} << Action::BadUsage << QStringList{}
            << u"The user name given with --user holds a line break or another control character"_qs;
    }

    // Works through the rows above without starting a program.
    void readsTheCommandLine()
    {
        QFETCH(QStringList, arguments);
        QFETCH(ProgramArguments::Action, action);
        QFETCH(QStringList, startArguments);
        QFETCH(QString, textPart);

        // The parser expects the program's path as the first entry, as in the argument list of an
        // application, so it is put in front of each row.
        const ProgramArguments parsed =
            app::ParseProgramArguments(QStringList{u"/opt/somewhere/bin/stocksplit"_qs} + arguments);
        QCOMPARE(parsed.action, action);
        QCOMPARE(parsed.startArguments, startArguments);
        // Only a part is compared, so the rest of the wording may change; on failure the whole
        // text is printed.
        QVERIFY2(parsed.text.contains(textPart), qPrintable(parsed.text));
    }

    // Each helpPart belongs to that program's own options or commands, which catches a program
    // that answers with the help of another.
    void everyProgramAnswersVersionAndHelp_data()
    {
        QTest::addColumn<QString>("program");
        QTest::addColumn<QString>("helpPart");
        QTest::newRow("stocksplit") << u"stocksplit"_qs << u"--data <DIR>"_qs;
        QTest::newRow("stocksplit-cli") << u"stocksplit-cli"_qs << u"auto-split"_qs;
        QTest::newRow("stocksplit-data") << u"stocksplit-data"_qs << u"generate"_qs;
    }

    // Without a display, with nothing stored: the answer needs neither, and the man pages are made from it.
    void everyProgramAnswersVersionAndHelp()
    {
        QFETCH(QString, program);
        QFETCH(QString, helpPart);

        // Uses the default platform of RunProgram, which does not exist: the answer must come
        // before any window system is touched.
        const Finished version = RunProgram(program, {u"--version"_qs});
        QCOMPARE(version.code, 0);
        // The whole output is compared, so one line with name, space and version is allowed and
        // nothing else.
        QCOMPARE(version.out, program + u' ' + QStringLiteral(STOCKSPLIT_PROJECT_VERSION) + u'\n');
        QCOMPARE(version.err, QString());

        const Finished help = RunProgram(program, {u"--help"_qs});
        QCOMPARE(help.code, 0);
        QVERIFY2(help.out.contains(u"Usage: "_qs + program + u' '), qPrintable(help.out));
        QVERIFY2(help.out.contains(helpPart), qPrintable(help.out));
        QVERIFY2(help.out.contains(u"--version"_qs), qPrintable(help.out));
        QCOMPARE(help.err, QString());

        // Asking for version or help must not leave settings or data behind.
        QVERIFY(QDir(m_env->configFolder()).isEmpty());
        QVERIFY(QDir(m_env->dataFolder()).isEmpty());
    }

    // The folder itself is valid here; the unknown --demo after it is enough to refuse the whole
    // command line.
    void theProgramRefusesACommandLineItDoesNotKnow()
    {
        // Runs on the offscreen platform and not on the missing one, so the program may set up its
        // window system before it refuses.
        const Finished run =
            RunProgram(u"stocksplit"_qs, {u"--data"_qs, m_env->dataFolder(), u"--demo"_qs}, u"offscreen"_qs);
        // 2 stands for a wrong command line, as against 0 for an answered request; scripts can
        // tell them apart.
        QCOMPARE(run.code, 2);
        QCOMPARE(run.out, QString());
        // Qt may warn about the test machine first; the program's own lines follow.
        const QStringList lines = run.err.split(u'\n');
        // Looks for a complete line anywhere in the output. The option is named without its
        // dashes.
        QVERIFY2(lines.contains(u"stocksplit: Unknown option 'demo'."_qs), qPrintable(run.err));
        QVERIFY2(lines.contains(u"Run stocksplit --help to see the options."_qs), qPrintable(run.err));
        // Refused before the start: the folder was not remembered as the last company data.
        QVERIFY(QDir(m_env->configFolder()).isEmpty());
    }

    // Help and a mistake on the command line in the desktop's language, still without a display.
    void theProgramsOwnTextsFollowTheDesktopsLanguage()
    {
        // The last argument sets LANGUAGE to German; everything else is as in the English runs.
        const Finished help = RunProgram(u"stocksplit"_qs, {u"--help"_qs}, u"no-such-platform"_qs, true);
        QCOMPARE(help.code, 0);
        // Covers the usage line, an option of the program's own and the help option, so a help
        // text that is only partly German fails.
        for (const QString& german : {u"Aufruf: stocksplit [Optionen]"_qs, u"Die Firmendaten im Ordner DIR öffnen."_qs,
                                      u"Diese Hilfe zeigen und beenden."_qs})
            QVERIFY2(help.out.contains(german), qPrintable(help.out));

        // "stray" follows a complete --data pair, so it belongs to no option.
        const Finished run =
            RunProgram(u"stocksplit"_qs, {u"--data"_qs, m_env->dataFolder(), u"stray"_qs}, u"offscreen"_qs, true);
        QCOMPARE(run.code, 2);
        const QStringList lines = run.err.split(u'\n');
        // The sentence and the quotation marks around the word are both German, while the
        // program's name in front stays as it is.
        QVERIFY2(lines.contains(u"stocksplit: Unerwartetes Argument „stray“."_qs), qPrintable(run.err));
        QVERIFY2(lines.contains(u"Mit stocksplit --help sehen Sie die Optionen."_qs), qPrintable(run.err));
    }

private:
    // Held by pointer so that init can build a new one and cleanup can destroy it at a fixed
    // moment.
    std::unique_ptr<testing_support::TestEnvironment> m_env;
};

// The application object made here is also what applicationDirPath in RunProgram relies on.
QTEST_MAIN(ProgramArgumentsTest)
#include "program_arguments_test.moc"
