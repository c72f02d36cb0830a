// The modes an expression counts in, and a time result written in another mode.
#include <string>

#include <gtest/gtest.h>

#include <vemtari/TimecodeFormat.h>

#include <vemtari/conform/Expression.h>
#include <vemtari/conform/TimeText.h>

#include "EdlTestSupport.h"

namespace vemtari::conform::test {
namespace {

TEST(ExpressionModes, HoursMinutesSecondsAndALastField) {
    struct Case {
        const char* mMode;
        bool mCounts;
    };
    const Case cases[] = {
        {"25", true},
        {"29.97df", true},
        {"119.88ndf", true},
        {"samples@48000", true},
        {"frames@25", false},
        {"feet35@24", false},
        {"seconds", false},
        {"ticks", false},
        {"s12m:29.97df", false},
        {"rational@29.97", true},
        {"rational", false},
        {"otio@24", false},
        {"fcp7@30ntsc", false},
    };
    for (const Case& c : cases) {
        const TimeMode mode = Mode(c.mMode);
        EXPECT_EQ(IsExpressionMode(mode), c.mCounts) << c.mMode;
        if (!IsExpressionMode(mode)) continue;
        // What the mode counts in is what its expressions are read in.
        const ExpressionResult one = EvaluateExpression(mode.Example() + " + 1", mode);
        EXPECT_TRUE(one) << c.mMode;
        EXPECT_TRUE(one.mIsTime);
    }
}

// A time written in another mode is the frame of that mode its time falls in, truncated
// toward zero on both sides of zero, with hours past a day; a number is written as itself.
TEST(ExpressionModes, TimeResultInAnotherMode) {
    const char* const expressions[] = {"01:00:00:00", "00:00:00:00 - 01:00:00:01", "30:00:00:07", "1", "0 - 1"};
    for (const char* from : {"29.97ndf", "23.976", "25"}) {
        const TimeMode source = Mode(from);
        for (const char* to : {"25", "29.97df", "24", "frames@30", "seconds"}) {
            const TimeMode target = Mode(to);
            for (const char* text : expressions) {
                const ExpressionResult result = EvaluateExpression(text, source.mFormat);
                ASSERT_TRUE(result) << text;
                const std::string written = ExpressionResultTextIn(result, source.mFormat, target);
                if (!result.mIsTime) {
                    EXPECT_EQ(written, ExpressionResultText(result, source.mFormat));
                    continue;
                }
                const TickTime time(result.mValue, source.mFormat.GetFrameRate());
                TimeMode linear = target;
                if (linear.IsTimecode()) linear.mFormat = linear.mFormat.WithDays(TimecodeDays::kLinear);
                const TickTime back = ReadTime(written, linear, 0);
                if (target.IsTimecode()) {
                    // Toward zero: the time's frame, the one nearer zero when it falls between two.
                    EXPECT_EQ(back.GetTicks() / target.mFrameRate.GetTicksPerFrame(),
                              time.GetTicks() / target.mFrameRate.GetTicksPerFrame())
                        << text << " in " << from << " as " << to << ": " << written;
                } else {
                    EXPECT_EQ(back, time) << written;
                }
            }
        }
    }
}

}  // namespace
}  // namespace vemtari::conform::test
