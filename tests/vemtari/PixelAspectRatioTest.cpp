// Pixel aspect ratios: stored integers, tolerant comparison and order, the decimal value
// with its reports, the display text through all three outputs, legacy correction and
// the square-pixel conversions.
#include <vemtari/PixelAspectRatio.h>

#include <orlisk/String.h>

#include <gtest/gtest.h>

#include <cfloat>
#include <cstdint>
#include <cstdlib>
#include <iomanip>
#include <limits>
#include <locale>
#include <sstream>
#include <string>
#include <type_traits>
#include <vector>

#include "ReportCapture.h"

namespace vemtari {
namespace {

using orlisk::geom::PointT;
using orlisk::geom::RectT;
using Point = PointT<std::int32_t>;
using Rect = RectT<std::int32_t>;
using Kind = orlisk::debug::Report::Kind;

// Compares a small ratio type and its free functions with tables of worked values, one loop per
// table. A ReportCapture opened at the start of a test collects the assertions raised while it
// lives, so the test can demand either silence or an exact list of reports. The tolerant equality
// comes first because later parts lean on it: order, the number of fraction digits and legacy
// correction all depend on which ratios count as equal. Since that equality hides differences in
// the stored integers, tests that care about them read numerator and denominator separately. The
// static checks settle size and default value at compile time.
static_assert(std::is_trivially_copyable_v<PixelAspectRatio>);
// Two 32-bit words with no padding. A cached decimal value or a virtual function would change the
// size and stop the build here.
static_assert(sizeof(PixelAspectRatio) == 2 * sizeof(std::uint32_t));
// A default ratio is 1/1, so it means square pixels and is not a placeholder with numerator 0.
static_assert(PixelAspectRatio().GetNumerator() == 1 && PixelAspectRatio().GetDenominator() == 1);
static_assert(PixelAspectRatio(1920, 1440) == PixelAspectRatio(4, 3), "== is usable in constant expressions");

// Failure messages use the stored integers and not the ratio's own stream output. That output
// takes the decimal value, which would add reports to a live capture for 0/2 or 5/0, and it would
// show 1920/1440 and 4/3 as the same text.
std::string Text(const PixelAspectRatio& inRatio) {
    std::ostringstream out;
    out << inRatio.GetNumerator() << "/" << inRatio.GetDenominator();
    return out.str();
}

// Converts to UTF-8 and copies the bytes into a std::string, so 16-bit text can be compared with
// plain literals and printed by the test framework.
std::string Narrow(const orlisk::UTF16String& inText) {
    const orlisk::UTF8String utf8 = orlisk::utility::UTF16to8(inText);
    return std::string(utf8.begin(), utf8.end());
}

struct NamedConstant {
    // Points at the library's constant itself, so the checks read that object and not a copy made
    // when the table was set up.
    const PixelAspectRatio* ratio;
    const char* name;
    std::uint32_t numerator;
    std::uint32_t denominator;
};

// The integers are part of the interface: never reduced.
const NamedConstant kNamedConstants[] = {
    {&kPixelAspectRatio_Unknown, "Unknown", 0, 2},
    {&kPixelAspectRatio_Any, "Any", 0, 1},
    {&kPixelAspectRatio_Square, "Square", 1, 1},
    {&kPixelAspectRatio_DVNTSC_Incorrect, "DVNTSC_Incorrect", 648, 720},
    {&kPixelAspectRatio_DVNTSCWide_Incorrect, "DVNTSCWide_Incorrect", 864, 720},
    {&kPixelAspectRatio_DVPAL_Incorrect, "DVPAL_Incorrect", 768, 720},
    {&kPixelAspectRatio_DVPAL_TooPrecise, "DVPAL_TooPrecise", 59, 54},
    {&kPixelAspectRatio_DVPALWide_Incorrect, "DVPALWide_Incorrect", 1024, 720},
    {&kPixelAspectRatio_DVNTSC, "DVNTSC", 10, 11},
    {&kPixelAspectRatio_DVNTSCWide, "DVNTSCWide", 40, 33},
    {&kPixelAspectRatio_DVPAL, "DVPAL", 768, 702},
    {&kPixelAspectRatio_DVPALWide, "DVPALWide", 1024, 702},
    {&kPixelAspectRatio_Anamorphic, "Anamorphic", 2, 1},
    {&kPixelAspectRatio_HDAnamorphic1080, "HDAnamorphic1080", 1920, 1440},
    {&kPixelAspectRatio_DVCProHD, "DVCProHD", 3, 2},
};

// The integers are compared one by one because == would accept a reduced ratio: 648/720 and 9/10
// are equal by value.
TEST(PixelAspectRatio, KeepsItsIntegersUnreduced) {
    PixelAspectRatio ratio(648, 720);
    std::uint32_t numerator = 0;
    std::uint32_t denominator = 0;
    ratio.GetValue(numerator, denominator);
    EXPECT_EQ(numerator, 648u);
    EXPECT_EQ(denominator, 720u);

    // The setter takes a zero denominator as it is. Nothing is clamped or replaced, so the
    // functions that divide have to deal with it themselves.
    ratio.SetValue(5, 0);
    EXPECT_EQ(ratio.GetNumerator(), 5u);
    EXPECT_EQ(ratio.GetDenominator(), 0u);

    for (const NamedConstant& named : kNamedConstants) {
        EXPECT_EQ(named.ratio->GetNumerator(), named.numerator) << named.name;
        EXPECT_EQ(named.ratio->GetDenominator(), named.denominator) << named.name;
    }
}

// Equality ---------------------------------------------------------------------------------
// Placeholders (numerator 0) first, then zero denominators, then values within 0.001.

struct EqualityCase {
    PixelAspectRatio lhs;
    PixelAspectRatio rhs;
    // The expected answer for both operand orders; the test swaps the sides itself, so a pair
    // needs one row.
    bool equal;
};

// The rules apply in this order, and the first that fits decides: 0/0 against 0/3 is equal by its
// numerators although just one denominator is zero. Equality is not transitive: 10933/10000 is
// 1.0933, within 0.001 of both 59/54 (1.092593) and 768/702 (1.094017), yet those two differ from
// each other. Such ratios must not be used as keys where equal items have to form groups.
const EqualityCase kEqualityCases[] = {
    // Numerator 0: only the numerators count.
    {{0, 2}, {0, 1}, true},
    {{0, 5}, {0, 7}, true},
    {{0, 0}, {0, 3}, true},
    {{0, 1}, {1, 1}, false},
    {{0, 1}, {1, 0}, false},
    // A zero denominator: only the denominators count.
    {{3, 0}, {5, 0}, true},
    {{3, 0}, {3, 1}, false},
    {{1, 1}, {7, 0}, false},
    // Decimal values, strictly within 0.001.
    {{1000, 1001}, {1, 1}, true},  // 0.000999 apart
    {{1920, 1440}, {4, 3}, true},
    {{648, 720}, {9, 10}, true},
    {{10, 11}, {648, 720}, false},     // 0.00909 apart
    {{768, 702}, {59, 54}, false},     // 0.001425 apart
    {{10933, 10000}, {59, 54}, true},  // 0.000707 apart
    {{10933, 10000}, {768, 702}, true},
    {{1001, 1000}, {1, 1}, true},  // 0.001 apart in decimal, a hair less in binary
    {{999, 1000}, {1, 1}, false},  // 0.001 apart in decimal, a hair more in binary
    {{2, 1}, {4, 2}, true},
};

TEST(PixelAspectRatio, EqualityIsTolerantAndSymmetric) {
    test::ReportCapture capture;
    for (const EqualityCase& c : kEqualityCases) {
        EXPECT_EQ(c.lhs == c.rhs, c.equal) << Text(c.lhs) << " == " << Text(c.rhs);
        // The swapped comparison catches a rule that looks at one side only, such as testing just
        // the left numerator for zero.
        EXPECT_EQ(c.rhs == c.lhs, c.equal) << Text(c.rhs) << " == " << Text(c.lhs);
        EXPECT_EQ(c.lhs != c.rhs, !c.equal) << Text(c.lhs) << " != " << Text(c.rhs);
    }
    EXPECT_EQ(capture.Count(), 0u) << "equality never takes a decimal value that reports";
}

// Order ------------------------------------------------------------------------------------

struct OrderCase {
    PixelAspectRatio lhs;
    PixelAspectRatio rhs;
    // At most one of the two flags is true. Both are false for a pair that is equal by tolerance.
    bool less;
    bool greater;
};

// 59/54 and 768/702 are 0.001425 apart, just outside the tolerance, so they still have an order.
// 1000/1001 is below 1 as a number but within 0.001 of it, so neither side is less.
const OrderCase kOrderCases[] = {
    {kPixelAspectRatio_Square, kPixelAspectRatio_Anamorphic, true, false},
    {kPixelAspectRatio_DVNTSC, kPixelAspectRatio_Square, true, false},
    {kPixelAspectRatio_DVPAL_TooPrecise, kPixelAspectRatio_DVPAL, true, false},
    {kPixelAspectRatio_HDAnamorphic1080, kPixelAspectRatio_DVCProHD, true, false},
    {{1000, 1001}, {1, 1}, false, false},  // equal by tolerance: neither less nor greater
    {{4, 3}, {1920, 1440}, false, false},
};

TEST(PixelAspectRatio, OrdersByValueExceptWhenEqual) {
    test::ReportCapture capture;
    for (const OrderCase& c : kOrderCases) {
        // Taken from the operator and not from a column, which ties <= and >= to the same
        // tolerance as ==. If they compared decimal values directly, 1000/1001 >= 1/1 would come
        // out false.
        const bool equal = c.lhs == c.rhs;
        EXPECT_EQ(c.lhs < c.rhs, c.less) << Text(c.lhs) << " < " << Text(c.rhs);
        EXPECT_EQ(c.lhs > c.rhs, c.greater) << Text(c.lhs) << " > " << Text(c.rhs);
        // Swapping the operands must turn less into greater, so both operators have to share one
        // rule.
        EXPECT_EQ(c.rhs > c.lhs, c.less) << Text(c.rhs) << " > " << Text(c.lhs);
        EXPECT_EQ(c.rhs < c.lhs, c.greater) << Text(c.rhs) << " < " << Text(c.lhs);
        EXPECT_EQ(c.lhs <= c.rhs, equal || c.less) << Text(c.lhs) << " <= " << Text(c.rhs);
        EXPECT_EQ(c.lhs >= c.rhs, equal || c.greater) << Text(c.lhs) << " >= " << Text(c.rhs);
    }
    // The loop tries >= with the table's left side first. These two lines fix the answer in both
    // directions for one clearly unequal pair, 2/1 and 1/1.
    EXPECT_TRUE(kPixelAspectRatio_Anamorphic >= kPixelAspectRatio_Square);
    EXPECT_FALSE(kPixelAspectRatio_Square >= kPixelAspectRatio_Anamorphic);
    EXPECT_EQ(capture.Count(), 0u);
}

TEST(PixelAspectRatio, EveryRatioIsEqualToItself) {
    test::ReportCapture capture;
    // Zero terms and the largest 32-bit values are the cases where a division would report or lose
    // meaning. 0/0 and 5/0 still equal themselves, because equality looks at their integers.
    std::vector<PixelAspectRatio> ratios{{0, 0}, {5, 0}, {4294967295u, 1}, {1, 4294967295u}};
    for (const NamedConstant& named : kNamedConstants) ratios.push_back(*named.ratio);
    for (const PixelAspectRatio& x : ratios) {
        EXPECT_FALSE(x < x) << Text(x);
        EXPECT_FALSE(x > x) << Text(x);
        EXPECT_TRUE(x <= x) << Text(x);
        EXPECT_TRUE(x >= x) << Text(x);
    }
    EXPECT_EQ(capture.Count(), 0u) << "equal ratios are ordered without their decimal values";
}

// Unequal ratios order by ToDouble, placeholders and zero denominators included: those
// report, the left operand first, and count as 0.0 and the largest double.
TEST(PixelAspectRatio, OrderingAPlaceholderReportsAndCountsItAsZero) {
    test::ReportCapture capture;
    // A zero numerator on one side makes the pair unequal, so the order falls back on decimal
    // values: 0.0 is less than 0.909. The right operand is an ordinary ratio and adds no report.
    EXPECT_TRUE(kPixelAspectRatio_Any < kPixelAspectRatio_DVNTSC);
    test::ExpectOneAssertion(capture, "mNumerator > 0", "vemtari::PixelAspectRatio::ToDouble");

    // 4/0 counts as the largest double and so lies above 2.0. The single report also shows that
    // the check before this one left the capture empty.
    EXPECT_TRUE(PixelAspectRatio(4, 0) > kPixelAspectRatio_Anamorphic);
    test::ExpectOneAssertion(capture, "mDenominator > 0", "vemtari::PixelAspectRatio::ToDouble");

    // Both operands report here, and the left one must come first. C++ does not fix the order in
    // which the two operands of < are evaluated, so an implementation that keeps this order has to
    // take the left value in a step of its own.
    EXPECT_TRUE(PixelAspectRatio(0, 1) < PixelAspectRatio(4, 0));
    const auto reports = capture.Take();
    ASSERT_EQ(reports.size(), 2u);
    EXPECT_EQ(reports[0].condition, "mNumerator > 0");
    EXPECT_EQ(reports[1].condition, "mDenominator > 0");
}

// Decimal value ----------------------------------------------------------------------------

TEST(PixelAspectRatio, ToDoubleOfNonZeroTermsIsTheQuotient) {
    test::ReportCapture capture;
    // Exact comparison is intended: 1.5 has an exact binary form, and the next line expects the
    // very same double division.
    EXPECT_EQ(kPixelAspectRatio_DVCProHD.ToDouble(), 1.5);
    EXPECT_EQ(kPixelAspectRatio_DVPAL.ToDouble(), 768.0 / 702.0);
    // The largest 32-bit value fits a double exactly. A float would round it to 4294967296, and a
    // signed conversion would make it negative.
    EXPECT_EQ(PixelAspectRatio(4294967295u, 1).ToDouble(), 4294967295.0);
    EXPECT_EQ(capture.Count(), 0u);
}

TEST(PixelAspectRatio, ToDoubleReportsZeroTermsAndGoesOn) {
    test::ReportCapture capture;

    EXPECT_EQ(kPixelAspectRatio_Unknown.ToDouble(), 0.0);
    auto reports = capture.Take();
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_EQ(reports[0].kind, Kind::Assertion);
    EXPECT_EQ(reports[0].condition, "mNumerator > 0");
    // The message is compared character for character, including the two spaces between its
    // sentences and the line ending.
    EXPECT_EQ(reports[0].message, "Okay to ignore.  PAR could be unknown or any.\r\n");
    EXPECT_EQ(reports[0].function, "vemtari::PixelAspectRatio::ToDouble");

    // A zero denominator yields the largest finite double and not infinity, so later comparisons
    // and text output still work with an ordinary number.
    EXPECT_EQ(PixelAspectRatio(4, 0).ToDouble(), DBL_MAX);
    reports = capture.Take();
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_EQ(reports[0].condition, "mDenominator > 0");
    EXPECT_EQ(reports[0].message, "");
    EXPECT_EQ(reports[0].function, "vemtari::PixelAspectRatio::ToDouble");

    // Both checks run even when the first one fails, numerator before denominator. The denominator
    // settles the result: it is the largest double and not 0.0.
    EXPECT_EQ(PixelAspectRatio(0, 0).ToDouble(), DBL_MAX);
    reports = capture.Take();
    ASSERT_EQ(reports.size(), 2u);
    EXPECT_EQ(reports[0].condition, "mNumerator > 0");
    EXPECT_EQ(reports[1].condition, "mDenominator > 0");
}

// Each of the two sites has its own flag: silencing the numerator site leaves the
// denominator site reporting. Run in a child process, since a silenced site stays
// silent for the rest of the process.
TEST(PixelAspectRatioDeathTest, ToDoubleSitesAreSilencedSeparately) {
    // This style starts the child by running the test binary again, so the child does not inherit
    // site flags that earlier tests in this process may have changed.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The child can tell the parent its outcome only through its exit code, so the three counts
    // are folded into one flag. The expected sequence is one report, none for the repeated call,
    // then one from the other site. The statement has to end in std::exit, since a child that
    // returns from it fails the test.
    EXPECT_EXIT(
        {
            test::ReportCapture capture;
            capture.SilenceSites(true);
            (void)PixelAspectRatio(0, 1).ToDouble();
            const std::size_t first = capture.Take().size();
            (void)PixelAspectRatio(0, 1).ToDouble();
            const std::size_t again = capture.Take().size();
            (void)PixelAspectRatio(1, 0).ToDouble();
            const auto other = capture.Take();
            const bool ok = first == 1 && again == 0 && other.size() == 1 && other[0].condition == "mDenominator > 0";
            std::exit(ok ? 0 : 1);
        },
        testing::ExitedWithCode(0), "");
}

// Display text -----------------------------------------------------------------------------

struct DisplayCase {
    PixelAspectRatio ratio;
    const char* text;
};

// 1 fraction digit for ratios equal to 1/1, 3/2 or 2/1, else 4.
const DisplayCase kDisplayCases[] = {
    {kPixelAspectRatio_Square, "1.0"},
    {kPixelAspectRatio_DVCProHD, "1.5"},
    {kPixelAspectRatio_Anamorphic, "2.0"},
    {{1000, 1001}, "1.0"},  // equal to 1/1 by tolerance, shown as 1.0
    {{2001, 1000}, "2.0"},
    {kPixelAspectRatio_DVNTSC, "0.9091"},
    {kPixelAspectRatio_DVNTSCWide, "1.2121"},
    {kPixelAspectRatio_DVPAL, "1.0940"},
    {kPixelAspectRatio_DVPALWide, "1.4587"},
    {kPixelAspectRatio_HDAnamorphic1080, "1.3333"},
    {kPixelAspectRatio_DVPAL_TooPrecise, "1.0926"},
    {{1001, 1000}, "1.0"},  // a hair less than 0.001 from 1 in binary
    {{999, 1000}, "0.9990"},
    {{1, 3}, "0.3333"},
};

// The number of digits follows equality and not the size of the rounding error. 1000/1001 equals
// 1/1 and is shown as 1.0, while 999/1000 falls just outside the tolerance and is shown as 0.9990.
// Trailing zeros stay, as in 1.0940.
TEST(PixelAspectRatio, DisplayTextHasOneOrFourFractionDigits) {
    test::ReportCapture capture;
    for (const DisplayCase& c : kDisplayCases) EXPECT_EQ(Narrow(c.ratio.GetDisplayString()), c.text) << Text(c.ratio);
    EXPECT_EQ(capture.Count(), 0u);
}

TEST(PixelAspectRatio, DisplayTextOfAPlaceholderIsZeroAfterItsReport) {
    test::ReportCapture capture;
    // 0/2 equals none of 1/1, 3/2 and 2/1, so it gets four digits. Exactly one report means that
    // choosing the digits is silent and the decimal value is taken once.
    EXPECT_EQ(Narrow(kPixelAspectRatio_Unknown.GetDisplayString()), "0.0000");
    test::ExpectOneAssertion(capture, "mNumerator > 0", "vemtari::PixelAspectRatio::ToDouble");
}

std::string NarrowStreamText(const PixelAspectRatio& inRatio) {
    std::ostringstream out;
    out << inRatio;
    return out.str();
}

// Uses the library's own 16-bit stream, then narrows the result for comparison with the other two
// outputs.
std::string WideStreamText(const PixelAspectRatio& inRatio) {
    orlisk::oUTF16StringStream out;
    out << inRatio;
    return Narrow(out.str());
}

TEST(PixelAspectRatio, AllThreeOutputsWriteTheSameCharacters) {
    test::ReportCapture capture;  // the placeholders and the zero denominator report
    // 5/0 has the largest double as its value, which in fixed notation has 309 digits before the
    // point. Any fixed buffer for the text must be sized for that. 1/4294967295 is the opposite
    // end and rounds to zero at four digits.
    std::vector<PixelAspectRatio> ratios{{0, 0}, {5, 0}, {1000, 1001}, {4294967295u, 1}, {1, 4294967295u}};
    for (const NamedConstant& named : kNamedConstants) ratios.push_back(*named.ratio);
    for (const PixelAspectRatio& ratio : ratios) {
        const std::string display = Narrow(ratio.GetDisplayString());
        // Without this check, three empty texts would agree with each other and the test would
        // pass.
        EXPECT_FALSE(display.empty()) << Text(ratio);
        EXPECT_EQ(NarrowStreamText(ratio), display) << Text(ratio);
        EXPECT_EQ(WideStreamText(ratio), display) << Text(ratio);
    }
}

// A decimal comma in the stream's locale does not reach the text.
struct CommaNumbers : std::numpunct<char> {
    char do_decimal_point() const override { return ','; }
};

TEST(PixelAspectRatio, StreamsPadTheWholeTextAndIgnoreTheirLocale) {
    std::ostringstream narrow;
    // The locale takes ownership of the facet and deletes it with its last copy, so the plain new
    // needs no matching delete.
    narrow.imbue(std::locale(std::locale::classic(), new CommaNumbers));
    // The width applies to the complete text: 1.0 has three characters, so five stars come before
    // it. The stream resets the width after each insertion, which is why it is set again, while
    // the fill and the left adjustment stay in force.
    narrow << std::setw(8) << std::setfill('*') << kPixelAspectRatio_Square << "|" << std::left << std::setw(8)
           << kPixelAspectRatio_DVPAL << "|";
    EXPECT_EQ(narrow.str(), "*****1.0|1.0940**|");

    // A host's 16-bit stream in the standard locale has no facet to widen a fill character
    // with (setting one throws), so it pads with spaces.
    std::basic_ostringstream<orlisk::UTF16Char> wide;
    // Width 8 gives five spaces and 1.0, width 3 adds nothing to the six characters of 1.0940, and
    // width 7 with left adjustment gives 2.0 and four spaces. The expected string below is these
    // three pieces joined.
    wide.width(8);
    wide << kPixelAspectRatio_Square;
    wide.width(3);
    wide << kPixelAspectRatio_DVPAL;  // narrower than the text: no padding
    wide.width(7);
    wide.setf(std::ios_base::left, std::ios_base::adjustfield);
    wide << kPixelAspectRatio_Anamorphic;
    // The standard stream returns a std::basic_string, so the characters are copied by iterators
    // into the string type that Narrow takes.
    const std::basic_string<orlisk::UTF16Char> padded = wide.str();
    EXPECT_EQ(Narrow(orlisk::UTF16String(padded.begin(), padded.end())), "     1.01.09402.0    ");
    EXPECT_EQ(wide.width(), 0) << "the width applies to one insertion";

    // The library's 16-bit stream has one, and pads with its fill.
    orlisk::oUTF16StringStream filled;
    filled << std::setw(6) << std::setfill(orlisk::UTF16Char{'*'}) << kPixelAspectRatio_Square;
    EXPECT_EQ(Narrow(filled.str()), "***1.0");
}

// Legacy ratios ----------------------------------------------------------------------------

struct CorrectionCase {
    PixelAspectRatio input;
    std::uint32_t numerator;
    std::uint32_t denominator;
    // The expected answer of IsLegacyPixelAspectRatio, which is not the same as whether the
    // integers changed; the last row of the table has changed integers and false here.
    bool legacy;
};

const CorrectionCase kCorrectionCases[] = {
    {kPixelAspectRatio_DVNTSC_Incorrect, 10, 11, true},
    {{9, 10}, 10, 11, true},  // 648/720 by value
    {kPixelAspectRatio_DVNTSCWide_Incorrect, 40, 33, true},
    {kPixelAspectRatio_DVPAL_Incorrect, 768, 702, true},
    {kPixelAspectRatio_DVPAL_TooPrecise, 768, 702, true},
    {kPixelAspectRatio_DVPALWide_Incorrect, 1024, 702, true},
    // Not legacy: returned with their own integers.
    {kPixelAspectRatio_Square, 1, 1, false},
    {{1000, 1000}, 1000, 1000, false},
    {kPixelAspectRatio_Unknown, 0, 2, false},
    {kPixelAspectRatio_Any, 0, 1, false},
    {kPixelAspectRatio_DVNTSC, 10, 11, false},
    {kPixelAspectRatio_DVNTSCWide, 40, 33, false},
    {kPixelAspectRatio_DVPAL, 768, 702, false},
    {kPixelAspectRatio_DVPALWide, 1024, 702, false},
    {{256, 234}, 256, 234, false},  // 768/702 reduced by 3 stays as given
    {{7, 0}, 7, 0, false},
    // Within 0.001 of both 59/54 and 768/702: corrected, yet equal to its correction.
    {{10933, 10000}, 768, 702, false},
};

TEST(PixelAspectRatio, CorrectsTheFiveLegacyRatios) {
    test::ReportCapture capture;
    for (const CorrectionCase& c : kCorrectionCases) {
        const PixelAspectRatio corrected = CorrectLegacyPixelAspectRatio(c.input);
        // Comparing with == would be too weak here. For 10933/10000 the uncorrected input already
        // equals 768/702 by tolerance, so a missing correction would go unseen.
        EXPECT_EQ(corrected.GetNumerator(), c.numerator) << Text(c.input) << " gave " << Text(corrected);
        EXPECT_EQ(corrected.GetDenominator(), c.denominator) << Text(c.input) << " gave " << Text(corrected);
        EXPECT_EQ(IsLegacyPixelAspectRatio(c.input), c.legacy) << Text(c.input);
    }
    // Placeholders and 7/0 pass through the correction unreported, so it must not take their
    // decimal value.
    EXPECT_EQ(capture.Count(), 0u);
}

// Square-pixel conversion ------------------------------------------------------------------

struct ConversionCase {
    // The height takes no part in the arithmetic and must come back unchanged in both directions.
    Point input;
    PixelAspectRatio ratio;
    std::int32_t toSquare;    // width after AdjustPixelAspectDimensionToSquarePixelDimension
    std::int32_t fromSquare;  // width after AdjustSquarePixelDimensionToPixelAspectDimension
};

constexpr std::int32_t kMax = std::numeric_limits<std::int32_t>::max();
constexpr std::int32_t kMin = std::numeric_limits<std::int32_t>::min();

// To square multiplies the width by numerator over denominator, from square by the inverse: 720 at
// 10/11 gives 654.55 and so 655, and the other way 792. The two rows with denominator 4294967295
// need double or integer precision: in float, 0.49999999988 plus 0.5 would become 1.
const ConversionCase kConversionCases[] = {
    // Frame sizes of the standards.
    {{720, 480}, {10, 11}, 655, 792},
    {{640, 480}, {10, 11}, 582, 704},
    {{720, 576}, {768, 702}, 788, 658},
    {{1440, 1080}, {1920, 1440}, 1920, 1080},
    {{1920, 1080}, {1920, 1440}, 2560, 1440},
    {{1280, 1080}, {3, 2}, 1920, 853},
    {{1920, 1080}, {3, 2}, 2880, 1280},
    // Halves round up: 1.5 gives 2 and 0.5 gives 1.
    {{3, 7}, {1, 2}, 2, 6},
    {{1, 7}, {1, 2}, 1, 2},
    {{0, 7}, {1, 2}, 0, 0},
    // Negative sizes round the same way: add 0.5 and round down, so halves go up and an
    // exact result stays exact.
    {{-1, 7}, {1, 2}, 0, -2},    // -0.5 gives 0; -2 stays -2
    {{-3, 7}, {1, 2}, -1, -6},   // -1.5 gives -1
    {{-5, 7}, {1, 2}, -2, -10},  // -2.5 gives -2
    {{-1, 7}, {29, 10}, -3, 0},  // -2.9 gives -3; -0.345 gives 0
    {{-720, 7}, {1, 1}, -720, -720},
    {{-720, 480}, {10, 11}, -655, -792},  // -654.55 gives -655
    // Results beyond 32 bits saturate.
    {{kMax, 7}, {2, 1}, kMax, 1073741824},
    {{kMin, 7}, {2, 1}, kMin, -1073741824},
    {{kMax, 7}, {1, 4294967295u}, 0, kMax},   // 0.4999999999 gives 0
    {{kMin, 7}, {1, 4294967295u}, -1, kMin},  // -0.5000000001 gives -1
};

TEST(PixelAspectRatio, ConvertsTheHorizontalSizeOfAPoint) {
    test::ReportCapture capture;
    for (const ConversionCase& c : kConversionCases) {
        const Point toSquare = AdjustPixelAspectDimensionToSquarePixelDimension(c.input, c.ratio);
        // Both functions get the original size, so this is no round trip. Rounding would spoil
        // one: 720 becomes 655, and 655 converted back is 720.5, which rounds to 721.
        const Point fromSquare = AdjustSquarePixelDimensionToPixelAspectDimension(c.input, c.ratio);
        EXPECT_EQ(toSquare.x, c.toSquare) << c.input.x << " with " << Text(c.ratio) << " to square";
        EXPECT_EQ(fromSquare.x, c.fromSquare) << c.input.x << " with " << Text(c.ratio) << " from square";
        EXPECT_EQ(toSquare.y, c.input.y);
        EXPECT_EQ(fromSquare.y, c.input.y);
    }
    EXPECT_EQ(capture.Count(), 0u);
}

TEST(PixelAspectRatio, ConvertsOnlyTheWidthOfARectangle) {
    test::ReportCapture capture;
    for (const ConversionCase& c : kConversionCases) {
        // The origin is negative and not zero so that scaling it by mistake would show: -9 at
        // 10/11 would become -8.
        const Rect input{-9, 20, c.input.x, c.input.y};
        const Rect toSquare = AdjustPixelAspectRectToSquarePixelRect(input, c.ratio);
        const Rect fromSquare = AdjustSquarePixelRectToPixelAspectRect(input, c.ratio);
        EXPECT_EQ(toSquare, (Rect{-9, 20, c.toSquare, c.input.y})) << c.input.x << " with " << Text(c.ratio);
        EXPECT_EQ(fromSquare, (Rect{-9, 20, c.fromSquare, c.input.y})) << c.input.x << " with " << Text(c.ratio);
    }
    EXPECT_EQ(AdjustPixelAspectRectToSquarePixelRect({10, 20, 720, 480}, kPixelAspectRatio_DVNTSC),
              (Rect{10, 20, 655, 480}));
    EXPECT_EQ(capture.Count(), 0u);
}

TEST(PixelAspectRatio, ZeroTermsLeaveSizesUnchangedWithoutReports) {
    test::ReportCapture capture;
    // Each kind of zero term appears, because one direction divides by the denominator and the
    // other by the numerator. Both directions must return the input for either zero, not a width
    // of 0 or a saturated one.
    const PixelAspectRatio zeroTerms[] = {{0, 1}, {0, 2}, {5, 0}, {0, 0}};
    const Point point{720, 480};
    const Rect rect{10, 20, 720, 480};
    for (const PixelAspectRatio& ratio : zeroTerms) {
        EXPECT_EQ(AdjustPixelAspectDimensionToSquarePixelDimension(point, ratio), point) << Text(ratio);
        EXPECT_EQ(AdjustSquarePixelDimensionToPixelAspectDimension(point, ratio), point) << Text(ratio);
        EXPECT_EQ(AdjustPixelAspectRectToSquarePixelRect(rect, ratio), rect) << Text(ratio);
        EXPECT_EQ(AdjustSquarePixelRectToPixelAspectRect(rect, ratio), rect) << Text(ratio);
    }
    EXPECT_EQ(capture.Count(), 0u);
}

}  // namespace
}  // namespace vemtari
