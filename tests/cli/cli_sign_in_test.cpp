/*
 * Checks how a command signs in when the company data holds a user with a password. The password
 * reaches the program either as a line of standard input or through the terminal's readSecret
 * callback, and the tests fake both. A sign-in that fails must exit with 3 and leave settings and
 * data as they were; one that works stores the data path and user name for the next run. Most of
 * the runs use split, since a posting would show at once that a command got past the sign-in.
 */
#include "cli_testing.h"

#include "addonlib/lib.h"
#include "addonlib/settings.h"
#include "addonlib/company_paths.h"

namespace {

using cli_testing::CliTest;
using cli_testing::RunCommand;

class SignInTest : public CliTest
{
protected:
    void SetUp() override
    {
        // The company has to exist before a user can be added to it. The tests of the other
        // commands use such a company without signing in; it is the added user that makes a name
        // and password necessary here.
        createCompany();
        testing_support::AddUser(companyPath(), QStringLiteral("MANAGER"), QStringLiteral("s3cret pass"));
    }

    // Nothing of the run may have reached the settings or the company data.
    void expectUntouched()
    {
        // A run that signs in stores this path, and a later test relies on that, so an empty value
        // shows that the refused run never got so far.
        EXPECT_TRUE(addonlib::ReadSetting(addonlib::LastDataPathSetting(), QString()).isEmpty());
        EXPECT_FALSE(addonlib::HasOptionValues(companyPath()));
        EXPECT_TRUE(testing_support::Transactions(companyPath()).empty());
    }
};

TEST_F(SignInTest, WithoutPasswordAndNoTerminalExitsWithThree)
{
    // No terminal is passed, so the run is not interactive, and standard input is empty: there is
    // nowhere to ask for the password. The message must name the option that would supply it.
    const cli_testing::Run run = RunCommand(on({"--user", "MANAGER", "split", "CASE12", "1"}));
    EXPECT_EQ(run.code, 3);
    EXPECT_TRUE(run.out.empty());
    EXPECT_TRUE(run.errText().contains(QStringLiteral("--password-stdin"))) << run.err;
    expectUntouched();
}

TEST_F(SignInTest, WrongPasswordExitsWithThreeAndNeverShowsIt)
{
    const cli_testing::Run run =
        RunCommand(on({"--user", "MANAGER", "--password-stdin", "--json", "split", "CASE12", "1"}), "wrong one\n");
    EXPECT_EQ(run.code, 3);
    EXPECT_TRUE(run.errText().contains(QStringLiteral("password is not right"))) << run.err;
    // The password must not be echoed on either stream. The run uses --json so that the structured
    // output is covered as well.
    EXPECT_FALSE(run.errText().contains(QStringLiteral("wrong one")));
    EXPECT_FALSE(run.outText().contains(QStringLiteral("wrong one")));
    expectUntouched();
}

TEST_F(SignInTest, PasswordFromStandardInputSignsInAndIsRemembered)
{
    // The name is typed in lower case and the user is stored as MANAGER, so names match without
    // regard to case. The line ends in CR LF; if the CR were kept, it would count as part of the
    // password and the sign-in would fail.
    const cli_testing::Run run =
        RunCommand(on({"--user", "manager", "--password-stdin", "split", "CASE12", "1"}), "s3cret pass\r\n");
    ASSERT_EQ(run.code, 0) << run.err;
    const std::vector<testing_support::TranRow> posted = testing_support::Transactions(companyPath());
    ASSERT_EQ(posted.size(), 2u);
    EXPECT_EQ(posted[0].userName.toUpper(), QStringLiteral("MANAGER"));
    // The run shares this process and its global Lib() with the test, so a password left behind
    // there can be seen from here.
    EXPECT_TRUE(addonlib::Lib().UserPassword.isEmpty());

    // The user name becomes the last one used, the password does not go anywhere.
    EXPECT_EQ(addonlib::ReadSetting(addonlib::LastUserNameSetting(), QString()), QStringLiteral("manager"));
    // Neither --data nor --user is given: both must come from the settings the first run stored.
    // The password has to be supplied again.
    const cli_testing::Run again = RunCommand({"--password-stdin", "products", "BOX6"}, "s3cret pass\n");
    EXPECT_EQ(again.code, 0) << again.err;
}

// Given --password-stdin at a terminal, the program says what it waits for rather than wait in silence.
TEST_F(SignInTest, PasswordStdinAtATerminalSaysThePasswordIsRead)
{
    std::vector<std::string> prompts;
    const cli_testing::Terminal terminal{true, [&](const std::string& prompt) -> std::optional<std::string> {
                                             prompts.push_back(prompt);
                                             return std::string("s3cret pass");
                                         }};
    // Standard input is left empty, so the sign-in can succeed only with the password that
    // readSecret returns.
    const cli_testing::Run run = RunCommand(on({"--user", "manager", "--password-stdin", "products"}), {}, terminal);
    ASSERT_EQ(run.code, 0) << run.err;
    EXPECT_EQ(prompts, std::vector<std::string>{"Password for manager: "});
}

TEST_F(SignInTest, TerminalAsksForTheUserNameAndThePasswordWithoutEcho)
{
    std::vector<std::string> prompts;
    const cli_testing::Terminal terminal{true, [&](const std::string& prompt) -> std::optional<std::string> {
                                             prompts.push_back(prompt);
                                             return std::string("s3cret pass");
                                         }};
    // The two answers take different ways: the name is read as a line of standard input, the
    // password through readSecret. The password prompt then repeats the name as it was typed, not
    // as it is stored.
    const cli_testing::Run run = RunCommand(on({"products"}), "Manager\n", terminal);
    ASSERT_EQ(run.code, 0) << run.err;
    EXPECT_TRUE(run.errText().startsWith(QStringLiteral("User name: "))) << run.err;
    EXPECT_EQ(prompts, std::vector<std::string>{"Password for Manager: "});

    // A terminal that gives no password (end of input) does not sign in.
    const cli_testing::Terminal silent{true, [](const std::string&) { return std::optional<std::string>(); }};
    EXPECT_EQ(RunCommand(on({"--user", "MANAGER", "products"}), {}, silent).code, 3);
}

} // namespace
