// Timecode text does not depend on the global C++ locale: under a locale that groups
// digits and writes a decimal comma, every mode writes and reads the same text as under
// the classic locale.
#include <vemtari/Timecode.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <locale>
#include <sstream>
#include <string>
#include <vector>

#include "ReportCapture.h"
#include "TimecodeTestSupport.h"

namespace vemtari {
namespace {

using test::Narrow;

// Groups digits by three with "," and uses "," as the decimal point, as many national
// locales do.
class GroupingPunct : public std::numpunct<char> {
protected:
    char do_thousands_sep() const override { return ','; }
    // The string holds group sizes as byte values, not as digits: \3 is the number 3, and the last
    // size repeats, so 48001 comes out as 48,001. The character 3 would ask for groups of 51
    // digits in ASCII.
    std::string do_grouping() const override { return "\3"; }
    char do_decimal_point() const override { return ','; }
};

// Puts a locale in force for the whole process while it lives.
class GlobalLocale {
public:
    // std::locale::global returns the locale it replaces, so one call both installs the new one
    // and saves the old one for the destructor.
    explicit GlobalLocale(const std::locale& inLocale) : mPrevious(std::locale::global(inLocale)) {}
    ~GlobalLocale() { std::locale::global(mPrevious); }
    GlobalLocale(const GlobalLocale&) = delete;
    GlobalLocale& operator=(const GlobalLocale&) = delete;

private:
    std::locale mPrevious;
};

struct Sample {
    TickTime time;
    // Held by value: Samples() takes its rates from a braced list in a for loop, whose array is
    // gone when the loop ends, so a pointer to one would dangle.
    FrameRate rate;
    TimeDisplay mode;
    std::uint32_t flags;
};

std::vector<Sample> Samples() {
    const std::vector<TimeDisplay> modes = test::DisplayModesAndFromFrameRate();
    // The second time is one second and 48001 samples at 96000 a second, which gives a last field
    // of five digits that a grouping locale would turn into 48,001.
    const TickTime times[] = {
        kTime_Zero,
        TickTime(1.0) + TickTime(48001, kFrameRate_Audio96000),
        TickTime(12345.678),
        -TickTime(4321.5),
        kTime_Max,
        kTime_Invalid,
        TickTime(1234567, kFrameRate_VideoPAL),
    };
    std::vector<Sample> samples;
    for (const TimeDisplay mode : modes) {
        for (const FrameRate& rate : {kFrameRate_Audio96000, kFrameRate_Audio192000, kFrameRate_Film24}) {
            for (const TickTime time : times) {
                for (const std::uint32_t flags : {0u, 4u, 2u, 7u}) samples.push_back({time, rate, mode, flags});
            }
        }
    }
    return samples;
}

TEST(TimecodeLocale, TextIgnoresAGroupingGlobalLocale) {
    test::ReportCapture capture;
    const std::vector<Sample> samples = Samples();
    std::vector<UTF16String> classicTexts;
    std::vector<TickTime> classicReads;
    for (const Sample& s : samples) {
        classicTexts.push_back(TimeToTimecode(s.time, s.rate, s.mode, s.flags));
        // The text is read without flags even where it was written with some, so the time read
        // need not be the time written. The test compares the reads under the two locales with
        // each other.
        classicReads.push_back(TimecodeToTime(classicTexts.back(), s.rate, s.mode, 0));
    }
    // A sample count that grouping would change is among the texts.
    EXPECT_TRUE(std::any_of(classicTexts.begin(), classicTexts.end(),
                            [](const UTF16String& inText) { return Narrow(inText) == "00:00:01:48001"; }));

    // From here to the end of the test the grouping locale is in force, so the classic texts have
    // to be collected before. The std::locale owns the facet and deletes it, which is why this new
    // has no matching delete.
    const GlobalLocale grouping(std::locale(std::locale::classic(), new GroupingPunct));
    // A stream takes the global locale when it is constructed, so the probe has to be made after
    // the change.
    std::ostringstream probe;
    probe << 48001 << ' ' << 1.5;
    ASSERT_EQ(probe.str(), "48,001 1,5") << "the test locale groups digits";

    for (std::size_t i = 0; i < samples.size(); ++i) {
        const Sample& s = samples[i];
        const UTF16String text = TimeToTimecode(s.time, s.rate, s.mode, s.flags);
        EXPECT_EQ(Narrow(text), Narrow(classicTexts[i])) << "mode " << s.mode << ", flags " << s.flags;
        EXPECT_EQ(TimecodeToTime(text, s.rate, s.mode, 0), classicReads[i]) << Narrow(text);
    }
    EXPECT_EQ(Narrow(RatioTimeToTimecode(RatioTime(3, 2), kFrameRate_Zero, kTimeDisplay_Milliseconds, 0)),
              "00:00:01.500");
    EXPECT_EQ(TimecodeToTime(test::U16("1,500"), kFrameRate_Audio48000, kTimeDisplay_Milliseconds, 0), kTime_Invalid);
    EXPECT_EQ(capture.Count(), 0u);
}

// The format table's writer and reader ignore a grouping global locale too, in every format.
TEST(TimecodeLocale, FormatsIgnoreAGroupingGlobalLocale) {
    const TickTime time = TickTime(1.0) + TickTime(48001, kFrameRate_Audio96000);
    std::vector<std::string> classic;
    std::vector<std::int64_t> frames;
    // Both passes go through this one walk, rows outside and day modes inside, so entry i of the
    // second pass belongs to the same format as entry i of the first.
    auto each = [&time](auto inCall) {
        for (const TimecodeFormat& row : TimecodeFormats())
            for (const TimecodeDays days : {TimecodeDays::kWrap, TimecodeDays::kLinear})
                inCall(AtRate(row, kFrameRate_Audio96000).WithDays(days), time);
    };
    each([&](const TimecodeFormat& inFormat, TickTime inTime) {
        classic.push_back(Narrow(FormatTimecode(inTime, inFormat)));
        frames.push_back(ReadTimecode(classic.back(), inFormat).mFrame);
    });
    EXPECT_NE(std::find(classic.begin(), classic.end(), "00:00:01:48001"), classic.end());
    const GlobalLocale grouping(std::locale(std::locale::classic(), new GroupingPunct));
    std::size_t i = 0;
    each([&](const TimecodeFormat& inFormat, TickTime inTime) {
        const std::string text = Narrow(FormatTimecode(inTime, inFormat));
        EXPECT_EQ(text, classic[i]) << inFormat.mName;
        EXPECT_EQ(ReadTimecode(text, inFormat).mFrame, frames[i]) << inFormat.mName;
        ++i;
    });
    // The grouping locale is still in force here, and the comma is an error instead of a separator
    // or the end of the number 48.
    EXPECT_EQ(ReadTimecode("48,001", AtRate(*FindTimecodeFormat("frames"), kFrameRate_Audio48000)).mError,
              TimecodeError::kUnexpectedCharacter);
}

}  // namespace
}  // namespace vemtari
