// The times of timeline files: rational seconds, the interchange JSON's RationalTime and the
// older XML's frame counts, as modes of the grammar and through their own readers.
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <vemtari/TimeText.h>

#include <vemtari/conform/Conversion.h>
#include <vemtari/conform/Errors.h>
#include <vemtari/conform/Strings.h>
#include <vemtari/conform/Expression.h>
#include <vemtari/conform/TimeText.h>
#include <vemtari/conform/TimelineForms.h>

#include "EdlTestSupport.h"

namespace vemtari::conform::test {
namespace {

// Splices both arguments in as raw text, so a caller can pass something that is no JSON number,
// such as NaN, 01 or a quoted "1". The spacing is fixed, and the tests below rely on it for byte
// positions: the rate starts at byte 42, and after a four-character rate such as 24.0 the value
// starts at byte 57.
std::string Json(std::string_view inRate, std::string_view inValue) {
    return std::string(R"({"OTIO_SCHEMA": "RationalTime.1", "rate": )") + std::string(inRate) +
           ", \"value\": " + std::string(inValue) + "}";
}

// The timeline modes of a production rate; fcp7 only where the rate has a timebase.
std::vector<TimeMode> TimelineModesAt(FrameRate inRate) {
    std::vector<TimeMode> modes;
    for (const ModeRow& row : ModeRows()) {
        if (!row.IsTimelineForm()) continue;
        // A rate such as 12.5 has no whole timebase, so Fcp7RateOf returns nothing and the row is
        // passed over instead of being asked for a mode at that rate.
        if (row.mKind == ModeKind::Fcp7 && !Fcp7RateOf(inRate)) continue;
        modes.push_back(MakeTimeMode(row, inRate));
    }
    return modes;
}

// Frame k of N/D fps is k*D/N seconds, written over the rate's N unless N divides k*D.
TEST(TimelineForms, RationalSecondsKeepTheRatesDenominator) {
    struct Case {
        const char* mMode;
        std::int64_t mFrame;
        const char* mText;
    };
    // At 29.97 the rate is 30000/1001, so frame 2 is 2002/30000s and is not reduced to
    // 1001/15000s. Frame 30000 is 30000*1001/30000, a whole 1001 seconds, and drops the
    // denominator. 12.5 fps is 25/2, which makes its first frame 2/25s.
    const Case cases[] = {
        {"rational@29.97", 1, "1001/30000s"},
        {"rational@29.97", 2, "2002/30000s"},
        {"rational@29.97", 30000, "1001s"},
        {"rational@29.97", -1, "-1001/30000s"},
        {"rational@25", 51, "51/25s"},
        {"rational@25", 50, "2s"},
        {"rational@25", 0, "0s"},
        {"rational@24", 86400 * 24, "86400s"},
        {"rational@23.976", 1, "1001/24000s"},
        {"rational@59.94", 3, "3003/60000s"},
        {"rational@12.5", 1, "2/25s"},
    };
    for (const Case& c : cases) {
        const TimeMode mode = Mode(c.mMode);
        const TickTime time(c.mFrame, mode.mFrameRate);
        EXPECT_EQ(WriteTime(time, mode, 0), c.mText) << c.mMode << " frame " << c.mFrame;
        // The last argument turns lenient reading on or off. With false the text has to name a
        // frame exactly, so the checks below can compare time and frame number without a rounding
        // step hiding a difference.
        const ConvertResult read = ReadValue(c.mText, mode, 0, false);
        ASSERT_TRUE(read) << c.mText;
        EXPECT_EQ(read.mTime, time) << c.mText;
        EXPECT_EQ(read.mFrame, c.mFrame) << c.mText;
    }
    // Without a rate, and for a time on no frame: lowest terms.
    EXPECT_EQ(WriteTime(TickTime(2, kFrameRate_VideoNTSC), Mode("rational"), 0), "1001/15000s");
    // One tick after zero lies inside frame 0 at 25 fps and starts no frame, so the denominator of
    // 25 cannot express it. The text falls back to the tick rate itself, 254016000000 to the
    // second.
    EXPECT_EQ(WriteTime(TickTime::TicksToTime(1), Mode("rational@25"), 0), "1/254016000000s");
    // Any equivalent fraction reads.
    EXPECT_EQ(ReadTime("2002/60000s", Mode("rational@29.97"), 0), TickTime(1, kFrameRate_VideoNTSC));
}

// Every production rate's frames read back in every timeline mode: a day of frames
// sampled, and the last frame whose start fits 64-bit ticks on each side of zero.
TEST(TimelineForms, EveryRateRoundTrips) {
    for (const FrameRate rate : TableRates()) {
        // The integer division gives the largest frame number whose product with the ticks per
        // frame still fits a signed 64-bit count; one more would overflow. At 25 fps a frame is
        // 10160640000 ticks, which puts the last frame a little above 907 million.
        const std::int64_t last = std::numeric_limits<std::int64_t>::max() / rate.GetTicksPerFrame();
        // Whole frames per second rounded down, plus one, so that a fractional rate still covers a
        // full day. 29.97 gives 29 + 1 = 30, or 2592000 frames; 25 gives 26 and runs slightly past
        // the day.
        const std::int64_t day = 86400 * (kTicksPerSecond / rate.GetTicksPerFrame() + 1);
        std::vector<std::int64_t> frames = {0, 1, last, -last, -1};
        // The step is prime, so successive samples land on different frames within the second
        // instead of repeating one position. A day at 29.97 comes to 328 samples, which keeps the
        // loop over all rates and modes short.
        for (std::int64_t frame = 0; frame < day; frame += 7919) frames.push_back(frame);
        for (const TimeMode& mode : TimelineModesAt(rate)) {
            for (const std::int64_t frame : frames) {
                // fcp7 has no text for a count below zero, so WriteTime has nothing to round-trip
                // here. Fcp7WritesNoNegativeCount covers what a conversion reports in that case.
                if (frame < 0 && mode.mRow->mKind == ModeKind::Fcp7) continue;
                const TickTime time(frame, rate);
                const std::string text = WriteTime(time, mode, 0);
                ASSERT_FALSE(text.empty()) << mode.mName << " frame " << frame;
                const ConvertResult read = ReadValue(text, mode, 0, false);
                ASSERT_TRUE(read) << mode.mName << ": " << text << "\n" << ReadErrorText(text, mode, read);
                EXPECT_EQ(read.mTime, time) << mode.mName << ": " << text;
                EXPECT_EQ(read.mFrame, frame) << mode.mName << ": " << text;
                // A value that went through a rounding step would carry a note even if it ended on
                // the right frame. Zero notes shows the written text was exact.
                EXPECT_EQ(read.mNotes, 0u) << text;
            }
            // The frame after the last is refused, never wrapped.
            const std::string beyond = mode.mRow->mKind == ModeKind::Fcp7 ? IntText(last + 1)
                                       : mode.mRow->mKind == ModeKind::Otio
                                           ? Json(OtioNumberText(DoubleOfFrameRate(rate)), IntText(last + 1))
                                           : IntText(last + 1) + "/" + ExactRateText(rate) + "s";
            // Read leniently on purpose: a refusal here cannot be put down to the value merely
            // lying between two frames.
            const ConvertResult refused = ReadValue(beyond, mode, 0, true);
            EXPECT_FALSE(refused) << mode.mName << ": " << beyond;
            EXPECT_EQ(refused.mError, ConvertError::kTimeline) << beyond;
        }
    }
}

// The interchange library writes a rate as the double nearest it, in the shortest text.
TEST(TimelineForms, OtioRatesAsTheInterchangeLibraryWritesThem) {
    struct Case {
        FrameRate mRate;
        const char* mText;
    };
    // The NTSC family has no finite decimal form: 30000/1001 is 29.97002997 and so on. The text
    // therefore carries as many digits as it takes to tell the double from its neighbours, while
    // whole rates end in .0.
    const Case cases[] = {
        {kFrameRate_Film24, "24.0"},
        {kFrameRate_23976, "23.976023976023978"},
        {kFrameRate_VideoNTSC, "29.97002997002997"},
        {kFrameRate_VideoNTSC_HD, "59.94005994005994"},
        {kFrameRate_VideoPAL, "25.0"},
        {kFrameRate_Video12_5, "12.5"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(OtioNumberText(DoubleOfFrameRate(c.mRate)), c.mText);
        std::uint8_t count = 9;
        // The way back has to give the exact fraction and not a decimal approximation: the double
        // nearest 24000/1001 must be recognised as that very rate, or frame starts computed from
        // it would drift.
        EXPECT_EQ(FrameRateOfDouble(DoubleOfFrameRate(c.mRate), &count), c.mRate) << c.mText;
    }
    // Values go through the same number writer as rates. Whole numbers keep their .0, and a
    // billion is spelled out in digits with no exponent.
    EXPECT_EQ(OtioNumberText(86400), "86400.0");
    EXPECT_EQ(OtioNumberText(-3), "-3.0");
    EXPECT_EQ(OtioNumberText(1e9), "1000000000.0");
    EXPECT_EQ(WriteTime(TickTime(86400, kFrameRate_Film24), Mode("otio@24"), 0),
              R"({"OTIO_SCHEMA": "RationalTime.1", "rate": 24.0, "value": 86400.0})");
}

// The interchange format's own examples, and what strict JSON allows around them.
TEST(TimelineForms, OtioObjectsRead) {
    struct Case {
        const char* mMode;
        std::string mText;
        std::int64_t mFrame;
    };
    const Case cases[] = {
        {"otio@24", R"({"OTIO_SCHEMA": "RationalTime.1", "rate": 24.0, "value": 86400.0})", 86400},
        {"otio@24", R"({"OTIO_SCHEMA": "RationalTime.1", "rate": 24, "value": 18})", 18},
        {"otio@23.976", Json("23.976023976023978", "1.0"), 1},
        {"otio@23.976", Json("23.976", "100"), 100},  // a rate written short stands for the one it is near
        {"otio@29.97", Json("29.97002997002997", "-30.0"), -30},
        {"otio@25", " \n{\t\"value\" : 2.5e1 ,\"rate\":2.5E+1,\"OTIO_SCHEMA\":\"RationalTime.1\"}\r\n ", 25},
        {"otio@25", R"({"OTIO_SCHEMA": "Rational\u0054ime.1", "r\u0061te": 25.0, "value": -0.0})", 0},
    };
    for (const Case& c : cases) {
        const TimeMode mode = Mode(c.mMode);
        const ConvertResult read = ReadValue(c.mText, mode, 0, false);
        ASSERT_TRUE(read) << c.mText << "\n" << ReadErrorText(c.mText, mode, read);
        EXPECT_EQ(read.mTime, TickTime(c.mFrame, mode.mFrameRate)) << c.mText;
    }
}

// What each form never writes is refused with what is wrong and the byte at fault.
TEST(TimelineForms, RefusalsSayWhatAndWhere) {
    // mPosition is a zero-based byte offset into mText. It points at the first byte that cannot be
    // right, or at the start of a number that is well formed but unacceptable as a whole, such as
    // a time off the frame grid.
    struct Case {
        const char* mMode;
        std::string mText;
        TimelineTextError mError;
        std::size_t mPosition;
    };
    const std::string good = Json("24.0", "1.0");
    // Positions follow from the text. In 01 the number ends after its 0 at byte 57, so the 1 at
    // byte 58 stands where a comma or the closing brace belongs. A missing key is reported at the
    // closing brace, where the object turns out to be incomplete, and a bad escape at the
    // character after its backslash. A rate of 25.0 is a real rate but not this mode's, hence
    // kWrongRate, while 23.99 is near enough to none and gives kBadRate.
    const Case cases[] = {
        // rational
        {"rational@29.97", "1001/30000", TimelineTextError::kMissingSecondsUnit, 10},
        {"rational", "1.5s", TimelineTextError::kUnexpectedCharacter, 1},
        {"rational", "+1s", TimelineTextError::kUnexpectedCharacter, 0},
        {"rational", "1s ", TimelineTextError::kUnexpectedCharacter, 2},
        {"rational", "1/s", TimelineTextError::kUnexpectedCharacter, 2},
        {"rational", "1/0s", TimelineTextError::kZeroDenominator, 2},
        {"rational", "s", TimelineTextError::kUnexpectedCharacter, 0},
        {"rational", "99999999999999999999s", TimelineTextError::kSecondsTooLarge, 0},
        {"rational@29.97", "1/30s", TimelineTextError::kOffFrame, 0},
        // otio
        {"otio@24", good + " x", TimelineTextError::kTrailingText, good.size() + 1},
        {"otio@24", Json("25.0", "1.0"), TimelineTextError::kWrongRate, 42},
        {"otio@24", Json("23.99", "1.0"), TimelineTextError::kBadRate, 42},
        {"otio@24", Json("0", "1.0"), TimelineTextError::kBadRate, 42},
        {"otio@24", Json("24.0", "0.5"), TimelineTextError::kOffFrame, 57},
        {"otio@24", Json("24.0", "01"), TimelineTextError::kExpectedCommaOrEnd, 58},
        {"otio@24", Json("24.0", "1."), TimelineTextError::kBadNumber, 57},
        {"otio@24", Json("24.0", "NaN"), TimelineTextError::kBadNumber, 57},
        {"otio@24", Json("24.0", "1e999"), TimelineTextError::kBadNumber, 57},
        {"otio@24", Json("24.0", "\"1\""), TimelineTextError::kBadNumber, 57},
        {"otio@24", R"({"OTIO_SCHEMA": "RationalTime.1", "rate": 24, "rate": 24, "value": 1})",
         TimelineTextError::kDuplicateKey, 46},
        {"otio@24", R"({"OTIO_SCHEMA": "RationalTime.1", "rate": 24})", TimelineTextError::kMissingKey, 44},
        {"otio@24", R"({"OTIO_SCHEMA": "RationalTime.2", "rate": 24, "value": 1})", TimelineTextError::kWrongSchema,
         16},
        {"otio@24", R"({"OTIO_SCHEMA": "RationalTime.1", "Rate": 24, "value": 1})", TimelineTextError::kUnknownKey, 34},
        {"otio@24", R"({"OTIO_SCHEMA": "RationalTime.1", "rate": 24, "value": 1,})", TimelineTextError::kExpectedKey,
         57},
        {"otio@24", "{\"OTIO_SCHEMA\": \"Rational\nTime.1\", \"rate\": 24, \"value\": 1}",
         TimelineTextError::kBadString, 25},
        {"otio@24", R"({"OTIO_SCHEMA": "RationalTime.1\q", "rate": 24, "value": 1})", TimelineTextError::kBadString,
         32},
        {"otio@24", "[1]", TimelineTextError::kExpectedObject, 0},
        {"otio@24", "{}", TimelineTextError::kMissingKey, 1},
        // fcp7
        {"fcp7@25", "-1", TimelineTextError::kNegativeFrameCount, 0},
        {"fcp7@25", "12a", TimelineTextError::kUnexpectedCharacter, 2},
        {"fcp7@25", "+1", TimelineTextError::kUnexpectedCharacter, 0},
        {"fcp7@25", "99999999999999999999", TimelineTextError::kFrameTooLarge, 0},
    };
    for (const Case& c : cases) {
        const TimeMode mode = Mode(c.mMode);
        const ConvertResult read = ReadValue(c.mText, mode, 0, false);
        // Two levels of error: every form reports the same general kTimeline to the converter, and
        // mTimelineError carries the particular reason.
        EXPECT_EQ(read.mError, ConvertError::kTimeline) << c.mText;
        EXPECT_EQ(read.mTimelineError, c.mError)
            << c.mText << ": " << TimelineTextErrorText(read.mTimelineError) << " at " << read.mPosition;
        EXPECT_EQ(read.mPosition, c.mPosition) << c.mText;
        // The message says what (the rates' own words are below) and where.
        const std::string message = ReadErrorText(c.mText, mode, read);
        if (c.mError != TimelineTextError::kWrongRate && c.mError != TimelineTextError::kBadRate) {
            EXPECT_NE(message.find(TimelineTextErrorText(c.mError)), std::string::npos) << message;
        }
    }
    // The messages name what reads the value, and the -1 of a point not set.
    const TimeMode otio24 = Mode("otio@24");
    const std::string wrongRate = Json("25.0", "1.0");
    EXPECT_NE(ReadErrorText(wrongRate, otio24, ReadValue(wrongRate, otio24, 0, false)).find("otio@25 reads it"),
              std::string::npos);
    const std::string twoRates = Json("23.99", "1.0");
    const std::string near = ReadErrorText(twoRates, otio24, ReadValue(twoRates, otio24, 0, false));
    EXPECT_NE(near.find("23.976"), std::string::npos) << near;
    // Messages count characters from one, whereas mPosition counts bytes from zero: the rate at
    // byte 42 is character 43 to the person reading the message.
    EXPECT_NE(near.find("character 43"), std::string::npos) << near;
    EXPECT_NE(ReadErrorText("-1", Mode("fcp7@25"), ReadValue("-1", Mode("fcp7@25"), 0, false)).find("-1"),
              std::string::npos);
}

// Any prefix of an object is refused at or before its end, and an object with any one byte
// spoiled is refused within the text (a spoiled quote moves the end of a string on).
TEST(TimelineForms, BadJsonAtEveryByte) {
    const TimeMode mode = Mode("otio@29.97");
    const std::string text = WriteTime(TickTime(123, kFrameRate_VideoNTSC), mode, 0);
    // The untouched text has to read first. Otherwise the refusals below would prove nothing,
    // since a text that was bad from the start would pass both loops.
    ASSERT_TRUE(ReadValue(text, mode, 0, false));
    // Stops one short of the full length, because the complete object is the one prefix that must
    // be accepted. The empty prefix is included.
    for (std::size_t size = 0; size < text.size(); ++size) {
        const ConvertResult read = ReadValue(text.substr(0, size), mode, 0, false);
        EXPECT_FALSE(read) << size;
        // Equal to size is allowed: that is the position just past the last byte, where the parser
        // ran out of text.
        EXPECT_LE(read.mPosition, size) << text.substr(0, size);
    }
    for (std::size_t i = 0; i < text.size(); ++i) {
        // Each spoiler strikes differently. # belongs to no JSON token, \x01 is a control
        // character that may not stand raw in a string, \xff is never a byte of valid UTF-8, and }
        // is real syntax in the wrong place. Inside a key or the schema name even a harmless
        // character has to fail, since the name no longer matches.
        for (const char spoiler : {'#', '\x01', '\xff', '}'}) {
            // Replacing a byte by itself leaves the object good, as happens with } at the closing
            // brace, and it would then rightly be read.
            if (text[i] == spoiler) continue;
            std::string spoiled = text;
            spoiled[i] = spoiler;
            const ConvertResult read = ReadValue(spoiled, mode, 0, false);
            EXPECT_FALSE(read) << spoiled;
            EXPECT_LE(read.mPosition, spoiled.size()) << spoiled;  // the end: a string never closed
        }
    }
}

// Lenient reading takes the nearest frame, halves toward plus infinity as NearestFrameStart
// does, and says so; without a rate a time between ticks takes the nearest tick.
TEST(TimelineForms, LenientReadingTakesTheNearestFrame) {
    struct Case {
        const char* mMode;
        std::string mText;
        std::int64_t mFrame;
    };
    // The halves show the direction: 0.5 goes up to 1, -0.5 goes up to 0 and -1.5 goes up to -1.
    // Anything else goes to the closer side: -3/100s at 25 fps is -0.75 of a frame and becomes -1,
    // and 1/30s at 29.97 is about 0.999 of a frame and becomes 1.
    const Case cases[] = {
        {"rational@25", "1/50s", 1},  // half a frame
        {"rational@25", "-1/50s", 0},         {"rational@25", "-3/100s", -1},
        {"rational@29.97", "1/30s", 1},       {"otio@24", Json("24.0", "0.5"), 1},
        {"otio@24", Json("24.0", "-0.5"), 0}, {"otio@24", Json("24.0", "-1.5"), -1},
        {"otio@24", Json("24.0", "2.49"), 2},
    };
    for (const Case& c : cases) {
        const TimeMode mode = Mode(c.mMode);
        const ConvertResult read = ReadValue(c.mText, mode, 0, true);
        ASSERT_TRUE(read) << c.mText;
        EXPECT_EQ(read.mFrame, c.mFrame) << c.mText;
        EXPECT_EQ(read.mTime, TickTime(c.mFrame, mode.mFrameRate)) << c.mText;
        // Compared for equality, not tested as a bit, so any further note raised by the same
        // reading would fail too.
        EXPECT_EQ(read.mNotes, static_cast<std::uint32_t>(kConvertNote_NearestFrame)) << c.mText;
        // The same frame NearestFrameStart finds from the exact time, where it is a tick.
        const TimeMode rational = Mode("rational");
        // The otio texts do not read in the rational mode and skip this part. The check on mNotes
        // leaves out a time that was itself rounded to a tick, since it would no longer be the
        // exact time the two roundings are meant to share.
        if (const ConvertResult exact = ReadValue(c.mText, rational, 0, false); exact && exact.mNotes == 0) {
            TickTime nearest;
            ASSERT_TRUE(NearestFrameStart(exact.mTime, mode, nearest));
            EXPECT_EQ(nearest, read.mTime) << c.mText;
        }
    }
    // A tick is 1/254016000000s, so this time is about 0.08 of a tick. Even a strict reading
    // accepts it, because without a rate there is no frame to miss, but the note tells the caller
    // that the time was moved.
    const ConvertResult tick = ReadValue("1/3000000000000s", Mode("rational"), 0, false);
    ASSERT_TRUE(tick);
    EXPECT_EQ(tick.mNotes, static_cast<std::uint32_t>(kConvertNote_NearestTick));

    // Through a conversion, with a note a host can word.
    ConvertOptions lenient;
    lenient.mLenient = true;
    const ValueConverter converter(Mode("rational@29.97"), Mode("frames@29.97"), lenient);
    char text[kConvertTextCapacity];
    const ConvertResult converted = converter.Convert("1/30s", text);
    ASSERT_TRUE(converted);
    // The text is taken by the returned mSize, so the check does not depend on what follows the
    // result in the buffer.
    EXPECT_EQ(std::string(text, converted.mSize), "1");
    // The wording names the time actually used, the start of frame 1, so a user can see how far
    // the 1/30s they typed was moved.
    EXPECT_NE(converter.NoteText(kConvertNote_NearestFrame, converted).find("1001/30000s"), std::string::npos);
    // Notes are single bits numbered from 0 to kConvertNote_Count. Walking all of them makes a
    // newly added note fail here until it has a summary.
    for (std::uint32_t bit = 0; bit < kConvertNote_Count; ++bit)
        EXPECT_FALSE(ValueConverter::NoteSummary(static_cast<ConvertNote>(1u << bit)).empty()) << bit;
}

// With the flag set the real rate is the timebase times 1000/1001: 30 with the flag is 30000/1001,
// and 24 with it is 24000/1001. The test holds the mapping in both directions and ties it to the
// mode names, where the flag appears as the suffix ntsc.
TEST(TimelineForms, Fcp7RatesAreATimebaseAndAnNtscFlag) {
    struct Case {
        FrameRate mRate;
        Fcp7Rate mFcp7;
        const char* mName;
    };
    const Case cases[] = {
        {kFrameRate_23976, {24, true}, "fcp7@24ntsc"},   {kFrameRate_Film24, {24, false}, "fcp7@24"},
        {kFrameRate_VideoPAL, {25, false}, "fcp7@25"},   {kFrameRate_VideoNTSC, {30, true}, "fcp7@30ntsc"},
        {kFrameRate_Video30, {30, false}, "fcp7@30"},    {kFrameRate_VideoNTSC_HD, {60, true}, "fcp7@60ntsc"},
        {kFrameRate_11988, {120, true}, "fcp7@120ntsc"}, {kFrameRate_47952, {48, true}, "fcp7@48ntsc"},
    };
    for (const Case& c : cases) {
        // Four views of one pair have to agree: rate to timebase, timebase to rate, name to rate,
        // and the name made from the rate. A mismatch in one of them would let a written mode name
        // select a different rate when read again.
        EXPECT_EQ(Fcp7RateOf(c.mRate), c.mFcp7) << c.mName;
        EXPECT_EQ(FrameRateOfFcp7(c.mFcp7.mTimebase, c.mFcp7.mNtsc), c.mRate) << c.mName;
        EXPECT_EQ(Mode(c.mName).mFrameRate, c.mRate);
        EXPECT_EQ(MakeTimeMode(*Mode(c.mName).mRow, c.mRate).mName, c.mName);
    }
    // Every production rate has a timebase, and it reads back as the rate.
    for (const FrameRate rate : TableRates()) {
        const std::optional<Fcp7Rate> fcp7 = Fcp7RateOf(rate);
        ASSERT_TRUE(fcp7) << RateName(rate);
        EXPECT_EQ(FrameRateOfFcp7(fcp7->mTimebase, fcp7->mNtsc), rate);
    }
    // However the rate is spelled, as a decimal or a fraction and in either letter case, the mode
    // takes the one canonical name built from timebase and flag.
    EXPECT_EQ(Mode("fcp7@29.97").mName, "fcp7@30ntsc");
    EXPECT_EQ(Mode("FCP7@30000/1001").mName, "fcp7@30ntsc");
    EXPECT_FALSE(FrameRateOfFcp7(25, true));  // 24.975 is no production rate
    // A timebase has to be positive, and a rate needs one that is whole, with or without the
    // 1000/1001 factor. 12.5 fits neither way and a zero rate has none.
    EXPECT_FALSE(FrameRateOfFcp7(0, false));
    EXPECT_FALSE(FrameRateOfFcp7(-30, true));
    EXPECT_FALSE(Fcp7RateOf(kFrameRate_Video12_5));
    EXPECT_FALSE(Fcp7RateOf(kFrameRate_Zero));
    // fcp7 and otio cannot do without a rate, while plain rational can; yet an @ with nothing
    // after it is an error even there. otio@254016000000 would make every tick a frame, and it is
    // refused as well.
    for (const char* bad : {"fcp7", "fcp7@25ntsc", "fcp7@12.5", "fcp7@ntsc", "fcp7@x30ntsc", "otio", "otio@0",
                            "otio@254016000000", "rational@", "rational@0"})
        EXPECT_THROW(Mode(bad), UsageError) << bad;
}

// A frame count before zero has no text in fcp7: the conversion says so.
TEST(TimelineForms, Fcp7WritesNoNegativeCount) {
    const ValueConverter converter(Mode("frames@25"), Mode("fcp7@25"), {});
    char text[kConvertTextCapacity];
    const ConvertResult result = converter.Convert("-1", text);
    // The source text reads well as frame -1 and the failure comes on the writing side, so the
    // error is kNotWritable and not the kTimeline that reading -1 in fcp7 gives.
    EXPECT_EQ(result.mError, ConvertError::kNotWritable);
    EXPECT_NE(converter.ErrorText("-1", result).find("-1 stands for a point that is not set"), std::string::npos);
}

// calc counts in rational seconds at a rate; "/" between digits and an "s" is a time's.
TEST(TimelineForms, CalcCountsInRationalSeconds) {
    struct Case {
        const char* mExpression;
        const char* mResult;
    };
    // A bare number is a count of frames, and a number with s is a time that must fall on a frame.
    // 1001/30000s is frame 1, times 30 plus 2 is frame 32, written 32*1001 = 32032 over 30000.
    // 1001s is frame 30000, so taking off 30001 leaves frame -1. 10/2 has no s and stays a plain
    // division.
    const Case cases[] = {
        {"1001/30000s * 30 + 2", "32032/30000s"},  // 32 frames
        {"10/2", "5"},
        {"1001s - 30001", "-1001/30000s"},
        {"(2002/60000s + 1) / 2", "1001/30000s"},
    };
    const TimeMode mode = Mode("rational@29.97");
    for (const Case& c : cases) {
        const ExpressionResult result = EvaluateExpression(c.mExpression, mode);
        ASSERT_TRUE(result) << c.mExpression << ": " << ExpressionErrorMessage(c.mExpression, result, mode);
        EXPECT_EQ(ExpressionResultText(result, mode), c.mResult) << c.mExpression;
    }
    // 1/30s is just short of frame 1 at 29.97, and expressions do not round it. The position is
    // that of the offending literal, four bytes in after the 2, the plus and the spaces, and the
    // message quotes the literal whole.
    const ExpressionResult off = EvaluateExpression("2 + 1/30s", mode);
    EXPECT_EQ(off.mError, ExpressionError::kTimeValue);
    EXPECT_EQ(off.mPosition, 4u);
    EXPECT_NE(ExpressionErrorMessage("2 + 1/30s", off, mode).find("'1/30s'"), std::string::npos);
    // Colons belong to timecode modes. The expression grammar follows its mode, so timecode is not
    // accepted in a rational one.
    EXPECT_EQ(EvaluateExpression("01:00:00:00", mode).mError, ExpressionError::kUnexpectedCharacter);
    // Results in every timeline form.
    const ExpressionResult hour = EvaluateExpression("3600s", Mode("rational@25"));
    ASSERT_TRUE(hour);
    // One evaluated result is written in several modes without evaluating again: 3600 seconds at
    // 25 fps is 90000 frames, which is one hour of timecode.
    EXPECT_EQ(ExpressionResultTextIn(hour, Mode("rational@25"), Mode("fcp7@25")), "90000");
    EXPECT_EQ(ExpressionResultTextIn(hour, Mode("rational@25"), Mode("otio@25")), Json("25.0", "90000.0"));
    EXPECT_EQ(ExpressionResultTextIn(hour, Mode("rational@25"), Mode("25")), "01:00:00:00");
}

// The interchange format's TimeRange: duration before start_time, as its library writes it,
// read in any order; what is written reads back as the same range.
TEST(TimelineForms, OtioTimeRanges) {
    // Serves as input and as expected output, so key order, spacing and the .0 endings have to
    // match the writer byte for byte.
    const std::string documented =
        R"({"OTIO_SCHEMA": "TimeRange.1", "duration": {"OTIO_SCHEMA": "RationalTime.1", "rate": 24.0, "value": 48.0}, )"
        R"("start_time": {"OTIO_SCHEMA": "RationalTime.1", "rate": 24.0, "value": 86400.0}})";
    const OtioTimeRangeResult read = ReadOtioTimeRange(documented, kFrameRate_Film24, false);
    ASSERT_TRUE(read) << TimelineTextErrorText(read.mRead.mError) << " at " << read.mRead.mPosition;
    EXPECT_EQ(read.mRange.Start(), TickTime(86400, kFrameRate_Film24));
    EXPECT_EQ(read.mRange.Duration(), TickTime(48, kFrameRate_Film24));
    EXPECT_EQ(WriteOtioTimeRange(read.mRange, kFrameRate_Film24), documented);

    // Start and duration each bring their own rate text, one in full and one as the short 29.97,
    // and both stand for the mode's rate. The start may be negative. The duration of half a frame
    // is what makes the strict reading fail.
    const std::string reordered = " {\"start_time\": " + Json("29.97002997002997", "-5") +
                                  ",\n \"OTIO_SCHEMA\":\"TimeRange.1\", \"duration\": " + Json("29.97", "0.5") + "} ";
    EXPECT_EQ(ReadOtioTimeRange(reordered, kFrameRate_VideoNTSC, false).mRead.mError, TimelineTextError::kOffFrame);
    const OtioTimeRangeResult lenient = ReadOtioTimeRange(reordered, kFrameRate_VideoNTSC, true);
    ASSERT_TRUE(lenient);
    // One flag covers the whole range: it is set although only the duration moved, from 0.5 up to
    // 1, while the start of -5 was exact.
    EXPECT_TRUE(lenient.mRead.mRounded);
    EXPECT_EQ(lenient.mRange.Start(), TickTime(-5, kFrameRate_VideoNTSC));
    EXPECT_EQ(lenient.mRange.Duration(), TickTime(1, kFrameRate_VideoNTSC));

    for (const FrameRate rate : TableRates()) {
        // Starts before, at and far after zero. Each range goes through text made of doubles and
        // has to come back equal, with no lenient reading to cover a loss.
        for (const std::int64_t start : {std::int64_t{0}, std::int64_t{-86400}, std::int64_t{123456789}}) {
            const TimeRangeResult range = TimeRangeOfFrames(start, 1001, rate);
            ASSERT_TRUE(range);
            const std::string text = WriteOtioTimeRange(range.mRange, rate);
            const OtioTimeRangeResult back = ReadOtioTimeRange(text, rate, false);
            ASSERT_TRUE(back) << text;
            EXPECT_EQ(back.mRange, range.mRange) << text;
        }
    }

    struct Refusal {
        std::string mText;
        TimelineTextError mError;
    };
    const std::string one = Json("24.0", "1.0");
    const std::string minusOne = Json("24.0", "-1.0");
    // A negative start is accepted above, but a negative duration is refused. In the row with the
    // huge value, 9007199254740992 frames at 10584000000 ticks each go far beyond a 64-bit tick
    // count, so the start cannot be represented.
    const Refusal refusals[] = {
        {R"({"OTIO_SCHEMA": "TimeRange.1", "duration": )" + minusOne + R"(, "start_time": )" + one + "}",
         TimelineTextError::kNegativeDuration},
        {R"({"OTIO_SCHEMA": "TimeRange.1", "duration": )" + one + "}", TimelineTextError::kMissingKey},
        {R"({"OTIO_SCHEMA": "TimeRange.1", "duration": )" + one + R"(, "duration": )" + one + "}",
         TimelineTextError::kDuplicateKey},
        {R"({"OTIO_SCHEMA": "RationalTime.1", "duration": )" + one + R"(, "start_time": )" + one + "}",
         TimelineTextError::kWrongSchema},
        {R"({"OTIO_SCHEMA": "TimeRange.1", "duration": 1, "start_time": )" + one + "}",
         TimelineTextError::kExpectedObject},
        {R"({"OTIO_SCHEMA": "TimeRange.1", "duration": )" + one + R"(, "start_time": )" +
             Json("24.0", "9007199254740992") + "}",
         TimelineTextError::kFrameTooLarge},
        {one, TimelineTextError::kWrongSchema},  // a RationalTime is no TimeRange
    };
    for (const Refusal& r : refusals) {
        const OtioTimeRangeResult refused = ReadOtioTimeRange(r.mText, kFrameRate_Film24, false);
        EXPECT_EQ(refused.mRead.mError, r.mError)
            << r.mText << ": " << TimelineTextErrorText(refused.mRead.mError) << " at " << refused.mRead.mPosition;
        // Only a bound, since positions inside the nested objects are not pinned here. An offset
        // counted from the start of a nested time would still pass.
        EXPECT_LE(refused.mRead.mPosition, r.mText.size());
        const std::string message = OtioTimeRangeErrorText(r.mText, kFrameRate_Film24, refused, "lenient=True");
        // The text is quoted first (shortened when long), then what it is not.
        EXPECT_EQ(message.rfind(Quote(r.mText) + " does not read as an interchange TimeRange at 24 fps: ", 0), 0u)
            << message;
        EXPECT_NE(message.find(TimelineTextErrorText(refused.mRead.mError)), std::string::npos) << message;
    }
    EXPECT_EQ(OtioTimeRangeErrorText(documented, kFrameRate_Film24, read), "");

    // The rate that refused a range is named, with the mode's.
    const std::string at25 = R"({"OTIO_SCHEMA": "TimeRange.1", "duration": )" + Json("25.0", "1.0") +
                             R"(, "start_time": )" + Json("25.0", "0.0") + "}";
    // Both times in this range are well formed and on whole frames, so the rate is the only thing
    // left that can refuse it.
    const OtioTimeRangeResult wrongRate = ReadOtioTimeRange(at25, kFrameRate_Film24, false);
    ASSERT_EQ(wrongRate.mRead.mError, TimelineTextError::kWrongRate);
    const std::string wrong = OtioTimeRangeErrorText(at25, kFrameRate_Film24, wrongRate);
    EXPECT_NE(wrong.find("is 25 fps, not 24"), std::string::npos) << wrong;
    // Uses the half-frame duration again, this time for the hint. No option name is passed, and
    // the message then names the command-line flag --lenient.
    const std::string offFrame = OtioTimeRangeErrorText(reordered, kFrameRate_VideoNTSC,
                                                        ReadOtioTimeRange(reordered, kFrameRate_VideoNTSC, false));
    EXPECT_NE(offFrame.find("(--lenient takes the nearest frame)"), std::string::npos) << offFrame;
}

}  // namespace
}  // namespace vemtari::conform::test
