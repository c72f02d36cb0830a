// Timecode labels of frame numbers and the frame numbers of labels, in any format
// (FrameToTimecodeLabel, TimecodeLabelToFrame). The counting is TimecodeLabelSplit.h's:
// a frame of one day at up to 120 labels a second (and at milliseconds) splits by
// multiplications, any other frame by the same formula in 64-bit division.

#include <vemtari/Arithmetic.h>
#include <vemtari/TimecodeFormat.h>

#include <cstdint>
#include <limits>

#include "TimecodeLabelSplit.h"

namespace vemtari {
namespace {

using detail::Magnitude;

constexpr std::uint64_t kLargestFrame = static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max());

// The label of a frame in a timecode format that does not contradict itself.
TimecodeLabel TimecodeLabelOfFrame(std::int64_t inFrame, const TimecodeFormat& inFormat) noexcept {
    const bool wraps = inFormat.mDays != TimecodeDays::kLinear;
    if (const timecode::LabelCounts* counts =
            timecode::FindLabelCounts(inFormat.mLabelsPerSecond, inFormat.mDroppedLabels)) {
        timecode::DayLabel day{};
        if (timecode::DayLabelOfFrame(inFrame, wraps, *counts, day)) [[likely]]
            return {day.Hours(), day.MinuteOfHour(), day.mSeconds, day.mFrames, false};
    }
    // Past the first day of a linear format, or labels a second the multipliers do not cover.
    TimecodeLabel label{0, 0, 0, 0, false};
    std::uint64_t frame = Magnitude(inFrame);
    const std::int64_t day = inFormat.LabelsPerDay();
    if (wraps && day > 0) {
        frame = static_cast<std::uint64_t>(inFrame % day + (inFrame % day < 0 ? day : 0));
    } else {
        label.mNegative = inFrame < 0;
    }
    // Below one label a second (a samples row not completed with a rate) the whole count
    // is the last field.
    if (inFormat.mLabelsPerSecond == 0) {
        label.mFrames = frame;
        return label;
    }
    const timecode::SplitLabel<std::uint64_t> split =
        timecode::Split<std::uint64_t>(frame,
                                       timecode::PlainCounts{inFormat.mLabelsPerSecond, inFormat.mDroppedLabels});
    label.mHours = split.Hours();
    label.mMinutes = static_cast<std::uint32_t>(split.MinuteOfHour());
    label.mSeconds = static_cast<std::uint32_t>(split.mSeconds);
    label.mFrames = split.mFrames;
    return label;
}

}  // namespace

TimecodeLabel FrameToTimecodeLabel(std::int64_t inFrame, const TimecodeFormat& inFormat) noexcept {
    TimecodeLabel label{0, 0, 0, 0, false};
    if (timecode::IsMalformed(inFormat)) return label;
    switch (inFormat.mForm) {
        case TimecodeForm::kTimecode: return TimecodeLabelOfFrame(inFrame, inFormat);
        case TimecodeForm::kFrameCount:
            label.mFrames = Magnitude(inFrame);
            label.mNegative = inFrame < 0;
            break;
        case TimecodeForm::kFeetFrames: {
            const std::uint64_t frame = Magnitude(inFrame);
            const std::uint64_t perFoot = inFormat.mFramesPerFoot;
            label.mHours = frame / perFoot;
            label.mFrames = frame % perFoot;
            label.mNegative = inFrame < 0;
            break;
        }
    }
    return label;
}

TimecodeFrameResult TimecodeLabelToFrame(const TimecodeLabel& inLabel, const TimecodeFormat& inFormat) noexcept {
    if (timecode::IsMalformed(inFormat)) return {0, TimecodeError::kInvalidFormat};
    const bool wraps = inFormat.mDays != TimecodeDays::kLinear;
    std::uint64_t frame = 0;
    switch (inFormat.mForm) {
        case TimecodeForm::kTimecode: {
            if (wraps && inLabel.mNegative) return {0, TimecodeError::kUnexpectedSign};
            if (wraps && inLabel.mHours >= 24) return {0, TimecodeError::kHoursOutOfRange};
            const std::uint64_t perSecond = inFormat.mLabelsPerSecond;
            if (inLabel.mMinutes >= 60 || inLabel.mSeconds >= 60 || (perSecond != 0 && inLabel.mFrames >= perSecond))
                return {0, TimecodeError::kFieldOutOfRange};
            if (inFormat.IsDropFrame() && inLabel.mMinutes % 10 != 0 && inLabel.mSeconds == 0 &&
                inLabel.mFrames < inFormat.mDroppedLabels)
                return {0, TimecodeError::kDroppedLabel};
            if (!timecode::JoinLabel(inLabel.mHours, inLabel.mMinutes, inLabel.mSeconds, inLabel.mFrames, perSecond,
                                     inFormat.mDroppedLabels, frame))
                return {0, TimecodeError::kTooLarge};
            break;
        }
        case TimecodeForm::kFrameCount:
            if (inLabel.mHours != 0 || inLabel.mMinutes != 0 || inLabel.mSeconds != 0)
                return {0, TimecodeError::kFieldOutOfRange};
            frame = inLabel.mFrames;
            break;
        case TimecodeForm::kFeetFrames: {
            const std::uint64_t perFoot = inFormat.mFramesPerFoot;
            if (inLabel.mFrames >= perFoot || inLabel.mMinutes != 0 || inLabel.mSeconds != 0)
                return {0, TimecodeError::kFieldOutOfRange};
            if (inLabel.mHours > (kLargestFrame - inLabel.mFrames) / perFoot) return {0, TimecodeError::kTooLarge};
            frame = perFoot * inLabel.mHours + inLabel.mFrames;
            break;
        }
    }
    if (frame > kLargestFrame) return {0, TimecodeError::kTooLarge};
    const auto signedFrame = static_cast<std::int64_t>(frame);
    return {inLabel.mNegative ? -signedFrame : signedFrame, TimecodeError::kNone};
}

}  // namespace vemtari
