/*
 * Turns the command line into one call of a command function and the outcome into an exit code.
 * The Add functions register the subcommands, bind their options to one shared Given and return
 * Command entries that read it only when run. So the order matters: register, parse, then run the
 * entry whose subcommand was parsed. The entries hold references to given and io and pointers into
 * app, so they must not outlive these. Help, version and usage errors end in the parser and reach
 * no command.
 */
#include "tool/data_tool.h"

#include "addonlib/addon_state.h"
#include "tool/command_support.h"

#include <CLI/CLI.hpp>

#include <functional>
#include <tuple>

namespace datatool {

namespace {

// The values the command line gives, whichever command it names.
struct Given
{
    std::string folder;
    std::string name;
    std::string userName;
    std::string file;
    std::string code;
    std::string reference;
    // Holds the codes for stock or the FIELD=VALUE texts for set; one field serves both because
    // one command runs per call.
    std::vector<std::string> items;
    bool json = false;
    bool demo = false;
    // Records only that the flag was given; the password itself comes from standard input.
    bool password = false;
    // Takes part only in the exclusion rules of create; CreateCommand sees a missing user name
    // instead.
    bool noPassword = false;
    long long records = 0;
    long long splittableEvery = 10;
    long long pairs = 0;

    // Reads the bytes in the system's local encoding, as the other texts are read when a command
    // runs.
    QString dir() const { return QString::fromLocal8Bit(folder); }
    QStringList texts() const
    {
        QStringList list;
        for (const std::string& item : items)
            list << QString::fromLocal8Bit(item);
        return list;
    }
};

// A command word and what runs when the command line names it.
struct Command
{
    // Owned by the app it was added to, not by this struct.
    CLI::App* app;
    std::function<int()> run;
};

// Positional arguments are filled in the order they are added, so this call comes before a
// command's other positionals: in "set DIR CODE FIELD=VALUE" the folder must be first.
void AddDir(CLI::App* command, Given& given, const char* help = "Company data folder.")
{
    command->add_option("DIR", given.folder, help)->required();
}

Command AddCreate(CLI::App& app, Given& given, ToolIo& io)
{
    CLI::App* create = app.add_subcommand("create", "Create new company data in DIR (never over existing data).");
    AddDir(create, given, "Folder for the company data (made when missing).");
    create->add_option("--name", given.name,
                       "Company name (default: \"Demo Company Ltd\" with --demo, else the folder's).");
    create->add_flag("--demo", given.demo, "Fill it with the demo catalogue.");
    CLI::Option* user =
        create->add_option("--user", given.userName, "Add this user (the password from standard input).");
    CLI::Option* passwordStdin = create->add_flag("--password-stdin", given.password,
                                                  "Read the user's password from standard input (one line).");
    CLI::Option* noPassword =
        create->add_flag("--no-password", given.noPassword, "No users: the company has no sign-in.");
    // The two need each other, so --user without --password-stdin, or the reverse, is a usage
    // error before any command runs. With none of the three options the company has no sign-in, as
    // with --no-password.
    user->needs(passwordStdin);
    passwordStdin->needs(user);
    noPassword->excludes(user)->excludes(passwordStdin);
    // user is a local pointer and is copied; given and io belong to the caller and are taken by
    // reference. count() tells an empty --user "", which goes through the user name check, from no
    // --user at all.
    return {create, [&given, &io, user] {
                return CreateCommand(
                    {given.dir(), QString::fromLocal8Bit(given.name), given.demo,
                     user->count() > 0 ? std::optional<QString>(QString::fromLocal8Bit(given.userName)) : std::nullopt},
                    io);
            }};
}

std::vector<Command> AddRecordCommands(CLI::App& app, Given& given, ToolIo& io)
{
    CLI::App* import = app.add_subcommand("import", "Add or update stock records from a CSV file, all or none.");
    AddDir(import, given);
    import
        ->add_option("FILE", given.file,
                     "CSV file whose first row names the fields (STOCK_CODE and any others); - for standard input.")
        ->required();

    CLI::App* exportCommand = app.add_subcommand("export", "Write all stock records as CSV.");
    AddDir(exportCommand, given);
    // Without required(), a missing FILE reaches ExportCommand as an empty text.
    exportCommand->add_option("FILE", given.file, "CSV file to write (default: standard output).");

    CLI::App* stock = app.add_subcommand("stock", "Show stock records.");
    AddDir(stock, given);
    stock->add_option("CODE", given.items, "Stock codes to show (default: all).");
    stock->add_flag("--json", given.json, "An array of objects keyed by field name instead of a table.");

    CLI::App* history = app.add_subcommand("history", "Show the stock postings.");
    AddDir(history, given);
    history->add_option("--reference", given.reference, "Only postings whose reference begins with this text.");
    history->add_flag("--json", given.json, "An array of objects keyed by field name instead of a table.");

    CLI::App* set = app.add_subcommand("set", "Change fields of one stock record.");
    AddDir(set, given);
    set->add_option("CODE", given.code, "Stock code of the record.")->required();
    set->add_option("FIELD=VALUE", given.items, "Fields to change, e.g. QTY_IN_STOCK=12 \"DESCRIPTION=Case of 12\".")
        ->required();

    // The lambdas may take given and io by reference, since those outlive this function; a local
    // pointer such as stock captured that way would dangle.
    return {
        {import, [&] { return ImportCommand(given.dir(), QString::fromLocal8Bit(given.file), io); }},
        {exportCommand, [&] { return ExportCommand(given.dir(), QString::fromLocal8Bit(given.file), io); }},
        {stock, [&] { return StockCommand(given.dir(), given.texts(), given.json, io); }},
        {history, [&] { return HistoryCommand(given.dir(), QString::fromLocal8Bit(given.reference), given.json, io); }},
        {set, [&] { return SetCommand(given.dir(), QString::fromLocal8Bit(given.code), given.texts(), io); }},
    };
}

std::vector<Command> AddUserCommands(CLI::App& app, Given& given, ToolIo& io)
{
    CLI::App* users = app.add_subcommand("user", "Add, remove or change the password of a user.");
    // A bare "user" is a usage error; only its subcommands are returned as commands.
    users->require_subcommand(1);
    std::vector<Command> commands;
    for (const auto& [word, action, help] :
         {std::tuple{"add", UserAction::Add, "Add a user."}, std::tuple{"remove", UserAction::Remove, "Remove a user."},
          std::tuple{"passwd", UserAction::ChangePassword, "Change a user's password."}}) {
        CLI::App* sub = users->add_subcommand(word, help);
        AddDir(sub, given);
        sub->add_option("NAME", given.userName, "User name.")->required();
        if (action != UserAction::Remove)
            sub->add_flag("--password-stdin", given.password, "Read the password from standard input (one line).")
                ->required();
        // The action is copied because the loop variable is gone by the time the lambda runs.
        commands.push_back({sub, [&given, &io, userAction = action] {
                                return UserCommand(userAction, given.dir(), QString::fromLocal8Bit(given.userName), io);
                            }});
    }
    return commands;
}

std::vector<Command> AddDataCommands(CLI::App& app, Given& given, ToolIo& io)
{
    CLI::App* check = app.add_subcommand("check", "Run the database's full integrity check (exit 0 sound, 3 damaged).");
    AddDir(check, given);

    CLI::App* generate = app.add_subcommand("generate", "Create synthetic company data for benchmarks.");
    AddDir(generate, given, "Folder for the new company data.");
    // The parser turns away negative numbers; GenerateCommand checks the upper limits and whether
    // the three numbers fit together.
    generate->add_option("--records", given.records, "Number of stock records.")
        ->required()
        ->check(CLI::NonNegativeNumber);
    generate->add_option("--splittable-every", given.splittableEvery, "Every K-th record is splittable (0: none).")
        ->capture_default_str()
        ->check(CLI::NonNegativeNumber);
    generate->add_option("--pairs", given.pairs, "Also post this many split pairs over the splittable records.")
        ->capture_default_str()
        ->check(CLI::NonNegativeNumber);

    return {
        {generate, [&] { return GenerateCommand(given.dir(), given.records, given.splittableEvery, io, given.pairs); }},
        {check, [&] { return CheckCommand(given.dir(), io); }},
    };
}

} // namespace

int RunDataTool(const std::vector<std::string>& arguments, ToolIo& io)
{
    CLI::App app{"The Stock Split store's own tool: company data for the add-on, its tests and its benchmarks.\n"
                 "Exit codes: 0 done, 1 refused, 2 bad usage or input, 3 company data missing, locked, read-only or "
                 "damaged.",
                 "stocksplit-data"};
    app.set_version_flag("--version", "stocksplit-data " + addonlib::VersionText(addonlib::AddOnState{}).toStdString());
    // The parser's errors begin with the program's name as the commands' own do (Fail).
    app.failure_message([](const CLI::App* parsed, const CLI::Error& error) {
        return std::string(kErrorPrefix) + CLI::FailureMessage::simple(parsed, error);
    });
    app.require_subcommand(1);

    Given given;
    // In the order --help lists them.
    std::vector<Command> commands{AddCreate(app, given, io)};
    // The braced list is evaluated from left to right, so the record commands are registered
    // before the user commands.
    for (std::vector<Command> more : {AddRecordCommands(app, given, io), AddUserCommands(app, given, io)})
        commands.insert(commands.end(), more.begin(), more.end());
    const std::vector<Command> data = AddDataCommands(app, given, io);
    commands.insert(commands.end(), data.begin(), data.end());

    // The parser skips the first entry as the program's name. The pointers stay valid because
    // arguments outlives the parse and is not changed.
    std::vector<const char*> argv{"stocksplit-data"};
    for (const std::string& argument : arguments)
        argv.push_back(argument.c_str());
    try {
        app.parse(static_cast<int>(argv.size()), argv.data());
    } catch (const CLI::ParseError& error) {
        // --help and --version also arrive as a ParseError, with the success code, and give
        // kExitDone. The parser's various failure codes all become kExitBadInput.
        const int cliCode = app.exit(error, io.out, io.err);
        return cliCode == static_cast<int>(CLI::ExitCodes::Success) ? int(kExitDone) : int(kExitBadInput);
    }

    for (const Command& command : commands) {
        // Exactly one subcommand is required, so the order of the list does not decide what runs.
        if (command.app->parsed())
            return command.run();
    }
    Fail(io, QStringLiteral("No command was given; see stocksplit-data --help."));
    return kExitBadInput;
}

} // namespace datatool
