// Writing a time as timecode and reading the text back gives the time truncated toward
// zero to a whole frame of the rate the mode counts in: in every mode, at the rates each
// mode counts in, for frames near every boundary of a day and for a spread of times.
// Drop-frame is checked for every frame of a whole day against labels counted
// independently.
#include <vemtari/Timecode.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <sstream>
#include <string>
#include <vector>

#include "ReportCapture.h"
#include "TimecodeTestSupport.h"

namespace vemtari {
namespace {

using test::Narrow;

constexpr std::int64_t kTicksPerDay = 86400 * kTicksPerSecond;

struct Subject {
    TimeDisplay mode;
    FrameRate rate;  // the caller's rate
};

std::vector<Subject> AllSubjects() {
    // The named rates but the zero rate, video then audio (8000 Hz and above).
    std::vector<FrameRate> videoRates, audioRates;
    for (const NamedFrameRate& named : NamedFrameRates()) {
        if (*named.mRate == kFrameRate_Zero) continue;
        (*named.mRate >= kFrameRate_Audio8000 ? audioRates : videoRates).push_back(*named.mRate);
    }
    std::vector<Subject> subjects;
    // The fixed timecode modes at their own rates, milliseconds at two caller's rates.
    for (const TimecodeFormat& format : TimecodeFormats()) {
        if (format.mTimeDisplay == kTimeDisplay_FromFrameRate || format.mForm != TimecodeForm::kTimecode ||
            format.CountsCallersRate() || IsTimeDisplayFormatAudio(format.mTimeDisplay))
            continue;
        subjects.push_back({format.mTimeDisplay, GetFrameRateForTimeDisplay(format.mTimeDisplay, kFrameRate_Zero)});
    }
    subjects.push_back({kTimeDisplay_Milliseconds, kFrameRate_Audio48000});
    subjects.push_back({kTimeDisplay_Milliseconds, kFrameRate_Video1000});
    // The counting modes at every named rate; audio samples at the video rates of a whole
    // number of frames a second.
    for (const TimeDisplay mode : {kTimeDisplay_Frames, kTimeDisplay_16mmFeetFrames, kTimeDisplay_35mmFeetFrames}) {
        for (const FrameRate& rate : videoRates) subjects.push_back({mode, rate});
        for (const FrameRate& rate : audioRates) subjects.push_back({mode, rate});
    }
    for (const FrameRate& rate : videoRates) {
        if (kTicksPerSecond % rate.GetTicksPerFrame() == 0) subjects.push_back({kTimeDisplay_AudioSamples, rate});
    }
    for (const FrameRate& rate : audioRates) subjects.push_back({kTimeDisplay_AudioSamples, rate});
    // The mode chosen for a rate.
    for (const FrameRate& rate : {kFrameRate_23976, kFrameRate_Film24, kFrameRate_VideoPAL, kFrameRate_VideoNTSC,
                                  kFrameRate_Video30, kFrameRate_VideoPAL_HD, kFrameRate_VideoNTSC_HD,
                                  kFrameRate_Video60, kFrameRate_Audio44100, kFrameRate_Audio192000}) {
        subjects.push_back({kTimeDisplay_FromFrameRate, rate});
    }
    return subjects;
}

TimeDisplay Resolved(const Subject& inSubject) {
    return inSubject.mode == kTimeDisplay_FromFrameRate ? GetTimeDisplayForFrameRate(inSubject.rate, true)
                                                        : inSubject.mode;
}

bool IsTimecode(TimeDisplay inMode) {
    return inMode != kTimeDisplay_Frames && inMode != kTimeDisplay_16mmFeetFrames &&
           inMode != kTimeDisplay_35mmFeetFrames;
}

// The times a subject's text can carry without wrapping: one day, and for drop-frame the
// day of labels (24 hours of labels end 0.09 s before the day does).
std::int64_t DayLimit(TimeDisplay inMode, const FrameRate& inCounting) {
    if (IsTimeDisplayDropFrame(inMode))
        return FindTimecodeFormat(inMode)->LabelsPerDay() * inCounting.GetTicksPerFrame();
    return kTicksPerDay;
}

// Times to try: every frame of the first 65 seconds (of the first 4000 frames at fast
// rates), every frame of the first second after each tenth minute of the day and a few
// before it (200 frames around it at fast rates), and pseudo-random times. Frames are tried at
// their start, their middle and their last tick.
std::vector<std::int64_t> TimesFor(const FrameRate& inCounting, std::int64_t inLimit) {
    const std::int64_t frame = inCounting.GetTicksPerFrame();
    const std::int64_t perSecond = kTicksPerSecond / frame + 1;
    const bool fast = perSecond > 1000;
    std::vector<std::int64_t> times;
    auto addFrames = [&](std::int64_t inFirst, std::int64_t inCount) {
        for (std::int64_t k = inFirst; k < inFirst + inCount; ++k) {
            if (k < 0) continue;
            const std::int64_t start = k * frame;
            const std::int64_t within[] = {0, frame / 2, frame - 1};
            const std::int64_t time = start + within[k % 3];
            if (time < inLimit) times.push_back(time);
        }
    };
    addFrames(0, fast ? 4000 : 65 * perSecond);
    for (std::int64_t tenth = 1; tenth < 144; ++tenth) {
        const std::int64_t boundary = tenth * 600 * kTicksPerSecond / frame;
        if (fast) {
            addFrames(boundary - 100, 200);
        } else {
            addFrames(boundary - 3, perSecond + 6);
        }
    }
    test::SplitMix random(0x7C0DE + static_cast<std::uint64_t>(frame));
    for (int i = 0; i < 1500; ++i)
        times.push_back(static_cast<std::int64_t>(random.Below(static_cast<std::uint64_t>(inLimit))));
    times.push_back(inLimit - 1);
    return times;
}

class RoundTripFailures {
public:
    void Check(const Subject& inSubject, TickTime inTime, std::uint32_t inFlags, TickTime inExpected) {
        const UTF16String text = TimeToTimecode(inTime, inSubject.rate, inSubject.mode, inFlags);
        const TickTime read = TimecodeToTime(text, inSubject.rate, inSubject.mode, 0);
        if (read == inExpected) return;
        if (++mCount <= 10) {
            ADD_FAILURE() << "mode " << inSubject.mode << " at " << inSubject.rate.GetTicksPerFrame()
                          << " ticks/frame, flags " << inFlags << ": " << inTime.GetTicks() << " ticks wrote \""
                          << Narrow(text) << "\", read " << read.GetTicks() << ", expected " << inExpected.GetTicks();
        }
    }
    int Count() const { return mCount; }

private:
    int mCount = 0;
};

TEST(TimecodeRoundTrip, EveryModeAtTheRatesItCountsIn) {
    test::ReportCapture capture;
    RoundTripFailures failures;
    std::size_t checked = 0;
    for (const Subject& subject : AllSubjects()) {
        const TimeDisplay mode = Resolved(subject);
        const FrameRate counting = GetFrameRateForTimeDisplay(mode, subject.rate);
        const std::int64_t limit = DayLimit(mode, counting);
        std::uint32_t combination = 0;
        for (const std::int64_t ticks : TimesFor(counting, limit)) {
            const TickTime time = TickTime::TicksToTime(ticks);
            const TickTime expected = test::TruncatedToFrame(time, counting);
            // The flag combinations take turns; hours are left out only below the first
            // hour of labels.
            combination = (combination + 1) % 8;
            std::uint32_t flags = ((combination & 1) ? kTimecodeFlag_ShowSign : 0) |
                                  ((combination & 2) ? kTimecodeFlag_NoLeadingZeros : 0);
            if ((combination & 4) && (!IsTimecode(mode) || ticks < limit / 24)) flags |= kTimecodeFlag_OmitHours;
            failures.Check(subject, time, flags, expected);
            // Before zero the sign carries the time back.
            failures.Check(subject, -time, flags | kTimecodeFlag_ShowSign, -expected);
            checked += 2;
        }
    }
    EXPECT_EQ(failures.Count(), 0);
    EXPECT_EQ(capture.Count(), 0u);
    EXPECT_GT(checked, 500000u);
}

// Every frame of a day of drop-frame labels, written and read back. The expected labels
// are counted up one by one: 30 (60) labels to the second, and at the start of each
// minute not divisible by ten the labels 00 to D-1 are skipped.
void CheckDropFrameDay(TimeDisplay inMode, const FrameRate& inRate, int inLabelsPerSecond, int inDropped) {
    int h = 0, m = 0, s = 0, f = 0;
    const std::int64_t framesPerDay = 24LL * 60 * (60 * inLabelsPerSecond) - 24LL * 54 * inDropped;
    int failures = 0;
    std::int64_t droppedLabelsSeen = 0;
    for (std::int64_t k = 0; k < framesPerDay; ++k) {
        const TickTime time(k, inRate);
        const UTF16String text = TimeToTimecode(time, inRate, inMode, 0);
        const int expected[] = {h / 10, h % 10, m / 10, m % 10, s / 10, s % 10, f / 10, f % 10};
        bool same = text.size() == 11 && text[2] == ';' && text[5] == ';' && text[8] == ';';
        for (int i = 0; same && i < 8; ++i) same = text[static_cast<std::size_t>(i + i / 2)] == '0' + expected[i];
        // The written labels themselves never name a dropped label.
        const int writtenMinute = (text[3] - '0') * 10 + (text[4] - '0');
        const int writtenSecond = (text[6] - '0') * 10 + (text[7] - '0');
        const int writtenFrame = (text[9] - '0') * 10 + (text[10] - '0');
        if (writtenMinute % 10 != 0 && writtenSecond == 0 && writtenFrame < inDropped) ++droppedLabelsSeen;
        const TickTime read = TimecodeToTime(text, inRate, inMode, 0);
        if ((!same || read != time) && ++failures <= 10) {
            ADD_FAILURE() << "frame " << k << " wrote \"" << Narrow(text) << "\", expected " << h << ";" << m << ";"
                          << s << ";" << f << ", read back frame " << read.ToFrame64(inRate);
        }
        if (++f == inLabelsPerSecond) {
            f = 0;
            if (++s == 60) {
                s = 0;
                if (++m == 60) {
                    m = 0;
                    ++h;
                }
                if (m % 10 != 0) f = inDropped;
            }
        }
    }
    EXPECT_EQ(failures, 0);
    EXPECT_EQ(droppedLabelsSeen, 0);
    // The day of labels ends where the next day's first label begins.
    EXPECT_EQ(h, 24);
    EXPECT_EQ(Narrow(TimeToTimecode(TickTime(framesPerDay, inRate), inRate, inMode, 0)), "00;00;00;00");
}

TEST(TimecodeRoundTrip, EveryDropFrameOfADayAt2997) {
    CheckDropFrameDay(kTimeDisplay_2997DF, kFrameRate_VideoNTSC, 30, 2);
}

TEST(TimecodeRoundTrip, EveryDropFrameOfADayAt5994) {
    CheckDropFrameDay(kTimeDisplay_5994DF, kFrameRate_VideoNTSC_HD, 60, 4);
}

}  // namespace
}  // namespace vemtari
