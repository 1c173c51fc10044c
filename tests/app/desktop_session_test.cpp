// The window on a real desktop: an X server (Xvfb) with a window manager (openbox) that maps windows in its own
// time, as a user's desktop does. The start-up load must be on the screen, painted, before it reads its first
// record, and closing the program's window must end its process at once, also with an update check still waiting
// on the network, and in the middle of Auto Split, after a whole pair.

#include "app/update_window.h"
#include "main_window_fixture.h"

#include "support/work_space_doubles.h"

#include <QCursor>
#include <QDir>
#include <QElapsedTimer>
#include <QImage>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QScreen>
#include <QStandardPaths>
#include <QTcpServer>
#include <QWindow>

#include <csignal>
#include <cstdio>
#include <map>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

using testing_support::WindowUnderTest;

namespace {

// An X server and a window manager of the test's own, started before the application connects to them.
class DesktopSession
{
public:
    ~DesktopSession()
    {
        for (pid_t pid : {m_windowManager, m_server}) {
            if (pid > 0) {
                ::kill(pid, SIGTERM);
                ::waitpid(pid, nullptr, 0);
            }
        }
    }

    // Empty when the session is up, else what is missing.
    std::string start()
    {
        int displayPipe[2];
        if (::pipe(displayPipe) != 0)
            return "no pipe";
        m_server = ::fork();
        if (m_server == 0) {
            ::close(displayPipe[0]);
            const std::string fd = std::to_string(displayPipe[1]);
            ::execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "1280x800x24", "-nolisten", "tcp",
                     static_cast<char*>(nullptr));
            std::_Exit(127);
        }
        ::close(displayPipe[1]);
        // Xvfb writes the number of the display it chose once it takes connections.
        std::string number;
        char c = 0;
        while (::read(displayPipe[0], &c, 1) == 1 && c != '\n')
            number += c;
        ::close(displayPipe[0]);
        if (number.empty())
            return "Xvfb did not start (scripts/install-deps installs it)";
        display = ":" + number;
        ::setenv("DISPLAY", display.c_str(), 1);

        // openbox runs its start-up command once it manages the screen: the file tells the test so.
        const std::string ready =
            QDir::temp().filePath(QStringLiteral("stocksplit-wm-ready-%1").arg(::getpid())).toStdString();
        std::remove(ready.c_str());
        m_windowManager = ::fork();
        if (m_windowManager == 0) {
            const std::string command = "touch " + ready;
            ::execlp("openbox", "openbox", "--startup", command.c_str(), static_cast<char*>(nullptr));
            std::_Exit(127);
        }
        for (int waited = 0; ::access(ready.c_str(), F_OK) != 0; waited += 20) {
            if (waited > 10000 || ::waitpid(m_windowManager, nullptr, WNOHANG) != 0)
                return "openbox did not start (scripts/install-deps installs it)";
            ::usleep(20000);
        }
        std::remove(ready.c_str());
        return {};
    }

    std::string display;

private:
    pid_t m_server = -1;
    pid_t m_windowManager = -1;
};

// The share of pixels two pictures of the same size have alike.
double likeness(const QImage& a, const QImage& b)
{
    if (a.size() != b.size() || a.isNull())
        return 0;
    qint64 same = 0;
    for (int y = 0; y < a.height(); ++y) {
        for (int x = 0; x < a.width(); ++x)
            same += a.pixel(x, y) == b.pixel(x, y) ? 1 : 0;
    }
    return static_cast<double>(same) / (static_cast<double>(a.width()) * a.height());
}

int runTool(const QStringList& arguments, QString* output = nullptr)
{
    QProcess tool;
    tool.start(QStringLiteral("xdotool"), arguments);
    tool.waitForFinished(15000);
    if (output != nullptr)
        *output = QString::fromLocal8Bit(tool.readAllStandardOutput()).trimmed();
    return tool.exitStatus() == QProcess::NormalExit ? tool.exitCode() : -1;
}

// Runs one of the build's programs to its end; its standard output.
QByteArray runProgram(const QString& program, const QStringList& arguments, int* exitCode = nullptr)
{
    QProcess process;
    process.start(QStringLiteral(STOCKSPLIT_BIN_DIR "/") + program, arguments);
    process.waitForFinished(60000);
    if (exitCode != nullptr)
        *exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    return process.readAllStandardOutput();
}

// The pairs Auto Split would post now.
int pairsToSplit(const QString& company)
{
    const QByteArray out =
        runProgram(QStringLiteral("stocksplit-cli"), {QStringLiteral("--data"), company, QStringLiteral("--json"),
                                                      QStringLiteral("auto-split"), QStringLiteral("--dry-run")});
    return QJsonDocument::fromJson(out).object().value(QStringLiteral("count")).toInt(-1);
}

// The program's visible window of that caption, once it is there.
QString windowOf(const QProcess& program, const QString& caption)
{
    QString window;
    runTool({QStringLiteral("search"), QStringLiteral("--sync"), QStringLiteral("--all"),
             QStringLiteral("--onlyvisible"), QStringLiteral("--pid"), QString::number(program.processId()),
             QStringLiteral("--name"), caption},
            &window);
    return window.section(u'\n', 0, 0);
}

} // namespace

class DesktopSessionTest : public QObject
{
    Q_OBJECT

private slots:
    void startUpLoadIsOnTheScreenBeforeItsFirstRecord();
    void closingTheWindowEndsTheProgramAtOnce();
    void closingTheWindowDuringAutoSplitEndsItAfterAWholePair();
};

void DesktopSessionTest::startUpLoadIsOnTheScreenBeforeItsFirstRecord()
{
    WindowUnderTest t(testing_support::BulkStock(200, 4));
    testing_support::ScopedInjection injection;
    QElapsedTimer sinceShown;
    qint64 firstRecordMs = -1;
    QImage onScreen;
    QImage drawn;
    QString statusAtFirstRecord;
    injection->onMove = [&](int move) {
        if (move != 1)
            return;
        firstRecordMs = sinceShown.elapsed();
        // What the X server shows where the window is, against what the window draws now.
        QWidget* w = t.window.get();
        const QPoint corner = w->mapToGlobal(QPoint(0, 0));
        onScreen = w->screen()->grabWindow(0, corner.x(), corner.y(), w->width(), w->height()).toImage();
        drawn = w->grab().toImage();
        statusAtFirstRecord = t.window->statusText(2);
    };
    sinceShown.start();
    t.window->Load();

    QVERIFY(firstRecordMs >= 0);
    qInfo("show to the first record read, painted on the screen: %lld ms", firstRecordMs);
    const double alike =
        likeness(onScreen.convertToFormat(QImage::Format_RGB32), drawn.convertToFormat(QImage::Format_RGB32));
    QVERIFY2(alike > 0.9, qPrintable(QStringLiteral("%1 of the screen shows the window").arg(alike)));
    // The status panel, small beside the window, on the screen as drawn: "Loading Products".
    QCOMPARE(statusAtFirstRecord, QStringLiteral("Loading Products"));
    QWidget* panel = t.control("StatusPanel2");
    const QRect panelArea(panel->mapTo(t.window.get(), QPoint(0, 0)), panel->size());
    const double panelAlike = likeness(onScreen.copy(panelArea).convertToFormat(QImage::Format_RGB32),
                                       drawn.copy(panelArea).convertToFormat(QImage::Format_RGB32));
    QVERIFY2(panelAlike > 0.99, qPrintable(QString::number(panelAlike)));
    QCOMPARE(t.window->statusText(2), QStringLiteral("There are 200 Splittable Products"));
}

void DesktopSessionTest::closingTheWindowEndsTheProgramAtOnce()
{
    testing_support::TestEnvironment env;
    const QString company = env.path(QStringLiteral("company"));
    testing_support::CreateCompany(company, testing_support::StandardStock());
    // An update feed that takes the connection and never answers: the check is still waiting when the window
    // closes.
    QTcpServer silent;
    QVERIFY(silent.listen(QHostAddress::LocalHost));
    addonlib::AddOnState& lib = addonlib::Lib();
    lib.DataPath = company;
    lib.OptionValues = testing_support::TestOptions();
    addonlib::SaveOptionValues(lib);
    addonlib::WriteSetting(QStringLiteral("UpdateFeedUrl"),
                           QStringLiteral("http://127.0.0.1:%1/feed.xml").arg(silent.serverPort()));

    QProcess program;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    program.setProcessEnvironment(environment);
    program.start(QStringLiteral(STOCKSPLIT_BIN_DIR "/stocksplit"), {QStringLiteral("--data"), company});
    QVERIFY(program.waitForStarted());
    QString window;
    QCOMPARE(runTool({QStringLiteral("search"), QStringLiteral("--sync"), QStringLiteral("--pid"),
                      QString::number(program.processId()), QStringLiteral("--name"), QStringLiteral("^Torvikss v")},
                     &window),
             0);
    window = window.section(u'\n', 0, 0);
    // The check has reached the feed.
    QTRY_VERIFY_WITH_TIMEOUT(silent.hasPendingConnections() || silent.waitForNewConnection(100), 10000);

    // Esc is the Exit button.
    QCOMPARE(runTool({QStringLiteral("windowactivate"), QStringLiteral("--sync"), window, QStringLiteral("key"),
                      QStringLiteral("Escape")}),
             0);
    QElapsedTimer sinceClosed;
    sinceClosed.start();
    // What closing must not do is wait for the feed, which never answers: the program would then end only when the
    // check gives up. Ending before that, with the feed still silent, is the proof; the time is for the log.
    QVERIFY(program.waitForFinished(app::UpdateWindow::kTimeoutMs / 2));
    qInfo("window closed to process ended: %lld ms", sinceClosed.elapsed());
    QCOMPARE(program.exitStatus(), QProcess::NormalExit);
    QCOMPARE(program.exitCode(), 0);
}

void DesktopSessionTest::closingTheWindowDuringAutoSplitEndsItAfterAWholePair()
{
    testing_support::TestEnvironment env;
    const QString company = env.path(QStringLiteral("company"));
    // Some thousands of short children, each topped up by a pair of its own: the run lasts seconds.
    int exitCode = -1;
    runProgram(QStringLiteral("stocksplit-data"),
               {QStringLiteral("generate"), company, QStringLiteral("--records"), QStringLiteral("40000"),
                QStringLiteral("--splittable-every"), QStringLiteral("2")},
               &exitCode);
    QCOMPARE(exitCode, 0);
    addonlib::AddOnState& lib = addonlib::Lib();
    lib.DataPath = company;
    lib.OptionValues = testing_support::TestOptions();
    addonlib::SaveOptionValues(lib);
    const int toSplit = pairsToSplit(company);
    QVERIFY2(toSplit > 1000, qPrintable(QString::number(toSplit)));
    // The start-up load marks its end in the settings.
    addonlib::WriteSetting(QStringLiteral("Crashed"), QStringLiteral("Y"));

    QProcess program;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    program.setProcessEnvironment(environment);
    program.start(QStringLiteral(STOCKSPLIT_BIN_DIR "/stocksplit"), {QStringLiteral("--data"), company});
    QVERIFY(program.waitForStarted());
    const QString window = windowOf(program, QStringLiteral("^Torvikss v"));
    QVERIFY(!window.isEmpty());
    QTRY_COMPARE_WITH_TIMEOUT(addonlib::ReadSetting(QStringLiteral("Crashed"), QString()), QStringLiteral("N"), 30000);

    // Menu, Auto Split, Yes, as a user would: the Menu button's place is the one a window of this program has here.
    app::MainWindow probe;
    probe.show();
    QVERIFY(QTest::qWaitForWindowExposed(&probe));
    probe.hide();
    auto* menuButton = probe.findChild<QWidget*>(QStringLiteral("cmdMenu"));
    QVERIFY(menuButton != nullptr);
    const QPoint menuAt = menuButton->mapTo(&probe, menuButton->rect().center());
    QCOMPARE(runTool({QStringLiteral("windowactivate"), QStringLiteral("--sync"), window, QStringLiteral("mousemove"),
                      QStringLiteral("--sync"), QStringLiteral("--window"), window, QString::number(menuAt.x()),
                      QString::number(menuAt.y())}),
             0);
    // The menu opens at the pointer: what the screen shows just beside it changes once the menu is there.
    const QRect besidePointer(QCursor::pos() + QPoint(4, 4), QSize(40, 16));
    const auto screenBeside = [&] {
        return QGuiApplication::primaryScreen()
            ->grabWindow(0, besidePointer.x(), besidePointer.y(), besidePointer.width(), besidePointer.height())
            .toImage();
    };
    const QImage beforeMenu = screenBeside();
    QCOMPARE(runTool({QStringLiteral("click"), QStringLiteral("1")}), 0);
    QTRY_VERIFY_WITH_TIMEOUT(screenBeside() != beforeMenu, 15000);
    QCOMPARE(runTool({QStringLiteral("key"), QStringLiteral("s")}), 0);
    QVERIFY(!windowOf(program, QStringLiteral("^Auto Split$")).isEmpty());
    QCOMPARE(runTool({QStringLiteral("key"), QStringLiteral("y")}), 0);
    // The run has posted its first pairs.
    QTRY_VERIFY_WITH_TIMEOUT(testing_support::Transactions(company).size() >= 4, 30000);

    // The window manager's own close, as Alt+F4 or the title bar's cross gives it.
    QCOMPARE(runTool({QStringLiteral("windowactivate"), QStringLiteral("--sync"), window, QStringLiteral("key"),
                      QStringLiteral("alt+F4")}),
             0);
    QElapsedTimer sinceClosed;
    sinceClosed.start();
    QVERIFY(program.waitForFinished(120000));
    qInfo("window closed during Auto Split to process ended: %lld ms", sinceClosed.elapsed());
    QCOMPARE(program.exitStatus(), QProcess::NormalExit);
    QCOMPARE(program.exitCode(), 0);

    // Every pair whole (an Adjustment Out and an Adjustment In under one reference), nothing left for the
    // recovery, and the run stopped well before its end.
    std::map<QString, std::vector<int>> typesByReference;
    for (const testing_support::TranRow& posting : testing_support::Transactions(company))
        typesByReference[posting.reference].push_back(posting.type);
    QVERIFY(!typesByReference.empty());
    for (const auto& [reference, types] : typesByReference)
        QVERIFY2(types == (std::vector<int>{2, 1}), qPrintable(reference));
    const int posted = static_cast<int>(typesByReference.size());
    qInfo("pairs posted before the stop: %d of %d", posted, toSplit);
    QCOMPARE(pairsToSplit(company), toSplit - posted);
    QVERIFY(posted < toSplit);
    runProgram(QStringLiteral("stocksplit-cli"),
               {QStringLiteral("--data"), company, QStringLiteral("recover"), QStringLiteral("--dry-run")}, &exitCode);
    QCOMPARE(exitCode, 0);
    runProgram(QStringLiteral("stocksplit-data"), {QStringLiteral("check"), company}, &exitCode);
    QCOMPARE(exitCode, 0);
}

int main(int argc, char* argv[])
{
    DesktopSession session;
    const std::string problem = session.start();
    if (!problem.empty()) {
        std::fprintf(stderr, "FAIL: no desktop session for the test: %s\n", problem.c_str());
        return 1;
    }
    qputenv("QT_QPA_PLATFORM", "xcb");
    QApplication app(argc, argv);
    DesktopSessionTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "desktop_session_test.moc"
