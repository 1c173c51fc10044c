#include "addonlib/progress_steps.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace {

class ValuesShown : public addonlib::ProgressReporter
{
public:
    void showStatus(const QString&) override {}
    void setProgressValue(int value) override { values.push_back(value); }
    std::vector<int> values;
};

class ProgressStepsTest : public ::testing::TestWithParam<int>
{
};

// Every value the bar would show differently is passed on, and no other: the value that reaches each thousandth of
// the maximum, the maximum itself among them; below 1,000 that is every value.
TEST_P(ProgressStepsTest, PassesOnTheFirstValueOfEachThousandth)
{
    const int maximum = GetParam();
    ValuesShown shown;
    addonlib::ProgressSteps progress(shown, maximum);
    for (int value = 1; value <= maximum; ++value)
        progress.set(value);

    std::vector<int> expected;
    std::int64_t lastStep = 0;
    for (int value = 1; value <= maximum; ++value) {
        const std::int64_t step = static_cast<std::int64_t>(value) * 1000 / maximum;
        if (step != lastStep)
            expected.push_back(value);
        lastStep = step;
    }
    if (maximum < 1000) {
        ASSERT_EQ(expected.size(), static_cast<std::size_t>(maximum));
    }
    EXPECT_EQ(shown.values, expected);
    ASSERT_FALSE(shown.values.empty());
    EXPECT_EQ(shown.values.back(), maximum);
}

INSTANTIATE_TEST_SUITE_P(Maximums, ProgressStepsTest, ::testing::Values(1, 3, 999, 1000, 1001, 2500, 1'000'000));

TEST(ProgressSteps, AValueShownOutOfTurnMovesTheNextStepOn)
{
    ValuesShown shown;
    addonlib::ProgressSteps progress(shown, 10'000);
    progress.set(5);  // below the first step
    progress.show(5); // shown whatever its step, as after a posting
    progress.set(10); // the first step
    progress.set(19);
    progress.set(20);
    EXPECT_EQ(shown.values, (std::vector<int>{5, 10, 20}));
}

TEST(ProgressSteps, NoMaximumPassesEveryValueOn)
{
    ValuesShown shown;
    addonlib::ProgressSteps progress(shown, 0);
    progress.set(1);
    progress.set(2);
    EXPECT_EQ(shown.values, (std::vector<int>{1, 2}));
}

} // namespace
