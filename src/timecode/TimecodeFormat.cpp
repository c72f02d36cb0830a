// The timecode format table as public data: iterating and finding its rows, completing a
// row with the caller's rate, the format of any rate, the production rate a decimal
// stands for, and the texts of the errors. Writing and reading are in Timecode.cpp.

#include <vemtari/Arithmetic.h>
#include <vemtari/TimecodeFormat.h>

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <limits>

#include "../common/TimecodeFormatTable.h"

namespace vemtari {
namespace {

using timecode::kTimecodeFormatTable;

using detail::Int128;

// The rows whose rate is a production rate: the fixed-rate timecode rows but milliseconds.
// The drop-frame and non-drop rows of a rate share it; the first row of each rate counts.
constexpr bool IsProductionRateRow(std::size_t inIndex) noexcept {
    const TimecodeFormat& row = kTimecodeFormatTable[inIndex];
    if (row.mForm != TimecodeForm::kTimecode || row.CountsCallersRate() || timecode::IsAudioMode(row.mTimeDisplay))
        return false;
    for (std::size_t i = 0; i < inIndex; ++i)
        if (kTimecodeFormatTable[i].mTicksPerFrame == row.mTicksPerFrame) return false;
    return true;
}

// How near a production rate r a value x must be: |x - r| <= r x 3/4000 (0.075 %), which
// in ticks is |x T - kTicksPerSecond| <= kTicksPerSecond x 3/4000 for r's frame length T.
constexpr std::int64_t kToleranceTicks = kTicksPerSecond / 4000 * 3;
static_assert(kToleranceTicks * 4000 == 3 * kTicksPerSecond, "the tolerance is exact in ticks");

// Collects the production rates within the tolerance of a value, given the distance
// test; at most two can be (adjacent production rates are 0.1 % apart).
template <typename IsNear>
NearestFrameRateResult NearRates(IsNear inIsNear) noexcept {
    NearestFrameRateResult result{FrameRate(), false, 0, {FrameRate(), FrameRate()}};
    for (std::size_t i = 0; i < kTimecodeFormatTable.size(); ++i) {
        if (!IsProductionRateRow(i)) continue;
        const std::int64_t ticks = kTimecodeFormatTable[i].mTicksPerFrame;
        if (!inIsNear(ticks)) continue;
        if (result.mCandidateCount < 2) result.mCandidates[result.mCandidateCount] = FrameRate::Create(ticks);
        ++result.mCandidateCount;
    }
    if (result.mCandidateCount == 1) {
        result.mRate = result.mCandidates[0];
        result.mFound = true;
        result.mCandidateCount = 0;
        result.mCandidates[0] = FrameRate();
    }
    return result;
}

// A rate's non-drop timecode labelled inLabels to the second (n), as wide as it needs.
constexpr TimecodeFormat NonDropFormat(std::int64_t inTicks, std::uint32_t inLabels, TimecodeDays inDays) noexcept {
    return {{},
            kTimeDisplay_FromFrameRate,
            TimecodeForm::kTimecode,
            inTicks,
            inLabels,
            0,
            ':',
            ':',
            timecode::LabelDigits(inLabels),
            0,
            inDays,
            kTimecodeNoRow,
            {}};
}

}  // namespace

TimecodeFormat AtRate(const TimecodeFormat& inFormat, FrameRate inFrameRate) noexcept {
    const std::int64_t ticks = inFrameRate.GetTicksPerFrame();
    if (!inFormat.CountsCallersRate() || ticks <= 0 || inFrameRate == kFrameRate_Zero) return inFormat;
    TimecodeFormat format = inFormat;
    if (format.mForm == TimecodeForm::kTimecode) {
        // Samples: the whole samples a second, and the display mode's width rule. Below one
        // sample a second there would be no label to count in.
        const double value = inFrameRate.GetValue();
        if (!(value >= 1.0 && value < static_cast<double>(std::numeric_limits<std::uint32_t>::max()))) return inFormat;
        format.mLabelsPerSecond = static_cast<std::uint32_t>(value);
        format.mLastFieldWidth = static_cast<std::uint8_t>(timecode::LastFieldWidth(value));
    }
    format.mTicksPerFrame = ticks;
    return format;
}

TimecodeFormatList TimecodeFormats() noexcept { return {kTimecodeFormatTable.data(), kTimecodeFormatTable.size()}; }

const TimecodeFormat* FindTimecodeFormat(TimeDisplay inTimeDisplay) noexcept {
    return timecode::FindDisplayRow(inTimeDisplay);
}

const TimecodeFormat* FindTimecodeFormat(std::string_view inName) noexcept {
    for (const TimecodeFormat& row : kTimecodeFormatTable)
        if (row.mName == inName) return &row;
    return nullptr;
}

const char* TimecodeErrorText(TimecodeError inError) noexcept {
    switch (inError) {
        case TimecodeError::kNone: return "no error";
        case TimecodeError::kEmpty: return "no timecode in the text";
        case TimecodeError::kUnexpectedCharacter: return "a character that is neither a digit nor a separator";
        case TimecodeError::kUnexpectedSign: return "a sign where the format has none";
        case TimecodeError::kTooManyFields: return "more fields than the format has";
        case TimecodeError::kFieldOutOfRange: return "a field beyond its range";
        case TimecodeError::kDroppedLabel: return "a label that drop-frame never shows";
        case TimecodeError::kHoursOutOfRange: return "hours beyond the day of the format";
        case TimecodeError::kTooLarge: return "a time too large for 64 bits";
        case TimecodeError::kNoRate: return "a format without a rate";
        case TimecodeError::kNoTimecodeFormat: return "a rate without a timecode format";
        case TimecodeError::kDropFrameUnavailable: return "drop-frame at a rate that is no multiple of 29.97";
        case TimecodeError::kBufferTooSmall: return "a buffer too small for the text";
        case TimecodeError::kInvalidFormat: return "a format whose fields contradict each other";
        case TimecodeError::kNonAsciiSeparator: return "a format whose separators are not ASCII";
        case TimecodeError::kMissingField: return "fewer fields than the format has";
    }
    return "an unknown timecode error";
}

TimecodeFormatResult TimecodeFormatForRate(FrameRate inFrameRate, bool inDropFrame, TimecodeDays inDays) noexcept {
    const std::int64_t ticks = inFrameRate.GetTicksPerFrame();
    TimecodeFormatResult result{NonDropFormat(0, 0, inDays), TimecodeError::kNoTimecodeFormat};
    if (ticks <= 0 || inFrameRate == kFrameRate_Zero) return result;
    // A row of the table: the display mode's for its rate, the drop-frame one if asked.
    const TimecodeFormat* nonDrop = nullptr;
    for (const TimecodeFormat& row : kTimecodeFormatTable) {
        if (row.mTicksPerFrame != ticks || row.mForm != TimecodeForm::kTimecode ||
            timecode::IsAudioMode(row.mTimeDisplay))
            continue;
        if (row.IsDropFrame() == inDropFrame) {
            result = {row.WithDays(inDays), TimecodeError::kNone};
            return result;
        }
        if (nonDrop == nullptr && !row.IsDropFrame()) nonDrop = &row;
    }
    // n or n x 1000/1001 frames a second, labelled n.
    constexpr std::int64_t kNTSCTicks = kTicksPerSecond / 1000 * 1001;  // a second of 1000/1001 frames
    std::int64_t labels = 0;
    if (kTicksPerSecond % ticks == 0) {
        labels = kTicksPerSecond / ticks;
    } else if (kNTSCTicks % ticks == 0) {
        labels = kNTSCTicks / ticks;
    }
    if (labels <= 0 || labels > std::numeric_limits<std::uint32_t>::max()) return result;
    const auto perSecond = static_cast<std::uint32_t>(labels);
    if (!inDropFrame) {
        result = {nonDrop != nullptr ? nonDrop->WithDays(inDays) : NonDropFormat(ticks, perSecond, inDays),
                  TimecodeError::kNone};
        return result;
    }
    if (!timecode::AdmitsDropFrame(ticks)) {
        result.mError = TimecodeError::kDropFrameUnavailable;
        return result;
    }
    TimecodeFormat format = NonDropFormat(ticks, perSecond, inDays);
    format.mDroppedLabels = perSecond / 15;
    format.mSeparator = ';';
    format.mLastSeparator = ';';
    result = {format, TimecodeError::kNone};
    return result;
}

NearestFrameRateResult NearestFrameRate(double inFramesPerSecond) noexcept {
    if (!(inFramesPerSecond > 0.0) || !std::isfinite(inFramesPerSecond))
        return NearRates([](std::int64_t) { return false; });
    return NearRates([inFramesPerSecond](std::int64_t inTicks) {
        return std::fabs(inFramesPerSecond * static_cast<double>(inTicks) - static_cast<double>(kTicksPerSecond)) <=
               static_cast<double>(kToleranceTicks);
    });
}

NearestFrameRateResult NearestFrameRate(std::int64_t inNumerator, std::int64_t inDenominator) noexcept {
    Int128 numerator = inNumerator;
    Int128 denominator = inDenominator;
    if (denominator < 0) {
        numerator = -numerator;
        denominator = -denominator;
    }
    if (denominator == 0 || numerator <= 0) return NearRates([](std::int64_t) { return false; });
    return NearRates([numerator, denominator](std::int64_t inTicks) {
        Int128 distance = numerator * inTicks - static_cast<Int128>(kTicksPerSecond) * denominator;
        if (distance < 0) distance = -distance;
        return distance <= static_cast<Int128>(kToleranceTicks) * denominator;
    });
}

}  // namespace vemtari
