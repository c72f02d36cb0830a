// The edit decision list's model and its conform on arbitrary bytes: the first byte picks
// the modes, the rest is the list.
//
// Properties: no input crashes reading, changing, conforming or writing. A list read and
// written unchanged comes back byte for byte in every mode, strict or lenient, and every
// span of it lies inside its line. A conform between the same modes changes nothing. In a
// conform between modes no line is added or lost, every change and message points inside
// its line (or at the text as a whole, for text that is no list), and a line with an error
// comes back as it was; a conform that fails, without keeping going, changes nothing at
// all. Keeping the edit, an event at normal speed whose source and record durations agreed
// agrees after the conform. A timecode set to the time it
// read as is written as a label that reads back as that time, and a duration or a speed set
// to its own value is no change.
#include "FuzzSupport.h"

#include <algorithm>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <vemtari/conform/Edl.h>

namespace {

using namespace vemtari::conform;

TimeMode Mode(std::string_view inName) { return ParseTimeMode(inName, "--from", "fuzz"); }
EdlSourceMode Source(std::string_view inName) { return ParseEdlSourceMode(inName, "--from", "fuzz"); }

std::vector<EdlConformer> Identities() {
    std::vector<EdlConformer> conformers;
    for (const char* name : {"29.97ndf", "29.97df", "25", "23.976", "59.94df"})
        conformers.emplace_back(Source(name), Mode(name), EdlConformOptions{});
    return conformers;
}

// The conform the byte picks: its modes and options, and whether it keeps going.
EdlConformer Conform(std::uint8_t inChoice) {
    EdlConformOptions options;
    options.mKeepGoing = (inChoice & 0x10) != 0;
    if ((inChoice & 0x08) != 0) options.mDurations = EdlDurations::kPoints;
    ConvertOptions& convert = options.mConvert;
    switch (inChoice % 8) {
        case 0: return {Source("29.97ndf"), Mode("29.97df"), options};
        case 1: return {Source("29.97"), Mode("25"), options};
        case 2: convert.mKeepFrames = true; return {Source("25"), Mode("24"), options};
        case 3: convert.mRound = true; return {Source("29.97df"), Mode("25"), options};
        case 4: return {Source("23.976"), Mode("59.94df"), options};
        case 5: convert.mLenient = true; return {Source("25"), Mode("30"), options};
        case 6: convert.mKeepFrames = true; return {Source("59.94"), Mode("59.94ndf"), options};
        default: return {Source("29.97"), Mode("29.97df"), options};
    }
}

bool Inside(const EdlSpan& inSpan, const EdlLine& inLine) {
    return inSpan.mLine == inLine.mSpan.mLine && inSpan.mOffset >= inLine.mSpan.mOffset &&
           inSpan.mOffset + inSpan.mSize <= inLine.mSpan.mOffset + inLine.mSpan.mSize &&
           inSpan.mColumn == inSpan.mOffset - inLine.mSpan.mOffset + 1;
}

// Every span of a timecode, count or text of the list lies inside its line.
void CheckSpans(const EdlList& inList) {
    const ListView<EdlLine> lines = inList.Lines();
    const auto line = [&](std::size_t inNumber) -> const EdlLine& {
        FUZZ_CHECK(inNumber >= 1 && inNumber <= lines.size());
        return lines[inNumber - 1];
    };
    for (const EdlEvent& event : inList.Events()) {
        const EdlLine& own = line(event.mLine);
        FUZZ_CHECK(own.mKind == EdlLineKind::kEvent);
        for (const EdlSpan* span :
             {&event.mNumber.mSpan, &event.mReel, &event.mChannels.mSpan, &event.mTransition.mSpan})
            FUZZ_CHECK(Inside(*span, own));
        if (event.mTransition.mFrames.mSpan.IsPresent()) FUZZ_CHECK(Inside(event.mTransition.mFrames.mSpan, own));
        for (const EdlTimecode& point : event.mPoints) FUZZ_CHECK(Inside(point.mSpan, own));
        FUZZ_CHECK(event.mComments.mFirst + event.mComments.mCount <= inList.Comments().size());
        FUZZ_CHECK(event.mMotions.mFirst + event.mMotions.mCount <= inList.Motions().size());
        FUZZ_CHECK(event.mSplits.mFirst + event.mSplits.mCount <= inList.Splits().size());
    }
    for (const EdlMotion& motion : inList.Motions()) {
        FUZZ_CHECK(Inside(motion.mSpeed.mSpan, line(motion.mLine)) && Inside(motion.mSource.mSpan, line(motion.mLine)));
        FUZZ_CHECK(motion.mEvent == kEdlIndex_None || motion.mEvent < inList.Events().size());
    }
    for (const EdlSplit& split : inList.Splits()) {
        for (const EdlTimecode& delay : split.mDelays) FUZZ_CHECK(Inside(delay.mSpan, line(split.mLine)));
    }
    for (const EdlComment& comment : inList.Comments()) FUZZ_CHECK(Inside(comment.mText, line(comment.mLine)));
    for (const EdlFrameCodeMode& fcm : inList.FrameCodeModes()) FUZZ_CHECK(Inside(fcm.mValue, line(fcm.mLine)));
    for (const EdlMessage& message : inList.Messages()) {
        if (message.mLine == 0) {
            FUZZ_CHECK(message.mColumn == 0 && !inList.IsList());
            continue;
        }
        FUZZ_CHECK(message.mColumn <= line(message.mLine).mSpan.mSize + 1);
    }
}

// The lines of a text, without their line feeds.
std::vector<std::string_view> LinesOf(std::string_view inText) {
    std::vector<std::string_view> lines;
    while (!inText.empty()) {
        const std::size_t end = inText.find('\n');
        lines.push_back(inText.substr(0, end));
        inText.remove_prefix(end == std::string_view::npos ? inText.size() : end + 1);
    }
    return lines;
}

// Sets values to what they read as: timecodes read back as their times, counts and speeds
// are no change.
void CheckSetters(EdlList& ioList, const EdlReadOptions& inOptions) {
    for (std::size_t e = 0; e < ioList.Events().size(); ++e) {
        const EdlCount frames = ioList.Events()[e].mTransition.mFrames;
        if (frames.mRead) {
            FUZZ_CHECK(ioList.SetTransitionFrames(e, frames.mValue));
            FUZZ_CHECK(!ioList.IsChanged());
        }
    }
    for (std::size_t m = 0; m < ioList.Motions().size(); ++m) {
        const EdlSpeed speed = ioList.Motions()[m].mSpeed;
        if (speed.mRead) {
            FUZZ_CHECK(ioList.SetSpeed(m, speed.mUnits));
            FUZZ_CHECK(!ioList.IsChanged());
        }
    }
    for (std::size_t e = 0; e < ioList.Events().size(); ++e) {
        for (std::size_t p = 0; p < kEdlPoint_Count; ++p) {
            const EdlTimecode before = ioList.Events()[e].mPoints[p];
            if (!before.mRead) continue;
            const TimeMode mode = *ioList.ModeOf(before);
            FUZZ_CHECK(ioList.SetPoint(e, static_cast<EdlPoint>(p), before.mTime, mode));
            const EdlTimecode& after = ioList.Events()[e].mPoints[p];
            FUZZ_CHECK(after.mRead && after.mTime == before.mTime && after.mFrame == before.mFrame);
        }
    }
    // The list as written reads again into as many lines and events, each point at its time.
    const EdlList again = ReadEdl(ioList.Write(), inOptions);
    FUZZ_CHECK(again.Lines().size() == ioList.Lines().size() && again.Events().size() == ioList.Events().size());
    for (std::size_t e = 0; e < again.Events().size(); ++e) {
        for (std::size_t p = 0; p < kEdlPoint_Count; ++p) {
            const EdlTimecode& set = ioList.Events()[e].mPoints[p];
            if (set.mRead) FUZZ_CHECK(again.Events()[e].mPoints[p].mTime == set.mTime);
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* inData, std::size_t inSize) {
    if (inSize < 1) return 0;
    static const std::vector<EdlConformer> sIdentities = Identities();
    const EdlConformer& identity = sIdentities[inData[0] % sIdentities.size()];
    const std::string_view text(reinterpret_cast<const char*>(inData) + 1, inSize - 1);

    // Read and written unchanged, strictly and leniently: every byte as it was.
    EdlReadOptions options = identity.ReadOptions();
    options.mLenient = (inData[0] & 0x80) != 0;
    EdlList list = ReadEdl(text, options);
    FUZZ_CHECK(list.Write() == text);
    CheckSpans(list);
    const EdlConformReport same = identity.Conform(list);
    FUZZ_CHECK(same.mChanges.empty() && !list.IsChanged());
    CheckSetters(list, options);

    const EdlConformer conform = Conform(inData[0] >> 3);
    EdlList conformed = conform.Read(text);
    FUZZ_CHECK(conformed.Write() == text);
    const EdlList before = conformed;
    const EdlConformReport report = conform.Conform(conformed);
    const ListView<EdlLine> lines = conformed.Lines();
    const std::string output = conformed.Write();

    // All or nothing: a conform that fails, or text that is no list, changes nothing.
    FUZZ_CHECK(!report.mApplied || conformed.IsList());
    FUZZ_CHECK(report.mApplied || (!conformed.IsChanged() && output == text && report.mChanges.empty()));
    if (!conform.Options().mKeepGoing) FUZZ_CHECK(report.mApplied == (conformed.IsList() && report.mFailedLines == 0));

    for (const EdlChange& change : report.mChanges) {
        FUZZ_CHECK(change.mLine >= 1 && change.mLine <= lines.size());
        FUZZ_CHECK(change.mColumn >= 1 &&
                   change.mColumn + change.mInput.size() <= lines[change.mLine - 1].mSpan.mSize + 1);
    }
    std::vector<bool> failed(lines.size(), false);
    for (const EdlMessage& message : report.mMessages) {
        FUZZ_CHECK(message.mLine <= lines.size());
        if (message.mLine == 0) {
            FUZZ_CHECK(message.mColumn == 0 && message.mIsError && !conformed.IsList());
            continue;
        }
        FUZZ_CHECK(message.mColumn <= lines[message.mLine - 1].mSpan.mSize + 1);
        if (message.mIsError) failed[message.mLine - 1] = true;
    }
    const std::vector<std::string_view> in = LinesOf(text);
    const std::vector<std::string_view> out = LinesOf(output);
    FUZZ_CHECK(in.size() == out.size() && in.size() == lines.size());
    if (!conformed.IsList()) return 0;
    std::size_t failedLines = 0;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        if (!failed[i]) continue;
        ++failedLines;
        FUZZ_CHECK(in[i] == out[i]);
    }
    FUZZ_CHECK(failedLines == report.mFailedLines);

    // Keeping the edit, an event at normal speed whose durations agreed still has them agree.
    if (!report.mApplied || conform.Options().mDurations != EdlDurations::kKeepEdit || !before.Motions().empty())
        return 0;
    const std::int64_t day = conform.To().LabelsPerDay();
    const auto frames = [](const EdlEvent& inEvent, EdlPoint inIn, EdlPoint inOut, std::int64_t inDay) {
        const std::int64_t rest = (inEvent.Point(inOut).mFrame - inEvent.Point(inIn).mFrame) % inDay;
        return rest < 0 ? rest + inDay : rest;
    };
    for (std::size_t e = 0; e < before.Events().size(); ++e) {
        const EdlEvent& was = before.Events()[e];
        const EdlEvent& now = conformed.Events()[e];
        if (lines[now.mLine - 1].mHasError || failed[now.mLine - 1]) continue;
        if (!std::all_of(now.mPoints.begin(), now.mPoints.end(), [](const EdlTimecode& p) { return p.mRead; }))
            continue;
        const TimeMode* mode = before.ModeOf(was.mPoints[0]);
        if (mode == nullptr || conformed.ModeOf(now.mPoints[0])->mName != conform.To().mName) continue;
        const std::int64_t from = mode->LabelsPerDay();
        if (frames(was, EdlPoint::kSourceIn, EdlPoint::kSourceOut, from) !=
            frames(was, EdlPoint::kRecordIn, EdlPoint::kRecordOut, from))
            continue;
        FUZZ_CHECK(frames(now, EdlPoint::kSourceIn, EdlPoint::kSourceOut, day) ==
                   frames(now, EdlPoint::kRecordIn, EdlPoint::kRecordOut, day));
    }
    return 0;
}
