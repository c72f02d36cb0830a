// The core services layer: UTF conversion, number texts, markers, approximation, reports,
// the localizer and 16-bit stream insertion.
#include <orlisk/orlisk.h>

#include <gtest/gtest.h>

#include <cmath>
#include <iomanip>
#include <limits>
#include <locale>
#include <sstream>
#include <string>
#include <type_traits>

#include "ReportCapture.h"

namespace orlisk {
namespace {

using utility::UTF16to8;
using utility::UTF8to16;

// Exercises the services that the rest of the library builds on, mostly through tables of inputs
// and expected results. Text is compared by converting 16-bit strings back to UTF-8, so many later
// tests rely on the conversions checked first. The 16-bit streams are checked against a narrow
// standard stream given the same settings. Some tests replace process-wide state, namely the
// global locale, the report handler or the localizer, and must put it back before they end, or
// later tests would run under it.
UTF16String Units(std::initializer_list<UTF16Char> inUnits) { return UTF16String(inUnits); }

static_assert(std::is_same_v<UTF16String::allocator_type, utility::SmallBlockAllocator::STLAllocator<unsigned short>>);
static_assert(utility::Flags<std::uint32_t>(4u).IsSet(4u));
// IsSet() needs all the bits asked for: 4 holds bit 4 but not bit 1, so asking for 5 fails.
static_assert(!utility::Flags<std::uint32_t>(4u).IsSet(5u));
static_assert((utility::Flags<std::uint32_t>(1u) | 8u).Get() == 9u);

// Each row is converted in both directions, so it must be the one encoding of its text. Code
// points past U+FFFF become a surrogate pair: U+1F3AC less 0x10000 is 0xF3AC, whose upper bits
// give 0xD83C and lower ten bits 0xDFAC. U+FFFF is no character but still passes through
// unchanged.
TEST(UTF, WellFormedTextConvertsBothWays) {
    struct Case {
        const char* utf8;
        UTF16String utf16;
    };
    const Case cases[] = {
        {"", UTF16String()},
        {"29.97 fps", utility::AsciiToUTF16("29.97 fps")},
        {"\xC3\xA9", Units({0x00E9})},
        {"\xE2\x82\xAC", Units({0x20AC})},
        {"\xEF\xBF\xBF", Units({0xFFFF})},
        {"\xF0\x9F\x8E\xAC", Units({0xD83C, 0xDFAC})},  // U+1F3AC
        {"\xF4\x8F\xBF\xBF", Units({0xDBFF, 0xDFFF})},  // U+10FFFF
    };
    for (const auto& c : cases) {
        EXPECT_EQ(UTF8to16(c.utf8), c.utf16) << c.utf8;
        EXPECT_EQ(UTF16to8(c.utf16), UTF8String(c.utf8)) << c.utf8;
    }
}

// A lead and the continuation bytes that validly follow it are replaced together, so the cut-off
// E2 82 gives one unit. Where the second byte is already out of range for the lead, the lead is
// replaced alone and the bytes after it are judged afresh: ED A0 80 gives three.
TEST(UTF, EachMalformedSequenceBecomesOneReplacement) {
    struct Case {
        // A std::string, since one row holds a zero byte that would end a C string early.
        std::string utf8;
        UTF16String utf16;
    };
    const Case cases[] = {
        {"\x80", Units({0xFFFD})},                                      // stray continuation
        {"a\xC3", Units({'a', 0xFFFD})},                                // cut off by the end
        {"\xE2\x82", Units({0xFFFD})},                                  // cut off, one replacement
        {"\xC0\xAF", Units({0xFFFD, 0xFFFD})},                          // overlong lead is invalid
        {"\xE0\x80\xAF", Units({0xFFFD, 0xFFFD, 0xFFFD})},              // overlong three-byte form
        {"\xED\xA0\x80", Units({0xFFFD, 0xFFFD, 0xFFFD})},              // encoded surrogate
        {"\xF4\x90\x80\x80", Units({0xFFFD, 0xFFFD, 0xFFFD, 0xFFFD})},  // past U+10FFFF
        {"\xE2\x28\xA1", Units({0xFFFD, '(', 0xFFFD})},
        {std::string("\0x", 2), Units({0, 'x'})},
    };
    for (const auto& c : cases) EXPECT_EQ(UTF8to16(std::string_view(c.utf8)), c.utf16);
}

// The result is 0 for empty text and for a malformed start, and otherwise counts only the first
// sequence, whatever follows. A zero byte is a character like others and has length 1.
TEST(UTF, SequenceLengthIsThatOfAWellFormedFirstSequence) {
    struct Case {
        std::string utf8;
        std::size_t length;
    };
    const Case cases[] = {
        {"", 0},
        {"a\xC3\xA9", 1},
        {std::string("\0", 1), 1},
        {"\xC3\xA9x", 2},
        {"\xE2\x82\xAC", 3},
        {"\xF4\x8F\xBF\xBF", 4},
        {"\x80", 0},
        {"\xC3", 0},
        {"\xC0\xAF", 0},
        {"\xE0\x80\xAF", 0},
        {"\xED\xA0\x80", 0},
        {"\xF4\x90\x80\x80", 0},
        {"\xE2\x28\xA1", 0},
        {"\xFF", 0},
    };
    for (const auto& c : cases) EXPECT_EQ(utility::UTF8SequenceLength(c.utf8), c.length) << c.utf8;

    // Against the encoder: a sequence is well formed when it decodes to one code point
    // that encodes back to the same bytes. Every two-byte sequence, and three- and
    // four-byte ones around each boundary of the second, third and fourth byte.
    const unsigned char edges[] = {0x00, 0x7F, 0x80, 0x8F, 0x90, 0x9F, 0xA0, 0xBF, 0xC0, 0xFF};
    const auto expectAgrees = [](const std::string& inBytes) {
        const UTF16String units = UTF8to16(inBytes);
        // One unit, or two that begin with a high surrogate. Looking at the first unit is enough,
        // because the decoder writes a high surrogate only as half of a pair.
        const bool oneCodePoint = units.size() == 1 || (units.size() == 2 && units[0] >= 0xD800 && units[0] <= 0xDBFF);
        // A first unit of U+FFFD is taken as a replacement. The genuine encoding of U+FFFD, EF BF
        // BD, would be misjudged, so 0xBD must stay out of the edge bytes.
        const bool wellFormed = oneCodePoint && units[0] != 0xFFFD && UTF16to8(units) == UTF8String(inBytes);
        // The extra "z" can continue no sequence, so it shows that text after the sequence does
        // not change its length.
        const std::size_t length = utility::UTF8SequenceLength(inBytes + "z");
        if (wellFormed) {
            EXPECT_EQ(length, inBytes.size()) << static_cast<int>(static_cast<unsigned char>(inBytes[0]));
        } else {
            // Not compared with 0, because the bytes may begin with a shorter valid sequence: C3
            // A9 7F is not one sequence, yet its first has length 2.
            EXPECT_NE(length, inBytes.size()) << static_cast<int>(static_cast<unsigned char>(inBytes[0]));
        }
    };
    // ASCII leads are left out, since they are complete in one byte. The braces build each string
    // from a list of chars, so zero bytes count towards its size.
    for (int lead = 0x80; lead <= 0xFF; ++lead) {
        for (int second = 0; second <= 0xFF; ++second)
            expectAgrees({static_cast<char>(lead), static_cast<char>(second)});
        // The edge bytes lie on both sides of the limits for a second byte, which depend on the
        // lead: E0 needs at least A0, ED at most 9F, F0 at least 90 and F4 at most 8F.
        for (const unsigned char second : edges)
            for (const unsigned char third : edges) {
                expectAgrees({static_cast<char>(lead), static_cast<char>(second), static_cast<char>(third)});
                for (const unsigned char fourth : edges)
                    expectAgrees({static_cast<char>(lead), static_cast<char>(second), static_cast<char>(third),
                                  static_cast<char>(fourth)});
            }
    }
}

TEST(UTF, LoneSurrogatesBecomeReplacements) {
    EXPECT_EQ(UTF16to8(Units({0xD800})), UTF8String("\xEF\xBF\xBD"));
    // The literal is split because "b" is a hex digit and would otherwise be read as part of the
    // \xBD escape.
    EXPECT_EQ(UTF16to8(Units({'a', 0xDC00, 'b'})), UTF8String("a\xEF\xBF\xBD"
                                                              "b"));
    // The first 0xDBFF is followed by another high surrogate, so it stands alone and is replaced.
    // The second pairs with 0xDFFF and gives U+10FFFF.
    EXPECT_EQ(UTF16to8(Units({0xDBFF, 0xDBFF, 0xDFFF})), UTF8String("\xEF\xBF\xBD\xF4\x8F\xBF\xBF"));
}

TEST(UTF, AsciiKeepsHighBytesAsTheirOwnUnits) {
    // The bytes must be widened as unsigned: where char is signed, 0x80 would otherwise become
    // 0xFF80.
    EXPECT_EQ(utility::AsciiToUTF16("\x41\x80\xFF"), Units({0x41, 0x80, 0xFF}));
    // A null pointer counts as empty text. The cast selects the overload for C strings.
    EXPECT_EQ(utility::AsciiToUTF16(static_cast<const char*>(nullptr)), UTF16String());
    EXPECT_EQ(UTF8to16(static_cast<const char*>(nullptr)), UTF16String());
}

// With flags 4, trailing zeros of the fraction are dropped, and the point with them if nothing is
// left: "25.00" becomes "25" and "12.50" becomes "12.5", but the zeros of 48000 stay. With flags 0
// the fraction keeps its full length, as in "1.0940".
TEST(NumberToString, FixedTextsIndependentOfTheLocale) {
    struct Case {
        double value;
        int fraction;
        unsigned short flags;
        const char* text;
    };
    const Case cases[] = {
        {25.0, 2, 4, "25"},
        {30000.0 / 1001.0, 2, 4, "29.97"},
        {24000.0 / 1001.0, 3, 4, "23.976"},
        {60000.0 / 1001.0, 2, 4, "59.94"},
        {12.5, 2, 4, "12.5"},
        {48000.0, 2, 4, "48000"},
        {0.0, 2, 4, "0"},
        {10.0 / 11.0, 4, 0, "0.9091"},
        {1.094, 4, 0, "1.0940"},
        {0.0, 4, 0, "0.0000"},
        {1.0, 1, 0, "1.0"},
        {2.0, 1, 0, "2.0"},
        {1.5, 1, 0, "1.5"},
        {0.125, 2, 0, "0.12"},  // halves to even, as printf rounds the exact binary value
        {0.375, 2, 0, "0.38"},
        {-2.5, 0, 0, "-2"},
    };
    // A locale that would turn 29.97 into "29,97" and 48000 into "48.000" if the formatting
    // followed it.
    struct Grouping : std::numpunct<char> {
        char do_decimal_point() const override { return ','; }
        char do_thousands_sep() const override { return '.'; }
        std::string do_grouping() const override { return "\3"; }
    };
    // The locale takes ownership of the facet. The loop uses non-fatal checks, so the previous
    // locale is restored even when a row fails.
    const std::locale previous = std::locale::global(std::locale(std::locale::classic(), new Grouping));
    for (const auto& c : cases)
        EXPECT_EQ(UTF16to8(utility::NumberToString(c.value, 1, c.fraction, c.flags, 31)), UTF8String(c.text)) << c.text;
    std::locale::global(previous);
}

TEST(NumberToString, WidthsAndOverlongTexts) {
    // The second argument is the least number of digits before the point. Zeros fill it up and the
    // sign is not counted, so -5.5 becomes "-005.5".
    EXPECT_EQ(UTF16to8(utility::NumberToString(5.5, 3, 1, 0, 31)), "005.5");
    EXPECT_EQ(UTF16to8(utility::NumberToString(-5.5, 3, 1, 0, 31)), "-005.5");
    // Written out in full, 1e40 has 41 digits, so the text changes to exponent form. Flags 4 still
    // drops the zeros there, while flags 0 keeps both decimals in "1.50e+40".
    EXPECT_EQ(UTF16to8(utility::NumberToString(1e40, 1, 2, 4, 31)), "1e+40");
    EXPECT_EQ(UTF16to8(utility::NumberToString(1.5e40, 1, 2, 0, 31)), "1.50e+40");
    EXPECT_EQ(UTF16to8(utility::NumberToString(std::numeric_limits<double>::quiet_NaN(), 1, 2, 4, 31)), "nan");
    // The sign of a NaN is dropped, while that of an infinity is kept.
    EXPECT_EQ(UTF16to8(utility::NumberToString(-std::numeric_limits<double>::quiet_NaN(), 1, 2, 4, 31)), "nan");
    EXPECT_EQ(UTF16to8(utility::NumberToString(-std::numeric_limits<double>::infinity(), 1, 2, 4, 31)), "-inf");
    // Asks for 99 decimals of a number with 309 digits. Only the start is compared, so the number
    // of digits kept is left open.
    EXPECT_EQ(UTF16to8(utility::NumberToString(std::numeric_limits<double>::max(), 1, 99, 0, 31)).substr(0, 6),
              "1.7976");
}

// The ten texts after the pattern belong to the markers @0 to @9 in order, so "A@1" fills @0, "B"
// fills @1 and "N" fills @9.
TEST(ReplaceInString, FillsEachMarkerOnce) {
    const UTF16String empty;
    const auto a = utility::AsciiToUTF16("A@1");
    const auto b = utility::AsciiToUTF16("B");
    const auto result = utility::ReplaceInString(utility::AsciiToUTF16("@1 x @0 @ @9@2 @@0"), a, b, empty, empty, empty,
                                                 empty, empty, empty, empty, utility::AsciiToUTF16("N"));
    // The "@1" that came in with the text for @0 is not filled again. An @ without a digit stays,
    // so "@@0" gives "@" and then "A@1", and @2 vanishes because its text is empty.
    EXPECT_EQ(UTF16to8(result), "B x A@1 @ N @A@1");
}

// Numerator and denominator are bounded by 2147483646, one less than the largest 32-bit value.
// Larger values are held at that bound with their sign, and NaN gives 0. The value 1e-12 also
// gives 0, which is nearer to it than 1/2147483646, about 4.7e-10.
TEST(RationalApproximation, FindsTheBestBoundedRational) {
    using R = boost::rational<std::int32_t>;
    struct Case {
        double value;
        R result;
    };
    const Case cases[] = {
        {0.5, R(1, 2)},
        {-0.75, R(-3, 4)},
        {30000.0 / 1001.0, R(30000, 1001)},
        {3.0e9, R(2147483646, 1)},
        {-3.0e9, R(-2147483646, 1)},
        {std::numeric_limits<double>::quiet_NaN(), R(0, 1)},
        {0.0, R(0, 1)},
        {1e-12, R(0, 1)},
        {2147483646.0, R(2147483646, 1)},
    };
    for (const auto& c : cases) EXPECT_EQ(utility::RationalApproximation(c.value), c.result) << c.value;
    const R pi = utility::RationalApproximation(M_PI);
    EXPECT_NEAR(boost::rational_cast<double>(pi), M_PI, 1e-15);
    EXPECT_LE(pi.denominator(), 2147483646);
}

// The flag belongs to the place that reports. The first call prints its line and sets the flag;
// the second finds it set and prints nothing, so the captured output holds one line for two calls.
TEST(Reports, DefaultHandlerWritesOneLineAndSilencesTheSite) {
    std::atomic<bool> site{false};
    testing::internal::CaptureStderr();
    debug::BreakAfterAssertDialog(site, "x != 0", "note", "src/File.cpp", 12, "ns::F");
    debug::BreakAfterAssertDialog(site, "x != 0", "note", "src/File.cpp", 12, "ns::F");
    const std::string output = testing::internal::GetCapturedStderr();
    EXPECT_EQ(output, "vemtari: assertion failed: x != 0 in ns::F (src/File.cpp:12): note\n");
    EXPECT_TRUE(site.load());
}

TEST(Reports, HandlerIsReplaceableAndRestorable) {
    // Read before the capture is set up, so that the check after the block shows its destruction
    // put the same handler back.
    const auto previous = debug::GetReportHandler();
    {
        vemtari::test::ReportCapture capture;
        std::atomic<bool> site{false};
        EXPECT_FALSE(debug::BreakAfterAssertDialog(site, "c", "", "f", 1, "g"));
        EXPECT_FALSE(debug::BreakAfterContractDialog("k", "f", 2));
        const auto reports = capture.Take();
        // Fatal, because the reports are indexed below.
        ASSERT_EQ(reports.size(), 2u);
        EXPECT_EQ(reports[0].kind, debug::Report::Kind::Assertion);
        EXPECT_EQ(reports[1].kind, debug::Report::Kind::Contract);
        // The contract call passes no function name, so the report has an empty one.
        EXPECT_EQ(reports[1].function, "");
        EXPECT_FALSE(site.load());  // the capture does not silence unless asked
    }
    EXPECT_EQ(debug::GetReportHandler(), previous);
    // Passing null does not leave the library without a handler: a non-null one must be in place
    // afterwards.
    debug::SetReportHandler(nullptr);
    EXPECT_NE(debug::GetReportHandler(), nullptr);
}

// Running the tests under a debugger makes this one fail.
TEST(Reports, NoDebuggerIsAttachedUnderTest) { EXPECT_FALSE(debug::IsDebuggerAttached()); }

TEST(Localizer, BuiltInReturnsTheDefaultTextAndHostsTranslate) {
    // The text starts after the first "=", so a later "=" belongs to it. A key without "=" has no
    // default text and gives an empty string.
    EXPECT_EQ(UTF16to8(config::Localizer::Get().LocalizeString("$$$/vemtari/G/N=Text @0=x")), "Text @0=x");
    EXPECT_EQ(config::Localizer::Get().LocalizeString("$$$/no/default"), UTF16String());
    struct Upper : config::Localizer {
        // Gets the whole key, default text included, so a host has to split it itself.
        UTF16String LocalizeString(const char* inKey) const override { return UTF8to16(std::string("T:") + inKey); }
    } upper;
    EXPECT_EQ(config::Localizer::Install(&upper), nullptr);
    EXPECT_EQ(UTF16to8(config::Localizer::Get().LocalizeString("k")), "T:k");
    // Install() returns the localizer it replaces, or null for the built-in one. Installing null
    // brings the built-in back, which must happen here because the library holds a pointer to a
    // local object.
    EXPECT_EQ(config::Localizer::Install(nullptr), &upper);
    EXPECT_EQ(UTF16to8(config::Localizer::Get().LocalizeString("k=v")), "v");
}

// A host's own 16-bit stream keeps the standard locale, which has no 16-bit facets.
using HostStream = std::basic_ostringstream<UTF16Char>;

// The width is used up by the first insertion: "ab" is padded to six units and "cd" follows
// without padding. The padding is spaces even though this stream has no ctype facet from which to
// widen one.
TEST(InsertString, AppliesWidthAndAdjustmentWithoutAnyFacet) {
    HostStream right;
    right.width(6);
    utility::InsertString(right, utility::AsciiToUTF16("ab"));
    utility::InsertString(right, utility::AsciiToUTF16("cd"));
    EXPECT_EQ(UTF16to8(right.str()), "    abcd");
    HostStream left;
    left.width(4);
    left.setf(std::ios_base::left, std::ios_base::adjustfield);
    utility::InsertString(left, utility::AsciiToUTF16("x"));
    EXPECT_EQ(UTF16to8(left.str()), "x   ");
    EXPECT_TRUE(left.good());
}

TEST(HostStream, StandardLocaleStillCannotWriteNumbers) {
    // Unchanged for hosts: no global state of theirs is touched by the library.
    HostStream host;
    EXPECT_FALSE(std::has_facet<std::ctype<UTF16Char>>(host.getloc()));
    host << 42;
    // The missing facet shows as badbit and not as an exception, because the stream's exception
    // mask is left at its default.
    EXPECT_TRUE(host.bad());
}

// The 16-bit stream against the narrow standard stream as the oracle: the same settings,
// the same value, the same text (the narrow fill '*' standing for the 16-bit one).
template <typename T>
void ExpectLikeNarrow(const char* inName, T inValue, std::ios_base::fmtflags inFlags, std::streamsize inWidth,
                      std::streamsize inPrecision, UTF16Char inFill) {
    std::ostringstream narrow;
    // A new stream takes the global locale, so the reference is fixed to the classic one.
    narrow.imbue(std::locale::classic());
    oUTF16StringStream wide;
    narrow.flags(inFlags);
    // flags() replaces all flags, including the default dec and skipws, so each case names
    // everything it needs.
    wide.flags(inFlags);
    narrow.precision(inPrecision);
    wide.precision(inPrecision);
    narrow << std::setfill('*') << std::setw(static_cast<int>(inWidth)) << inValue << '|';
    wide << std::setfill(inFill) << std::setw(static_cast<int>(inWidth)) << inValue;
    // put() writes the unit itself, while operator<< would write its number, 124. The bar marks
    // where the padded value ends.
    wide.put(u'|');
    // Exchanging the fill afterwards works because no number text contains "*". It also allows
    // fills that a narrow char cannot hold as one ASCII byte.
    UTF16String expected = utility::AsciiToUTF16(narrow.str());
    for (UTF16Char& unit : expected)
        if (unit == u'*') unit = inFill;
    EXPECT_TRUE(wide.good()) << inName;
    EXPECT_EQ(UTF16to8(wide.str()), UTF16to8(expected)) << inName;
}

TEST(UTF16StringStream, NumbersAreWrittenAsANarrowStreamWritesThem) {
    using F = std::ios_base;
    const F::fmtflags dec = F::dec;
    const UTF16Char dot = 0x00B7;  // a fill beyond ASCII
    ExpectLikeNarrow("int", 42, dec, 0, 6, u' ');
    ExpectLikeNarrow("negative, right", -42, dec, 8, 6, u'#');
    ExpectLikeNarrow("negative, left", -42, dec | F::left, 8, 6, dot);
    // Internal adjustment puts the fill between the sign and the digits: "-0000042". With a base
    // prefix it goes after the prefix, so the hex case below gives "0x0000ff".
    ExpectLikeNarrow("negative, internal", -42, dec | F::internal, 8, 6, u'0');
    ExpectLikeNarrow("showpos, internal", 7L, dec | F::showpos | F::internal, 5, 6, u'0');
    ExpectLikeNarrow("hex, showbase, internal", 255u, F::hex | F::showbase | F::internal, 8, 6, u'0');
    ExpectLikeNarrow("hex, uppercase", 0xBEEFUL, F::hex | F::uppercase | F::showbase, 0, 6, u' ');
    ExpectLikeNarrow("oct", 8LL, F::oct | F::showbase, 0, 6, u' ');
    ExpectLikeNarrow("long long min", std::numeric_limits<long long>::min(), dec, 0, 6, u' ');
    ExpectLikeNarrow("unsigned long long max", std::numeric_limits<unsigned long long>::max(), dec, 25, 6, dot);
    ExpectLikeNarrow("short", static_cast<short>(-5), dec, 4, 6, u' ');
    ExpectLikeNarrow("bool", true, dec, 3, 6, u'_');
    ExpectLikeNarrow("boolalpha", false, dec | F::boolalpha, 7, 6, u'_');
    ExpectLikeNarrow("double", 29.97002997002997, dec, 0, 6, u' ');
    ExpectLikeNarrow("double, precision 17", 0.1, dec, 0, 17, u' ');
    ExpectLikeNarrow("fixed", 2.5, F::fixed, 10, 3, u'0');
    // Gives 301 digits, a point and two decimals, 304 characters in all, so a short fixed buffer
    // would not hold it.
    ExpectLikeNarrow("fixed, huge", 1e300, F::fixed, 0, 2, u' ');
    ExpectLikeNarrow("scientific, uppercase", -12345.678, F::scientific | F::uppercase, 15, 4, dot);
    ExpectLikeNarrow("showpoint", 3.0, dec | F::showpoint, 0, 6, u' ');
    ExpectLikeNarrow("internal double", -1.5, dec | F::internal, 7, 6, u'0');
    ExpectLikeNarrow("negative zero", -0.0, dec, 0, 6, u' ');
    ExpectLikeNarrow("infinity", -std::numeric_limits<double>::infinity(), dec, 6, 6, u' ');
    ExpectLikeNarrow("nan", std::numeric_limits<double>::quiet_NaN(), dec, 0, 6, u' ');
    // Fixed and scientific set together select hexadecimal floating point, for which the precision
    // is ignored.
    ExpectLikeNarrow("hexfloat", 1.0, F::fixed | F::scientific, 0, 6, u' ');
    // Twenty digits are more than a double carries, so where long double is wider, converting to
    // double on the way would show.
    ExpectLikeNarrow("long double", 1.0L / 3.0L, dec, 0, 20, u' ');
    ExpectLikeNarrow("float", 0.1f, dec, 0, 9, u' ');
    ExpectLikeNarrow("pointer, internal", static_cast<const void*>(&dot), dec | F::internal, 24, 6, u'0');
}

TEST(UTF16StringStream, CharactersFillWidthAndAdjustment) {
    oUTF16StringStream os;
    EXPECT_EQ(os.fill(), u' ');
    // A single unit goes in with put(): to operator<<, a UTF16Char (and a char, widened to
    // one) is an unsigned short, written as its number.
    os << std::setw(5) << std::setfill(UTF16Char{u'#'}) << utility::AsciiToUTF16("ab");
    os.put(u'|');
    // The fill "#" stays in force from the earlier insertion while the width has to be set again,
    // so "cd" becomes "cd##" and the bar after it is not padded.
    os << std::left << std::setw(4) << "cd"
       << "|" << std::endl;
    EXPECT_EQ(UTF16to8(os.str()), "###ab|cd##|\n");
    EXPECT_TRUE(os.good());
}

TEST(UTF16StringStream, ClassifiesAndConvertsAsciiOnly) {
    const auto& ctype = std::use_facet<std::ctype<UTF16Char>>(utility::UTF16Locale());
    EXPECT_TRUE(ctype.is(std::ctype_base::digit, u'7'));
    EXPECT_TRUE(ctype.is(std::ctype_base::space, u'\t'));
    EXPECT_TRUE(ctype.is(std::ctype_base::upper | std::ctype_base::alpha, u'Q'));
    EXPECT_FALSE(ctype.is(std::ctype_base::alpha, 0x00E9));  // no classes beyond ASCII
    EXPECT_FALSE(ctype.is(std::ctype_base::space, 0x0120));  // whose low byte would be a space
    EXPECT_EQ(ctype.toupper(u'q'), u'Q');
    EXPECT_EQ(ctype.tolower(u'Q'), u'q');
    EXPECT_EQ(ctype.toupper(0x00E9), 0x00E9);
    EXPECT_EQ(ctype.widen('A'), u'A');
    // Widened as an unsigned byte, so the result is 0x00E9 and not 0xFFE9.
    EXPECT_EQ(ctype.widen('\xE9'), 0x00E9);
    EXPECT_EQ(ctype.narrow(u'A', '?'), 'A');
    // 0x0141 has the low byte of "A", but it has no narrow form, so the given default comes back
    // instead of a cut-off unit.
    EXPECT_EQ(ctype.narrow(0x0141, '?'), '?');
    UTF16String word = utility::AsciiToUTF16("Mixed Case 9");
    // The range form changes the text in place and leaves the spaces and the digit alone. The
    // search below therefore runs on "MIXED CASE 9", whose first space is at index 5.
    ctype.toupper(word.data(), word.data() + word.size());
    EXPECT_EQ(UTF16to8(word), "MIXED CASE 9");
    const UTF16Char* const firstSpace = ctype.scan_is(std::ctype_base::space, word.data(), word.data() + word.size());
    EXPECT_EQ(firstSpace - word.data(), 5);
}

// A narrow punctuation that groups by threes with ",".
struct Grouping : std::numpunct<char> {
    char do_thousands_sep() const override { return ','; }
    // The character with value 3, not the digit "3". The last group size repeats, so 1234567 is
    // split as 1,234,567.
    std::string do_grouping() const override { return "\3"; }
};

TEST(UTF16StringStream, PunctuationIsClassicUnlessImbued) {
    const std::locale grouping(std::locale::classic(), new Grouping);
    // Set before the streams are built, because a standard stream picks up the global locale on
    // construction. The plain stream must not show its grouping.
    const std::locale previous = std::locale::global(grouping);
    oUTF16StringStream plain;
    plain << 1234567 << " " << 1234.5;
    oUTF16StringStream grouped;
    // The punctuation comes from the narrow locale given here, so grouping appears only where a
    // caller asks for it.
    grouped.imbue(utility::UTF16Locale(grouping));
    grouped << 1234567;
    // Restored before the checks, so their messages are not written under the grouping locale.
    std::locale::global(previous);
    EXPECT_EQ(UTF16to8(plain.str()), "1234567 1234.5");
    EXPECT_EQ(UTF16to8(grouped.str()), "1,234,567");
}

TEST(UTF16StringStream, StreamOperatorsOfTheLibraryAgree) {
    oUTF16StringStream os;
    os << std::setw(4) << 7 << "|";
    utility::InsertString(os, utility::AsciiToUTF16("ok"));
    EXPECT_EQ(UTF16to8(os.str()), "   7|ok");
    // Without ate, writing would start at the beginning and replace the "a".
    oUTF16StringStream seeded(utility::AsciiToUTF16("abc"), std::ios_base::out | std::ios_base::ate);
    seeded << 1;
    EXPECT_EQ(UTF16to8(seeded.str()), "abc1");
    oUTF16StringStream moved(std::move(seeded));
    // The moved-to stream keeps the text, the position at its end and the ability to write
    // numbers. "2.5" fills the width of 3 exactly, so no padding appears.
    moved << std::setw(3) << 2.5;
    EXPECT_EQ(UTF16to8(moved.str()), "abc12.5");
}

}  // namespace
}  // namespace orlisk
