#include "app/program_arguments.h"

#include "addonlib/lib.h"

#include <QCommandLineOption>
#include <QCommandLineParser>
#include <QCoreApplication>

#include <algorithm>

namespace app {

ProgramArguments ParseProgramArguments(const QStringList& arguments)
{
    QCommandLineParser parser;
    parser.setApplicationDescription(QCoreApplication::translate(
        "ProgramArguments", "Splits parent stock items (a case, a bulk pack) into units of their child item in "
                            "the\ncompany data, by hand or with Auto Split.\n\n"
                            "Without --data it opens the company used last, else the demo company, else it "
                            "asks\nfor the data path."));
    // Qt's own options are single-dash words (-platform, -reverse); read as bundles of letters they would pass for
    // -h or -v.
    parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
    const QCommandLineOption data(
        QStringLiteral("data"), QCoreApplication::translate("ProgramArguments", "Open the company data in folder DIR."),
        QStringLiteral("DIR"));
    const QCommandLineOption user(QStringLiteral("user"),
                                  QCoreApplication::translate("ProgramArguments",
                                                              "Sign in as NAME (the password is asked for when the "
                                                              "company needs one)."),
                                  QStringLiteral("NAME"));
    const QCommandLineOption help({QStringLiteral("h"), QStringLiteral("help")},
                                  QCoreApplication::translate("ProgramArguments", "Show this help and exit."));
    const QCommandLineOption version(
        {QStringLiteral("v"), QStringLiteral("version")},
        QCoreApplication::translate("ProgramArguments", "Show the program's name and version and exit."));
    parser.addOptions({data, user, help, version});

    ProgramArguments result;
    const bool parsed = parser.parse(arguments);
    // Asked for help or the version, the user gets it even beside a mistake: that is what they are about to look up.
    if (parser.isSet(help)) {
        result.action = ProgramArguments::Action::ShowHelp;
        result.text = parser.helpText();
        // The parser names the program by the path it was started with (a full path under a launcher or help2man);
        // the user and the man page should read the command they type.
        const qsizetype firstLineEnd = result.text.indexOf(u'\n');
        result.text.replace(0, firstLineEnd,
                            QCoreApplication::translate("ProgramArguments", "Usage: stocksplit [options]"));
        return result;
    }
    if (parser.isSet(version)) {
        result.action = ProgramArguments::Action::ShowVersion;
        result.text = QStringLiteral("stocksplit ") + addonlib::VersionText(addonlib::Lib()) + u'\n';
        return result;
    }
    if (!parsed) {
        result.action = ProgramArguments::Action::BadUsage;
        result.text = parser.errorText();
        return result;
    }
    if (!parser.positionalArguments().isEmpty()) {
        result.action = ProgramArguments::Action::BadUsage;
        result.text = QCoreApplication::translate("ProgramArguments", "Unexpected argument '%1'.")
                          .arg(parser.positionalArguments().constFirst());
        return result;
    }
    // A user name goes into every posting and into the lock holder's lines that other users are shown: a line break
    // in it would make up a second holder.
    const QString userName = parser.value(user);
    if (std::any_of(userName.cbegin(), userName.cend(), [](QChar c) { return c.category() == QChar::Other_Control; })) {
        result.action = ProgramArguments::Action::BadUsage;
        result.text = QCoreApplication::translate("ProgramArguments",
                                                  "The user name given with --user holds a line break or another "
                                                  "control character; give the name as it is set up in the company "
                                                  "data.");
        return result;
    }
    for (const QCommandLineOption& option : {data, user}) {
        if (parser.isSet(option))
            result.startArguments << QStringLiteral("--") + option.names().constFirst() << parser.value(option);
    }
    return result;
}

} // namespace app
