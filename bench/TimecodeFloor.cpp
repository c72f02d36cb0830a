// The floor of timecode work: the fastest text code written by hand for one fixed rate,
// which the library's general code is measured against.
//
// Each floor knows its rate, labels a second and drop-frame counting at compile time, so
// every division is by a constant. Writing goes through a table of two-digit pairs into a
// 16-bit buffer, then into the returned string type. Reading takes the eleven fixed
// positions of "hh:mm:ss:ff" and validates them all: the length, a digit at each digit
// position, a separator (':' ';' '.') at each separator position, hours below 24, minutes
// and seconds below 60, frames below the labels a second, and no label that drop-frame
// leaves out; the reading that reports finds the fault and its position once the fast
// path has refused the text. Times before zero are the library's (the floor writes them
// through it); times past a day wrap at a day of labels, as the display modes do.
//
// The constants are written out, as code for one rate has them; before the benchmarks
// run, the floor's texts and frames are compared with those of the format's row
// (TimecodeBench.cpp), so the floor cannot drift from the table.
#include "Bench.h"

#include <vemtari/TimecodeFormat.h>
#include <vemtari/vemtari.h>

#include <array>
#include <cstring>

namespace vemtari::bench {
namespace {

using orlisk::UTF16Char;

constexpr std::size_t kLabelSize = 11;  // "hh:mm:ss:ff"

// "00" to "99" as pairs of 16-bit units.
constexpr std::array<std::array<UTF16Char, 2>, 100> kTwoDigits = [] {
    std::array<std::array<UTF16Char, 2>, 100> pairs{};
    for (std::size_t i = 0; i < pairs.size(); ++i)
        pairs[i] = {static_cast<UTF16Char>('0' + i / 10), static_cast<UTF16Char>('0' + i % 10)};
    return pairs;
}();

inline void PutTwoDigits(UTF16Char* outText, std::uint32_t inValue) {
    std::memcpy(outText, kTwoDigits[inValue].data(), sizeof(kTwoDigits[inValue]));
}

inline std::uint32_t Digit(UTF16Char inUnit) { return static_cast<std::uint32_t>(inUnit) - '0'; }  // > 9: none

inline bool IsSeparator(UTF16Char inUnit) { return inUnit == ':' || inUnit == ';' || inUnit == '.'; }

template <std::int64_t kTicksPerFrame, std::uint32_t kLabelsPerSecond, std::uint32_t kDropped, UTF16Char kSeparator,
          TimeDisplay kMode>
struct FixedRateTimecode {
    static constexpr std::uint32_t kPerMinute = 60 * kLabelsPerSecond - kDropped;  // a minute that drops
    static constexpr std::uint32_t kPerTenMinutes = 600 * kLabelsPerSecond - 9 * kDropped;
    static constexpr std::int64_t kDay = 144 * std::int64_t{kPerTenMinutes};
    static_assert(kLabelsPerSecond <= 100, "two digits for the frames");

    // The text of a time from zero on.
    static void Put(TickTime inTime, UTF16Char* outText) {
        const std::int64_t frame = inTime.GetTicks() / kTicksPerFrame % kDay;
        auto label = static_cast<std::uint32_t>(frame);
        if constexpr (kDropped != 0) {
            const std::uint32_t tens = label / kPerTenMinutes;
            const std::uint32_t rest = label % kPerTenMinutes;
            label += 9 * kDropped * tens + (rest >= kDropped ? kDropped * ((rest - kDropped) / kPerMinute) : 0);
        }
        const std::uint32_t seconds = label / kLabelsPerSecond;
        const std::uint32_t minutes = seconds / 60;
        PutTwoDigits(outText, minutes / 60);
        outText[2] = kSeparator;
        PutTwoDigits(outText + 3, minutes % 60);
        outText[5] = kSeparator;
        PutTwoDigits(outText + 6, seconds % 60);
        outText[8] = kSeparator;
        PutTwoDigits(outText + 9, label % kLabelsPerSecond);
    }

    static const TimecodeFormat& Row() { return *FindTimecodeFormat(kMode); }

    static UTF16String Format(TickTime inTime) {
        if (inTime.GetTicks() < 0) return FormatTimecode(inTime, Row());
        UTF16Char text[kLabelSize];
        Put(inTime, text);
        return UTF16String(text, kLabelSize);
    }

    static TimecodeWriteResult Write(TickTime inTime, UTF16Char* outText, std::size_t inCapacity) {
        if (inTime.GetTicks() < 0) return WriteTimecode(inTime, Row(), 0, outText, inCapacity);
        if (inCapacity < kLabelSize) return {0, TimecodeError::kBufferTooSmall};
        Put(inTime, outText);
        return {kLabelSize, TimecodeError::kNone};
    }

    // The frame of a label, or false for text that is not one.
    static bool Parse(const UTF16Char* inText, std::size_t inSize, std::int64_t& outFrame) {
        if (inSize != kLabelSize) return false;
        const std::uint32_t h1 = Digit(inText[0]), h0 = Digit(inText[1]), m1 = Digit(inText[3]), m0 = Digit(inText[4]);
        const std::uint32_t s1 = Digit(inText[6]), s0 = Digit(inText[7]), f1 = Digit(inText[9]), f0 = Digit(inText[10]);
        if (h1 > 9 || h0 > 9 || m1 > 5 || m0 > 9 || s1 > 5 || s0 > 9 || f1 > 9 || f0 > 9) return false;
        if (!IsSeparator(inText[2]) || !IsSeparator(inText[5]) || !IsSeparator(inText[8])) return false;
        const std::uint32_t hours = h1 * 10 + h0, frames = f1 * 10 + f0;
        const std::uint32_t minutes = hours * 60 + m1 * 10 + m0;
        const std::uint32_t seconds = s1 * 10 + s0;
        if (hours > 23 || frames >= kLabelsPerSecond) return false;
        outFrame = (std::int64_t{minutes} * 60 + seconds) * kLabelsPerSecond + frames;
        if constexpr (kDropped != 0) {
            if (seconds == 0 && frames < kDropped && m0 != 0) return false;
            outFrame -= kDropped * (minutes - minutes / 10);
        }
        return true;
    }

    static TickTime Read(const UTF16String& inText) {
        std::int64_t frame = 0;
        return Parse(inText.data(), inText.size(), frame) ? TickTime::TicksToTime(frame * kTicksPerFrame)
                                                          : kTime_Invalid;
    }

    // The first fault of text that Parse refuses, and where it is.
    [[gnu::noinline, gnu::cold]] static TimecodeReadResult Fault(orlisk::UTF16StringView inText) {
        const auto fault = [](TimecodeError inError, std::size_t inPosition) {
            return TimecodeReadResult{kTime_Invalid, 0, inError, inPosition, 0};
        };
        if (inText.empty()) return fault(TimecodeError::kEmpty, 0);
        for (std::size_t i = 0; i < inText.size() && i < kLabelSize; ++i)
            if (i % 3 == 2 ? !IsSeparator(inText[i]) : Digit(inText[i]) > 9)
                return fault(TimecodeError::kUnexpectedCharacter, i);
        if (inText.size() < kLabelSize) return fault(TimecodeError::kFieldOutOfRange, inText.size());
        if (inText.size() > kLabelSize) return fault(TimecodeError::kTooManyFields, kLabelSize);
        if (Digit(inText[0]) * 10 + Digit(inText[1]) > 23) return fault(TimecodeError::kHoursOutOfRange, 0);
        if (Digit(inText[3]) > 5) return fault(TimecodeError::kFieldOutOfRange, 3);
        if (Digit(inText[6]) > 5) return fault(TimecodeError::kFieldOutOfRange, 6);
        if (Digit(inText[9]) * 10 + Digit(inText[10]) >= kLabelsPerSecond)
            return fault(TimecodeError::kFieldOutOfRange, 9);
        return fault(TimecodeError::kDroppedLabel, 9);
    }

    static TimecodeReadResult ReadReporting(orlisk::UTF16StringView inText) {
        std::int64_t frame = 0;
        if (!Parse(inText.data(), inText.size(), frame)) return Fault(inText);
        return {TickTime::TicksToTime(frame * kTicksPerFrame), frame, TimecodeError::kNone, inText.size(), 0};
    }
};

using Floor25 = FixedRateTimecode<kTicksPerSecond / 25, 25, 0, ':', kTimeDisplay_25>;
using Floor2997DF = FixedRateTimecode<kTicksPerSecond / 30000 * 1001, 30, 2, ';', kTimeDisplay_2997DF>;
static_assert(kTicksPerSecond % 30000 == 0 && kTicksPerSecond % 25 == 0, "whole ticks per frame");

}  // namespace

const std::vector<TimecodeFloor>& TimecodeFloors() {
    static const std::vector<TimecodeFloor> sFloors{
        {"25", &Floor25::Format, &Floor25::Write, &Floor25::Read, &Floor25::ReadReporting},
        {"29.97df", &Floor2997DF::Format, &Floor2997DF::Write, &Floor2997DF::Read, &Floor2997DF::ReadReporting},
    };
    return sFloors;
}

}  // namespace vemtari::bench
