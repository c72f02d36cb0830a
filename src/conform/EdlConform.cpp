// Conforming an edit decision list on its model.
//
// A conform is planned for the whole list before anything is written: each line's values
// are converted into a plan and its messages, and only then, when no line failed (or
// mKeepGoing), are the plans of the lines without an error written into the list. A
// timecode is converted by the same converter as one `vemtari convert` value (the text
// read, then ValueConverter::ConvertTime for the times a day later), so a point converted
// here and a value converted there agree to the byte.
//
// Events are planned in frames: every point is read as a frame of its mode, counted on from
// 00:00:00:00 of the list's first day (the record side's days found from the event before),
// converted into a frame of the target, and the derived points (a source out, an out point
// after midnight) are frame arithmetic on those, wrapped into the target's day when written.
#include <vemtari/conform/EdlConform.h>

#include <algorithm>

#include <vemtari/TimecodeFormat.h>

#include <vemtari/conform/Errors.h>
#include <vemtari/conform/Strings.h>
#include <vemtari/conform/TimeText.h>

namespace vemtari::conform {
namespace {

constexpr std::string_view kPointFields[kEdlPoint_Count] = {"source_in", "source_out", "record_in", "record_out"};

bool IsDropFrameMode(const TimeMode& inMode) { return inMode.IsTimecode() && inMode.mFormat.IsDropFrame(); }

// The labels a second of a mode's timecode: 30 at 29.97, 24 at 23.976.
std::uint64_t NominalLabelsPerSecond(const TimeMode& inMode) { return inMode.mFormat.mLabelsPerSecond; }

// inValue modulo inModulus, from 0 up; inValue for a modulus that is no day of labels.
std::int64_t Wrapped(std::int64_t inValue, std::int64_t inModulus) noexcept {
    if (inModulus <= 0) return inValue;
    const std::int64_t rest = inValue % inModulus;
    return rest < 0 ? rest + inModulus : rest;
}

// inNumerator / inDenominator (both >= 0, inDenominator > 0) rounded half away from zero.
std::int64_t RoundedQuotient(std::int64_t inNumerator, std::int64_t inDenominator) noexcept {
    const std::int64_t quotient = inNumerator / inDenominator;
    const std::int64_t rest = inNumerator % inDenominator;
    return rest >= inDenominator - rest ? quotient + 1 : quotient;
}

// A speed as units of its last decimal, rescaled from one nominal rate to another as the
// same multiple of normal speed, rounded half away from zero. At most 15 digits times a
// rate of at most a few thousand: well within 64 bits.
std::uint64_t RescaledSpeedUnits(std::uint64_t inUnits, std::uint64_t inFrom, std::uint64_t inTo) noexcept {
    if (inFrom == inTo || inFrom == 0 || inTo == 0) return inUnits;
    return (2 * inUnits * inTo + inFrom) / (2 * inFrom);
}

std::int64_t TenToThe(std::uint32_t inDecimals) noexcept {
    std::int64_t scale = 1;
    for (std::uint32_t i = 0; i < inDecimals && i < 18; ++i) scale *= 10;
    return scale;
}

std::string FramesText(std::int64_t inFrames) { return IntText(inFrames) + (inFrames == 1 ? " frame" : " frames"); }

// A converted value, written into the list once the whole list converts.
struct Pending {
    enum class Target { kPoint, kMotionSource, kSplitDelay, kFrames, kSpeed, kFrameCodeMode };
    Pending(Target inTarget, std::size_t inElement, std::size_t inItem, const EdlSpan& inSpan,
            std::string_view inField) noexcept
        : mTarget(inTarget), mElement(inElement), mItem(inItem), mSpan(inSpan), mField(inField) {}
    Target mTarget;
    std::size_t mElement;  // the event, motion effect, split edit or FCM line
    std::size_t mItem;     // the point or the delay
    EdlSpan mSpan;
    std::string_view mField;
    TickTime mTime;            // a timecode's
    std::int64_t mFrames = 0;  // a duration's
    std::uint64_t mUnits = 0;  // a speed's
    bool mDropFrame = false;   // an FCM line's
};

}  // namespace

EdlConformer::EdlConformer(EdlSourceMode inFrom, TimeMode inTo, EdlConformOptions inOptions, std::string_view inCommand)
    : mFrom(std::move(inFrom)), mTo(std::move(inTo)), mOptions(inOptions) {
    const OptionNames& names = mOptions.mConvert.mNames;
    RequireListTimecodeMode(mFrom.mMode, names.mFrom, inCommand);
    RequireListTargetMode(mTo, names.mTo, inCommand);

    std::vector<TimeMode> sources{mFrom.mMode};
    if (mFrom.mFrameCodeModeChooses) {
        std::optional<TimeMode> other = DropFrameCounterpart(mFrom.mMode);
        if (!other) {
            throw UsageError(std::string(names.mFrom) + " " + mFrom.mMode.mName +
                                 ": its rate has no drop-frame and non-drop timecode for FCM lines to choose from",
                             std::string(inCommand));
        }
        sources.push_back(std::move(*other));
    }
    const ConvertOptions& options = mOptions.mConvert;
    for (TimeMode& source : sources) {
        std::optional<ValueConverter> frameCounts;
        if (!options.mKeepFrames) {
            const auto countsAt = [&](const TimeMode& inMode, std::string_view inOption) {
                return ParseTimeMode("frames@" + ExactRateText(inMode.mFrameRate), inOption, inCommand);
            };
            ConvertOptions countOptions;
            countOptions.mRound = options.mRound;
            countOptions.mNames = names;
            frameCounts.emplace(countsAt(source, names.mFrom), countsAt(mTo, names.mTo), countOptions, inCommand);
        }
        ValueConverter timecodes(source, mTo, options, inCommand);
        mSides.push_back({std::move(source), std::move(timecodes), std::move(frameCounts)});
    }
}

EdlReadOptions EdlConformer::ReadOptions() const {
    EdlReadOptions options;
    options.mSource = mFrom;
    options.mLenient = mOptions.mConvert.mLenient;
    options.mFlags = mOptions.mConvert.mFlags;
    options.mNames = mOptions.mConvert.mNames;
    return options;
}

const EdlConformer::Side* EdlConformer::SideOf(const TimeMode& inMode) const noexcept {
    for (const Side& side : mSides) {
        if (side.mMode.mName == inMode.mName) return &side;
    }
    return nullptr;
}

namespace {

// The record side as one timeline: the instant of the previous event's record out,
// counted from the first day's 00:00:00:00 (in whichever mode its line was read).
struct RecordTimeline {
    std::optional<TickTime> mLastOut;
};

// One line being conformed: what it says, and the values to write.
struct LineConform {
    const EdlConformer& mConformer;
    const EdlList& mList;
    std::size_t mLine;
    std::vector<Pending>& mPlan;
    std::vector<EdlMessage>& mMessages;
    RecordTimeline& mTimeline;
    const EdlConformer::Side* mSide = nullptr;
    bool mSame = false;    // the same mode on both sides: the values are only checked
    bool mFailed = false;  // an error of the conform on the line

    const EdlConformOptions& Options() const { return mConformer.Options(); }
    bool KeepsFrames() const { return Options().mConvert.mKeepFrames; }

    void Message(std::size_t inColumn, std::string inText, bool inError) {
        mMessages.push_back({mLine, inColumn, std::move(inText), inError});
        mFailed |= inError;
    }

    Pending& Plan(Pending::Target inTarget, std::size_t inElement, std::size_t inItem, const EdlSpan& inSpan,
                  std::string_view inField) {
        return mPlan.emplace_back(inTarget, inElement, inItem, inSpan, inField);
    }

    // Finds the side of the line's values; false, with an error, when the conformer has none.
    bool UseSide(const EdlTimecode& inValue) {
        const TimeMode* mode = mList.ModeOf(inValue);
        mSide = mode == nullptr ? nullptr : mConformer.SideOf(*mode);
        if (mSide == nullptr) {
            Message(0,
                    "the line's timecodes are " + (mode == nullptr ? std::string("in no mode") : mode->Describe()) +
                        ", and this conform is from " + mConformer.From().Name(),
                    true);
            return false;
        }
        mSame = mSide->mMode.mName == mConformer.To().mName;
        return true;
    }

    // The conversion's notes that the reading did not already give.
    void Notes(const EdlTimecode& inValue, const ConvertResult& inResult) {
        for (std::uint32_t bit = 0; bit < kConvertNote_Count; ++bit) {
            const auto note = static_cast<ConvertNote>(1u << bit);
            if ((inResult.mNotes & ~inValue.mNotes & note) != 0)
                Message(inValue.mSpan.mColumn, mSide->mTimecodes.NoteText(note, inResult), false);
        }
    }

    // A timecode converted on its own, as one value: into the plan.
    void Timecode(const EdlTimecode& inValue, Pending::Target inTarget, std::size_t inElement, std::size_t inItem,
                  std::string_view inField) {
        if (!inValue.mRead) return;  // the reading said why
        const std::string_view text = mList.TextOf(inValue.mSpan);
        char output[kConvertTextCapacity];
        const ConvertResult result = mSide->mTimecodes.Convert(text, output);
        if (!result) {
            const std::size_t position = result.mError == ConvertError::kTimecode ? result.mPosition : 0;
            Message(inValue.mSpan.mColumn + position, mSide->mTimecodes.ErrorText(text, result), true);
            return;
        }
        Notes(inValue, result);
        if (!mSame) Plan(inTarget, inElement, inItem, inValue.mSpan, inField).mTime = result.mTarget;
    }

    // A point inDays days after the day its label is of, as a frame of the target counted
    // from the first day's 00:00:00:00 (not wrapped); nullopt, with an error, when it does not
    // convert.
    std::optional<std::int64_t> TargetFrame(const EdlTimecode& inValue, std::int64_t inDays) {
        const TimeMode& from = mSide->mMode;
        const std::string_view text = mList.TextOf(inValue.mSpan);
        std::int64_t frame = 0;
        std::int64_t dayTicks = 0;
        std::int64_t ticks = 0;
        bool fits = !__builtin_mul_overflow(inDays, from.LabelsPerDay(), &frame) &&
                    !__builtin_add_overflow(frame, inValue.mFrame, &frame) &&
                    !__builtin_mul_overflow(inDays, from.LabelsPerDay(), &dayTicks) &&
                    !__builtin_mul_overflow(dayTicks, from.mFrameRate.GetTicksPerFrame(), &dayTicks) &&
                    !__builtin_add_overflow(dayTicks, inValue.mTime.GetTicks(), &ticks);
        ConvertResult result;
        if (fits) result = mSide->mTimecodes.ConvertTime(TickTime::TicksToTime(ticks), frame);
        if (!fits || !result) {
            Message(inValue.mSpan.mColumn,
                    Quote(text) + (inDays == 0 ? "" : " of day " + IntText(inDays + 1) + " of the list's timeline") +
                        " is beyond the 420 days or so that ticks can hold",
                    true);
            return std::nullopt;
        }
        // A label of the first day that the target writes as another day's is worth a word;
        // a later day's is the timeline running on.
        if (inDays == 0) Notes(inValue, result);
        return FrameIndex(result.mTarget, mConformer.To());
    }

    // Plans a point as a frame of the target, wrapped into the target's day of labels.
    void PlanFrame(std::size_t inEvent, EdlPoint inPoint, std::int64_t inFrame) {
        const TimeMode& to = mConformer.To();
        TickTime time;
        if (!FrameStart(Wrapped(inFrame, to.LabelsPerDay()), to, time)) return;  // within a day: always fits
        const auto point = static_cast<std::size_t>(inPoint);
        Plan(Pending::Target::kPoint, inEvent, point, mList.Events()[inEvent].mPoints[point].mSpan, kPointFields[point])
            .mTime = time;
    }

    // The motion effect of an event: an M2 line of its reel after it, or after the
    // transition line that takes it over; else the one M2 line after an event that is no
    // part of a two-line transition.
    const EdlMotion* MotionOf(std::size_t inEvent) const {
        const EdlEvent& event = mList.Events()[inEvent];
        const std::string_view reel = mList.TextOf(event.mReel);
        const auto find = [&](const EdlEvent& inOwner) -> const EdlMotion* {
            for (std::size_t i = 0; i < inOwner.mMotions.mCount; ++i) {
                const EdlMotion& motion = mList.Motions()[inOwner.mMotions.mFirst + i];
                if (mList.TextOf(motion.mReel) == reel) return &motion;
            }
            return nullptr;
        };
        if (const EdlMotion* own = find(event)) return own;
        if (event.mIncoming != kEdlIndex_None) return find(mList.Events()[event.mIncoming]);
        if (event.mOutgoing == kEdlIndex_None && event.mMotions.mCount == 1)
            return &mList.Motions()[event.mMotions.mFirst];
        return nullptr;
    }

    // The source duration in frames of the target for an event with a motion effect, and
    // whether the list's own agreed with its speed.
    std::int64_t MotionSourceFrames(const EdlMotion& inMotion, std::int64_t inSource, std::int64_t inRecord,
                                    std::int64_t inTargetRecord, bool& outAgreed) {
        const std::uint64_t from = NominalLabelsPerSecond(mSide->mMode);
        const std::uint64_t to = NominalLabelsPerSecond(mConformer.To());
        const EdlSpeed& speed = inMotion.mSpeed;
        const std::int64_t scale = TenToThe(speed.mDecimals);
        // |speed| / nominal rate, as read and as it will be written; speeds are at most 15
        // digits, so a product that leaves 64 bits is refused.
        const auto times = [&](std::int64_t inFrames, std::uint64_t inUnits, std::uint64_t inRate,
                               std::int64_t& outNumerator, std::int64_t& outDenominator) {
            return inUnits <= static_cast<std::uint64_t>(INT64_MAX) && inRate != 0 &&
                   !__builtin_mul_overflow(inFrames, static_cast<std::int64_t>(inUnits), &outNumerator) &&
                   !__builtin_mul_overflow(scale, static_cast<std::int64_t>(inRate), &outDenominator);
        };
        std::int64_t numerator = 0;
        std::int64_t denominator = 1;
        outAgreed = false;
        if (times(inRecord, speed.mUnits, from, numerator, denominator)) {
            // Within a frame of the record duration times the speed: |S * d - n| < d.
            std::int64_t scaled = 0;
            outAgreed = !__builtin_mul_overflow(inSource, denominator, &scaled) &&
                        (scaled > numerator ? scaled - numerator : numerator - scaled) < denominator;
        }
        if (KeepsFrames()) return inSource;
        if (outAgreed) {
            const std::uint64_t units = RescaledSpeedUnits(speed.mUnits, from, to);
            if (times(inTargetRecord, units, to, numerator, denominator))
                return RoundedQuotient(numerator, denominator);
            Message(speed.mSpan.mColumn, "the speed times the record duration is beyond what 64 bits hold", true);
            return inSource;
        }
        // The ratio of the list's own durations; an event of no record length keeps its source.
        if (inRecord == 0) return inSource;
        std::int64_t product = 0;
        if (__builtin_mul_overflow(inSource, inTargetRecord, &product)) {
            Message(speed.mSpan.mColumn, "the source duration times the record duration is beyond what 64 bits hold",
                    true);
            return inSource;
        }
        return RoundedQuotient(product, inRecord);
    }

    // An event of the keep-edit and kept-frame conforms, and the record side of every one.
    void EventPoints(std::size_t inIndex) {
        const EdlEvent& event = mList.Events()[inIndex];
        const auto& points = event.mPoints;
        if (!std::all_of(points.begin(), points.end(), [](const EdlTimecode& p) { return p.mRead; })) return;
        const EdlTimecode& sourceIn = event.Point(EdlPoint::kSourceIn);
        const EdlTimecode& sourceOut = event.Point(EdlPoint::kSourceOut);
        const EdlTimecode& recordIn = event.Point(EdlPoint::kRecordIn);
        const EdlTimecode& recordOut = event.Point(EdlPoint::kRecordOut);
        // A list timecode mode's day of labels, in frames and in ticks: never empty.
        const std::int64_t day = mSide->mMode.LabelsPerDay();
        const std::int64_t dayTicks = day * mSide->mMode.mFrameRate.GetTicksPerFrame();
        if (day <= 0 || dayTicks <= 0) return;

        // The record side: the day of the record in nearest to the previous record out, then
        // the out point as far after it as the labels say (past midnight when earlier).
        // A day of labels lasts at most a few times 10^16 ticks; the timeline's instants are
        // times as ticks hold them, some 420 days.
        std::int64_t inDays = 0;
        if (mTimeline.mLastOut) {
            const std::int64_t ahead = mTimeline.mLastOut->GetTicks() - recordIn.mTime.GetTicks();
            if (ahead > 0) inDays = ahead / dayTicks + (ahead % dayTicks >= dayTicks - ahead % dayTicks ? 1 : 0);
        }
        const std::int64_t recordFrames = Wrapped(recordOut.mFrame - recordIn.mFrame, day);
        const std::int64_t recordOutDays = inDays + (recordIn.mFrame + recordFrames) / day;
        std::int64_t lastOut = 0;
        if (__builtin_mul_overflow(recordOutDays, dayTicks, &lastOut) ||
            __builtin_add_overflow(lastOut, recordOut.mTime.GetTicks(), &lastOut)) {
            Message(0, "the record side runs past midnight into more days than ticks can hold", true);
            mTimeline.mLastOut.reset();
            return;
        }
        mTimeline.mLastOut = TickTime::TicksToTime(lastOut);
        if (mSame) return;

        const std::optional<std::int64_t> recordInTarget = TargetFrame(recordIn, inDays);
        const std::optional<std::int64_t> recordOutTarget = TargetFrame(recordOut, recordOutDays);
        if (!recordInTarget || !recordOutTarget) return;
        const std::int64_t targetRecordFrames = *recordOutTarget - *recordInTarget;
        PlanFrame(inIndex, EdlPoint::kRecordIn, *recordInTarget);
        PlanFrame(inIndex, EdlPoint::kRecordOut, *recordOutTarget);

        // The source side: forward from the source in, or backward for a reverse motion
        // effect whose out point is the nearer before it.
        const EdlMotion* motion = MotionOf(inIndex);
        if (motion != nullptr && !motion->mSpeed.mRead) {
            Message(0,
                    "its motion effect on line " + IntText(static_cast<std::int64_t>(motion->mLine)) +
                        " has no speed that reads",
                    true);
            return;
        }
        const std::int64_t forward = Wrapped(sourceOut.mFrame - sourceIn.mFrame, day);
        const std::int64_t backward = Wrapped(sourceIn.mFrame - sourceOut.mFrame, day);
        const bool reverse = motion != nullptr && motion->mSpeed.mSign == '-' && backward != 0 && backward < forward;
        const std::int64_t sourceFrames = reverse ? backward : forward;

        const std::optional<std::int64_t> sourceInTarget = TargetFrame(sourceIn, 0);
        if (!sourceInTarget) return;
        PlanFrame(inIndex, EdlPoint::kSourceIn, *sourceInTarget);

        Frames(event, inIndex, recordFrames, targetRecordFrames);
        if (Options().mDurations == EdlDurations::kPoints) {
            // Each point at its own nearest time; an out point past midnight a day later.
            const std::int64_t outDays = reverse ? 0 : (sourceIn.mFrame + sourceFrames) / day;
            if (const std::optional<std::int64_t> out = TargetFrame(sourceOut, outDays))
                PlanFrame(inIndex, EdlPoint::kSourceOut, *out);
            return;
        }
        std::int64_t targetSourceFrames = 0;
        if (motion != nullptr) {
            bool agreed = false;
            targetSourceFrames = MotionSourceFrames(*motion, sourceFrames, recordFrames, targetRecordFrames, agreed);
            if (!agreed) {
                Message(sourceOut.mSpan.mColumn,
                        "the source duration (" + FramesText(sourceFrames) +
                            ") is not the record duration times the speed of line " +
                            IntText(static_cast<std::int64_t>(motion->mLine)) +
                            (recordFrames == 0 ? "; the event has no record length and keeps its source duration"
                                               : "; the conform keeps the ratio of the two durations"),
                        false);
            }
        } else {
            const std::int64_t difference = sourceFrames - recordFrames;
            targetSourceFrames =
                KeepsFrames() ? sourceFrames : std::max<std::int64_t>(0, targetRecordFrames + difference);
            if (difference != 0) {
                Message(sourceOut.mSpan.mColumn,
                        "the source duration (" + FramesText(sourceFrames) + ") differs from the record duration (" +
                            FramesText(recordFrames) + "); the conform keeps the difference of " +
                            FramesText(difference < 0 ? -difference : difference),
                        false);
            }
        }
        PlanFrame(inIndex, EdlPoint::kSourceOut,
                  reverse ? *sourceInTarget - targetSourceFrames : *sourceInTarget + targetSourceFrames);
    }

    // A transition's duration: the same length of time in frames of the target (unless the
    // frame count is kept), and within its event when it was.
    void Frames(const EdlEvent& inEvent, std::size_t inIndex, std::int64_t inRecordFrames,
                std::int64_t inTargetRecordFrames) {
        const EdlCount& frames = inEvent.mTransition.mFrames;
        if (!inEvent.mTransition.IsTimed() || !frames.mSpan.IsPresent() || !frames.mRead || !mSide->mFrameCounts)
            return;
        const ValueConverter& counts = *mSide->mFrameCounts;
        const std::string_view text = mList.TextOf(frames.mSpan);
        char output[kConvertTextCapacity];
        const ConvertResult result = counts.Convert(text, output);
        if (!result) {
            Message(frames.mSpan.mColumn, counts.ErrorText(text, result), true);
            return;
        }
        std::int64_t converted = FrameIndex(result.mTarget, counts.To());
        if (frames.mValue <= inRecordFrames && converted > inTargetRecordFrames) converted = inTargetRecordFrames;
        if (!mSame) Plan(Pending::Target::kFrames, inIndex, 0, frames.mSpan, "transition_frames").mFrames = converted;
    }

    void Event(std::size_t inIndex) {
        // A line's values are in one mode, as the reading and a conform leave them: its first
        // timecode's.
        const EdlEvent& event = mList.Events()[inIndex];
        if (!UseSide(event.mPoints[0])) return;
        EventPoints(inIndex);
    }

    // A motion effect's speed as the same multiple of normal speed at the target's nominal
    // rate, rounded half away from zero to its decimals; and its source timecode.
    void Motion(std::size_t inIndex) {
        const EdlMotion& motion = mList.Motions()[inIndex];
        if (!UseSide(motion.mSource)) return;
        const std::uint64_t units = RescaledSpeedUnits(motion.mSpeed.mUnits, NominalLabelsPerSecond(mSide->mMode),
                                                       NominalLabelsPerSecond(mConformer.To()));
        if (motion.mSpeed.mRead && units != motion.mSpeed.mUnits && !mSame)
            Plan(Pending::Target::kSpeed, inIndex, 0, motion.mSpeed.mSpan, "speed").mUnits = units;
        Timecode(motion.mSource, Pending::Target::kMotionSource, inIndex, 0, "motion_source");
    }

    void Split(std::size_t inIndex) {
        const EdlSplit& split = mList.Splits()[inIndex];
        if (split.mDelays.empty() || !UseSide(split.mDelays[0])) return;
        for (std::size_t i = 0; i < split.mDelays.size(); ++i)
            Timecode(split.mDelays[i], Pending::Target::kSplitDelay, inIndex, i, "split_delay");
    }

    // An FCM line says drop-frame or not as the target does, unless the lines after it are
    // already in the target's mode.
    void FrameCodeMode(std::size_t inIndex) {
        const EdlFrameCodeMode& fcm = mList.FrameCodeModes()[inIndex];
        if (!fcm.mRead) return;
        EdlTimecode modeOnly;
        modeOnly.mMode = fcm.mMode;
        if (!UseSide(modeOnly)) return;
        const bool dropFrame = IsDropFrameMode(mConformer.To());
        if (mSame || fcm.mDropFrame == dropFrame) return;
        Plan(Pending::Target::kFrameCodeMode, inIndex, 0, fcm.mValue, "fcm").mDropFrame = dropFrame;
    }
};

// Writes one planned value into the list; false when the list would not take it.
bool Apply(EdlList& ioList, const Pending& inPending, const TimeMode& inTo, TimecodeFlags inFlags) {
    switch (inPending.mTarget) {
        case Pending::Target::kPoint:
            return ioList.SetPoint(inPending.mElement, static_cast<EdlPoint>(inPending.mItem), inPending.mTime, inTo,
                                   inFlags);
        case Pending::Target::kMotionSource:
            return ioList.SetMotionSource(inPending.mElement, inPending.mTime, inTo, inFlags);
        case Pending::Target::kSplitDelay:
            return ioList.SetSplitDelay(inPending.mElement, inPending.mItem, inPending.mTime, inTo, inFlags);
        case Pending::Target::kFrames: return ioList.SetTransitionFrames(inPending.mElement, inPending.mFrames);
        case Pending::Target::kSpeed: return ioList.SetSpeed(inPending.mElement, inPending.mUnits);
        case Pending::Target::kFrameCodeMode: return ioList.SetFrameCodeMode(inPending.mElement, inPending.mDropFrame);
    }
    return false;
}

}  // namespace

EdlConformReport EdlConformer::Conform(EdlList& ioList) const {
    EdlConformReport report;
    std::vector<Pending> plan;                       // of every line, in line order
    std::vector<bool> failed(ioList.mLines.size());  // by line
    std::vector<EdlMessage> messages;
    RecordTimeline timeline;
    std::size_t reading = 0;  // the reading's next message
    for (std::size_t i = 0; i < ioList.mLines.size(); ++i) {
        const EdlLine& line = ioList.mLines[i];
        messages.clear();
        const std::size_t planned = plan.size();
        LineConform work{*this, ioList, i + 1, plan, messages, timeline};
        if (line.mElement != kEdlIndex_None) {
            switch (line.mKind) {
                case EdlLineKind::kEvent: work.Event(line.mElement); break;
                case EdlLineKind::kMotion: work.Motion(line.mElement); break;
                case EdlLineKind::kSplit: work.Split(line.mElement); break;
                case EdlLineKind::kFrameCodeMode: work.FrameCodeMode(line.mElement); break;
                default: break;
            }
        }
        failed[i] = line.mHasError || work.mFailed;
        if (failed[i]) {
            ++report.mFailedLines;
            plan.erase(plan.begin() + static_cast<std::ptrdiff_t>(planned), plan.end());
        }
        // The reading's messages of the line and the conform's, by column; those of the text
        // as a whole (line 0) before the first line's.
        std::stable_sort(messages.begin(), messages.end(),
                         [](const EdlMessage& a, const EdlMessage& b) { return a.mColumn < b.mColumn; });
        const ListView<EdlMessage> read = ioList.Messages();
        std::size_t next = 0;
        while (reading < read.size() && read[reading].mLine <= i + 1) {
            while (next < messages.size() && read[reading].mLine == i + 1 &&
                   messages[next].mColumn < read[reading].mColumn)
                report.mMessages.push_back(std::move(messages[next++]));
            report.mMessages.push_back(read[reading++]);
        }
        while (next < messages.size()) report.mMessages.push_back(std::move(messages[next++]));
    }
    for (; reading < ioList.Messages().size(); ++reading) report.mMessages.push_back(ioList.Messages()[reading]);

    report.mApplied = ioList.IsList() && (report.mFailedLines == 0 || mOptions.mKeepGoing);
    if (!report.mApplied) return report;
    const std::uint32_t target = ioList.ModeIndex(mTo);
    // In the order of the text: the changes are reported in line order, and within a line in
    // the order of the fields.
    std::stable_sort(plan.begin(), plan.end(),
                     [](const Pending& a, const Pending& b) { return a.mSpan.mOffset < b.mSpan.mOffset; });
    for (const Pending& pending : plan) {
        const std::string input(ioList.TextOf(pending.mSpan));
        const bool written = Apply(ioList, pending, mTo, mOptions.mConvert.mFlags);
        const std::string_view output = ioList.TextOf(pending.mSpan);
        if (written && output != input)
            report.mChanges.push_back(
                {pending.mSpan.mLine, pending.mSpan.mColumn, pending.mField, input, std::string(output)});
    }
    // The lines after a conformed FCM line are now in the target mode.
    for (std::size_t i = 0; i < ioList.mLines.size(); ++i) {
        const EdlLine& line = ioList.mLines[i];
        if (line.mKind != EdlLineKind::kFrameCodeMode || line.mElement == kEdlIndex_None || failed[i]) continue;
        EdlFrameCodeMode& fcm = ioList.mFrameCodeModes[line.mElement];
        if (fcm.mRead && fcm.mMode < ioList.mModes.size() && SideOf(ioList.mModes[fcm.mMode]) != nullptr)
            fcm.mMode = target;
    }
    return report;
}

}  // namespace vemtari::conform
