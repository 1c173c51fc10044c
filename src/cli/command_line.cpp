// The command line's words: its options and commands, its help and its mistakes in the user's language, and
// which command it runs.

#include "cli/cli_commands.h"

#include "cli/cli_reporter.h"
#include "cli/console.h"
#include "cli/exit_codes.h"

#include "addonlib/lib.h"

#include <CLI/CLI.hpp>
#include <QCoreApplication>

#include <algorithm>
#include <ostream>

namespace cli {

namespace {

QString FromUtf8(const std::string& text)
{
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

// A help or error text of the command line in the user's language, as the parser takes it.
std::string CliText(const char* english)
{
    return QCoreApplication::translate("cli", english).toStdString();
}

const char* const kOptionsGroup = QT_TRANSLATE_NOOP("cli", "Options");
const char* const kCommandsGroup = QT_TRANSLATE_NOOP("cli", "Subcommands");

// The parser's words in its help ("Usage:", "OPTIONS", the names of the groups and of the values) in the user's
// language; they stay CLI11's English where no translation is installed.
void TranslateHelp(CLI::App& app)
{
    const std::shared_ptr<CLI::FormatterBase> formatter = app.get_formatter();
    for (const char* label :
         {QT_TRANSLATE_NOOP("cli", "Usage"), QT_TRANSLATE_NOOP("cli", "OPTIONS"),
          QT_TRANSLATE_NOOP("cli", "SUBCOMMAND"), QT_TRANSLATE_NOOP("cli", "SUBCOMMANDS"),
          QT_TRANSLATE_NOOP("cli", "Positionals"), QT_TRANSLATE_NOOP("cli", "REQUIRED"),
          QT_TRANSLATE_NOOP("cli", "TEXT"), QT_TRANSLATE_NOOP("cli", "DIR"), QT_TRANSLATE_NOOP("cli", "NAME"),
          QT_TRANSLATE_NOOP("cli", "REF"), QT_TRANSLATE_NOOP("cli", "CODE"), QT_TRANSLATE_NOOP("cli", "YYYY-MM-DD")})
        formatter->label(label, CliText(label));
    app.option_defaults()->group(CliText(kOptionsGroup));
    app.set_help_flag("-h,--help", CliText(QT_TRANSLATE_NOOP("cli", "Print this help message and exit")));
}

// The parser's message for a command line it could not read, in the command line's own words: CLI11's English for
// the mistakes a user makes (the names it reports are what the user typed or our options' names), translated.
QString ParserErrorText(const CLI::Error& error)
{
    const QString what = FromUtf8(error.what());
    // What follows CLI11's fixed English beginning, or nothing when the message does not begin so.
    const auto after = [&](QLatin1String english) {
        return what.startsWith(english) ? std::optional<QString>(what.mid(english.size())) : std::nullopt;
    };
    if (dynamic_cast<const CLI::ExtrasError*>(&error) != nullptr) {
        if (const auto extras = after(QLatin1String("The following arguments were not expected: ")))
            return QCoreApplication::translate("cli", "The following arguments were not expected: %1").arg(*extras);
        if (const auto extras = after(QLatin1String("The following argument was not expected: ")))
            return QCoreApplication::translate("cli", "The following argument was not expected: %1").arg(*extras);
    }
    if (dynamic_cast<const CLI::RequiredError*>(&error) != nullptr && what.endsWith(QLatin1String(" is required")))
        return QCoreApplication::translate("cli", "%1 is required").arg(what.chopped(12));
    if (dynamic_cast<const CLI::ArgumentMismatch*>(&error) != nullptr) {
        // "--data: 1 required DIR missing": an option given last, without its value.
        const qsizetype colon = what.indexOf(QLatin1String(": 1 required "));
        if (colon > 0 && what.endsWith(QLatin1String(" missing"))) {
            const QString valueName = what.mid(colon + 13).chopped(8);
            return QCoreApplication::translate("cli", "%1: 1 required %2 missing")
                .arg(what.left(colon), QCoreApplication::translate("cli", valueName.toUtf8().constData()));
        }
    }
    return what;
}

// A line the command line writes to the error stream in its own words, and the pointer to the help.
void TellMistake(Console& console, const QString& text)
{
    Write(console.err, QLatin1String(kErrorPrefix) + text + u'\n' +
                           QCoreApplication::translate("cli", "Run with --help for more information.") + u'\n');
}

// What the command line said: the global options, the command given and its words, as the parser fills them.
struct CommandLine
{
    std::string dataPath;
    std::string userName;
    GlobalOptions global;

    CLI::App* products = nullptr;
    std::string search;
    CLI::Option* searchOption = nullptr;

    CLI::App* split = nullptr;
    std::string product;
    std::string quantity;

    CLI::App* autoSplit = nullptr;
    bool dryRun = false;
    bool yes = false;

    CLI::App* options = nullptr;
    std::vector<std::string> assignments;

    CLI::App* recover = nullptr;
    bool recoverDryRun = false;

    CLI::App* history = nullptr;
    std::string historyReference;
    std::string historyProduct;
    std::string historySince;
    // The layout's name is read after parsing, so that a wrong one is told in the command line's own words.
    std::string historyFormatName;
    HistoryFormat historyFormat = HistoryFormat::Text;

    CLI::App* undo = nullptr;
    std::string undoPair;
    bool undoYes = false;
};

// A command, with its help and its help flag's text in the user's language.
CLI::App* AddCommand(CLI::App& app, const char* name, const char* description)
{
    CLI::App* command = app.add_subcommand(name, CliText(description));
    command->group(CliText(kCommandsGroup));
    command->get_help_ptr()->group(CliText(kOptionsGroup));
    return command;
}

void AddGlobalOptions(CLI::App& app, CommandLine& line)
{
    app.add_option("--data", line.dataPath,
                   CliText(QT_TRANSLATE_NOOP("cli", "Folder of the company data (default: the last one used)")))
        ->type_name("DIR");
    app.add_option("--user", line.userName,
                   CliText(QT_TRANSLATE_NOOP("cli", "User name for the sign-in (default: the last one used)")))
        ->type_name("NAME");
    app.add_flag("--password-stdin", line.global.passwordStdin,
                 CliText(QT_TRANSLATE_NOOP("cli", "Read the password from the first line of standard input")));
    app.add_flag("--json", line.global.json,
                 CliText(QT_TRANSLATE_NOOP("cli", "Print the result as JSON on standard output")));
}

void AddSplitCommands(CLI::App& app, CommandLine& line)
{
    line.products =
        AddCommand(app, "products", QT_TRANSLATE_NOOP("cli", "List the splittable products, or those SEARCH matches"));
    line.searchOption = line.products->add_option(
        "SEARCH", line.search, CliText(QT_TRANSLATE_NOOP("cli", "Text as typed into the product box")));

    line.split =
        AddCommand(app, "split", QT_TRANSLATE_NOOP("cli", "Split QTY units of the one product PRODUCT selects"));
    line.split
        ->add_option("PRODUCT", line.product,
                     CliText(QT_TRANSLATE_NOOP("cli", "Text as typed into the product box; must select one product")))
        ->required();
    line.split->add_option("QTY", line.quantity, CliText(QT_TRANSLATE_NOOP("cli", "Number of parent units to split")))
        ->required();

    line.autoSplit =
        AddCommand(app, "auto-split", QT_TRANSLATE_NOOP("cli", "Top up every short child product from its parent"));
    line.autoSplit->add_flag("--dry-run", line.dryRun,
                             CliText(QT_TRANSLATE_NOOP("cli", "List what would be split and post nothing")));
    line.autoSplit->add_flag("--yes", line.yes,
                             CliText(QT_TRANSLATE_NOOP("cli", "Run without asking for confirmation")));
}

void AddSettingCommands(CLI::App& app, CommandLine& line)
{
    line.options =
        AddCommand(app, "options",
                   QT_TRANSLATE_NOOP("cli", "Show the options, or set them: field, cache, descriptions, min-length, "
                                            "calculate-cost, free-stock, reorder, chains"));
    line.options->add_option("KEY=VALUE", line.assignments,
                             CliText(QT_TRANSLATE_NOOP("cli", "Options to set, for example reorder=Y")));

    line.recover = AddCommand(app, "recover",
                              QT_TRANSLATE_NOOP("cli", "Finish the splits a stopped program left half posted (also "
                                                       "done before every posting command)"));
    line.recover->add_flag("--dry-run", line.recoverDryRun,
                           CliText(QT_TRANSLATE_NOOP("cli", "List what would be done and post nothing")));
}

void AddHistoryCommands(CLI::App& app, CommandLine& line)
{
    line.history = AddCommand(app, "history", QT_TRANSLATE_NOOP("cli", "List the split pairs, newest first"));
    line.history
        ->add_option("--reference", line.historyReference,
                     CliText(QT_TRANSLATE_NOOP("cli", "Only the pairs with this reference")))
        ->type_name("REF");
    line.history
        ->add_option("--product", line.historyProduct,
                     CliText(QT_TRANSLATE_NOOP("cli", "Only the pairs that split from or into this stock code")))
        ->type_name("CODE");
    line.history
        ->add_option("--since", line.historySince,
                     CliText(QT_TRANSLATE_NOOP("cli", "Only the pairs of this day or later")))
        ->type_name("YYYY-MM-DD");
    line.history->add_flag("--json", line.global.json,
                           CliText(QT_TRANSLATE_NOOP("cli", "Print the pairs as a JSON array")));
    line.history
        ->add_option("--format", line.historyFormatName,
                     CliText(QT_TRANSLATE_NOOP("cli", "csv: a CSV file with a header row; import: the pairs' postings "
                                                      "in the accounts package's stock-transaction import layout")))
        ->type_name("csv|import");

    line.undo = AddCommand(app, "undo", QT_TRANSLATE_NOOP("cli", "Take back a split pair by posting its opposite"));
    line.undo
        ->add_option("PAIR", line.undoPair,
                     CliText(QT_TRANSLATE_NOOP(
                         "cli", "The pair number history lists, or a reference only one done pair carries")))
        ->required();
    line.undo->add_flag("--yes", line.undoYes,
                        CliText(QT_TRANSLATE_NOOP("cli", "Undo without asking for confirmation")));
}

// Why the global options cannot be used, or empty when they can.
std::optional<QString> GlobalProblem(const GlobalOptions& global)
{
    // A user name goes into every posting and into the lock holder's lines that other users are shown: a line break
    // in it would make up a second holder.
    if (std::any_of(global.userName.cbegin(), global.userName.cend(),
                    [](QChar c) { return c.category() == QChar::Other_Control; })) {
        return QCoreApplication::translate("cli", "the user name given with --user holds a line break or another "
                                                  "control character; give the name as it is set up in the company "
                                                  "data.");
    }
    return std::nullopt;
}

// The history's layout from the name given with --format; why it cannot be used, or empty when it can.
std::optional<QString> ReadHistoryFormat(CommandLine& line)
{
    if (!line.history->parsed() || line.history->count("--format") == 0)
        return std::nullopt;
    const QString name = FromUtf8(line.historyFormatName).trimmed().toLower();
    if (name == QLatin1String("csv")) {
        line.historyFormat = HistoryFormat::Csv;
    } else if (name == QLatin1String("import")) {
        line.historyFormat = HistoryFormat::Import;
    } else {
        return QCoreApplication::translate("cli", "--format takes csv or import, not \"%1\".")
            .arg(FromUtf8(line.historyFormatName));
    }
    return std::nullopt;
}

int RunCommand(const CommandLine& line, Console& console)
{
    const GlobalOptions& global = line.global;
    if (line.products->parsed()) {
        std::optional<QString> searchText;
        if (line.searchOption->count() > 0)
            searchText = FromUtf8(line.search);
        return ProductsCommand(global, searchText, console);
    }
    if (line.split->parsed())
        return SplitCommand(global, FromUtf8(line.product), FromUtf8(line.quantity), console);
    if (line.autoSplit->parsed())
        return AutoSplitCommand(global, line.dryRun, line.yes, console);
    if (line.recover->parsed())
        return RecoverCommand(global, line.recoverDryRun, console);
    if (line.history->parsed()) {
        return HistoryCommand(global,
                              {FromUtf8(line.historyReference), FromUtf8(line.historyProduct),
                               FromUtf8(line.historySince), line.historyFormat},
                              console);
    }
    if (line.undo->parsed())
        return UndoCommand(global, FromUtf8(line.undoPair), line.undoYes, console);
    QStringList keyValues;
    for (const std::string& assignment : line.assignments)
        keyValues << FromUtf8(assignment);
    return OptionsCommand(global, keyValues, console);
}

} // namespace

int RunCli(const std::vector<std::string>& arguments, Console& console)
{
    // The identity the program hands its library; the options dialog's caption and the messages use it.
    addonlib::AddOnState& lib = addonlib::Lib();
    lib.AddOnTitle = QStringLiteral("Stock Split");
    lib.AddOnArea = QStringLiteral("PRODUCT");

    CLI::App app{CliText(QT_TRANSLATE_NOOP(
                     "cli", "Splits stock in the company data of Stock Split: lists the splittable products, splits "
                            "one, runs Auto Split, lists and undoes what was split, and shows or sets the options. It "
                            "uses the same options, settings, product cache and split numbers as the program.")),
                 "stocksplit-cli"};
    TranslateHelp(app);
    app.set_version_flag("--version", "stocksplit-cli " + addonlib::VersionText(lib).toStdString(),
                         CliText(QT_TRANSLATE_NOOP("cli", "Display program version information and exit")));
    // The parser's errors begin with the program's name as the command's own do.
    app.failure_message([](const CLI::App*, const CLI::Error& error) {
        return std::string(kErrorPrefix) + ParserErrorText(error).toStdString() + '\n' +
               CliText(QT_TRANSLATE_NOOP("cli", "Run with --help for more information.")) + '\n';
    });
    // At most one command; a missing one is told below in the command line's own words, and an unknown word is
    // reported by the parser as not expected rather than as a missing command.
    app.require_subcommand(0, 1);

    CommandLine line;
    AddGlobalOptions(app, line);
    AddSplitCommands(app, line);
    AddSettingCommands(app, line);
    AddHistoryCommands(app, line);

    try {
        // CLI11 takes the arguments last first.
        std::vector<std::string> reversed(arguments.rbegin(), arguments.rend());
        app.parse(reversed);
    } catch (const CLI::ParseError& error) {
        const int code = app.exit(error, console.out, console.err);
        return code == 0 ? static_cast<int>(kExitDone) : static_cast<int>(kExitBadInput);
    }

    if (app.get_subcommands().empty()) {
        TellMistake(console, QCoreApplication::translate("cli", "a command is needed: products, split, auto-split, "
                                                                "history, undo, options or recover."));
        return kExitBadInput;
    }

    if (const std::optional<QString> problem = ReadHistoryFormat(line)) {
        TellMistake(console, *problem);
        return kExitBadInput;
    }
    line.global.dataPath = FromUtf8(line.dataPath);
    line.global.userName = FromUtf8(line.userName);
    if (const std::optional<QString> problem = GlobalProblem(line.global)) {
        WriteLine(console.err, QLatin1String(kErrorPrefix) + *problem);
        return kExitBadInput;
    }
    return RunCommand(line, console);
}

} // namespace cli
