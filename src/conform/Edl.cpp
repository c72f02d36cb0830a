// Conforming an edit decision list.
//
// A line is cut into words (runs of bytes other than spaces and tabs; a carriage return at
// the end is not part of the last word) with their places, the words are checked against
// the line's kind, and each value to rewrite becomes an edit of a byte range. The edits are
// applied from the end of the line back, so that a text of another length moves nothing
// that is still to be edited; of equal length, which is every timecode, it moves nothing.
#include <vemtari/conform/Edl.h>

#include <algorithm>
#include <limits>

#include <vemtari/TimecodeFormat.h>

#include <vemtari/conform/Errors.h>
#include <vemtari/conform/Strings.h>

namespace vemtari::conform {
namespace {

struct Word {
    std::string_view mText;
    std::size_t mOffset;  // from 0
};

std::vector<Word> SplitWords(std::string_view inLine) {
    std::vector<Word> words;
    std::size_t i = 0;
    while (i < inLine.size()) {
        while (i < inLine.size() && (inLine[i] == ' ' || inLine[i] == '\t' || inLine[i] == '\r')) ++i;
        const std::size_t begin = i;
        while (i < inLine.size() && inLine[i] != ' ' && inLine[i] != '\t' && inLine[i] != '\r') ++i;
        if (i > begin) words.push_back({inLine.substr(begin, i - begin), begin});
    }
    return words;
}

bool IsDigits(std::string_view inText) {
    return !inText.empty() && std::all_of(inText.begin(), inText.end(), [](char c) { return c >= '0' && c <= '9'; });
}

bool IsSeparator(char inChar) { return inChar == ':' || inChar == ';' || inChar == '.'; }

// "HH:MM:SS:FF" with any of ":;." between the fields, and three digits of frames at the
// rates above 99 frames a second: the shape of a timecode in a list.
bool IsTimecodeShaped(std::string_view inText) {
    if (inText.size() != 11 && inText.size() != 12) return false;
    for (std::size_t i = 0; i < inText.size(); ++i) {
        const bool separator = i % 3 == 2 && i < 9;
        const char c = inText[i];
        if (separator ? !IsSeparator(c) : (c < '0' || c > '9')) return false;
    }
    return true;
}

bool StartsWithNoCase(std::string_view inText, std::string_view inPrefix) {
    return inText.size() >= inPrefix.size() && ToLowerAscii(inText.substr(0, inPrefix.size())) == inPrefix;
}

// The FCM value without spaces and hyphens, upper case: "DROPFRAME", "NONDROPFRAME".
std::string FrameCodeModeKey(std::string_view inValue) {
    std::string key;
    for (const char c : inValue) {
        if (c == ' ' || c == '\t' || c == '-') continue;
        key += (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
    }
    return key;
}

bool IsDropFrameMode(const TimeMode& inMode) { return inMode.IsTimecode() && inMode.mFormat.IsDropFrame(); }

// The labels a second of a mode's timecode: 30 at 29.97, 24 at 23.976.
std::uint32_t NominalLabelsPerSecond(const TimeMode& inMode) { return inMode.mFormat.mLabelsPerSecond; }

struct Edit {
    std::size_t mOffset;
    std::size_t mSize;
    std::string mText;
};

// A line being conformed: its edits and what is said about it.
struct LineWork {
    std::string_view mLine;
    EdlLineResult& mResult;
    std::vector<Edit> mEdits;

    void Error(const Word& inWord, std::string inText) const {
        mResult.mMessages.push_back({inWord.mOffset + 1, std::move(inText), true});
    }
    void Warning(std::size_t inColumn, std::string inText) const {
        mResult.mMessages.push_back({inColumn, std::move(inText), false});
    }
    void Replace(const Word& inWord, std::string_view inField, std::string inText) {
        if (inText == inWord.mText) return;
        mResult.mChanges.push_back({inWord.mOffset + 1, inField, std::string(inWord.mText), inText});
        mEdits.push_back({inWord.mOffset, inWord.mText.size(), std::move(inText)});
    }
    std::string Apply() {
        std::sort(mEdits.begin(), mEdits.end(), [](const Edit& a, const Edit& b) { return a.mOffset > b.mOffset; });
        std::string line(mLine);
        for (const Edit& edit : mEdits) line.replace(edit.mOffset, edit.mSize, edit.mText);
        return line;
    }
};

// The converted text of a timecode in the separators of the original: drop-frame text
// gets ";" before the frames unless it has one already, non-drop text ":" for every ";".
std::string InOriginalStyle(std::string_view inOriginal, std::string_view inConverted, bool inDropFrame) {
    std::string text(inConverted);
    if (text.size() != inOriginal.size() || !IsTimecodeShaped(text)) return text;
    const bool hasSemicolon = inOriginal.find(';') != std::string_view::npos;
    for (const std::size_t i : {2u, 5u, 8u}) {
        char separator = inOriginal[i];
        if (!inDropFrame && separator == ';') separator = ':';
        text[i] = separator;
    }
    if (inDropFrame && !hasSemicolon) text[8] = ';';
    return text;
}

void ConvertTimecode(LineWork& ioWork, const Word& inWord, std::string_view inField, const EdlConformer::Side& inSide,
                     const TimeMode& inTo) {
    if (!IsTimecodeShaped(inWord.mText)) {
        ioWork.Error(inWord, Quote(inWord.mText) + " is not a timecode: expected HH:MM:SS:FF");
        return;
    }
    char output[kConvertTextCapacity];
    const ConvertResult result = inSide.mTimecodes.Convert(inWord.mText, output);
    if (!result) {
        ioWork.mResult.mMessages.push_back(
            {inWord.mOffset + 1 + (result.mError == ConvertError::kTimecode ? result.mPosition : 0),
             inSide.mTimecodes.ErrorText(inWord.mText, result), true});
        return;
    }
    for (std::uint32_t bit = 0; bit < kConvertNote_Count; ++bit) {
        const auto note = static_cast<ConvertNote>(1u << bit);
        if ((result.mNotes & note) != 0) ioWork.Warning(inWord.mOffset + 1, inSide.mTimecodes.NoteText(note, result));
    }
    ioWork.Replace(inWord, inField,
                   InOriginalStyle(inWord.mText, std::string_view(output, result.mSize), IsDropFrameMode(inTo)));
}

// A transition's duration in frames, zero-filled to the width it was written in.
void ConvertFrameCount(LineWork& ioWork, const Word& inWord, const EdlConformer::Side& inSide) {
    if (!inSide.mFrameCounts) return;  // the frame count is kept
    char output[kConvertTextCapacity];
    const ConvertResult result = inSide.mFrameCounts->Convert(inWord.mText, output);
    if (!result) {
        ioWork.Error(inWord, inSide.mFrameCounts->ErrorText(inWord.mText, result));
        return;
    }
    std::string text(output, result.mSize);
    if (text.size() < inWord.mText.size()) text.insert(0, inWord.mText.size() - text.size(), '0');
    ioWork.Replace(inWord, "transition_frames", std::move(text));
}

// A motion effect's speed, a signed decimal in frames a second, as the same multiple of
// normal speed at the target's nominal rate, rounded half away from zero to the decimals it
// was written with.
void ConvertSpeed(LineWork& ioWork, const Word& inWord, std::uint32_t inFromLabels, std::uint32_t inToLabels) {
    std::string_view text = inWord.mText;
    std::string_view sign;
    if (!text.empty() && (text[0] == '-' || text[0] == '+')) {
        sign = text.substr(0, 1);
        text.remove_prefix(1);
    }
    const std::size_t point = text.find('.');
    const std::string_view whole = text.substr(0, point);
    const std::string_view fraction = point == std::string_view::npos ? std::string_view() : text.substr(point + 1);
    if (!IsDigits(whole) || (point != std::string_view::npos && !IsDigits(fraction)) || whole.size() > 9 ||
        fraction.size() > 6) {
        ioWork.Error(inWord, Quote(inWord.mText) + " is not a speed: expected frames a second such as 048.0 or -025.0");
        return;
    }
    if (inFromLabels == inToLabels || inFromLabels == 0 || inToLabels == 0) return;
    // At most 15 digits times a rate of at most a few thousand: well within 64 bits.
    std::uint64_t scaled = 0;
    for (const char c : whole) scaled = scaled * 10 + static_cast<unsigned>(c - '0');
    for (const char c : fraction) scaled = scaled * 10 + static_cast<unsigned>(c - '0');
    const std::uint64_t converted =
        (2 * scaled * inToLabels + inFromLabels) / (2 * static_cast<std::uint64_t>(inFromLabels));
    std::string digits = UIntText(converted);
    if (digits.size() < fraction.size() + 1) digits.insert(0, fraction.size() + 1 - digits.size(), '0');
    std::string newWhole = digits.substr(0, digits.size() - fraction.size());
    if (newWhole.size() < whole.size()) newWhole.insert(0, whole.size() - newWhole.size(), '0');
    std::string result(sign);
    result += newWhole;
    if (point != std::string_view::npos) {
        result += '.';
        result += digits.substr(digits.size() - fraction.size());
    }
    ioWork.Replace(inWord, "speed", std::move(result));
}

// C, D, W001 to W999, K, KB, KO (also "K B", "K O"): whether the transition needs a duration.
enum class Transition { kUnknown, kCut, kTimed };
Transition TransitionOf(std::string_view inText) {
    const std::string text = ToLowerAscii(inText);
    if (text == "c") return Transition::kCut;
    if (text == "d" || text == "k" || text == "kb" || text == "ko") return Transition::kTimed;
    if (text.size() == 4 && text[0] == 'w' && IsDigits(text.substr(1))) return Transition::kTimed;
    return Transition::kUnknown;
}

constexpr std::string_view kEventFields[] = {"source_in", "source_out", "record_in", "record_out"};

void ConformEvent(LineWork& ioWork, const std::vector<Word>& inWords, const EdlConformer::Side& inSide,
                  const TimeMode& inTo) {
    // number reel channel transition [B|O] [frames] in out in out
    if (inWords.size() < 8) {
        ioWork.Error(inWords[0],
                     "an event needs its number, reel, channel, transition and four timecodes (source "
                     "in and out, record in and out); this line has " +
                         IntText(static_cast<std::int64_t>(inWords.size())) + " words");
        return;
    }
    const std::size_t timecodes = inWords.size() - 4;
    const Word& transition = inWords[3];
    const Transition kind = TransitionOf(transition.mText);
    if (kind == Transition::kUnknown) {
        ioWork.Error(transition, Quote(transition.mText) + " is not a transition: expected C, D, Wnnn, K, KB or KO");
    }
    std::size_t next = 4;
    if (next < timecodes && ToLowerAscii(transition.mText) == "k" &&
        (ToLowerAscii(inWords[next].mText) == "b" || ToLowerAscii(inWords[next].mText) == "o"))
        ++next;
    if (next < timecodes && IsDigits(inWords[next].mText)) {
        if (kind == Transition::kCut) {
            ioWork.Error(inWords[next], "a cut has no duration, and " + Quote(inWords[next].mText) + " is one");
        } else if (kind == Transition::kTimed) {
            ConvertFrameCount(ioWork, inWords[next], inSide);
        }
        ++next;
    }
    if (next < timecodes) {
        ioWork.Error(inWords[next], Quote(inWords[next].mText) +
                                        " is out of place: after the transition (and its "
                                        "duration) come the four timecodes");
    }
    for (std::size_t i = 0; i < 4; ++i) ConvertTimecode(ioWork, inWords[timecodes + i], kEventFields[i], inSide, inTo);
}

void ConformMotion(LineWork& ioWork, const std::vector<Word>& inWords, const EdlConformer::Side& inSide,
                   const TimeMode& inTo) {
    // M2 reel speed timecode
    if (inWords.size() != 4) {
        ioWork.Error(inWords[0],
                     "a motion effect line is M2, the reel, the speed and the source timecode; this "
                     "line has " +
                         IntText(static_cast<std::int64_t>(inWords.size())) + " words");
        return;
    }
    ConvertSpeed(ioWork, inWords[2], NominalLabelsPerSecond(inSide.mMode), NominalLabelsPerSecond(inTo));
    ConvertTimecode(ioWork, inWords[3], "motion_source", inSide, inTo);
}

void ConformSplit(LineWork& ioWork, const std::vector<Word>& inWords, const EdlConformer::Side& inSide,
                  const TimeMode& inTo) {
    bool found = false;
    for (const Word& word : inWords) {
        if (!IsTimecodeShaped(word.mText)) continue;
        found = true;
        ConvertTimecode(ioWork, word, "split_delay", inSide, inTo);
    }
    if (!found) ioWork.Error(inWords[0], "a split edit line gives its delay as HH:MM:SS:FF, and this one has none");
}

}  // namespace

bool EdlLineResult::HasError() const noexcept {
    return std::any_of(mMessages.begin(), mMessages.end(), [](const EdlMessage& m) { return m.mIsError; });
}

bool IsListTimecodeMode(const TimeMode& inMode) {
    return inMode.IsTimecode() && !inMode.mBinary && inMode.mFormat.mForm == TimecodeForm::kTimecode &&
           !inMode.mRow->IsSamples() && !inMode.mRow->IsMilliseconds() && inMode.LabelsPerDay() > 0;
}

EdlConformer::EdlConformer(std::optional<TimeMode> inFrom, TimeMode inTo, ConvertOptions inOptions,
                           std::string_view inCommand)
    : mFrom(std::move(inFrom)), mTo(std::move(inTo)), mOptions(inOptions) {
    const std::string command(inCommand);
    const auto refuse = [&](const TimeMode& inMode, std::string_view inOption) {
        throw UsageError(std::string(inOption) + " " + inMode.mName +
                             ": an edit decision list is written in HH:MM:SS:FF timecode, e.g. 25, 29.97df, 23.976",
                         command);
    };
    if (mFrom && !IsListTimecodeMode(*mFrom)) refuse(*mFrom, "--from");
    if (!IsListTimecodeMode(mTo)) refuse(mTo, "--to");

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

const EdlConformer::Side* EdlConformer::CurrentSide() const noexcept {
    if (mFrom) return &mSides[0];
    return mAutoSide < 0 ? nullptr : &mSides[static_cast<std::size_t>(mAutoSide)];
}

EdlLineResult EdlConformer::ConformLine(std::string_view inLine, std::string& outLine) {
    EdlLineResult result;
    LineWork work{inLine, result, {}};
    const std::vector<Word> words = SplitWords(inLine);
    const Side* side = CurrentSide();

    if (words.empty()) {
        result.mKind = EdlLineKind::kBlank;
    } else if (words[0].mText[0] == '*') {
        result.mKind = EdlLineKind::kComment;
    } else if (StartsWithNoCase(words[0].mText, "title:")) {
        result.mKind = EdlLineKind::kTitle;
    } else if (StartsWithNoCase(words[0].mText, "fcm:")) {
        result.mKind = EdlLineKind::kFrameCodeMode;
        // The value: from after the colon to the end of the last word.
        const std::size_t begin = words[0].mOffset + 4;
        const std::size_t end = words.back().mOffset + words.back().mText.size();
        std::size_t valueBegin = begin;
        while (valueBegin < end && (inLine[valueBegin] == ' ' || inLine[valueBegin] == '\t')) ++valueBegin;
        const std::string_view value = inLine.substr(valueBegin, end - valueBegin);
        const std::string key = FrameCodeModeKey(value);
        const Word valueWord{value, valueBegin};
        if (key != "DROPFRAME" && key != "NONDROPFRAME") {
            work.Error(valueWord, Quote(value) + " is not a frame code mode: expected DROP FRAME or NON-DROP FRAME");
        } else {
            const bool dropFrame = key == "DROPFRAME";
            if (!mFrom) {
                mAutoSide = dropFrame ? 1 : 0;
                side = CurrentSide();
            } else if (dropFrame != IsDropFrameMode(*mFrom)) {
                work.Warning(valueWord.mOffset + 1, "the list says " + Quote(value) + ", and --from " + mFrom->mName +
                                                        " is " + (dropFrame ? "not drop-frame" : "drop-frame") +
                                                        ": the timecodes are read as --from says");
            }
            if (side->mMode.mName != mTo.mName && dropFrame != IsDropFrameMode(mTo)) {
                const bool lower = std::any_of(value.begin(), value.end(), [](char c) { return c >= 'a' && c <= 'z'; });
                const std::string_view target = IsDropFrameMode(mTo) ? "DROP FRAME" : "NON-DROP FRAME";
                work.Replace(valueWord, "fcm", lower ? ToLowerAscii(target) : std::string(target));
            }
        }
    } else if (IsDigits(words[0].mText)) {
        result.mKind = EdlLineKind::kEvent;
    } else if (ToLowerAscii(words[0].mText) == "m2") {
        result.mKind = EdlLineKind::kMotion;
    } else if (StartsWithNoCase(words[0].mText, "split:")) {
        result.mKind = EdlLineKind::kSplit;
    } else {
        result.mKind = EdlLineKind::kOther;
        for (const Word& word : words) {
            if (IsTimecodeShaped(word.mText)) {
                work.Error(word, "the timecode " + Quote(word.mText) +
                                     " is on a line of no kind an edit decision list has; the line is kept as it is");
                break;
            }
        }
    }

    const bool timed = result.mKind == EdlLineKind::kEvent || result.mKind == EdlLineKind::kMotion ||
                       result.mKind == EdlLineKind::kSplit;
    if (timed && side == nullptr) {
        work.Error(words[0],
                   "with --from auto an FCM line must say DROP FRAME or NON-DROP FRAME before the first "
                   "timecode");
    } else if (timed) {
        // With the same mode on both sides the line is only checked: its conversion is
        // itself, and its bytes stay (the separators included).
        const bool same = side->mMode.mName == mTo.mName;
        LineWork check{inLine, result, {}};
        LineWork& into = same ? check : work;
        if (result.mKind == EdlLineKind::kEvent) ConformEvent(into, words, *side, mTo);
        if (result.mKind == EdlLineKind::kMotion) ConformMotion(into, words, *side, mTo);
        if (result.mKind == EdlLineKind::kSplit) ConformSplit(into, words, *side, mTo);
        if (same) result.mChanges.clear();
    }
    // A line with an error stays as it was: half of an event conformed would be worse than none.
    if (result.HasError()) {
        result.mChanges.clear();
        outLine = inLine;
    } else {
        outLine = work.Apply();
    }
    return result;
}

}  // namespace vemtari::conform
