// vemtari calc: frame-exact arithmetic, run as a user runs it and, for sweeps, through the
// expression reader directly against the library's own timecode writer and reader.
#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <vemtari/TimecodeFormat.h>

#include <vemtari/conform/Expression.h>
#include "ToolRunner.h"
#include "Conform.h"

namespace vemtari::cli::test {
namespace {

// One expression and the one line calc must print for it. The result is written in mMode too,
// unless mOptions names another mode with --to.
struct CalcCase {
    const char* mMode;
    const char* mExpression;
    // Without the line feed that ends the tool's output; ExpectResults adds it before comparing,
    // so a row must not carry its own.
    const char* mResult;
    // Each option and its value are separate elements, as in {"--to", "24"}. The empty default
    // lets a row stop after three strings.
    std::vector<std::string> mOptions = {};
};

// Runs the tool once per row. The checks are EXPECT, so a failed row is reported and the rows
// after it still run; inGroup only labels the messages.
void ExpectResults(const char* inGroup, const std::vector<CalcCase>& inCases) {
    for (const CalcCase& c : inCases) {
        std::vector<std::string> arguments = {"calc", "--mode", c.mMode};
        arguments.insert(arguments.end(), c.mOptions.begin(), c.mOptions.end());
        // Ends the options, so that an expression starting with a sign, such as "-7 / 2", is not
        // taken for one.
        arguments.push_back("--");
        arguments.push_back(c.mExpression);
        const ToolResult result = RunTool(arguments);
        EXPECT_EQ(result.mStatus, 0) << inGroup << ": " << c.mExpression << "\n" << result.mErr;
        EXPECT_EQ(result.mOut, std::string(c.mResult) + "\n") << inGroup << ": " << c.mExpression << " in " << c.mMode;
        // A warning fails the row even when the status is 0. A row with --to must therefore give a
        // time: a plain number with --to prints a warning, as JsonAndJoinedWords shows.
        EXPECT_EQ(result.mErr, "") << c.mExpression;
    }
}

// Drop-frame leaves out ;00 and ;01 at every minute but the tenth: 10 minutes are 17982
// frames, so 2 frames before 00;10;00;00 is 00;09;59;28, and 1 frame before 00;01;00;02
// is 00;00;59;29.
TEST(Calc, DropFrameDurations) {
    // The 59.94df row leaves out four labels a minute, not two: 00;01;00;04 is frame 3600, and the
    // frame before it, 3599, is 00;00;59;59.
    ExpectResults("drop-frame", {
                                    {"29.97df", "00;10;00;00 - 00;00;00;02", "00;09;59;28"},
                                    {"29.97df", "00;01;00;02 - 1", "00;00;59;29"},
                                    {"29.97df", "00;00;59;29 + 00;00;00;01", "00;01;00;02"},
                                    {"29.97df", "01;00;00;00 - 00;00;00;00", "01;00;00;00"},
                                    // An out point minus an in point: 1800 frames, which drop-frame labels 00;01;00;02.
                                    {"29.97df", "01;01;00;02 - 01;00;00;00", "00;01;00;02"},
                                    {"59.94df", "00;01;00;04 - 1", "00;00;59;59"},
                                });
}

TEST(Calc, ArithmeticRules) {
    // Timecodes count as frames, 25 to the second here. The first row is 25 + 10 * 2 = 45 frames,
    // or 00:00:01:20; with the parentheses it is 35 * 2 = 70, or 00:00:02:20. A leading minus
    // binds to its operand alone, so -25 + 5 gives -20 and not -30.
    ExpectResults("precedence and signs", {
                                              {"25", "00:00:01:00 + 00:00:00:10 * 2", "00:00:01:20"},
                                              {"25", "(00:00:01:00 + 00:00:00:10) * 2", "00:00:02:20"},
                                              {"25", "2 * 00:00:01:00", "00:00:02:00"},
                                              {"25", "-00:00:01:00 + 00:00:00:05", "-00:00:00:20"},
                                              {"25", "- ( - 00:00:01:00 )", "00:00:01:00"},
                                              {"25", "00:00:00:00 - 00:00:01:00", "-00:00:01:00"},
                                              {"25", "1 + 2 * 3", "7"},
                                          });
    // The division is done on whole frames and the remainder is lost: 1440 / 7 is 205 frames,
    // which is 8 seconds and 13 frames at 24. The negative rows tell truncation from rounding
    // down, which would make -7 / 2 equal -4.
    ExpectResults("division truncates toward zero", {
                                                        {"25", "00:00:01:00 / 3", "00:00:00:08"},
                                                        {"25", "-00:00:01:00 / 3", "-00:00:00:08"},
                                                        {"25", "-7 / 2", "-3"},
                                                        {"24", "00:01:00:00 / 7", "00:00:08:13"},
                                                    });
    // Results are durations, not times of day, so hours do not wrap at 24 and may take three
    // digits when read.
    ExpectResults("durations past a day", {
                                              {"25", "23:00:00:00 + 02:00:00:00", "25:00:00:00"},
                                              {"24", "100:00:00:00 - 1", "99:59:59:23"},
                                          });
    // --to converts the time, not the label. 01:00:00:00 at 23.976 is 86400 frames lasting 3603.6
    // seconds, which is 86486.4 frames at 24 and is written as 86486, or 01:00:03:14. The same
    // label at 29.97ndf also lasts 3603.6 seconds, exactly 90090 frames at 25, or 01:00:03:15.
    ExpectResults("another mode", {
                                      {"29.97df", "00;10;00;00", "17982", {"--to", "frames@29.97"}},
                                      {"23.976", "01:00:00:00", "01:00:03:14", {"--to", "24"}},
                                      {"25", "00:00:00:01", "1/25", {"--to", "seconds"}},
                                      {"29.97ndf", "00:00:00:00 - 01:00:00:00", "-01:00:03:15", {"--to", "25"}},
                                  });
}

// An expression calc must refuse. The exit status is no field because each loop over these cases
// expects 1.
struct FailureCase {
    const char* mMode;
    const char* mExpression;
    const char* mError;  // a part of the one error line, column included
};

// Columns count from 1. A bad timecode is reported at the field that is wrong (column 10 is the
// frames of 00;01;00;01), a failed operation at its operator, and a missing operand one past the
// end of the text.
TEST(Calc, ErrorsNameTheColumn) {
    // The error expected at column 65 fixes the limit: 64 open parentheses are accepted and the
    // next is refused, before the missing closing ones matter. The string is a named local because
    // its row keeps only the pointer from c_str().
    const std::string deep(70, '(');
    const FailureCase cases[] = {
        {"29.97df", "00;01;00;01 + 1", "column 10: '00;01;00;01' is not 29.97df timecode"},
        {"25", "00:00:00:25 + 1", "column 10: '00:00:00:25' is not 25 timecode"},
        {"25", "00:61:00:00", "column 4: '00:61:00:00'"},
        {"25", "1 +", "column 4: a timecode, a number"},
        {"25", "1 2", "column 3: '2': an operator"},
        {"25", "(1 + 2", "column 1: '(': this \"(\" is not closed"},
        {"25", "1 + 2)", "column 6: ')': this \")\" closes nothing"},
        {"25", "1 % 2", "column 3: '%'"},
        {"25", "00:00:01:00 * 00:00:01:00", "column 13: '*': a timecode is multiplied or divided only by a whole"},
        {"25", "00:00:01:00 / 00:00:00:01", "column 13: '/': a timecode is multiplied"},
        {"25", "5 / 00:00:00:01", "column 3: '/': a number cannot be divided by a timecode"},
        {"25", "00:00:01:00 / (1 - 1)", "column 13: division by zero"},
        {"25", "99999999999999999999", "column 1: '9': the number is beyond 64 bits"},
        {"25", "9223372036854775807 + 1", "column 21: the result is beyond 64 bits"},
        {"25", "-9223372036854775807 - 2", "column 22: the result is beyond 64 bits"},
        {"25", "3037000500 * 3037000500", "column 12: the result is beyond 64 bits"},
        // 907776000 frames at 25 are beyond 64-bit ticks (about 420 days).
        {"25", "00:00:00:01 * 907776000", "column 13: the result is beyond 64 bits, or a time beyond what ticks hold"},
        {"25", deep.c_str(), "column 65: '(': parentheses and signs are nested too deeply"},
    };
    for (const FailureCase& c : cases) {
        const ToolResult result = RunTool({"calc", "--mode", c.mMode, "--", c.mExpression});
        EXPECT_EQ(result.mStatus, 1) << c.mExpression;
        // A refused expression leaves standard output empty, so a caller reading it cannot mistake
        // part of an answer for a result.
        EXPECT_EQ(result.mOut, "") << c.mExpression;
        const std::vector<std::string> lines = result.ErrLines();
        // ASSERT, because lines[0] is read next and would not exist if the tool had printed
        // nothing.
        ASSERT_EQ(lines.size(), 1u) << c.mExpression << "\n" << result.mErr;
        EXPECT_NE(lines[0].find("vemtari: error: expression: " + std::string(c.mError)), std::string::npos)
            << c.mExpression << "\n"
            << lines[0];
    }
}

// Every 64-bit number is a result, -2^63 included, and its text reads back; only what
// leaves 64 bits from there is refused: its negation, its division by -1, one less.
TEST(Calc, TheSmallest64BitNumber) {
    // 2^63 does not fit a signed 64-bit number but -2^63 does, so the sign has to be taken
    // together with the digits. The row with three signs comes to a minus and is accepted, though
    // negating -2^63 one step at a time would overflow.
    ExpectResults("-2^63 is a result", {
                                           {"25", "-9223372036854775807 - 1", "-9223372036854775808"},
                                           {"25", "-9223372036854775808", "-9223372036854775808"},
                                           {"25", "- 9223372036854775808 + 1", "-9223372036854775807"},
                                           {"25", "-(9223372036854775807) - 1", "-9223372036854775808"},
                                           {"25", "-4611686018427387904 * 2", "-9223372036854775808"},
                                           {"25", "(-9223372036854775808) / 2", "-4611686018427387904"},
                                           {"25", "- - -9223372036854775808", "-9223372036854775808"},
                                           {"25", "-9223372036854775808 + 9223372036854775807", "-1"},
                                       });
    // Operations are reported at the operator or sign that overflows, literals at their first
    // digit. Dividing -2^63 by -1 needs a check of its own: the quotient 2^63 does not fit, and in
    // C++ that division is undefined. A parenthesis separates a sign from the digits, so
    // -(9223372036854775808) is refused although its value would fit.
    const FailureCase beyond[] = {
        {"25", "-9223372036854775808 - 1", "column 22: the result is beyond 64 bits"},
        {"25", "-(-9223372036854775807 - 1)", "column 1: the result is beyond 64 bits"},
        {"25", "1 + -(-9223372036854775808)", "column 5: the result is beyond 64 bits"},
        {"25", "-9223372036854775808 / -1", "column 22: the result is beyond 64 bits"},
        {"25", "-9223372036854775808 * -1", "column 22: the result is beyond 64 bits"},
        // Its magnitude alone is no 64-bit number, nor under two signs.
        {"25", "9223372036854775808", "column 1: '9': the number is beyond 64 bits"},
        {"25", "- -9223372036854775808", "column 4: '9': the number is beyond 64 bits"},
        {"25", "-(9223372036854775808)", "column 3: '9': the number is beyond 64 bits"},
    };
    for (const FailureCase& c : beyond) {
        const ToolResult result = RunTool({"calc", "--mode", c.mMode, "--", c.mExpression});
        EXPECT_EQ(result.mStatus, 1) << c.mExpression;
        EXPECT_NE(result.mErr.find("vemtari: error: expression: " + std::string(c.mError)), std::string::npos)
            << c.mExpression << "\n"
            << result.mErr;
    }
    // Through the reader: the text of every extreme reads back as the same number.
    const TimecodeFormat& format = *FindTimecodeFormat("25");
    for (const std::int64_t value : {INT64_MIN, INT64_MIN + 1, std::int64_t{-1}, INT64_MAX}) {
        // The false makes the value a plain number, so its text is digits rather than a timecode,
        // and reading it back must leave mIsTime false.
        const std::string text = ExpressionResultText(ExpressionResult{value, false}, format);
        const ExpressionResult again = EvaluateExpression(text, format);
        ASSERT_TRUE(again) << text;
        EXPECT_EQ(again.mValue, value) << text;
        EXPECT_FALSE(again.mIsTime) << text;
    }
}

// A bad command line exits with 2, where an expression that fails exits with 1. The rows are a
// missing --mode, three modes calc does not count in, a missing expression and an unknown --to.
TEST(Calc, BadCommandLines) {
    const std::vector<std::vector<std::string>> cases = {
        {"calc", "1 + 1"},
        {"calc", "--mode", "frames@25", "1"},
        {"calc", "--mode", "seconds", "1"},
        {"calc", "--mode", "feet35@24", "1"},
        {"calc", "--mode", "25"},
        {"calc", "--mode", "25", "--to", "nonsense", "1"},
    };
    for (const auto& arguments : cases) {
        const ToolResult result = RunTool(arguments);
        EXPECT_EQ(result.mStatus, 2) << arguments[1] << " " << arguments.back() << "\n" << result.mErr;
        EXPECT_EQ(result.ErrLines().size(), 1u) << result.mErr;
    }
}

TEST(Calc, JsonAndJoinedWords) {
    // The expression comes as three arguments, which calc joins with single spaces. The lone "-"
    // is read as a word of the expression, not as an option.
    const ToolResult result = RunTool({"calc", "--mode", "29.97df", "--json", "00;10;00;00", "-", "00;00;00;02"});
    ASSERT_EQ(result.mStatus, 0) << result.mErr;
    const auto json = ParseJson(result.mOut);
    EXPECT_EQ(json.get<std::string>("expression"), "00;10;00;00 - 00;00;00;02");
    EXPECT_EQ(json.get<std::string>("kind"), "time");
    EXPECT_EQ(JsonInt(json, "frames"), 17980);
    EXPECT_EQ(json.get<std::string>("result"), "00;09;59;28");
    // A frame of 29.97 lasts 8475667200 ticks, already more than 32 bits hold, hence the 64-bit
    // product.
    EXPECT_EQ(JsonInt(json, "ticks"), 17980 * std::int64_t{8475667200});

    // A number has no mode to be written in: --to is told to have nothing to do.
    const ToolResult number = RunTool({"calc", "--mode", "25", "--to", "24", "3 * 4"});
    // The warning goes to standard error only: the status stays 0 and standard output holds just
    // the result.
    EXPECT_EQ(number.mStatus, 0);
    EXPECT_EQ(number.mOut, "12\n");
    EXPECT_NE(number.mErr.find("warning: the result is a number, not a time"), std::string::npos) << number.mErr;
}

// Through the reader directly: for points across a day and beyond in every timecode format
// with hours, "A - B" is the difference of their frames, "B + (A - B)" is A again, and every
// result's text reads back as the same result.
TEST(Calc, DifferencesAgreeWithTheLibraryLabels) {
    // Counts the pairs compared, so the test cannot pass by skipping every format.
    int checked = 0;
    for (const TimecodeFormat& row : TimecodeFormats()) {
        if (row.mForm != TimecodeForm::kTimecode || row.CountsCallersRate()) continue;
        // The same format writes the texts and reads them back; using row for one of the two could
        // compare different modes.
        const TimecodeFormat format = ExpressionFormat(row);
        const std::int64_t day = format.LabelsPerDay();
        // Runs over two days, so half of the points lie past 24 hours. The step grows with the
        // day, which gives about 194 points per format whatever its rate.
        for (std::int64_t a = 0; a < 2 * day; a += day / 97 + 7) {
            // Scatters b over a little more than a day, so differences of both signs occur. At 25
            // a day has 2160000 labels: the second a is 22275, its b is 1434672, and the
            // difference is -1412397.
            const std::int64_t b = (a * 7919) % (day + 13);
            ExpressionResult pointA{a, true};
            ExpressionResult pointB{b, true};
            const std::string textA = ExpressionResultText(pointA, format);
            const std::string textB = ExpressionResultText(pointB, format);
            const ExpressionResult difference = EvaluateExpression(textA + " - " + textB, format);
            ASSERT_TRUE(difference) << row.mName << ": " << textA << " - " << textB;
            EXPECT_EQ(difference.mValue, a - b) << row.mName << ": " << textA << " - " << textB;
            EXPECT_TRUE(difference.mIsTime);
            const std::string differenceText = ExpressionResultText(difference, format);
            // The parentheses keep the difference one operand with its own sign, as its text
            // begins with a minus whenever b is greater than a.
            const ExpressionResult sum = EvaluateExpression(textB + " + (" + differenceText + ")", format);
            ASSERT_TRUE(sum) << row.mName << ": " << textB << " + (" << differenceText << ")";
            EXPECT_EQ(sum.mValue, a) << row.mName;
            EXPECT_EQ(ExpressionResultText(sum, format), textA) << row.mName;
            ++checked;
        }
    }
    // The step is longer than a 97th of a day, so a format adds at most 194 pairs. Five formats
    // reach only 970, so passing takes at least six.
    EXPECT_GT(checked, 1000);
}

// Rational seconds at a rate are a mode calc counts in; every timeline form is a mode it
// writes in. 1001/30000s is one frame of 29.97: 30 of them and 2 frames more are 32 frames.
TEST(Calc, TimelineForms) {
    // The closing s marks a time: in 1001/30000s the slash belongs to the literal, while in 10/2
    // it divides two numbers and gives 5. In the last row 2s is 50 frames and 51/25s is 51, which
    // leaves -1 frame.
    ExpectResults("rational seconds", {
                                          {"rational@29.97", "1001/30000s * 30 + 2", "32032/30000s"},
                                          {"rational@29.97", "10/2", "5"},
                                          {"rational@25", "2s - 51/25s", "-1/25s"},
                                      });
    const ToolResult fcp7 = RunTool({"calc", "--mode", "25", "--to", "fcp7@25", "01:00:00:00"});
    EXPECT_EQ(fcp7.mOut, "90000\n") << fcp7.mErr;
    // One second before zero is -25 frames, a time calc can hold but refuses to write as fcp7@25.
    const ToolResult before = RunTool({"calc", "--mode", "25", "--to", "fcp7@25", "0 - 00:00:01:00"});
    EXPECT_NE(before.mStatus, 0);
    // fcp7@25 writes a time as a bare integer, like the 90000 above, so an operand such as 1 could
    // be a time or a number. The form is accepted after --to but not as the mode to count in.
    const ToolResult counting = RunTool({"calc", "--mode", "fcp7@25", "1 + 2"});
    EXPECT_NE(counting.mErr.find("cannot be told from calc's numbers"), std::string::npos) << counting.mErr;
}

}  // namespace
}  // namespace vemtari::cli::test
