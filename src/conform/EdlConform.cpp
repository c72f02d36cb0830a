// Conforming an edit decision list on its model.
//
// Each line is conformed in two steps: every value is converted, which gives the messages,
// and only when the line has no error are the converted values written into the list. A
// value is converted from its text now, by the same converter as one `vemtari convert`
// value, so a list conformed here and a value converted there agree to the byte.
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
std::uint32_t NominalLabelsPerSecond(const TimeMode& inMode) { return inMode.mFormat.mLabelsPerSecond; }

// A converted value, written into the list once its whole line converts.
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

EdlConformer::EdlConformer(std::optional<TimeMode> inFrom, TimeMode inTo, ConvertOptions inOptions,
                           std::string_view inCommand)
    : mFrom(std::move(inFrom)), mTo(std::move(inTo)), mOptions(inOptions) {
    if (mFrom) RequireListTimecodeMode(*mFrom, "--from", inCommand);
    RequireListTimecodeMode(mTo, "--to", inCommand);

    std::vector<TimeMode> sources;
    if (mFrom) {
        sources.push_back(*mFrom);
    } else {
        sources.push_back(ParseTimeMode("29.97ndf", "--from", inCommand));
        sources.push_back(ParseTimeMode("29.97df", "--from", inCommand));
    }
    for (TimeMode& source : sources) {
        std::optional<ValueConverter> frameCounts;
        if (!mOptions.mKeepFrames) {
            const auto countsAt = [&](const TimeMode& inMode, std::string_view inOption) {
                return ParseTimeMode("frames@" + ExactRateText(inMode.mFrameRate), inOption, inCommand);
            };
            ConvertOptions countOptions;
            countOptions.mRound = mOptions.mRound;
            frameCounts.emplace(countsAt(source, "--from"), countsAt(mTo, "--to"), countOptions, inCommand);
        }
        ValueConverter timecodes(source, mTo, mOptions, inCommand);
        mSides.push_back({std::move(source), std::move(timecodes), std::move(frameCounts)});
    }
}

EdlReadOptions EdlConformer::ReadOptions() const {
    EdlReadOptions options;
    options.mMode = mFrom;
    options.mLenient = mOptions.mLenient;
    options.mFlags = mOptions.mFlags;
    return options;
}

const EdlConformer::Side* EdlConformer::SideOf(const TimeMode& inMode) const noexcept {
    for (const Side& side : mSides) {
        if (side.mMode.mName == inMode.mName) return &side;
    }
    return nullptr;
}

namespace {

// One line being conformed: what it says, and the values to write when it has no error.
struct LineConform {
    const EdlConformer& mConformer;
    const EdlList& mList;
    std::size_t mLine;
    std::vector<Pending>& mPlan;
    std::vector<EdlMessage>& mMessages;
    const EdlConformer::Side* mSide = nullptr;
    bool mSame = false;  // the same mode on both sides: the values are only checked

    void Message(std::size_t inColumn, std::string inText, bool inError) {
        mMessages.push_back({mLine, inColumn, std::move(inText), inError});
    }

    // Finds the side of the line's values; false, with an error, when the conformer has none.
    bool UseSide(const EdlTimecode& inValue) {
        const TimeMode* mode = mList.ModeOf(inValue);
        mSide = mode == nullptr ? nullptr : mConformer.SideOf(*mode);
        if (mSide == nullptr) {
            Message(0,
                    "the line's timecodes are " + (mode == nullptr ? std::string("in no mode") : mode->Describe()) +
                        ", and this conform is from " + (mConformer.From() ? mConformer.From()->mName : "auto"),
                    true);
            return false;
        }
        mSame = mSide->mMode.mName == mConformer.To().mName;
        return true;
    }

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
        // The reading told what it changed; the conversion's own notes are new.
        for (std::uint32_t bit = 0; bit < kConvertNote_Count; ++bit) {
            const auto note = static_cast<ConvertNote>(1u << bit);
            if ((result.mNotes & ~inValue.mNotes & note) != 0)
                Message(inValue.mSpan.mColumn, mSide->mTimecodes.NoteText(note, result), false);
        }
        if (mSame) return;
        mPlan.emplace_back(inTarget, inElement, inItem, inValue.mSpan, inField).mTime = result.mTarget;
    }

    // A transition's duration: the same length of time in frames of the target, unless the
    // frame count is kept.
    void Frames(const EdlEvent& inEvent, std::size_t inIndex) {
        const EdlCount& frames = inEvent.mTransition.mFrames;
        if (!inEvent.mTransition.IsTimed() || !frames.mSpan.IsPresent() || !mSide->mFrameCounts) return;
        const ValueConverter& counts = *mSide->mFrameCounts;
        const std::string_view text = mList.TextOf(frames.mSpan);
        char output[kConvertTextCapacity];
        const ConvertResult result = counts.Convert(text, output);
        if (!result) {
            Message(frames.mSpan.mColumn, counts.ErrorText(text, result), true);
            return;
        }
        Pending pending{Pending::Target::kFrames, inIndex, 0, frames.mSpan, "transition_frames"};
        pending.mFrames = FrameIndex(result.mTarget, counts.To());
        if (!mSame) mPlan.push_back(pending);
    }

    void Event(std::size_t inIndex) {
        // A line's values are in one mode, as the reading and a conform leave them: its first
        // timecode's.
        const EdlEvent& event = mList.Events()[inIndex];
        if (!UseSide(event.mPoints[0])) return;
        Frames(event, inIndex);
        for (std::size_t i = 0; i < kEdlPoint_Count; ++i)
            Timecode(event.mPoints[i], Pending::Target::kPoint, inIndex, i, kPointFields[i]);
    }

    // A motion effect's speed as the same multiple of normal speed at the target's nominal
    // rate, rounded half away from zero to its decimals; and its source timecode.
    void Motion(std::size_t inIndex) {
        const EdlMotion& motion = mList.Motions()[inIndex];
        if (!UseSide(motion.mSource)) return;
        const std::uint64_t from = NominalLabelsPerSecond(mSide->mMode);
        const std::uint64_t to = NominalLabelsPerSecond(mConformer.To());
        if (motion.mSpeed.mRead && from != to && from != 0 && to != 0 && !mSame) {
            // At most 15 digits times a rate of at most a few thousand: well within 64 bits.
            Pending pending{Pending::Target::kSpeed, inIndex, 0, motion.mSpeed.mSpan, "speed"};
            pending.mUnits = (2 * motion.mSpeed.mUnits * to + from) / (2 * from);
            mPlan.push_back(pending);
        }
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
        Pending pending{Pending::Target::kFrameCodeMode, inIndex, 0, fcm.mValue, "fcm"};
        pending.mDropFrame = dropFrame;
        mPlan.push_back(pending);
    }
};

}  // namespace

EdlConformReport EdlConformer::Conform(EdlList& ioList) const {
    EdlConformReport report;
    std::vector<Pending> plan;
    std::vector<EdlMessage> messages;
    std::size_t reading = 0;  // the reading's next message
    const std::uint32_t target = ioList.ModeIndex(mTo);
    for (std::size_t i = 0; i < ioList.mLines.size(); ++i) {
        const EdlLine& line = ioList.mLines[i];
        plan.clear();
        messages.clear();
        LineConform work{*this, ioList, i + 1, plan, messages};
        if (line.mElement != kEdlIndex_None) {
            switch (line.mKind) {
                case EdlLineKind::kEvent: work.Event(line.mElement); break;
                case EdlLineKind::kMotion: work.Motion(line.mElement); break;
                case EdlLineKind::kSplit: work.Split(line.mElement); break;
                case EdlLineKind::kFrameCodeMode: work.FrameCodeMode(line.mElement); break;
                default: break;
            }
        }
        const bool failed = line.mHasError || std::any_of(messages.begin(), messages.end(),
                                                          [](const EdlMessage& m) { return m.mIsError; });
        if (failed) {
            ++report.mFailedLines;
        } else {
            for (const Pending& pending : plan) {
                const std::string input(ioList.TextOf(pending.mSpan));
                bool written = false;
                switch (pending.mTarget) {
                    case Pending::Target::kPoint:
                        written = ioList.SetPoint(pending.mElement, static_cast<EdlPoint>(pending.mItem), pending.mTime,
                                                  mTo, mOptions.mFlags);
                        break;
                    case Pending::Target::kMotionSource:
                        written = ioList.SetMotionSource(pending.mElement, pending.mTime, mTo, mOptions.mFlags);
                        break;
                    case Pending::Target::kSplitDelay:
                        written =
                            ioList.SetSplitDelay(pending.mElement, pending.mItem, pending.mTime, mTo, mOptions.mFlags);
                        break;
                    case Pending::Target::kFrames:
                        written = ioList.SetTransitionFrames(pending.mElement, pending.mFrames);
                        break;
                    case Pending::Target::kSpeed: written = ioList.SetSpeed(pending.mElement, pending.mUnits); break;
                    case Pending::Target::kFrameCodeMode:
                        written = ioList.SetFrameCodeMode(pending.mElement, pending.mDropFrame);
                        break;
                }
                const std::string_view output = ioList.TextOf(pending.mSpan);
                if (written && output != input)
                    report.mChanges.push_back(
                        {pending.mSpan.mLine, pending.mSpan.mColumn, pending.mField, input, std::string(output)});
            }
            // The lines after an FCM line are now in the target mode.
            if (line.mKind == EdlLineKind::kFrameCodeMode && work.mSide != nullptr)
                ioList.mFrameCodeModes[line.mElement].mMode = target;
        }
        // The reading's messages of the line and the conform's, by column.
        const ListView<EdlMessage> read = ioList.Messages();
        std::size_t next = 0;
        while (reading < read.size() && read[reading].mLine <= i + 1) {
            while (next < messages.size() && messages[next].mColumn < read[reading].mColumn)
                report.mMessages.push_back(std::move(messages[next++]));
            report.mMessages.push_back(read[reading++]);
        }
        while (next < messages.size()) report.mMessages.push_back(std::move(messages[next++]));
    }
    return report;
}

}  // namespace vemtari::conform
