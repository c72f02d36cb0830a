// The edit decision list as a model: reading, the values' rewriting, and writing.
//
// The reader keeps the whole text and cuts each line into words (runs of bytes other than
// spaces, tabs and carriage returns) with their places; every value of the model is a span
// of that text. A change of a value is an edit of its span, kept in offset order beside the
// text, which is never changed: spans stay valid however many values change, whatever the
// lengths of their new texts, and writing is the text with the edits in place.
#include <vemtari/conform/EdlList.h>

#include <algorithm>
#include <charconv>
#include <limits>
#include <utility>

#include <orlisk/String.h>
#include <vemtari/TimecodeFormat.h>

#include <vemtari/conform/Conversion.h>
#include <vemtari/conform/Errors.h>
#include <vemtari/conform/Strings.h>
#include <vemtari/conform/TimeText.h>

namespace vemtari::conform {
namespace {

// Reads a cut list into a model, lets its values be changed and writes it out again. ReadEdl picks
// the timecode modes, stores the text and runs a Reader once over its lines; each line adds an
// element to the list, and events, comments, motion effects and splits point to one another by
// index. Each setter ends in Replace, which records new text for one span, and WriteTo merges
// those edits with the stored text. The modes must be in place before the first timecode is read,
// because a field keeps the index of its mode and not the mode itself.
constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

// The carriage return counts as blank so that one left at the end of a last line without a line
// feed does not become part of the last word.
bool IsBlank(char inChar) { return inChar == ' ' || inChar == '\t' || inChar == '\r'; }

// Empty text is not digits. ReadSpeed relies on this to turn down "48.", whose fraction is empty.
bool IsDigits(std::string_view inText) {
    return !inText.empty() && std::all_of(inText.begin(), inText.end(), [](char c) { return c >= '0' && c <= '9'; });
}

bool IsSeparator(char inChar) { return inChar == ':' || inChar == ';' || inChar == '.'; }

// "HH:MM:SS:FF" with any of ":;." between the fields, and three digits of frames at the
// rates above 99 frames a second: the shape of a timecode in a list.
bool IsTimecodeShaped(std::string_view inText) {
    // 11 characters hold two digits of frames, 12 hold three. Only the shape is judged here:
    // "99:99:99:99" passes, and whether the fields are in range is left to the reading in a mode.
    if (inText.size() != 11 && inText.size() != 12) return false;
    for (std::size_t i = 0; i < inText.size(); ++i) {
        // Separators stand at 2, 5 and 8. Index 11 also leaves 2 when divided by 3, and the bound
        // of 9 keeps it a digit, the third one of the frames.
        const bool separator = i % 3 == 2 && i < 9;
        const char c = inText[i];
        if (separator ? !IsSeparator(c) : (c < '0' || c > '9')) return false;
    }
    return true;
}

bool StartsWithNoCase(std::string_view inText, std::string_view inPrefix) {
    return inText.size() >= inPrefix.size() && EqualsIgnoringAsciiCase(inText.substr(0, inPrefix.size()), inPrefix);
}

// The FCM value without spaces, tabs and hyphens, upper case: "DROPFRAME", "NONDROPFRAME".
std::string FrameCodeModeKey(std::string_view inValue) {
    // "Non-Drop Frame", "NON DROP FRAME" and "nondropframe" all end up as "NONDROPFRAME", so
    // ReadFrameCodeMode has two keys to compare with.
    std::string key;
    for (const char c : inValue) {
        if (c == ' ' || c == '\t' || c == '-') continue;
        key += (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
    }
    return key;
}

bool IsDropFrameMode(const TimeMode& inMode) { return inMode.IsTimecode() && inMode.mFormat.IsDropFrame(); }

// Decimal digits as a count within 63 bits; false beyond.
bool ReadDigits(std::string_view inDigits, std::int64_t& outValue) {
    // from_chars would also take a leading minus for a signed type, so callers that must have
    // plain digits check IsDigits first. A number too large, such as twenty nines, gives an error
    // and false; the comparison with the end turns down digits followed by something else.
    const auto [end, error] = std::from_chars(inDigits.data(), inDigits.data() + inDigits.size(), outValue);
    return error == std::errc() && end == inDigits.data() + inDigits.size();
}

// The transition codes and their kinds; "K B" and "K O" are read as K with a second word.
struct TransitionName {
    std::string_view mCode;
    EdlTransitionKind mKind;
};
// Codes are compared whole and without regard to case, so "k" cannot match the start of "KB" and
// the order of the entries does not matter.
constexpr TransitionName kTransitionNames[] = {
    {"c", EdlTransitionKind::kCut},     {"d", EdlTransitionKind::kDissolve},
    {"k", EdlTransitionKind::kKey},     {"kb", EdlTransitionKind::kKeyBackground},
    {"ko", EdlTransitionKind::kKeyOut},
};

// An unknown code leaves the kind as it was, which ReadEvent then tests for kUnknown and reports.
void ReadTransitionCode(std::string_view inText, EdlTransition& outTransition) {
    for (const TransitionName& name : kTransitionNames) {
        if (EqualsIgnoringAsciiCase(inText, name.mCode)) {
            outTransition.mKind = name.mKind;
            return;
        }
    }
    // A wipe is exactly W and three digits: "W001" gives wipe 1 and "w120" gives 120, while "W1"
    // stays unknown.
    if (inText.size() == 4 && (inText[0] == 'w' || inText[0] == 'W') && IsDigits(inText.substr(1))) {
        outTransition.mKind = EdlTransitionKind::kWipe;
        outTransition.mWipe =
            static_cast<std::uint32_t>((inText[1] - '0') * 100 + (inText[2] - '0') * 10 + (inText[3] - '0'));
    }
}

// One part of a channel field: its tracks, or 0 and false for a part the reader does not know.
bool ChannelPartTracks(std::string_view inPart, std::uint32_t& outTracks) {
    if (EqualsIgnoringAsciiCase(inPart, "v")) {
        outTracks = kEdlTrack_Video;
    } else if (EqualsIgnoringAsciiCase(inPart, "b")) {
        outTracks = kEdlTrack_Video | EdlAudioTrack(1);
    } else if (EqualsIgnoringAsciiCase(inPart, "a")) {
        outTracks = EdlAudioTrack(1);
    } else if (EqualsIgnoringAsciiCase(inPart, "aa")) {
        outTracks = EdlAudioTrack(1) | EdlAudioTrack(2);
    } else if (EqualsIgnoringAsciiCase(inPart, "none")) {
        // "none" is a known part that adds no track, which differs from the false of an unknown
        // part.
        outTracks = 0;
    } else if (inPart.size() >= 2 && inPart.size() <= 3 && (inPart[0] == 'a' || inPart[0] == 'A') &&
               IsDigits(inPart.substr(1)) && inPart[1] != '0') {
        // "A2" is track 2. The test above shuts out a leading zero, so "A0" and "A01" are unknown,
        // and the limit here makes "A31" the highest track read.
        std::int64_t track = 0;
        if (!ReadDigits(inPart.substr(1), track) || track > 31) return false;
        outTracks = EdlAudioTrack(static_cast<unsigned>(track));
    } else {
        return false;
    }
    return true;
}

// All or nothing: "AA/V" gives audio 1, audio 2 and video, but one unknown part, the empty one
// after the slash of "V/" included, returns before anything is stored. The field then keeps mRead
// as it was and no message is made; its span still gives the text.
void ReadChannels(EdlChannels& ioChannels, std::string_view inText) {
    std::uint32_t tracks = 0;
    for (std::size_t begin = 0;;) {
        const std::size_t slash = inText.find('/', begin);
        std::uint32_t part = 0;
        // With no further slash the count is npos, and substr takes the rest of the text.
        if (!ChannelPartTracks(inText.substr(begin, slash == std::string_view::npos ? slash : slash - begin), part))
            return;
        tracks |= part;
        if (slash == std::string_view::npos) break;
        begin = slash + 1;
    }
    ioChannels.mTracks = tracks;
    ioChannels.mRead = true;
}

// The converted text of a timecode in the separators of the original: drop-frame text
// gets ";" before the frames unless it has one already, non-drop text ":" for every ";".
std::string InOriginalStyle(std::string_view inOriginal, std::string_view inWritten, bool inDropFrame) {
    std::string text(inWritten);
    // The separators are copied position by position, so both texts must have the same length. An
    // 11-character original and a 12-character result leave the result as it was written.
    if (text.size() != inOriginal.size() || !IsTimecodeShaped(text)) return text;
    const bool hasSemicolon = inOriginal.find(';') != std::string_view::npos;
    for (const std::size_t i : {2u, 5u, 8u}) {
        char separator = inOriginal[i];
        // The semicolon is the mark of drop-frame, so it cannot stay in non-drop text:
        // "01:00:00;00" lends its form as "01:00:00:00".
        if (!inDropFrame && separator == ';') separator = ':';
        text[i] = separator;
    }
    // A drop-frame result over the original "01:00:00:00" is written "01:00:00;00". An original
    // that already has a semicolon in some place keeps its own pattern.
    if (inDropFrame && !hasSemicolon) text[8] = ';';
    return text;
}

// Reads a timecode's text in a mode into ioField, whose span is set: its time, frame and
// lenient notes, and whether it read.
ConvertResult ReadTimecodeText(std::string_view inText, const TimeMode& inMode, const EdlReadOptions& inOptions,
                               EdlTimecode& ioField) {
    ConvertResult result;
    if (IsTimecodeShaped(inText)) result = ReadValue(inText, inMode, inOptions.mFlags, inOptions.mLenient);
    // The shape is asked for again so that the default result of text never handed to ReadValue
    // cannot count as read. The three lines after it reset the time, frame and notes on failure,
    // so a field read a second time keeps nothing from the first.
    ioField.mRead = IsTimecodeShaped(inText) && static_cast<bool>(result);
    ioField.mTime = ioField.mRead ? result.mTime : TickTime();
    ioField.mFrame = ioField.mRead ? result.mFrame : 0;
    ioField.mNotes = ioField.mRead ? result.mNotes : 0;
    return result;
}

// Counts in different modes are not comparable, so both fields must have the same mode index.
// While the points of an event are being rewritten one by one, in and out can differ in mode, and
// the answer is then none. Frames 100 and 148 give 48; an out before its in gives a negative
// count, and an overflow gives none.
std::optional<std::int64_t> FramesBetween(const EdlTimecode& inIn, const EdlTimecode& inOut) noexcept {
    std::int64_t frames = 0;
    if (!inIn.mRead || !inOut.mRead || inIn.mMode != inOut.mMode ||
        __builtin_sub_overflow(inOut.mFrame, inIn.mFrame, &frames))
        return std::nullopt;
    return frames;
}

// Asks for the same mode as FramesBetween does, so an event has a frame count and a duration under
// the same conditions, apart from a frame count that overflows.
std::optional<TickTime> TimeBetween(const EdlTimecode& inIn, const EdlTimecode& inOut) noexcept {
    if (!inIn.mRead || !inOut.mRead || inIn.mMode != inOut.mMode) return std::nullopt;
    return inOut.mTime - inIn.mTime;
}

}  // namespace

// ---------------------------------------------------------------------------------------
// Values

std::optional<std::int64_t> EdlEvent::SourceFrames() const noexcept {
    // Taken from the points as they stand now, so the count follows every SetPoint and is not kept
    // anywhere.
    return FramesBetween(Point(EdlPoint::kSourceIn), Point(EdlPoint::kSourceOut));
}
std::optional<std::int64_t> EdlEvent::RecordFrames() const noexcept {
    return FramesBetween(Point(EdlPoint::kRecordIn), Point(EdlPoint::kRecordOut));
}
std::optional<TickTime> EdlEvent::SourceDuration() const noexcept {
    return TimeBetween(Point(EdlPoint::kSourceIn), Point(EdlPoint::kSourceOut));
}
std::optional<TickTime> EdlEvent::RecordDuration() const noexcept {
    return TimeBetween(Point(EdlPoint::kRecordIn), Point(EdlPoint::kRecordOut));
}

// The value is mUnits over ten to the power of mDecimals, made negative by a '-' sign. "-025.0" is
// held as 250 units with one decimal and gives -25; 23976 units with three decimals give
// 23976/1000, which the rational reduces to 2997/125.
boost::rational<std::int64_t> EdlSpeed::FramesPerSecond() const {
    // At most 15 digits over at most 10^6 as read; a larger speed set since is cut to 63 bits.
    std::int64_t scale = 1;
    // The bound of 18 keeps the scale at 10^18 or below, which still fits in 63 bits.
    for (std::uint32_t i = 0; i < mDecimals && i < 18; ++i) scale *= 10;
    // The comparison is made unsigned, before the cast, so units above the signed range become its
    // maximum and do not turn negative. The negation below is then always representable.
    const auto units =
        static_cast<std::int64_t>(std::min<std::uint64_t>(mUnits, std::numeric_limits<std::int64_t>::max()));
    return {mSign == '-' ? -units : units, scale};
}

bool IsListTimecodeMode(const TimeMode& inMode) {
    // The row is tested for null first because the later conditions read through it.
    return inMode.mRow != nullptr && inMode.IsTimecode() && !inMode.mBinary &&
           inMode.mFormat.mForm == TimecodeForm::kTimecode && !inMode.mRow->IsSamples() &&
           !inMode.mRow->IsMilliseconds() && inMode.LabelsPerDay() > 0;
}

// Throws a UsageError that names the option and the command, so the message fits whichever option
// the mode came from.
void RequireListTimecodeMode(const TimeMode& inMode, std::string_view inOption, std::string_view inCommand) {
    if (IsListTimecodeMode(inMode)) return;
    throw UsageError(std::string(inOption) + " " + inMode.mName +
                         ": an edit decision list is written in HH:MM:SS:FF timecode, e.g. 25, 29.97df, 23.976",
                     std::string(inCommand));
}

// Stricter than IsListTimecodeMode: a list may be read with three digits of frames, but a CMX 3600
// target has room for two. WriteTimecode checks only the wider rule, so a caller that needs two
// digits has to ask here or call RequireListTargetMode.
bool IsListTargetMode(const TimeMode& inMode) {
    return IsListTimecodeMode(inMode) && inMode.mFormat.mLastFieldWidth <= 2 && inMode.mFormat.mLabelsPerSecond < 100;
}

void RequireListTargetMode(const TimeMode& inMode, std::string_view inOption, std::string_view inCommand) {
    // Asked first, so that a mode which is no list timecode at all gets the general message and
    // not the one about frame digits.
    RequireListTimecodeMode(inMode, inOption, inCommand);
    if (IsListTargetMode(inMode)) return;
    throw UsageError(std::string(inOption) + " " + inMode.mName +
                         ": a CMX 3600 list writes frames in two digits, for rates below 100 frames a second, and " +
                         inMode.mName + " timecode counts " + UIntText(inMode.mFormat.mLabelsPerSecond) +
                         " labels a second",
                     std::string(inCommand));
}

// When FCM lines choose, mMode is just one of a pair, and its name would claim a choice not yet
// made; the rate alone is given instead.
std::string EdlSourceMode::Name() const { return mFrameCodeModeChooses ? RateName(mMode.mFrameRate) : mMode.mName; }

// Tries the text as a complete mode first, then as a bare rate whose drop-frame form is left to
// the FCM lines. Whichever way it was found, the mode must be a list timecode, or a UsageError is
// thrown.
EdlSourceMode ParseEdlSourceMode(std::string_view inText, std::string_view inOption, std::string_view inCommand) {
    const std::string option(inOption);
    const std::string command(inCommand);
    // "auto" is caught before ParseTimeMode sees it, so that the user learns why a list cannot
    // supply its own rate.
    if (EqualsIgnoringAsciiCase(Trim(inText), "auto")) {
        throw UsageError(option + " auto: an edit decision list's FCM lines say drop-frame or not, never the rate; " +
                             "name the rate (" + option + " 29.97 or " + option +
                             " 59.94 reads drop-frame or not from the FCM lines)",
                         command);
    }
    EdlSourceMode source;
    try {
        source.mMode = ParseTimeMode(inText, inOption, inCommand);
    } catch (const UsageError&) {
        // A rate that is drop-frame or not ("29.97"): the FCM lines choose.
        std::optional<TimeMode> nonDrop;
        try {
            // Adding "ndf" tests whether the text is a bare rate: "29.97" becomes "29.97ndf". A
            // failure here is swallowed, because it would speak of text the user never typed.
            nonDrop = ParseTimeMode(std::string(Trim(inText)) + "ndf", inOption, inCommand);
        } catch (const UsageError&) {
        }
        const std::optional<TimeMode> drop = nonDrop ? DropFrameCounterpart(*nonDrop) : std::nullopt;
        // The rate is ambiguous only if the non-drop form is a list timecode and has a drop-frame
        // counterpart. Otherwise the bare throw passes on the first error, the one about the
        // user's own text; the inner exception has already been dealt with by then.
        if (!nonDrop || nonDrop->mFormat.IsDropFrame() || !drop || !IsListTimecodeMode(*nonDrop)) throw;
        // The non-drop half stands for the pair. ReadEdl works out the other half again with
        // DropFrameCounterpart.
        source.mMode = *nonDrop;
        source.mFrameCodeModeChooses = true;
    }
    RequireListTimecodeMode(source.mMode, inOption, inCommand);
    return source;
}

// ---------------------------------------------------------------------------------------
// Reading

struct EdlList::Reader {
    // A word is a view of the list's text, so that text must be set before reading begins and stay
    // in place until it ends. What goes into the model are offsets.
    struct Word {
        std::string_view mText;
        std::size_t mOffset;  // in the list's text
    };

    explicit Reader(EdlList& ioList) : mList(ioList) {}

    EdlList& mList;
    // Read sets these two before each line: the number counts from 1, and the offset is where
    // columns are counted from.
    std::size_t mLineNumber = 0;
    std::size_t mLineOffset = 0;
    std::vector<Word> mWords;  // of the current line
    // Cleared for each line and set by Message, then copied to the line's mHasError.
    bool mLineError = false;
    std::optional<std::uint32_t> mMode;       // of the lines read now; none before an FCM line when FCM lines choose
    std::size_t mLastEvent = kEdlIndex_None;  // the event comments and motion effects belong to
    std::size_t mPendingSplits = 0;           // splits at the end of mSplits waiting for their event
    std::vector<std::optional<ValueConverter>> mNoteTexts;  // by mode, made for the first lenient note
    bool mSawListLine = false;                              // a TITLE, FCM or event line
    bool mSawNul = false;
    bool mSawMalformed = false;         // bytes that are not UTF-8 outside comments
    std::vector<EdlMessage> mRefusals;  // why the text is no list, if it is none

    // Columns count bytes from 1: a word that starts at the line's own offset is in column 1.
    EdlSpan SpanOf(const Word& inWord) const {
        return {inWord.mOffset, inWord.mText.size(), mLineNumber, inWord.mOffset - mLineOffset + 1};
    }
    EdlSpan SpanOf(std::size_t inBegin, std::size_t inEnd) const {
        return {inBegin, inEnd - inBegin, mLineNumber, inBegin - mLineOffset + 1};
    }

    // Messages may come in any column order within a line; Read sorts those of the line once it is
    // done.
    void Message(std::size_t inColumn, std::string inText, bool inError) {
        mList.mMessages.push_back({mLineNumber, inColumn, std::move(inText), inError});
        if (inError) mLineError = true;
    }
    void Error(const Word& inWord, std::string inText) { Message(SpanOf(inWord).mColumn, std::move(inText), true); }

    void SplitWords(std::string_view inLine) {
        mWords.clear();
        std::size_t i = 0;
        while (i < inLine.size()) {
            while (i < inLine.size() && IsBlank(inLine[i])) ++i;
            const std::size_t begin = i;
            while (i < inLine.size() && !IsBlank(inLine[i])) ++i;
            // Blanks at the end of a line run the loop once more without finding a word, and this
            // test keeps an empty one out.
            if (i > begin) mWords.push_back({inLine.substr(begin, i - begin), mLineOffset + begin});
        }
    }

    // The text from inBegin, blanks (spaces and tabs) after it skipped, to the end of the last word.
    EdlSpan Rest(std::size_t inBegin) const {
        // Needs at least one word, which ReadLine makes sure of by returning early for a blank
        // line. Ending at the last word leaves out trailing blanks, so a new value written over
        // the span keeps them.
        const Word& last = mWords.back();
        // The end never lies before inBegin, so a bare "*" or "TITLE:" gives an empty span and not
        // a size that wraps around.
        const std::size_t end = std::max(inBegin, last.mOffset + last.mText.size());
        std::size_t begin = inBegin;
        while (begin < end && (mList.mText[begin] == ' ' || mList.mText[begin] == '\t')) ++begin;
        return SpanOf(begin, end);
    }
    // Gives the text as read; edits are made only after reading, through the setters, and
    // EdlList::TextOf is the one that sees them.
    std::string_view TextOf(const EdlSpan& inSpan) const {
        return std::string_view(mList.mText).substr(inSpan.mOffset, inSpan.mSize);
    }

    // The converter goes from a mode to itself because only its wording of notes is wanted. It is
    // kept by mode index, so later notes in the same mode use the one already made.
    const ValueConverter& NoteTexts(std::uint32_t inMode) {
        if (mNoteTexts.size() <= inMode) mNoteTexts.resize(inMode + 1);
        if (!mNoteTexts[inMode]) {
            ConvertOptions options;
            options.mLenient = mList.mOptions.mLenient;
            options.mFlags = mList.mOptions.mFlags;
            options.mNames = mList.mOptions.mNames;
            mNoteTexts[inMode].emplace(mList.mModes[inMode], mList.mModes[inMode], options);
        }
        return *mNoteTexts[inMode];
    }

    // The mode must be known, since it is dereferenced without a test; ReadLine turns away event,
    // motion and split lines until it is. Span and mode are stored before the text is judged, so a
    // field that does not read still has its place in the list.
    void ReadTimecode(const Word& inWord, EdlTimecode& outField) {
        outField.mSpan = SpanOf(inWord);
        outField.mMode = *mMode;
        const TimeMode& mode = mList.mModes[*mMode];
        if (!IsTimecodeShaped(inWord.mText)) {
            Error(inWord, Quote(inWord.mText) + " is not a timecode: expected HH:MM:SS:FF");
            return;
        }
        const ConvertResult result = ReadTimecodeText(inWord.mText, mode, mList.mOptions, outField);
        if (!result) {
            // A timecode error points at the character within the word: position 9 in a word at
            // column 30 is reported at column 39. Other errors are reported at the start of the
            // word.
            const std::size_t position = result.mError == ConvertError::kTimecode ? result.mPosition : 0;
            Message(outField.mSpan.mColumn + position, ReadErrorText(inWord.mText, mode, result, mList.mOptions.mNames),
                    true);
            return;
        }
        // The notes are a bit mask, and each bit that is set gets a message of its own. These are
        // not errors, so the line is not marked.
        for (std::uint32_t bit = 0; bit < kConvertNote_Count; ++bit) {
            const auto note = static_cast<ConvertNote>(1u << bit);
            if ((result.mNotes & note) != 0)
                Message(outField.mSpan.mColumn, NoteTexts(*mMode).NoteText(note, result), false);
        }
    }

    void ReadCount(const Word& inWord, EdlCount& outCount) const {
        outCount.mSpan = SpanOf(inWord);
        // Digits beyond 63 bits leave the count unread with the value 0, while the span still
        // gives the text. ReadEvent falls back on that text when it compares event numbers.
        outCount.mRead = ReadDigits(inWord.mText, outCount.mValue);
        if (!outCount.mRead) outCount.mValue = 0;
    }

    // A signed decimal of at most 9 digits and 6 decimals.
    void ReadSpeed(const Word& inWord, EdlSpeed& outSpeed) {
        // "048.0" becomes 480 units, one decimal and three whole digits. The digit counts are kept
        // so that SetSpeed can write a new value in the same layout.
        outSpeed.mSpan = SpanOf(inWord);
        std::string_view text = inWord.mText;
        if (!text.empty() && (text[0] == '-' || text[0] == '+')) {
            outSpeed.mSign = text[0];
            text.remove_prefix(1);
        }
        const std::size_t point = text.find('.');
        const std::string_view whole = text.substr(0, point);
        const std::string_view fraction = point == std::string_view::npos ? std::string_view() : text.substr(point + 1);
        // The point is optional, but one that is there must have digits on both sides: "48" and
        // "48.5" read, "48." and ".5" do not.
        if (!IsDigits(whole) || (point != std::string_view::npos && !IsDigits(fraction)) || whole.size() > 9 ||
            fraction.size() > 6) {
            Error(inWord, Quote(inWord.mText) + " is not a speed: expected frames a second such as 048.0 or -025.0");
            return;
        }
        // At most 15 digits: well within 64 bits.
        for (const char c : whole) outSpeed.mUnits = outSpeed.mUnits * 10 + static_cast<unsigned>(c - '0');
        for (const char c : fraction) outSpeed.mUnits = outSpeed.mUnits * 10 + static_cast<unsigned>(c - '0');
        outSpeed.mDecimals = static_cast<std::uint32_t>(fraction.size());
        outSpeed.mWholeDigits = static_cast<std::uint32_t>(whole.size());
        outSpeed.mRead = true;
    }

    // An FCM line holds from where it stands until the next one that reads, so a list may change
    // between drop-frame and non-drop on its way. A value that is neither leaves the mode as it
    // was.
    void ReadFrameCodeMode(EdlLine& ioLine) {
        EdlFrameCodeMode fcm;
        fcm.mLine = mLineNumber;
        // Starts right after "FCM:", so that "FCM:DROP FRAME" without a space reads too.
        fcm.mValue = Rest(mWords[0].mOffset + 4);
        const std::string_view value = TextOf(fcm.mValue);
        const std::string key = FrameCodeModeKey(value);
        if (key != "DROPFRAME" && key != "NONDROPFRAME") {
            Message(fcm.mValue.mColumn,
                    Quote(value) + " is not a frame code mode: expected DROP FRAME or NON-DROP FRAME", true);
        } else {
            fcm.mRead = true;
            fcm.mDropFrame = key == "DROPFRAME";
            const EdlSourceMode& source = mList.mOptions.mSource;
            if (source.mFrameCodeModeChooses) {
                // ReadEdl stores the non-drop mode at index 0 and the drop-frame one at 1, and
                // these numbers depend on that order.
                mMode = fcm.mDropFrame ? 1 : 0;
            } else if (fcm.mDropFrame != IsDropFrameMode(source.mMode)) {
                Message(fcm.mValue.mColumn,
                        "the FCM line says " + Quote(value) + ", and the list is read as " + source.mMode.Describe() +
                            ", which is " + (fcm.mDropFrame ? "not drop-frame" : "drop-frame") +
                            ": name the list's own mode",
                        true);
            }
        }
        // Falls back on 0 when no mode is in force yet, which happens if the first FCM line does
        // not read.
        fcm.mMode = mMode.value_or(0);
        ioLine.mElement = mList.mFrameCodeModes.size();
        mList.mFrameCodeModes.push_back(fcm);
    }

    // Comments are pushed in list order and mLastEvent never goes back to an earlier event, so the
    // comments of one event lie side by side and a first index with a count is enough to name
    // them.
    void ReadComment(EdlLine& ioLine) {
        EdlComment comment;
        comment.mLine = mLineNumber;
        comment.mText = Rest(mWords[0].mOffset + 1);
        const std::string_view text = TextOf(comment.mText);
        constexpr std::string_view kFrom = "from clip name:";
        constexpr std::string_view kTo = "to clip name:";
        if (StartsWithNoCase(text, kFrom)) {
            comment.mKind = EdlCommentKind::kFromClipName;
            // For "* FROM CLIP NAME: shot 1" the span covers "shot 1", with the blanks after the
            // colon left out and those inside the name kept.
            comment.mClipName = Rest(comment.mText.mOffset + kFrom.size());
        } else if (StartsWithNoCase(text, kTo)) {
            comment.mKind = EdlCommentKind::kToClipName;
            comment.mClipName = Rest(comment.mText.mOffset + kTo.size());
        }
        // kEdlIndex_None for a comment ahead of the first event, or after an event line that gave
        // no event.
        comment.mEvent = mLastEvent;
        const std::size_t index = mList.mComments.size();
        if (mLastEvent != kEdlIndex_None) {
            EdlEvent& event = mList.mEvents[mLastEvent];
            if (event.mComments.mCount == 0) event.mComments.mFirst = index;
            ++event.mComments.mCount;
            // The first name of each kind is the one the event keeps; a repeated line is still
            // stored as a comment.
            if (comment.mKind == EdlCommentKind::kFromClipName && event.mFromClipName == kEdlIndex_None)
                event.mFromClipName = index;
            if (comment.mKind == EdlCommentKind::kToClipName && event.mToClipName == kEdlIndex_None)
                event.mToClipName = index;
        }
        ioLine.mElement = index;
        mList.mComments.push_back(comment);
    }

    void ReadEvent(EdlLine& ioLine) {
        // Split edits wait for the event after them; a line that is no event ends the wait.
        const std::size_t pendingSplits = std::exchange(mPendingSplits, 0);
        // Cleared before the line is checked, so that comments and motion effects after a broken
        // event line are not given to the event before it. The old index is kept for pairing the
        // two sides of a transition below.
        const std::size_t outgoing = std::exchange(mLastEvent, kEdlIndex_None);
        // number reel channel transition [B|O] [frames] in out in out
        if (mWords.size() < 8) {
            Error(mWords[0],
                  "an event needs its number, reel, channel, transition and four timecodes (source in and out, "
                  "record in and out); this line has " +
                      IntText(static_cast<std::int64_t>(mWords.size())) + " words");
            return;
        }
        EdlEvent event;
        event.mLine = mLineNumber;
        ReadCount(mWords[0], event.mNumber);
        event.mReel = SpanOf(mWords[1]);
        event.mChannels.mSpan = SpanOf(mWords[2]);
        ReadChannels(event.mChannels, mWords[2].mText);
        const Word& code = mWords[3];
        event.mTransition.mSpan = SpanOf(code);
        ReadTransitionCode(code.mText, event.mTransition);
        if (event.mTransition.mKind == EdlTransitionKind::kUnknown)
            Error(code, Quote(code.mText) + " is not a transition: expected C, D, Wnnn, K, KB or KO");

        // The four timecodes are counted from the end of the line, and what lies between the code
        // and them is optional. In "002 AX V D 024" and four timecodes there are 9 words, so they
        // start at index 5 and "024" at index 4 is the duration.
        const std::size_t timecodes = mWords.size() - kEdlPoint_Count;
        std::size_t next = 4;
        // A key's second word changes its kind, and the span then grows to cover both words, so
        // the transition's text is "K B" as it stands in the list.
        if (next < timecodes && event.mTransition.mKind == EdlTransitionKind::kKey &&
            (EqualsIgnoringAsciiCase(mWords[next].mText, "b") || EqualsIgnoringAsciiCase(mWords[next].mText, "o"))) {
            const bool background = EqualsIgnoringAsciiCase(mWords[next].mText, "b");
            event.mTransition.mKind = background ? EdlTransitionKind::kKeyBackground : EdlTransitionKind::kKeyOut;
            event.mTransition.mSpan = SpanOf(code.mOffset, mWords[next].mOffset + mWords[next].mText.size());
            ++next;
        }
        if (next < timecodes && IsDigits(mWords[next].mText)) {
            // The duration is read even where it is an error, so that the timecodes behind it are
            // still judged in their right places.
            if (event.mTransition.mKind == EdlTransitionKind::kCut)
                Error(mWords[next], "a cut has no duration, and " + Quote(mWords[next].mText) + " is one");
            ReadCount(mWords[next], event.mTransition.mFrames);
            ++next;
        }
        // Reports the first leftover word only. The points are read all the same, so a line can
        // give this error and those of its timecodes together.
        if (next < timecodes) {
            Error(mWords[next],
                  Quote(mWords[next].mText) +
                      " is out of place: after the transition (and its duration) come the four timecodes");
        }
        for (std::size_t i = 0; i < kEdlPoint_Count; ++i) ReadTimecode(mWords[timecodes + i], event.mPoints[i]);

        const std::size_t index = mList.mEvents.size();
        // The waiting splits are the last ones in mSplits: with 5 stored and 2 waiting, the
        // event's range starts at 3 and has 2 entries. Each of them is told the index this event
        // is about to get.
        if (pendingSplits != 0) {
            event.mSplits = {mList.mSplits.size() - pendingSplits, pendingSplits};
            for (std::size_t i = event.mSplits.mFirst; i < mList.mSplits.size(); ++i) mList.mSplits[i].mEvent = index;
        }
        // A timed transition is two lines with one number, first the outgoing side and then the
        // incoming one; each gets the index of the other. This is done before the push_back below,
        // which may move the events and leave the reference to the previous one dangling.
        if (outgoing != kEdlIndex_None && event.mTransition.IsTimed()) {
            EdlEvent& previous = mList.mEvents[outgoing];
            // Numbers that both read are compared by value, so "2" and "002" match; otherwise
            // their texts have to be equal.
            const bool sameNumber = previous.mNumber.mRead && event.mNumber.mRead
                                        ? previous.mNumber.mValue == event.mNumber.mValue
                                        : TextOf(previous.mNumber.mSpan) == TextOf(event.mNumber.mSpan);
            if (sameNumber) {
                event.mOutgoing = outgoing;
                previous.mIncoming = index;
            }
        }
        mLastEvent = index;
        ioLine.mElement = index;
        mList.mEvents.push_back(event);
    }

    // A line of four words is stored even if its speed or timecode does not read; their mRead
    // flags tell, and SetSpeed refuses a speed without it. As with comments, the motion effects of
    // one event lie side by side and are kept as a range.
    void ReadMotion(EdlLine& ioLine) {
        // M2 reel speed timecode
        if (mWords.size() != 4) {
            Error(mWords[0], "a motion effect line is M2, the reel, the speed and the source timecode; this line has " +
                                 IntText(static_cast<std::int64_t>(mWords.size())) + " words");
            return;
        }
        EdlMotion motion;
        motion.mLine = mLineNumber;
        motion.mReel = SpanOf(mWords[1]);
        ReadSpeed(mWords[2], motion.mSpeed);
        ReadTimecode(mWords[3], motion.mSource);
        // An M2 line belongs to the event before it, or to none if there was no such event.
        motion.mEvent = mLastEvent;
        const std::size_t index = mList.mMotions.size();
        if (mLastEvent != kEdlIndex_None) {
            EdlEvent& event = mList.mEvents[mLastEvent];
            if (event.mMotions.mCount == 0) event.mMotions.mFirst = index;
            ++event.mMotions.mCount;
        }
        ioLine.mElement = index;
        mList.mMotions.push_back(motion);
    }

    void ReadSplit(EdlLine& ioLine) {
        EdlSplit split;
        split.mLine = mLineNumber;
        for (std::size_t i = 0; i < mWords.size(); ++i) {
            std::string_view text = mWords[i].mText;
            // Only for finding the kind: in "SPLIT:AUDIO" the word starts with "audio" once the
            // six characters are gone. The timecode test below looks at the whole word.
            if (i == 0) text.remove_prefix(6);  // "SPLIT:"
            // The first word that starts with "audio" or "video" settles the kind, since both
            // tests ask that it be still unknown.
            if (split.mKind == EdlSplitKind::kUnknown && StartsWithNoCase(text, "audio"))
                split.mKind = EdlSplitKind::kAudio;
            if (split.mKind == EdlSplitKind::kUnknown && StartsWithNoCase(text, "video"))
                split.mKind = EdlSplitKind::kVideo;
            // Other words, such as "DELAY=", are passed over without a message, so a line may give
            // several delays with words between them.
            if (!IsTimecodeShaped(mWords[i].mText)) continue;
            ReadTimecode(mWords[i], split.mDelays.emplace_back());
        }
        if (split.mDelays.empty())
            Error(mWords[0], "a split edit line gives its delay as HH:MM:SS:FF, and this one has none");
        ioLine.mElement = mList.mSplits.size();
        mList.mSplits.push_back(std::move(split));
        // Counted up until the next event line, so several split lines in a row go to the same
        // event. Blank lines, comments and motion lines between them leave the count alone.
        ++mPendingSplits;
    }

    void ReadLine(EdlLine& ioLine, std::string_view inLine) {
        SplitWords(inLine);
        if (mWords.empty()) {
            ioLine.mKind = EdlLineKind::kBlank;
            return;
        }
        const std::string_view first = mWords[0].mText;
        // A word is never empty, so its first byte can be looked at. "*FROM" with no space after
        // the star is a comment as well.
        if (first[0] == '*') {
            ioLine.mKind = EdlLineKind::kComment;
        } else if (StartsWithNoCase(first, "title:")) {
            ioLine.mKind = EdlLineKind::kTitle;
        } else if (StartsWithNoCase(first, "fcm:")) {
            ioLine.mKind = EdlLineKind::kFrameCodeMode;
        } else if (IsDigits(first)) {
            // Any first word made of digits makes an event line, whatever follows; ReadEvent
            // reports what is wrong with the rest.
            ioLine.mKind = EdlLineKind::kEvent;
        } else if (EqualsIgnoringAsciiCase(first, "m2")) {
            ioLine.mKind = EdlLineKind::kMotion;
        } else if (StartsWithNoCase(first, "split:")) {
            ioLine.mKind = EdlLineKind::kSplit;
        } else {
            ioLine.mKind = EdlLineKind::kOther;
        }

        const bool timed = ioLine.mKind == EdlLineKind::kEvent || ioLine.mKind == EdlLineKind::kMotion ||
                           ioLine.mKind == EdlLineKind::kSplit;
        // Holds only while the FCM lines choose and none has been read. Without this return
        // ReadTimecode would dereference an empty mode. The line keeps its kind but gets no
        // element.
        if (timed && !mMode) {
            Error(mWords[0],
                  "an FCM line must say DROP FRAME or NON-DROP FRAME before the first timecode: the list "
                  "is read at " +
                      mList.mOptions.mSource.Name() + " fps, drop-frame or not as its FCM lines say");
            // ReadEvent is skipped, so its bookkeeping is done here: what follows must not be
            // joined to an earlier event, and waiting splits must not pass to a later one.
            if (ioLine.mKind == EdlLineKind::kEvent) {
                mLastEvent = kEdlIndex_None;
                mPendingSplits = 0;
            }
            return;
        }
        switch (ioLine.mKind) {
            case EdlLineKind::kBlank: break;
            case EdlLineKind::kTitle:
                ioLine.mElement = mList.mTitles.size();
                mList.mTitles.push_back({mLineNumber, Rest(mWords[0].mOffset + 6)});
                break;
            case EdlLineKind::kFrameCodeMode: ReadFrameCodeMode(ioLine); break;
            case EdlLineKind::kComment: ReadComment(ioLine); break;
            case EdlLineKind::kEvent: ReadEvent(ioLine); break;
            case EdlLineKind::kMotion: ReadMotion(ioLine); break;
            case EdlLineKind::kSplit: ReadSplit(ioLine); break;
            case EdlLineKind::kOther:
                // One error a line is enough, hence the break. A line of this kind without a
                // timecode gets no message at all.
                for (const Word& word : mWords) {
                    if (IsTimecodeShaped(word.mText)) {
                        Error(word,
                              "the timecode " + Quote(word.mText) +
                                  " is on a line of no kind an edit decision list has; the line is kept as it is");
                        break;
                    }
                }
                break;
        }
    }

    // An error of the current line that makes the text no list.
    void Refuse(std::size_t inColumn, std::string inText) {
        // The message goes to both lists, since whether the text is a list is known only at the
        // end; Read then keeps one of the two.
        Message(inColumn, std::move(inText), true);
        mRefusals.push_back(mList.mMessages.back());
    }

    // A NUL byte, and outside comments bytes that are not UTF-8: the first of each is an
    // error, and the text is no list.
    void CheckBytes(const EdlLine& inLine, std::string_view inBytes) {
        if (!mSawNul) {
            const std::size_t nul = inBytes.find('\0');
            if (nul != std::string_view::npos) {
                mSawNul = true;
                Refuse(nul + 1, "a NUL byte: this is not the text of an edit decision list");
            }
        }
        if (mSawMalformed || inLine.mKind == EdlLineKind::kComment) return;
        for (std::size_t i = 0; i < inBytes.size();) {
            // ASCII bytes are stepped over singly, without a call for each.
            if (static_cast<unsigned char>(inBytes[i]) < 0x80) {
                ++i;
                continue;
            }
            // A length of 0 stands for a malformed sequence; any other carries the loop to the
            // next character, so a continuation byte is not looked at on its own.
            const std::size_t length = orlisk::utility::UTF8SequenceLength(inBytes.substr(i));
            if (length == 0) {
                mSawMalformed = true;
                Refuse(i + 1, Quote(inBytes.substr(i, 1)) +
                                  " is not UTF-8: an edit decision list is text, ASCII or UTF-8 outside comments");
                return;
            }
            i += length;
        }
    }

    // One pass over the text: each line is cut out, read, checked for its bytes and stored with
    // the size of its line end. Text that ends in a line feed gives no extra empty line after it.
    void Read() {
        const std::string_view text = mList.mText;
        if (text.empty()) mRefusals.push_back({0, 0, "the input is empty: it is no edit decision list", true});
        std::size_t offset = 0;
        while (offset < text.size()) {
            const std::size_t feed = text.find('\n', offset);
            std::size_t end = feed == std::string_view::npos ? text.size() : feed;
            EdlLine line;
            line.mEndSize = feed == std::string_view::npos ? 0 : 1;
            // A carriage return belongs to the line end only in front of a line feed. The test for
            // end > offset keeps an empty line from looking at the byte before its own start.
            if (feed != std::string_view::npos && end > offset && text[end - 1] == '\r') {
                --end;
                line.mEndSize = 2;
            }
            // A byte order mark before the first line is no part of what the line says.
            std::size_t begin = offset;
            // Columns are counted after the mark, so the first character of the text is in column
            // 1 with or without it. The bytes stay in the stored text and are written out again.
            if (begin == 0 && text.substr(0, kByteOrderMark.size()) == kByteOrderMark && end >= kByteOrderMark.size())
                begin = kByteOrderMark.size();
            // These three must be set before ReadLine, as spans and messages take their line and
            // column from them.
            ++mLineNumber;
            mLineOffset = begin;
            mLineError = false;
            line.mSpan = SpanOf(begin, end);
            const std::size_t firstMessage = mList.mMessages.size();
            ReadLine(line, text.substr(begin, end - begin));
            CheckBytes(line, text.substr(begin, end - begin));
            // Sorts only what this line added. Lines come in order, so the whole of mMessages ends
            // up ordered by line and then column, and messages in the same column keep the order
            // in which they were found.
            std::stable_sort(mList.mMessages.begin() + static_cast<std::ptrdiff_t>(firstMessage), mList.mMessages.end(),
                             [](const EdlMessage& a, const EdlMessage& b) { return a.mColumn < b.mColumn; });
            // Taken after CheckBytes, which can mark the line as well.
            line.mHasError = mLineError;
            // The kind of the line is enough: even an event line with errors shows that the text
            // means to be a list.
            mSawListLine |= line.mKind == EdlLineKind::kTitle || line.mKind == EdlLineKind::kFrameCodeMode ||
                            line.mKind == EdlLineKind::kEvent;
            mList.mLines.push_back(line);
            offset = end + line.mEndSize;
        }
        if (!text.empty() && !mSawListLine)
            mRefusals.push_back({0, 0, "no TITLE, FCM or event line: the input is no edit decision list", true});
        mList.mIsList = !text.empty() && mSawListLine && !mSawNul && !mSawMalformed;
        // Text that is no list is told why, and not what its lines would say as a list's.
        if (!mList.mIsList) {
            std::stable_sort(mRefusals.begin(), mRefusals.end(), [](const EdlMessage& a, const EdlMessage& b) {
                return a.mLine != b.mLine ? a.mLine < b.mLine : a.mColumn < b.mColumn;
            });
            mList.mMessages = std::move(mRefusals);
        }
    }
};

// Options that cannot work throw a UsageError before any text is read. Faults in the text do not
// throw: they become messages, with mIsList telling whether the text is a list at all.
EdlList ReadEdl(std::string_view inText, const EdlReadOptions& inOptions) {
    EdlList list;
    list.mOptions = inOptions;
    const EdlSourceMode& source = inOptions.mSource;
    RequireListTimecodeMode(source.mMode, inOptions.mNames.mFrom, "edl");
    if (source.mFrameCodeModeChooses) {
        const std::optional<TimeMode> other = DropFrameCounterpart(source.mMode);
        if (!other) {
            throw UsageError(std::string(inOptions.mNames.mFrom) + " " + source.mMode.mName +
                                 ": its rate has no drop-frame and non-drop timecode for FCM lines to choose from",
                             "edl");
        }
        // The given mode may be either half of the pair, so the two are put in a fixed order,
        // non-drop first, as ReadFrameCodeMode expects.
        const bool drop = IsDropFrameMode(source.mMode);
        list.mModes.push_back(drop ? *other : source.mMode);
        list.mModes.push_back(drop ? source.mMode : *other);
    } else {
        list.mModes.push_back(source.mMode);
    }
    // Set before the Reader starts, because its words are views of this text.
    list.mText = inText;
    EdlList::Reader reader(list);
    // A mode named in full is in force from the first line, so such a list needs no FCM line
    // before its timecodes.
    if (!source.mFrameCodeModeChooses) reader.mMode = 0;
    reader.Read();
    return list;
}

// ---------------------------------------------------------------------------------------
// The list

const TimeMode* EdlList::ModeOf(const EdlTimecode& inTimecode) const noexcept {
    // The pointer leads into mModes, which a setter can enlarge through ModeIndex; ask again after
    // a change and do not keep it.
    return inTimecode.mMode < mModes.size() ? &mModes[inTimecode.mMode] : nullptr;
}

bool EdlList::HasError() const noexcept {
    // In text that is no list every message left is a refusal, and each refusal is an error, so
    // the answer is then true.
    return std::any_of(mMessages.begin(), mMessages.end(), [](const EdlMessage& m) { return m.mIsError; });
}

std::string_view EdlList::TextOf(const EdlSpan& inSpan) const noexcept {
    // Written as a subtraction because the sum of offset and size could wrap for a span that did
    // not come from this list.
    if (inSpan.mOffset > mText.size() || inSpan.mSize > mText.size() - inSpan.mOffset) return {};
    const auto edit =
        std::lower_bound(mEdits.begin(), mEdits.end(), inSpan.mOffset,
                         [](const Edit& inEdit, std::size_t inOffset) { return inEdit.mOffset < inOffset; });
    // An edit counts only for exactly its own span. A wider span, such as a whole line, gives the
    // text as read even if a value inside it has changed. A view of an edit's text lasts until the
    // next change, which may move or replace it.
    if (edit != mEdits.end() && edit->mOffset == inSpan.mOffset && edit->mSize == inSpan.mSize) return edit->mText;
    return std::string_view(mText).substr(inSpan.mOffset, inSpan.mSize);
}

// The comments of a dissolve usually follow its second line, so the two sides share them. With "*
// FROM CLIP NAME: A" and "* TO CLIP NAME: B" after the second line, that event gives B, and the
// first, which has no comments of its own, gives A through mIncoming.
std::string_view EdlList::ClipNameOf(std::size_t inEvent) const noexcept {
    if (inEvent >= mEvents.size()) return {};
    const auto name = [this](std::size_t inComment) {
        return inComment == kEdlIndex_None ? std::string_view() : TextOf(mComments[inComment].mClipName);
    };
    const EdlEvent& event = mEvents[inEvent];
    if (event.mOutgoing != kEdlIndex_None && event.mToClipName != kEdlIndex_None) return name(event.mToClipName);
    if (event.mFromClipName != kEdlIndex_None) return name(event.mFromClipName);
    if (event.mIncoming != kEdlIndex_None) return name(mEvents[event.mIncoming].mFromClipName);
    return {};
}

std::uint32_t EdlList::ModeIndex(const TimeMode& inMode) {
    for (std::size_t i = 0; i < mModes.size(); ++i) {
        // Modes are told apart by name. New ones go to the end, so the indices already stored in
        // fields stay right.
        if (mModes[i].mName == inMode.mName) return static_cast<std::uint32_t>(i);
    }
    mModes.push_back(inMode);
    return static_cast<std::uint32_t>(mModes.size() - 1);
}

// Keeps mEdits in offset order with one entry for each span, and mChangedEdits as the number of
// entries that differ from the text as read. Setting "A" to "B" adds one, "B" to "C" leaves the
// number alone, and "C" back to "A" takes one off.
void EdlList::Replace(const EdlSpan& inSpan, std::string inText) {
    const auto edit =
        std::lower_bound(mEdits.begin(), mEdits.end(), inSpan.mOffset,
                         [](const Edit& inEdit, std::size_t inOffset) { return inEdit.mOffset < inOffset; });
    const std::string_view read = std::string_view(mText).substr(inSpan.mOffset, inSpan.mSize);
    const bool original = read == inText;
    if (edit != mEdits.end() && edit->mOffset == inSpan.mOffset) {
        // A value set back to its text as read keeps its entry, which then changes nothing:
        // taking it out of the middle of the vector would make a conform back quadratic.
        const bool wasOriginal = edit->mText == read;
        if (wasOriginal && !original) ++mChangedEdits;
        if (!wasOriginal && original) --mChangedEdits;
        edit->mText = std::move(inText);
    } else if (!original) {
        // Inserting at the place found keeps the order that TextOf searches by and WriteTo walks
        // along. Changes made in list order are added at the end, where nothing has to be moved.
        mEdits.insert(edit, {inSpan.mOffset, inSpan.mSize, std::move(inText)});
        ++mChangedEdits;
    }
}

bool EdlList::WriteTimecode(EdlTimecode& ioField, TickTime inTime, const TimeMode& inMode, TimecodeFlags inFlags) {
    // A field without a span has no place in the text to write to. Each of the false returns here
    // comes before the field is changed.
    if (!ioField.mSpan.IsPresent() || !IsListTimecodeMode(inMode)) return false;
    char written[kConvertTextCapacity];
    const std::size_t size = WriteValue(inTime, inMode, inFlags, written);
    if (size == 0) return false;
    // The style comes from the text as read and not from the last edit, so a field taken to
    // non-drop and back to drop-frame gets its own separators again.
    const std::string_view original = std::string_view(mText).substr(ioField.mSpan.mOffset, ioField.mSpan.mSize);
    std::string text = InOriginalStyle(original, std::string_view(written, size), IsDropFrameMode(inMode));
    ioField.mMode = ModeIndex(inMode);
    // The field is read back from the text just made, so its time and frame are what the written
    // list says: a time between two frames ends as the time of the frame written. It must come
    // before Replace, which takes the text over.
    ReadTimecodeText(text, mModes[ioField.mMode], mOptions, ioField);
    Replace(ioField.mSpan, std::move(text));
    return true;
}

bool EdlList::SetPoint(std::size_t inEvent, EdlPoint inPoint, TickTime inTime, const TimeMode& inMode,
                       TimecodeFlags inFlags) {
    const auto point = static_cast<std::size_t>(inPoint);
    // The point is checked as a number too, because a cast can give the enum a value outside the
    // array.
    if (inEvent >= mEvents.size() || point >= kEdlPoint_Count) return false;
    return WriteTimecode(mEvents[inEvent].mPoints[point], inTime, inMode, inFlags);
}

bool EdlList::SetMotionSource(std::size_t inMotion, TickTime inTime, const TimeMode& inMode, TimecodeFlags inFlags) {
    if (inMotion >= mMotions.size()) return false;
    return WriteTimecode(mMotions[inMotion].mSource, inTime, inMode, inFlags);
}

bool EdlList::SetSplitDelay(std::size_t inSplit, std::size_t inDelay, TickTime inTime, const TimeMode& inMode,
                            TimecodeFlags inFlags) {
    // The split index is tested first, since the second test looks inside that split.
    if (inSplit >= mSplits.size() || inDelay >= mSplits[inSplit].mDelays.size()) return false;
    return WriteTimecode(mSplits[inSplit].mDelays[inDelay], inTime, inMode, inFlags);
}

bool EdlList::SetTransitionFrames(std::size_t inEvent, std::int64_t inFrames) {
    if (inEvent >= mEvents.size() || inFrames < 0) return false;
    EdlCount& frames = mEvents[inEvent].mTransition.mFrames;
    // A line without a duration, like that of a plain cut, has no place for one, and none is
    // added.
    if (!frames.mSpan.IsPresent()) return false;
    std::string text = IntText(inFrames);
    // Zeros keep the width as read: 12 over "024" is written "012". A longer number is written in
    // full, so 1000 makes the text wider.
    if (text.size() < frames.mSpan.mSize) text.insert(0, frames.mSpan.mSize - text.size(), '0');
    frames.mValue = inFrames;
    frames.mRead = true;
    Replace(frames.mSpan, std::move(text));
    return true;
}

// The units are in the decimals the speed was read with: over "048.0", 239 is written "023.9". The
// sign stays as it was read, and a speed that did not read is refused because its layout is
// unknown.
bool EdlList::SetSpeed(std::size_t inMotion, std::uint64_t inUnits) {
    if (inMotion >= mMotions.size() || !mMotions[inMotion].mSpeed.mRead) return false;
    EdlSpeed& speed = mMotions[inMotion].mSpeed;
    std::string digits = UIntText(inUnits);
    // At least one digit must be left before the point: with one decimal, 5 becomes "05", then "0"
    // and "5", and over "048.0" it is written "000.5".
    if (digits.size() < speed.mDecimals + 1) digits.insert(0, speed.mDecimals + 1 - digits.size(), '0');
    std::string whole = digits.substr(0, digits.size() - speed.mDecimals);
    if (whole.size() < speed.mWholeDigits) whole.insert(0, speed.mWholeDigits - whole.size(), '0');
    std::string text;
    if (speed.mSign != 0) text += speed.mSign;
    text += whole;
    // A point is written with at least one decimal.
    if (speed.mDecimals != 0) {
        text += '.';
        text += digits.substr(digits.size() - speed.mDecimals);
    }
    speed.mUnits = inUnits;
    Replace(speed.mSpan, std::move(text));
    return true;
}

// Changes the wording of this one line. The timecodes after it are not touched, and each needs its
// own setter call to follow the new mode.
bool EdlList::SetFrameCodeMode(std::size_t inFrameCodeMode, bool inDropFrame) {
    if (inFrameCodeMode >= mFrameCodeModes.size()) return false;
    EdlFrameCodeMode& fcm = mFrameCodeModes[inFrameCodeMode];
    const std::string_view original = std::string_view(mText).substr(fcm.mValue.mOffset, fcm.mValue.mSize);
    // One small letter in the value as read is enough for small letters throughout: over "Drop
    // Frame" the new text is "non-drop frame".
    const bool lower = std::any_of(original.begin(), original.end(), [](char c) { return c >= 'a' && c <= 'z'; });
    const std::string_view text = inDropFrame ? "DROP FRAME" : "NON-DROP FRAME";
    fcm.mRead = true;
    fcm.mDropFrame = inDropFrame;
    Replace(fcm.mValue, lower ? ToLowerAscii(text) : std::string(text));
    return true;
}

// Adds to ioText without clearing it. The edits must be in order and must not overlap, or the
// distance to the next one would wrap below zero. With no edits the text comes out byte for byte,
// line ends and byte order mark included.
void EdlList::WriteTo(std::string& ioText) const {
    std::size_t offset = 0;
    for (const Edit& edit : mEdits) {
        ioText.append(mText, offset, edit.mOffset - offset);
        ioText += edit.mText;
        offset = edit.mOffset + edit.mSize;
    }
    ioText.append(mText, offset, std::string::npos);
}

std::string EdlList::Write() const {
    std::string text;
    WriteTo(text);
    return text;
}

}  // namespace vemtari::conform
