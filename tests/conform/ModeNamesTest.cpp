// The grammar of mode names, as a C++ host reads it: every spelling the tool and Python take
// names the same format.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <vemtari/conform/ModeNames.h>
#include <vemtari/conform/Errors.h>

namespace vemtari::conform {
namespace {

bool SameFormat(const TimecodeFormat& inA, const TimecodeFormat& inB) {
    return inA.GetFrameRate() == inB.GetFrameRate() && inA.mForm == inB.mForm &&
           inA.mLabelsPerSecond == inB.mLabelsPerSecond && inA.mDroppedLabels == inB.mDroppedLabels &&
           inA.mSeparator == inB.mSeparator && inA.mLastSeparator == inB.mLastSeparator &&
           inA.mLastFieldWidth == inB.mLastFieldWidth && inA.mFramesPerFoot == inB.mFramesPerFoot &&
           inA.mDays == inB.mDays;
}

std::string Upper(std::string_view inText) {
    std::string text(inText);
    for (char& c : text)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return text;
}

// Every row of the library's table, by its name in either case, and a row of the caller's
// rate with "@RATE" in each way a rate is written.
TEST(ModeNames, EveryRowByEverySpelling) {
    for (const TimecodeFormat& row : TimecodeFormats()) {
        const std::string name(row.mName);
        if (row.CountsCallersRate()) {
            const bool samples = row.mForm == TimecodeForm::kTimecode;
            const FrameRate rate = samples ? kFrameRate_Audio48000 : kFrameRate_VideoNTSC;
            const TimecodeFormat expected = AtRate(row, rate);
            const std::vector<std::string> spellings =
                samples ? std::vector<std::string>{name + "@48000", Upper(name) + "@48000"}
                        : std::vector<std::string>{name + "@29.97", name + "@30000/1001", Upper(name) + "@29.97"};
            for (const std::string& spelling : spellings) {
                std::string why;
                const std::optional<TimecodeFormat> found = FindTimecodeFormatNamed(spelling, &why);
                ASSERT_TRUE(found) << spelling << ": " << why;
                EXPECT_TRUE(SameFormat(*found, expected)) << spelling;
            }
            EXPECT_FALSE(FindTimecodeFormatNamed(name)) << name << " needs its rate";
            continue;
        }
        for (const std::string& spelling : std::vector<std::string>{name, Upper(name), " " + name + " "}) {
            std::string why;
            const std::optional<TimecodeFormat> found = FindTimecodeFormatNamed(spelling, &why);
            ASSERT_TRUE(found) << spelling << ": " << why;
            EXPECT_TRUE(SameFormat(*found, row)) << spelling;
        }
    }
}

TEST(ModeNames, AliasesNameTheirRows) {
    const struct {
        const char* mAlias;
        const char* mName;
    } cases[] = {
        {"2997df", "29.97df"}, {"29.97DF", "29.97df"}, {"2997ndf", "29.97ndf"}, {"25fps", "25"},
        {"5994DF", "59.94df"}, {"23.98", "23.976"},    {"frames@25", "frames"},
    };
    for (const auto& c : cases) {
        std::string why;
        const std::optional<TimecodeFormat> found = FindTimecodeFormatNamed(c.mAlias, &why);
        ASSERT_TRUE(found) << c.mAlias << ": " << why;
        const TimecodeFormat* row = FindTimecodeFormat(std::string_view(c.mName));
        ASSERT_NE(row, nullptr) << c.mName;
        const TimecodeFormat expected = row->CountsCallersRate() ? AtRate(*row, kFrameRate_VideoPAL) : *row;
        EXPECT_TRUE(SameFormat(*found, expected)) << c.mAlias;
    }
}

// Names of the grammar that are no timecode text are refused with the reason, never thrown.
TEST(ModeNames, OtherNamesAreRefusedWithAReason) {
    const struct {
        const char* mName;
        const char* mReason;
    } cases[] = {
        {"seconds", "not timecode text"},
        {"ticks", "not timecode text"},
        {"s12m:25", "binary timecode"},
        {"29.97", "drop-frame or not"},
        {"2997", "drop-frame or not"},
        {"frames", "needs the rate"},
        {"frames@0", "rate"},
        {"nonsense", "unknown mode"},
        {"", "unknown mode"},
        {"xyz:25", "unknown form"},
        {"25df", "drop-frame"},
    };
    for (const auto& c : cases) {
        std::string why;
        EXPECT_FALSE(FindTimecodeFormatNamed(c.mName, &why)) << c.mName;
        EXPECT_NE(why.find(c.mReason), std::string::npos) << c.mName << ": " << why;
    }
}

// FORM:MODE takes every spelling of MODE, and the form's name in any case.
TEST(ModeNames, BinaryFormsTakeEveryModeSpelling) {
    for (const char* name : {"s12m:29.97df", "S12M:2997DF", "st12:29.97DF", "LTC:2997df"}) {
        const TimeMode mode = ParseTimeMode(name, "--from", "convert");
        ASSERT_TRUE(mode.mBinary) << name;
        EXPECT_EQ(mode.mFormat.GetFrameRate(), kFrameRate_VideoNTSC) << name;
        EXPECT_TRUE(mode.mFormat.IsDropFrame()) << name;
        EXPECT_EQ(mode.mName.substr(mode.mName.find(':')), ":29.97df") << name;
    }
    EXPECT_THROW(ParseTimeMode("s12m:frames@25", "--to", "convert"), UsageError);
    EXPECT_THROW(ParseTimeMode("s12m:seconds", "--to", "convert"), UsageError);
    EXPECT_THROW(ParseTimeMode("s12m:st12:25", "--to", "convert"), UsageError);
}

// Every layout of the value library's table is a FORM, and a format it cannot hold every
// label of is refused when the name is read, with the library's reason.
TEST(ModeNames, BinaryFormsAreTheLayoutTable) {
    for (const BinaryTimecodeLayout& layout : BinaryTimecodeLayouts()) {
        for (const TimecodeFormat& row : TimecodeFormats()) {
            if (row.CountsCallersRate() || row.mForm != TimecodeForm::kTimecode ||
                row.mTimeDisplay == kTimeDisplay_Milliseconds)
                continue;
            const std::string name = std::string(layout.mName) + ":" + std::string(row.mName);
            if (layout.Fit(row)) {
                const TimeMode mode = ParseTimeMode(name, "--to", "convert");
                ASSERT_TRUE(mode.mBinary) << name;
                EXPECT_EQ(mode.mBinary->mLayout, &layout) << name;
                // The first label of the day's last second packs and reads back (LTC holds
                // only the first frame of each pair above 30 labels a second).
                char text[kBinaryTextCapacity];
                const std::int64_t frame = row.LabelsPerDay() - row.mLabelsPerSecond;
                const TickTime last = TickTime::TicksToTime(frame * row.mTicksPerFrame);
                const BinaryWriteResult written = WriteBinary(last, *mode.mBinary, {}, text);
                ASSERT_TRUE(written) << name;
                const BinaryReadResult read = ReadBinary(std::string_view(text, written.mSize), *mode.mBinary);
                ASSERT_TRUE(read) << name;
                EXPECT_EQ(read.mTime, last) << name;
                continue;
            }
            try {
                (void)ParseTimeMode(name, "--to", "convert");
                ADD_FAILURE() << name << " is taken, and its layout cannot hold the format";
            } catch (const UsageError& error) {
                EXPECT_NE(std::string(error.what()).find(BinaryTimecodeFitText(layout, row)), std::string::npos)
                    << name << ": " << error.what();
            }
        }
    }
    EXPECT_THROW(ParseTimeMode("s12m:119.88df", "--to", "convert"), UsageError);
}

}  // namespace
}  // namespace vemtari::conform
