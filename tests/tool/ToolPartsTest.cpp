// The tool's own arithmetic and text handling, tested directly: exact seconds, JSON
// escaping, rate names and message quoting.
#include <string>

#include <gtest/gtest.h>

#include <vemtari/conform/Conversion.h>
#include "Diagnostics.h"
#include "Json.h"
#include <vemtari/conform/ModeNames.h>
#include <vemtari/conform/TimeText.h>
#include <vemtari/TimeText.h>
#include "Conform.h"

namespace vemtari::cli {
namespace {

// Calls the tool's building blocks directly, without running the tool: reading seconds, ticks,
// rates and mode names, writing times and JSON strings, quoting text for messages, and converting
// single values. ParseTimeMode makes the modes that ReadValue and ValueConverter then work with. A
// value that does not read comes back as a result that tests false, while a bad mode name or a
// clash of options throws UsageError. The tests share no state and can run in any order.
struct SecondsCase {
    const char* mText;
    // There are 254016000000 ticks to a second.
    std::int64_t mTicks;
    // Whether the text is a whole number of ticks. If it is, the result must carry no notes.
    bool mExact;
};

TEST(TimeValues, SecondsToNearestTick) {
    // 1001/30000 s is 8467200 x 1001 ticks, a whole number. 1/11 s is 23092363636.36 ticks and
    // goes down. The last three are 0.5, -0.5 and -1.5 ticks, and each half goes up: to 1, 0 and
    // -1.
    const SecondsCase cases[] = {
        {"1", 254016000000, true},
        {"1.5", 381024000000, true},
        {".5", 127008000000, true},
        {"-0.04", -10160640000, true},
        {"1001/30000", 8475667200, true},
        {"+90", 90 * std::int64_t{254016000000}, true},
        // Beyond 2^53 ticks every tick still counts.
        {"8475667199999999/254016000000", 8475667199999999, true},
        // Not whole ticks: the nearest one, halves toward plus infinity.
        {"1/11", 23092363636, false},
        {"1/508032000000", 1, false},
        {"-1/508032000000", 0, false},
        {"-3/508032000000", -1, false},
    };
    // Read as the seconds mode reads them: the exact text, then the library's nearest tick.
    const TimeMode seconds = ParseTimeMode("seconds", "--from", "convert");
    for (const SecondsCase& c : cases) {
        const ConvertResult read = ReadValue(c.mText, seconds, 0, false);
        ASSERT_TRUE(read) << c.mText;
        EXPECT_EQ(read.mTime.GetTicks(), c.mTicks) << c.mText;
        EXPECT_EQ(read.mNotes == 0, c.mExact) << c.mText;
    }
}

TEST(TimeValues, RefusedSeconds) {
    // A point needs digits after it, so "5." is refused although ".5" reads. The last two exceed
    // signed 64 bits: one as a whole number, the other as a fraction, with 10^19 + 1 over 10^19.
    for (const char* text : {"", "-", ".", "5.", "1/0", "1/-2", "1e3", "1,5", " 1", "--1", "99999999999999999999",
                             "1.0000000000000000001"})
        EXPECT_FALSE(ParseSeconds(text)) << text;
    // 10^8 s is more than 64-bit ticks hold.
    const TimeMode seconds = ParseTimeMode("seconds", "--from", "convert");
    EXPECT_EQ(ReadValue("100000000", seconds, 0, false).mError, ConvertError::kSecondsTooLarge);
    // This is about 9.14 x 10^18 ticks, just below the largest 64-bit value of about 9.22 x 10^18.
    EXPECT_TRUE(ReadValue("36000000", seconds, 0, false));
}

TEST(TimeValues, TicksText) {
    // The lowest value has no positive counterpart in 64 bits, so reading the digits as a positive
    // number and negating it would overflow.
    EXPECT_EQ(ParseTicks("-9223372036854775808"), INT64_MIN);
    EXPECT_EQ(ParseTicks("+9223372036854775807"), INT64_MAX);
    // One above the largest value must be refused, not wrapped round to a negative one.
    EXPECT_FALSE(ParseTicks("9223372036854775808"));
    EXPECT_FALSE(ParseTicks("-"));
    EXPECT_FALSE(ParseTicks("1.0"));
    EXPECT_EQ(SecondsText(TickTime(1, kFrameRate_VideoNTSC)), "1001/30000");
    // Nine decimals, rounded: the exact value goes on as 0.0333666666. The fraction in the line
    // before loses nothing.
    EXPECT_EQ(DecimalSecondsText(TickTime(1, kFrameRate_VideoNTSC)), "0.033366667");
    EXPECT_EQ(DecimalSecondsText(TickTime::TicksToTime(-381024000000)), "-1.5");
    // One tick is about 4 x 10^-12 s, which rounds to zero, and zero is written without the minus
    // sign.
    EXPECT_EQ(DecimalSecondsText(TickTime::TicksToTime(-1)), "0");
    EXPECT_EQ(DecimalSecondsText(TickTime::TicksToTime(INT64_MIN)), "-36310201.077313145");
}

TEST(Json, StringsAreEscaped) {
    struct Case {
        // A std::string, because one case holds a zero byte that would end a plain C string. That
        // case gives its length for the same reason.
        std::string mText;
        const char* mJson;
    };
    // The slash and the byte 7F stay as they are, while control characters below 20 hex are
    // escaped. In text that is not UTF-8 each bad byte gets its own replacement character, so the
    // three bytes of the surrogate give three.
    const Case cases[] = {
        {"plain", "\"plain\""},
        {"a\"b\\c/d", "\"a\\\"b\\\\c/d\""},
        {"\n\r\t\b\f", "\"\\n\\r\\t\\b\\f\""},
        {std::string("\x01\x1f\x7f", 3), "\"\\u0001\\u001f\x7f\""},
        {std::string("nul\0byte", 8), "\"nul\\u0000byte\""},
        {"caf\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x8E\xAC", "\"caf\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x8E\xAC\""},
        // Bytes that are not UTF-8: a stray continuation, an overlong form, a surrogate, a cut sequence.
        {"\x80 \xC0\xAF \xED\xA0\x80 \xE2\x82", "\"\\ufffd \\ufffd\\ufffd \\ufffd\\ufffd\\ufffd \\ufffd\\ufffd\""},
    };
    for (const Case& c : cases) {
        std::string json;
        AppendJsonString(json, c.mText);
        EXPECT_EQ(json, c.mJson);
    }
}

TEST(Names, RatesAreExact) {
    std::string error;
    EXPECT_EQ(ParseRate("30000/1001", error)->mRate, kFrameRate_VideoNTSC);
    EXPECT_EQ(ParseRate("30000/1001", error)->mName, "29.97");
    EXPECT_EQ(ParseRate("23.98", error)->mRate, kFrameRate_23976);
    // A rate that divides the second into whole ticks is taken as it stands: 254016000000 / 7.5 is
    // 33868800000.
    EXPECT_EQ(ParseRate("7.5", error)->mRate.GetTicksPerFrame(), 33868800000);
    EXPECT_EQ(ParseRate("7.5", error)->mName, "7.5");
    // Values that are not whole ticks stand for the production rate they are near.
    for (const char* text : {"29.970", "29.97002997", "2997/100", "29.97fps"})
        EXPECT_EQ(ParseRate(text, error)->mRate, kFrameRate_VideoNTSC) << text;
    // Taken as 48000/1001, which is 5292000 x 1001 ticks to the frame.
    EXPECT_EQ(ParseRate("47.952", error)->mRate.GetTicksPerFrame(), 5297292000);
    EXPECT_EQ(ParseRate("119.88", error)->mName, "119.88");
    // Near two production rates, near none, or no rate at all.
    for (const char* text : {"29.985", "24.7", "2997", "0", "-25", "abc", "1/0", "508032000000"}) {
        // The string is shared by all turns of the loop. Without clearing it, the message of an
        // earlier rate would satisfy the check below.
        error.clear();
        // At 508032000000 fps a frame would last half a tick. A bare 2997 is no rate either,
        // though the next test accepts it within the mode name 2997ndf.
        EXPECT_FALSE(ParseRate(text, error)) << text;
        EXPECT_FALSE(error.empty()) << text;
    }
    EXPECT_EQ(ExactRateText(kFrameRate_VideoNTSC_HD), "60000/1001");
}

TEST(Names, ModeNamesAndTheirRates) {
    struct Case {
        const char* mText;
        const char* mName;
        // For modes that count samples or milliseconds this is the length of one unit:
        // 254016000000 / 48000 is 5292000.
        std::int64_t mTicksPerFrame;
    };
    // Case does not matter and several spellings are read, but mName always has the one form in
    // the second column.
    const Case cases[] = {
        {"29.97DF", "29.97df", 8475667200},
        {"2997ndf", "29.97ndf", 8475667200},
        {"frames@25", "frames@25", 10160640000},
        {"Samples@48000", "samples@48000", 5292000},
        {"ms", "ms", 254016000},
        {"23.98", "23.976", 10594584000},
        {"feet35@23.976", "feet35@23.976", 10594584000},
    };
    for (const Case& c : cases) {
        const TimeMode timeMode = ParseTimeMode(c.mText, "--from", "convert");
        EXPECT_EQ(timeMode.mName, c.mName) << c.mText;
        EXPECT_EQ(timeMode.mFrameRate.GetTicksPerFrame(), c.mTicksPerFrame) << c.mText;
    }
    EXPECT_EQ(ParseTimeMode("seconds", "--from", "convert").mRow->mKind, ModeKind::Seconds);
    EXPECT_EQ(ParseTimeMode("25.0", "--from", "convert").mName, "25");
    EXPECT_EQ(ParseTimeMode("2997DF", "--from", "convert").mName, "29.97df");
    EXPECT_EQ(ParseTimeMode("frames@30000/1001", "--from", "convert").mName, "frames@29.97");
    EXPECT_EQ(ParseTimeMode("frames@29.97002997", "--from", "convert").mName, "frames@29.97");
    EXPECT_THROW(ParseTimeMode("59.94", "--from", "convert"), UsageError);
    // A rate given to a mode that takes none is refused, not ignored.
    EXPECT_THROW(ParseTimeMode("seconds@25", "--from", "convert"), UsageError);
}

TEST(Diagnostics, QuoteKeepsMessagesOnOneLine) {
    EXPECT_EQ(Quote("01:00"), "'01:00'");
    // The quote and the backslash are escaped as well, so the end of the quoted text stays clear.
    EXPECT_EQ(Quote("a\nb'c\\"), "'a\\x0Ab\\'c\\\\'");
    EXPECT_EQ(Quote("caf\xC3\xA9\xFF"), "'caf\xC3\xA9\\xFF'");
    // Long text is cut after 60 characters, with the dots inside the quotes.
    EXPECT_EQ(Quote(std::string(100, '1')), "'" + std::string(60, '1') + "...'");
    // Characters that show as nothing or as a plain space are written out.
    EXPECT_EQ(Quote("\xEF\xBB\xBF"
                    "01"),
              "'\\u{FEFF}01'");
    // The literal is split because a hex escape takes in every hex digit that follows, and would
    // swallow the 2.
    EXPECT_EQ(Quote("1\xC2\xA0"
                    "2\xE2\x80\x8B"),
              "'1\\u{00A0}2\\u{200B}'");
    EXPECT_EQ(Quote("\xF3\xA0\x80\x81"), "'\\u{E0001}'");
}

// Every row of the library's table is a mode name, read back as itself, whose example
// reads back and is written as itself.
TEST(Names, EveryRowOfTheTable) {
    for (const ModeRow& row : ModeRows()) {
        // A row that takes a rate is not a full mode name without one.
        const std::string name = std::string(row.mName) + (row.TakesRate() ? (row.IsSamples() ? "@48000" : "@24") : "");
        const TimeMode mode = ParseTimeMode(name, "--from", "convert");
        EXPECT_EQ(mode.mName, name);
        // Compared by address: the mode must point at the row in the table itself, not at a copy.
        EXPECT_EQ(mode.mRow, &row) << name;
        const std::string example = mode.Example();
        EXPECT_EQ(WriteTime(ReadTime(example, mode, 0), mode, 0), example) << name;
        if (row.mKind == ModeKind::Timecode && row.mFormat->mForm == TimecodeForm::kTimecode) {
            EXPECT_TRUE(example.starts_with("01")) << name << " " << example;
        }
    }
    for (const FrameRate rate : TableRates()) {
        std::string error;
        EXPECT_EQ(ParseRate(RateName(rate), error)->mRate, rate) << RateName(rate) << " " << error;
    }
    // After the library's rows, the exact forms and the times of timeline files.
    const std::vector<std::string_view> after = {"seconds", "ticks", "rational", "otio", "fcp7"};
    // Adding a row fails here until the list above has it too. ASSERT also keeps the loop below
    // from indexing past the table.
    ASSERT_EQ(ModeRows().size(), TimecodeFormats().size() + after.size());
    for (std::size_t i = 0; i < after.size(); ++i) EXPECT_EQ(ModeRows()[TimecodeFormats().size() + i].mName, after[i]);
}

// The core the tool and the Python module share: one value into a caller's buffer, with
// the errors and notes as results, and the option clashes as UsageError.
TEST(ValueConverter, ConvertsIntoABufferAndReportsWithoutPrinting) {
    const ValueConverter converter(ParseTimeMode("29.97df", "--from", "convert"),
                                   ParseTimeMode("frames@29.97", "--to", "convert"), {});
    char text[kConvertTextCapacity];
    ConvertResult result = converter.Convert("00;01;00;02", text);
    ASSERT_TRUE(result);
    // The text is built from the reported size, so the check does not rely on a terminating zero.
    EXPECT_EQ(std::string(text, result.mSize), "1800");
    EXPECT_EQ(result.mTime, TickTime(1800, kFrameRate_VideoNTSC));

    result = converter.Convert("00;01;00;01", text);
    EXPECT_FALSE(result);
    EXPECT_EQ(result.mError, ConvertError::kTimecode);
    EXPECT_EQ(result.mTimecodeError, TimecodeError::kDroppedLabel);
    // Counted from 0, unlike the messages of the tool, which call the same place character 10.
    EXPECT_EQ(result.mPosition, 9u);
    EXPECT_NE(converter.ErrorText("00;01;00;01", result).find("skips the labels 00 and 01"), std::string::npos);

    ConvertOptions lenient;
    lenient.mLenient = true;
    const ValueConverter forgiving(ParseTimeMode("25", "--from", "convert"), ParseTimeMode("25", "--to", "convert"),
                                   lenient);
    // Thirty frames at 25 fps are one second and five frames. Lenient reading carries them over
    // and says so in the notes.
    result = forgiving.Convert("00:00:00:30", text);
    ASSERT_TRUE(result);
    EXPECT_EQ(std::string(text, result.mSize), "00:00:01:05");
    EXPECT_EQ(result.mNotes, kConvertNote_CarriedField);

    ConvertOptions keep;
    keep.mKeepFrames = true;
    // Clashing options show when the converter is built, before any value is read.
    EXPECT_THROW(ValueConverter(ParseTimeMode("ms", "--from", "convert"), ParseTimeMode("25", "--to", "convert"), keep),
                 UsageError);
    ConvertOptions round;
    round.mRound = true;
    EXPECT_THROW(ValueConverter(ParseTimeMode("25", "--from", "convert"), ParseTimeMode("50", "--to", "convert"),
                                round),
                 UsageError);
    // Frame n at 25 fps is frame 2n at 50 fps, so that direction has nothing to round. In this
    // one, frame 1 at 50 fps falls halfway between two frames.
    EXPECT_NO_THROW(
        ValueConverter(ParseTimeMode("50", "--from", "convert"), ParseTimeMode("25", "--to", "convert"), round));
}

}  // namespace
}  // namespace vemtari::cli
