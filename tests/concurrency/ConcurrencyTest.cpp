// Many threads at once on everything the library shares between calls: the report
// handler, the assertion sites' flags, the localizer, the string allocator and the locale
// of the 16-bit streams, while they format, parse and describe values. The
// ThreadSanitizer build runs this program to show that none of it races; every build
// checks that no report goes missing.
//
// Worker threads record what they see in atomics; the GoogleTest checks run on the main
// thread once the workers are joined.
#include <vemtari/vemtari.h>

#include <gtest/gtest.h>

#include <array>
#include <atomic>
#include <barrier>
#include <cstring>
#include <functional>
#include <iomanip>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace vemtari {
namespace {

constexpr int kThreads = 8;

// Runs inWork(threadIndex) on kThreads threads that start together.
void RunOnThreads(const std::function<void(int)>& inWork) {
    std::barrier start(kThreads);
    std::vector<std::thread> threads;
    for (int i = 0; i < kThreads; ++i)
        threads.emplace_back([&, i] {
            start.arrive_and_wait();
            inWork(i);
        });
    for (std::thread& thread : threads) thread.join();
}

// One failing check that a call is known to reach, and the report it must give.
struct Probe {
    const char* name;
    orlisk::debug::Report::Kind kind;
    const char* condition;
    const char* function;  // "" for contracts
    void (*call)();
};

void AddFramesAtTheZeroRate() {
    TickTime time;
    time.AddFrames(1, kFrameRate_Zero);
}
void CountFramesOfNoLength() { (void)TickTime(1.0).ToFrame64(FrameRate::Create(0)); }
void FramesAtTheZeroRate() {
    try {
        (void)TickTime(1, kFrameRate_Zero);
    } catch (const orlisk::config::Error&) {
        return;
    }
    std::abort();  // a broken contract must raise
}

void ReadEmptyText() { (void)TimecodeToTime(orlisk::UTF16String(), kFrameRate_VideoPAL, kTimeDisplay_25, 0); }
void ReadDroppedLabel() {
    static const orlisk::UTF16String sText = orlisk::utility::AsciiToUTF16("00;01;00;01");
    (void)TimecodeToTime(sText, kFrameRate_VideoNTSC, kTimeDisplay_2997DF, 0);
}
void WriteAtAnUnnamedRate() { (void)TimeToTimecode(TickTime(2.0), kFrameRate_Video12, kTimeDisplay_FromFrameRate, 0); }
void UnknownRatioValue() { (void)PixelAspectRatio(0, 2).ToDouble(); }
void SizeOfAnyFormat() { (void)PixelFormatSize(kPixelFormat_Any, 1920, 1080); }
void DescribeAnUnknownMode() { (void)TimeDisplayDescription(static_cast<TimeDisplay>(7)); }

using Kind = orlisk::debug::Report::Kind;
const Probe kProbes[] = {
    {"TimecodeToTime empty", Kind::Assertion, "!inTimecodeString.empty()", "vemtari::TimecodeToTime", &ReadEmptyText},
    {"drop-frame label 01", Kind::Assertion, "inFrames != 1", "vemtari::NTSCDropFrame_HMSFToTime", &ReadDroppedLabel},
    {"mode for 12 fps", Kind::Assertion, "false", "vemtari::GetTimeDisplayForFrameRate", &WriteAtAnUnnamedRate},
    {"ToDouble of 0/2", Kind::Assertion, "mNumerator > 0", "vemtari::PixelAspectRatio::ToDouble", &UnknownRatioValue},
    {"size of any format", Kind::Assertion, "bufferSize != 0", "vemtari::PixelFormatSize", &SizeOfAnyFormat},
    {"unknown mode's name", Kind::Assertion, "false", "vemtari::TimeDisplayDescription", &DescribeAnUnknownMode},
    {"AddFrames", Kind::Assertion, "inFrameRate != kFrameRate_Zero", "vemtari::TickTime::AddFrames",
     &AddFramesAtTheZeroRate},
    {"ToFrame64", Kind::Assertion, "inFrameRate.GetTicksPerFrame() != 0", "vemtari::TickTime::ToFrame64",
     &CountFramesOfNoLength},
    {"TickTime(frames)", Kind::Contract, "inFrameRate != kFrameRate_Zero", "", &FramesAtTheZeroRate},
};
constexpr std::size_t kProbeCount = std::size(kProbes);

// Counts of reports per probe, plus those that matched none.
struct ReportCounts {
    std::array<std::atomic<int>, kProbeCount + 1> counts{};
    std::atomic<bool> silence{false};
};
ReportCounts gCountsA;
ReportCounts gCountsB;

void Count(ReportCounts& ioCounts, const orlisk::debug::Report& inReport) {
    std::size_t index = kProbeCount;
    for (std::size_t i = 0; i < kProbeCount; ++i)
        if (inReport.kind == kProbes[i].kind && std::strcmp(inReport.condition, kProbes[i].condition) == 0 &&
            std::strcmp(inReport.function, kProbes[i].function) == 0)
            index = i;
    ioCounts.counts[index].fetch_add(1, std::memory_order_relaxed);
}

orlisk::debug::Answer HandlerA(const orlisk::debug::Report& inReport) {
    Count(gCountsA, inReport);
    return {false, gCountsA.silence.load(std::memory_order_relaxed)};
}
orlisk::debug::Answer HandlerB(const orlisk::debug::Report& inReport) {
    Count(gCountsB, inReport);
    return {false, gCountsB.silence.load(std::memory_order_relaxed)};
}

void ResetCounts(bool inSilence) {
    for (ReportCounts* counts : {&gCountsA, &gCountsB}) {
        for (auto& count : counts->counts) count.store(0);
        counts->silence.store(inSilence);
    }
}

int Total(std::size_t inProbe) { return gCountsA.counts[inProbe].load() + gCountsB.counts[inProbe].load(); }

// While no site is silenced every failure is reported, whichever thread fails and
// whichever of two handlers is in force; a handler swapped in by one thread is the only
// one the others can see. Once the handler silences, each assertion site reports at
// least once and at most once per thread that raced the first report, while a contract
// reports every time.
TEST(Concurrency, ReportsAreNeitherLostNorRepeatedBeyondSilencing) {
    constexpr int kRounds = 400;
    const orlisk::debug::ReportHandler previous = orlisk::debug::SetReportHandler(&HandlerA);
    std::atomic<int> strangeHandlers{0};

    ResetCounts(false);
    RunOnThreads([&](int inThread) {
        for (int round = 0; round < kRounds; ++round) {
            for (const Probe& probe : kProbes) probe.call();
            if (inThread == 0) {
                const auto before = orlisk::debug::SetReportHandler(round % 2 == 0 ? &HandlerB : &HandlerA);
                if (before != &HandlerA && before != &HandlerB) strangeHandlers.fetch_add(1);
            }
            const auto current = orlisk::debug::GetReportHandler();
            if (current != &HandlerA && current != &HandlerB) strangeHandlers.fetch_add(1);
        }
    });
    EXPECT_EQ(strangeHandlers.load(), 0);
    for (std::size_t i = 0; i < kProbeCount; ++i) EXPECT_EQ(Total(i), kThreads * kRounds) << kProbes[i].name;
    EXPECT_EQ(Total(kProbeCount), 0) << "reports that no probe expects";

    orlisk::debug::SetReportHandler(&HandlerA);
    ResetCounts(true);
    RunOnThreads([&](int) {
        for (int round = 0; round < kRounds; ++round)
            for (const Probe& probe : kProbes) probe.call();
    });
    for (std::size_t i = 0; i < kProbeCount; ++i) {
        if (kProbes[i].kind == Kind::Contract) {
            EXPECT_EQ(Total(i), kThreads * kRounds) << kProbes[i].name;
        } else {
            EXPECT_GE(Total(i), 1) << kProbes[i].name;
            EXPECT_LE(Total(i), kThreads) << kProbes[i].name;
        }
    }
    orlisk::debug::SetReportHandler(previous);
}

class PrefixLocalizer : public orlisk::config::Localizer {
public:
    orlisk::UTF16String LocalizeString(const char* inKey) const override {
        return orlisk::utility::AsciiToUTF16("xx ") + Localizer::LocalizeString(inKey);
    }
};

// A localizer installed and removed by one thread while others look texts up: each
// lookup sees the built-in localizer or the installed one, whole.
TEST(Concurrency, LocalizerSwapsWhileOthersLookUp) {
    constexpr int kRounds = 2000;
    static PrefixLocalizer sLocalizer;
    const char* const key = "$$$/vemtari/Test/Key=25 fps Timecode";
    const orlisk::UTF16String plain = orlisk::utility::AsciiToUTF16("25 fps Timecode");
    const orlisk::UTF16String prefixed = orlisk::utility::AsciiToUTF16("xx 25 fps Timecode");
    // A description built from one localised text, looked up on every call.
    const orlisk::UTF16String described = TimeDisplayDescription(kTimeDisplay_2997DF);
    const orlisk::UTF16String describedPrefixed = orlisk::utility::AsciiToUTF16("xx ") + described;
    std::atomic<int> wrong{0};
    std::atomic<int> seenPrefixed{0};
    RunOnThreads([&](int inThread) {
        for (int round = 0; round < kRounds; ++round) {
            if (inThread == 0) {
                orlisk::config::Localizer* before =
                    orlisk::config::Localizer::Install(round % 2 == 0 ? &sLocalizer : nullptr);
                if (before != nullptr && before != &sLocalizer) wrong.fetch_add(1);
            }
            const orlisk::UTF16String text = orlisk::config::Localizer::Get().LocalizeString(key);
            if (text == prefixed)
                seenPrefixed.fetch_add(1, std::memory_order_relaxed);
            else if (text != plain)
                wrong.fetch_add(1);
            const orlisk::UTF16String description = TimeDisplayDescription(kTimeDisplay_2997DF);
            if (description != described && description != describedPrefixed) wrong.fetch_add(1);
        }
    });
    orlisk::config::Localizer::Install(nullptr);
    EXPECT_EQ(wrong.load(), 0);
    EXPECT_GT(seenPrefixed.load(), 0);
}

// Strings made on one thread and freed on another keep their text while they live, and
// the allocator's blocks come back in one piece.
TEST(Concurrency, StringsFreedOnOtherThreads) {
    constexpr int kRounds = 60;
    constexpr int kStrings = 200;
    std::array<std::vector<orlisk::UTF16String>, kThreads> slots;
    std::barrier handOver(kThreads);
    std::atomic<int> damaged{0};
    const auto textFor = [](int inThread, int inRound, int inIndex) {
        // Lengths from 0 to 300 units, across every small block size and beyond.
        return std::string(static_cast<std::size_t>((inThread * 37 + inRound * 11 + inIndex * 7) % 301),
                           static_cast<char>('a' + (inThread + inIndex) % 26));
    };
    RunOnThreads([&](int inThread) {
        for (int round = 0; round < kRounds; ++round) {
            std::vector<orlisk::UTF16String>& mine = slots[static_cast<std::size_t>(inThread)];
            for (int i = 0; i < kStrings; ++i)
                mine.push_back(orlisk::utility::AsciiToUTF16(textFor(inThread, round, i)));
            handOver.arrive_and_wait();
            // Check and free the strings a neighbour made.
            const int neighbour = (inThread + 1) % kThreads;
            std::vector<orlisk::UTF16String>& theirs = slots[static_cast<std::size_t>(neighbour)];
            for (int i = 0; i < kStrings; ++i)
                if (theirs[static_cast<std::size_t>(i)] != orlisk::utility::AsciiToUTF16(textFor(neighbour, round, i)))
                    damaged.fetch_add(1);
            theirs.clear();
            theirs.shrink_to_fit();
            handOver.arrive_and_wait();
        }
    });
    EXPECT_EQ(damaged.load(), 0);
}

// Values written and read from every thread at once give the same results as on one.
TEST(Concurrency, ValuesFromManyThreads) {
    constexpr int kRounds = 3000;
    std::atomic<int> wrong{0};
    RunOnThreads([&](int inThread) {
        for (int round = 0; round < kRounds; ++round) {
            const std::int64_t frame = inThread * 100003 + round * 7;
            const TickTime time(frame, kFrameRate_VideoNTSC);
            if (time.ToFrame64(kFrameRate_VideoNTSC) != frame) wrong.fetch_add(1);
            if (RatioTimeToTime(TimeToRatioTime(time)) != time) wrong.fetch_add(1);
            const orlisk::UTF16String number =
                orlisk::utility::NumberToString(kFrameRate_VideoNTSC.GetValue(), 1, 2,
                                                orlisk::utility::kNumberFlag_TrimTrailingZeros, 31);
            if (number != orlisk::utility::AsciiToUTF16("29.97")) wrong.fetch_add(1);
            // Timecode written and read back, in a drop-frame and an audio mode.
            const orlisk::UTF16String dropFrame = TimeToTimecode(time, kFrameRate_VideoNTSC, kTimeDisplay_2997DF, 0);
            if (TimecodeToTime(dropFrame, kFrameRate_VideoNTSC, kTimeDisplay_2997DF, 0)
                    .ToFrame64(kFrameRate_VideoNTSC) != frame % (24 * 107892))
                wrong.fetch_add(1);
            const TickTime samples(frame * 17, kFrameRate_Audio48000);
            const orlisk::UTF16String audio =
                TimeToTimecode(samples, kFrameRate_Audio48000, kTimeDisplay_AudioSamples, 0);
            if (TimecodeToTime(audio, kFrameRate_Audio48000, kTimeDisplay_AudioSamples, 0) != samples)
                wrong.fetch_add(1);
            // The format table's writer and strict reader, at 119.88 drop-frame.
            const TimecodeFormat& hfr = *FindTimecodeFormat("119.88df");
            char text[kTimecodeTextCapacity];
            const TimecodeWriteResult written =
                WriteTimecode(TickTime(frame, hfr.GetFrameRate()), hfr, 0, text, sizeof text);
            if (ReadTimecode(std::string_view(text, written.mSize), hfr).mFrame != frame % hfr.LabelsPerDay())
                wrong.fetch_add(1);
            if (FrameRateDescription(kFrameRate_VideoNTSC) != orlisk::utility::AsciiToUTF16("29.97fps"))
                wrong.fetch_add(1);
            if (PixelFormatDescription(kPixelFormat_VUYA_4444_8u_709) !=
                orlisk::utility::AsciiToUTF16("VUYA 4444 8u 709"))
                wrong.fetch_add(1);
        }
    });
    EXPECT_EQ(wrong.load(), 0);
}

// The first 16-bit streams of the process, made on many threads at once, share the one
// locale they make on first use.
TEST(Concurrency, SixteenBitStreamsFromManyThreads) {
    constexpr int kRounds = 500;
    std::atomic<int> wrong{0};
    RunOnThreads([&](int inThread) {
        for (int round = 0; round < kRounds; ++round) {
            orlisk::oUTF16StringStream stream;
            stream << std::setw(8) << std::setfill(orlisk::UTF16Char{'0'}) << inThread * kRounds + round;
            stream << std::setfill(orlisk::UTF16Char{' '}) << std::setw(8) << kFrameRate_VideoNTSC;
            const std::string expected = std::to_string(100000000 + inThread * kRounds + round).substr(1) + "   29.97";
            if (orlisk::utility::UTF16to8(stream.str()) != orlisk::UTF8String(expected.c_str())) wrong.fetch_add(1);
        }
    });
    EXPECT_EQ(wrong.load(), 0);
}

}  // namespace
}  // namespace vemtari
