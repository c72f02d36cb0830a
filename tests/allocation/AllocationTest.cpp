// Heap allocations per call, counted by a replaced global operator new.
//
// With the string allocator's caches off every string block is a call of operator new,
// so the counts are exact: reading timecode, time and rate arithmetic and the pixel
// format lookups and sizes allocate nothing; writing timecode and the descriptions
// allocate at most their result (none when it fits the string's own buffer), beyond what
// the localizer allocates for the texts it returns. With the caches on, a warm thread
// writes timecode without any heap call.
#include <vemtari/vemtari.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <new>
#include <string>

namespace {

// Each thread has its own count, so allocations on other threads don't disturb a measurement.
// Nothing resets it: callers compare two readings instead.
thread_local long tAllocations = 0;

// Serves both throwing forms of operator new. The count goes up before malloc runs, so a failed
// attempt counts as well.
void* CountedAllocate(std::size_t inBytes) {
    ++tAllocations;
    // malloc may return null for zero bytes, which would look like a failure here, so an empty
    // request takes one byte. Operator new must return a non-null pointer or throw.
    if (void* block = std::malloc(inBytes == 0 ? 1 : inBytes)) return block;
    throw std::bad_alloc();
}

}  // namespace

void* operator new(std::size_t inBytes) { return CountedAllocate(inBytes); }
void* operator new[](std::size_t inBytes) { return CountedAllocate(inBytes); }
// The nothrow forms count for themselves instead of calling CountedAllocate: they report failure
// as null, and an exception leaving a noexcept function would end the program.
void* operator new(std::size_t inBytes, const std::nothrow_t&) noexcept {
    ++tAllocations;
    return std::malloc(inBytes == 0 ? 1 : inBytes);
}
void* operator new[](std::size_t inBytes, const std::nothrow_t&) noexcept {
    ++tAllocations;
    return std::malloc(inBytes == 0 ? 1 : inBytes);
}
// Blocks come from malloc, so each replaced delete must hand them to free. Freeing leaves the
// count alone, so a call that allocates and frees one block still measures as 1.
void operator delete(void* inBlock) noexcept { std::free(inBlock); }
void operator delete[](void* inBlock) noexcept { std::free(inBlock); }
// The sized forms ignore the size, since free needs only the pointer.
void operator delete(void* inBlock, std::size_t) noexcept { std::free(inBlock); }
void operator delete[](void* inBlock, std::size_t) noexcept { std::free(inBlock); }

namespace vemtari {
namespace {

// The heap allocations that inCall makes on this thread.
long AllocationsOf(const std::function<void()>& inCall) {
    // The std::function was built before this reading, so any block it took to hold its captures
    // is not counted. Measurements also nest, since each works only with its own difference.
    const long before = tAllocations;
    inCall();
    return tAllocations - before;
}

// Heap allocations a string of inText's length makes: none within the string's own buffer.
long AllocationsForResult(const orlisk::UTF16String& inText) {
    // An empty string's capacity is the size of its built-in buffer. If that were 7 units, an
    // 11-unit timecode would give 1 and a 7-unit text 0.
    return inText.size() > orlisk::UTF16String().capacity() ? 1 : 0;
}

// SetUp switches caching off and keeps the setting SetCaching returns; TearDown puts it back, so
// tests outside this fixture find the setting unchanged. Without this, a cached block could
// satisfy a string without reaching operator new, and the counts would come out too low.
class Allocations : public ::testing::Test {
protected:
    void SetUp() override { mWasCaching = orlisk::utility::SmallBlockAllocator::SetCaching(false); }
    void TearDown() override { orlisk::utility::SmallBlockAllocator::SetCaching(mWasCaching); }

private:
    bool mWasCaching = true;
};

// The name is used only in the failure message, to tell which entry of the table allocated.
struct Call {
    const char* name;
    std::function<void()> call;
};

TEST_F(Allocations, ReadingArithmeticAndLookupsAllocateNothing) {
    const auto text = [](const char* inText) { return orlisk::utility::AsciiToUTF16(inText); };
    // The input strings are made here, outside the measured calls, and the lambdas capture them by
    // reference. Built inside a lambda, their own blocks would be charged to the reader. The last
    // two make sure that rejected or oversized input is measured too.
    const orlisk::UTF16String hmsf = text("01:02:03:04"), dropFrame = text("00;01;00;02"), packed = text("1000000"),
                              milliseconds = text("00:00:01.500"), samples = text("00:00:00:48001"),
                              feet = text("-1+01"), frames = text("-250"), bad = text("1::2"),
                              huge = text("99999999999999999999:1");
    const Call calls[] = {
        {"TimecodeToTime 25", [&] { (void)TimecodeToTime(hmsf, kFrameRate_VideoPAL, kTimeDisplay_25, 0); }},
        {"TimecodeToTime 29.97 DF",
         [&] { (void)TimecodeToTime(dropFrame, kFrameRate_VideoNTSC, kTimeDisplay_FromFrameRate, 0); }},
        {"TimecodeToTime 59.94 DF",
         [&] { (void)TimecodeToTime(dropFrame, kFrameRate_VideoNTSC_HD, kTimeDisplay_5994DF, 0); }},
        {"TimecodeToTime packed",
         [&] { (void)TimecodeToTime(packed, kFrameRate_VideoPAL, kTimeDisplay_25, kTimecodeFlag_AdjustOneFrame); }},
        {"TimecodeToTime ms",
         [&] { (void)TimecodeToTime(milliseconds, kFrameRate_Audio48000, kTimeDisplay_Milliseconds, 0); }},
        {"TimecodeToTime samples",
         [&] { (void)TimecodeToTime(samples, kFrameRate_Audio48000, kTimeDisplay_AudioSamples, 0); }},
        {"TimecodeToTime feet", [&] { (void)TimecodeToTime(feet, kFrameRate_Film24, kTimeDisplay_35mmFeetFrames, 0); }},
        {"TimecodeToTime frames", [&] { (void)TimecodeToTime(frames, kFrameRate_VideoPAL, kTimeDisplay_Frames, 0); }},
        {"TimecodeToTime unreadable", [&] { (void)TimecodeToTime(bad, kFrameRate_VideoPAL, kTimeDisplay_25, 0); }},
        {"TimecodeToTime huge field", [&] { (void)TimecodeToTime(huge, kFrameRate_VideoPAL, kTimeDisplay_25, 0); }},
        {"TimecodeToRatioTime", [&] { (void)TimecodeToRatioTime(hmsf, kFrameRate_VideoPAL, kTimeDisplay_25, 0); }},
        {"tick arithmetic",
         [] {
             // 90 frames of 1001/30000 s are 3.003 s; adding 1.5 gives 4.503, times 3 gives
             // 13.509, and divided by 7 leaves about 1.93 s for the frame steps that follow.
             TickTime t(90, kFrameRate_VideoNTSC);
             t += TickTime(1.5);
             t *= 3;
             t /= 7LL;
             t.AddFrames(2, kFrameRate_23976);
             t.AlignToFrame(kFrameRate_VideoPAL);
             (void)t.ToFrame64(kFrameRate_VideoNTSC_HD);
             (void)(t / TickTime(0.5));
         }},
        {"rate arithmetic", [] { (void)((kFrameRate_VideoNTSC * 2) / 3.0).GetValue(); }},
        {"ratio times",
         [] {
             (void)RatioTimeToTime(TimeToRatioTime(TickTime(123, kFrameRate_VideoNTSC)));
             (void)RatioTimeToLegacyRatioTime(RatioTime(1001, 30000));
             (void)CorrectLegacyRatioTimeAtTimeScale(LegacyRatioTime(100, 2997), 2997);
         }},
        {"display modes",
         [] {
             (void)GetTimeDisplayForFrameRate(kFrameRate_VideoNTSC, true);
             (void)GetFrameRateForTimeDisplay(kTimeDisplay_AudioSamples, kFrameRate_Audio48000);
         }},
        {"pixel format lookups",
         [] {
             (void)LookupPropertiesForFourCC(MakeFourCC("yv17"));
             (void)LookupPropertiesForFourCC(MakeFourCC("BGRA"));
             (void)GuessFourCCForProperties(kPixelFormat_BGRA_4444_8u.mProperties);
         }},
        {"pixel format sizes",
         [] {
             (void)PixelFormatSize(kPixelFormat_V210_422_10u, 1920, 1080);
             (void)PixelFormatSize(kPixelFormat_NTSCDV25, 720, 480);
             (void)PixelFormatSize(kPixelFormat_YUV_420_MPEG2_FRAME_PICTURE_PLANAR_8u_601, 1920, 1080);
             (void)UncompressedPixelFormatRowBytes(kPixelFormat_BGRA_4444_32f, 1921);
             (void)IsRectValidForFormat(kPixelFormat_PALDV25, 720, 576, kPixelAspectRatio_DVPAL);
         }},
        {"binary timecode",
         [] {
             // The result is dereferenced at once, so the name must be one that the format table
             // holds.
             const TimecodeFormat& df = *FindTimecodeFormat("29.97df");
             // 107892 is one hour of drop-frame labels: 60 minutes of 1800 make 108000, less 2
             // labels in each of 54 minutes. The label is therefore 01:00:00;00.
             BinaryTimecodeLabel label = BinaryTimecodeLabelAtFrame(107892, df).mLabel;
             (void)UnpackS12MWord(PackS12MWord(label, df).mWord, df);
             // Set after the S12M round trip, so only the packings below carry user bits. Each of
             // the eight 4-bit groups has a different value.
             label.mUserBits = 0x87654321;
             (void)UnpackSt12Bits(PackSt12Bits(label, df).mBits, df);
             (void)UnpackLtcFrame(PackLtcFrame(label, df).mFrame, df);
             (void)UnpackTimeWord(PackTimeWord(label, df, TimeWordPacking::kTV60).mWord, 1, df, TimeWordPacking::kTV60);
             (void)BinaryTimecodeLabelTime(label, df);
             (void)UnpackGopTimeCode(0x1BF7EDD, df);
             (void)UnpackS12MWord(0xFFFFFFFF, df);
         }},
        {"pixel aspect ratios",
         [] {
             (void)(kPixelAspectRatio_DVPAL < kPixelAspectRatio_Square);
             (void)CorrectLegacyPixelAspectRatio(kPixelAspectRatio_DVPAL_TooPrecise);
             (void)AdjustPixelAspectRectToSquarePixelRect({0, 0, 720, 480}, kPixelAspectRatio_DVNTSC);
         }},
    };
    // Each entry runs once with no warm-up in this test, so a block taken only on a first call
    // would show up if that first call happens here.
    for (const Call& call : calls) EXPECT_EQ(AllocationsOf(call.call), 0) << call.name;
}

// The format table's writer into a caller's buffer, its reader and its lookups allocate
// nothing, in every format of the table, strict or lenient, at both unit widths.
TEST_F(Allocations, TimecodeFormatsWriteAndReadWithoutTheHeap) {
    // These are std::string objects made before the count starts. They mix well-formed labels with
    // out-of-range fields and text that is no timecode, so failing reads are measured as well.
    const std::string narrowTexts[] = {"01:02:03:04", "00;01;00;01", "99:99:99:99", "-1+01", "1234", "x"};
    for (const TimecodeFormat& row : TimecodeFormats()) {
        // Every row is tried at two rates, the second time with linear days.
        for (const TimecodeFormat& format :
             {AtRate(row, kFrameRate_Audio48000), AtRate(row, kFrameRate_Film24).WithDays(TimecodeDays::kLinear)}) {
            const long count = AllocationsOf([&] {
                char narrow[kTimecodeTextCapacity];
                // The capacity is passed in units, not bytes. sizeof serves for the char buffer
                // because a char is one byte; for this one it would claim more room than there is.
                orlisk::UTF16Char wide[kTimecodeTextCapacity];
                // The values are zero, about half a second, and about -3888 seconds, which is a
                // little over an hour before zero. The same numbers also serve as frame numbers
                // for FrameToTimecodeLabel.
                for (const std::int64_t ticks : {0LL, 123456789012LL, -987654321098765LL}) {
                    (void)WriteTimecode(TickTime::TicksToTime(ticks), format, kTimecodeFlag_ShowSign, narrow,
                                        sizeof narrow);
                    (void)WriteTimecode(TickTime::TicksToTime(ticks), format, 0, wide, kTimecodeTextCapacity);
                    (void)FrameToTimecodeLabel(ticks, format);
                }
                for (const std::string& text : narrowTexts) {
                    (void)ReadTimecode(text, format, TimecodeReading::kStrict);
                    (void)ReadTimecode(text, format, TimecodeReading::kLenient);
                    // The longest text above has 11 characters; one of more than 16 would need a
                    // larger array. A stack array keeps the widening itself out of the count.
                    orlisk::UTF16Char units[16];
                    for (std::size_t i = 0; i < text.size(); ++i) units[i] = static_cast<unsigned char>(text[i]);
                    (void)ReadTimecode(orlisk::UTF16StringView(units, text.size()), format, TimecodeReading::kLenient);
                }
                (void)TimecodeLabelToFrame({1, 2, 3, 4, false}, format);
            });
            // Checked outside the measured lambda, so building a failure message cannot add to the
            // count.
            EXPECT_EQ(count, 0) << row.mName;
        }
    }
    // These lookups don't depend on the row, so they are measured once, after the loop.
    EXPECT_EQ(AllocationsOf([] {
                  (void)FindTimecodeFormat("119.88df");
                  (void)FindTimecodeFormat(kTimeDisplay_2997DF);
                  (void)TimecodeFormatForRate(kFrameRate_VideoNTSC_HD, true);
                  (void)NearestFrameRate(23.98);
                  (void)NearestFrameRate(30000, 1001);
                  (void)TimecodeErrorText(TimecodeError::kDroppedLabel);
              }),
              0);
}

TEST_F(Allocations, WritingTimecodeAllocatesOnlyItsResult) {
    struct Case {
        TimeDisplay mode;
        // Points at the library's rate constants, which outlive the table.
        const FrameRate* rate;
        std::uint32_t flags;
    };
    const Case cases[] = {
        {kTimeDisplay_25, &kFrameRate_VideoPAL, 0},
        {kTimeDisplay_2997DF, &kFrameRate_VideoNTSC, kTimecodeFlag_ShowSign},
        {kTimeDisplay_5994DF, &kFrameRate_VideoNTSC_HD, 0},
        {kTimeDisplay_FromFrameRate, &kFrameRate_VideoNTSC, 0},
        {kTimeDisplay_23976, &kFrameRate_23976, kTimecodeFlag_OmitHours},
        {kTimeDisplay_Milliseconds, &kFrameRate_Audio48000, 0},
        {kTimeDisplay_AudioSamples, &kFrameRate_Audio48000, kTimecodeFlag_NoLeadingZeros},
        {kTimeDisplay_Frames, &kFrameRate_VideoPAL, 0},
        {kTimeDisplay_35mmFeetFrames, &kFrameRate_Film24, 0},
    };
    for (const Case& c : cases) {
        // 3725.5 s is 01:02:05 and a half, -0.04 s is one 25 fps frame before zero, and the last
        // two are the special values, which must keep to the same limit.
        for (const TickTime time : {TickTime(3725.5), TickTime(-0.04), kTime_Invalid, kTime_Max}) {
            orlisk::UTF16String text;
            // The returned string is a temporary, so assigning it moves its block into text. A
            // copy would cost a second allocation and break the exact match below.
            const long count = AllocationsOf([&] { text = TimeToTimecode(time, *c.rate, c.mode, c.flags); });
            // The expected count comes from the text just written, so the check holds whether or
            // not the result fits the built-in buffer.
            EXPECT_EQ(count, AllocationsForResult(text)) << "mode " << c.mode << ", " << time.GetTicks()
                                                         << " ticks: " << orlisk::utility::UTF16to8(text).c_str();
        }
    }
}

// A localizer that counts the heap allocations it makes itself.
class CountingLocalizer : public orlisk::config::Localizer {
public:
    orlisk::UTF16String LocalizeString(const char* inKey) const override {
        const long before = tAllocations;
        // The qualified name calls the base version directly; a virtual call would come back here
        // without end.
        orlisk::UTF16String text = Localizer::LocalizeString(inKey);
        // This runs inside an outer AllocationsOf that reads the same counter, so the amount kept
        // here can later be subtracted from the outer count.
        mAllocations += tAllocations - before;
        return text;
    }
    // Mutable because LocalizeString is const. The test sets it to zero before each description.
    mutable long mAllocations = 0;
};

TEST_F(Allocations, DescriptionsAllocateOnlyTheirResultBeyondTheLocalizer) {
    CountingLocalizer localizer;
    // The localizer lives on this test's stack, so the previous one must be back in place before
    // the function ends. The checks in between are EXPECT, not ASSERT, so a failure doesn't return
    // early and skip that.
    orlisk::config::Localizer* const previous = orlisk::config::Localizer::Install(&localizer);
    struct Description {
        const char* name;
        std::function<orlisk::UTF16String()> describe;
    };
    const Description descriptions[] = {
        {"PixelFormatDescription uncompressed", [] { return PixelFormatDescription(kPixelFormat_VUYA_4444_32f_709); }},
        {"PixelFormatDescription linear", [] { return PixelFormatDescription(kPixelFormat_BGRA_4444_32f_Linear); }},
        {"PixelFormatDescription DV", [] { return PixelFormatDescription(kPixelFormat_PAL_DV100_1080i); }},
        {"PixelFormatDescription MPEG-2",
         [] { return PixelFormatDescription(kPixelFormat_YUV_420_MPEG2_FIELD_PICTURE_PLANAR_8u_709); }},
        {"PixelFormatDescription custom",
         [] {
             return PixelFormatDescription(PixelFormat(MakeFourCC("@cba"), kPixelFormatProperties_UnknownCompressed));
         }},
        {"PixelFormatDescription any", [] { return PixelFormatDescription(kPixelFormat_Any); }},
        {"FrameRateDescription video", [] { return FrameRateDescription(kFrameRate_VideoNTSC); }},
        {"FrameRateDescription audio", [] { return FrameRateDescription(kFrameRate_Audio48000); }},
        {"FrameRateDescription 23.976", [] { return FrameRateDescription(kFrameRate_23976); }},
        {"TimeDisplayDescription", [] { return TimeDisplayDescription(kTimeDisplay_5994DF); }},
        {"PixelAspectRatioDescription", [] { return PixelAspectRatioDescription(kPixelAspectRatio_DVPALWide); }},
        {"VideoFrameSizeDescription",
         [] {
             return VideoFrameSizeDescription({0, 0, 1920, 1080}, kPixelAspectRatio_Square);
         }},
    };
    for (const Description& description : descriptions) {
        localizer.mAllocations = 0;
        orlisk::UTF16String text;
        const long count = AllocationsOf([&] { text = description.describe(); });
        // An upper bound, because a description may pass on the localizer's own string. With a
        // long text and one localizer block, totals of 1 and 2 pass, while 3 fails.
        EXPECT_LE(count - localizer.mAllocations, AllocationsForResult(text))
            << description.name << " \"" << orlisk::utility::UTF16to8(text).c_str() << "\": " << count
            << " allocations, " << localizer.mAllocations << " by the localizer";
    }
    orlisk::config::Localizer::Install(previous);
}

// The caches at work: once a thread has written timecode, writing more (and freeing it)
// takes no heap call at all.
TEST(AllocationsWithCaching, WarmThreadWritesTimecodeWithoutTheHeap) {
    // This is a plain TEST rather than one of the fixture's, since it needs the caches on; it
    // saves and restores the setting itself.
    const bool wasCaching = orlisk::utility::SmallBlockAllocator::SetCaching(true);
    // The warm-up: each result is freed at once, which leaves blocks in the caches for the
    // measured loop to reuse.
    for (int i = 0; i < 100; ++i)
        (void)TimeToTimecode(TickTime(i, kFrameRate_VideoNTSC), kFrameRate_VideoNTSC, kTimeDisplay_2997DF, 0);
    const long count = AllocationsOf([] {
        for (int i = 0; i < 1000; ++i) {
            // The largest frame is 999 * 997 = 996003, about 9.2 hours, so the hours stay at two
            // digits and the text at 11 units. The text is freed at the end of each round.
            const orlisk::UTF16String text =
                TimeToTimecode(TickTime(i * 997, kFrameRate_VideoNTSC), kFrameRate_VideoNTSC, kTimeDisplay_2997DF, 0);
            // This check runs inside the measurement, so it too must not allocate when it passes.
            EXPECT_EQ(text.size(), 11u);
        }
    });
    EXPECT_EQ(count, 0);
    orlisk::utility::SmallBlockAllocator::SetCaching(wasCaching);
}

}  // namespace
}  // namespace vemtari
