// The names the command line uses for time modes, rates, sizes and FourCCs.
#include <vemtari/conform/ModeNames.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <iterator>
#include <limits>
#include <vector>

#include <boost/config.hpp>

#include <vemtari/conform/BinaryForms.h>
#include <vemtari/conform/Errors.h>
#include <vemtari/conform/Strings.h>
#include <vemtari/conform/TimeText.h>
#include <vemtari/conform/TimelineForms.h>
#include <vemtari/TimeText.h>

namespace vemtari::conform {
namespace {

using Int128 = boost::int128_type;

// Other spellings users write for the names of ModeRows(). Spellings of a rate with or
// without "fps", "df" or "ndf" ("25fps", "2997df", "25.0") are read by rule instead
// (ModeAtRate).
struct Alias {
    // Compared with text already in lower case, so an alias in capitals would not match.
    std::string_view mAlias;
    // Must be the name of a row, not another alias: Unalias looks up once, and ParseTimeMode uses
    // the row of a suggested alias without testing for null.
    std::string_view mName;
};
constexpr Alias kModeAliases[] = {
    {"frame", "frames"},    {"sample", "samples"}, {"milliseconds", "ms"}, {"millis", "ms"},  {"s", "seconds"},
    {"sec", "seconds"},     {"secs", "seconds"},   {"second", "seconds"},  {"tick", "ticks"}, {"feet35mm", "feet35"},
    {"feet16mm", "feet16"}, {"35mm", "feet35"},    {"16mm", "feet16"},
};

constexpr std::string_view kSecondsName = "seconds";
constexpr std::string_view kTicksName = "ticks";
constexpr std::string_view kRationalName = "rational";
constexpr std::string_view kOtioName = "otio";
constexpr std::string_view kFcp7Name = "fcp7";

// A frame count of the interchange JSON is a double, exact to 2^53: a rate of at least
// this many ticks a frame keeps every frame of 64-bit ticks within it.
constexpr std::int64_t kOtioShortestFrame = std::numeric_limits<std::int64_t>::max() / (std::int64_t{1} << 53) + 1;

// Built on the first call and not changed afterwards. Pointers to its rows are handed out and kept
// in TimeMode::mRow, so the vector must not grow or be rebuilt later.
const std::vector<ModeRow>& Rows() {
    static const std::vector<ModeRow> sRows = [] {
        std::vector<ModeRow> rows;
        // Each row keeps the address of its format, so TimecodeFormats() has to refer to storage
        // that lasts as long as this table.
        for (const TimecodeFormat& format : TimecodeFormats())
            rows.push_back({format.mName, ModeKind::Timecode, &format});
        // From here on the rows have no format. Code that follows mFormat must look at mKind
        // first.
        rows.push_back({kSecondsName, ModeKind::Seconds, nullptr});
        rows.push_back({kTicksName, ModeKind::Ticks, nullptr});
        rows.push_back({kRationalName, ModeKind::Rational, nullptr});
        rows.push_back({kOtioName, ModeKind::Otio, nullptr});
        rows.push_back({kFcp7Name, ModeKind::Fcp7, nullptr});
        return rows;
    }();
    return sRows;
}

// The result views either the alias table or inName itself, so the text behind inName has to
// outlive it.
std::string_view Unalias(std::string_view inName) {
    for (const Alias& alias : kModeAliases) {
        if (alias.mAlias == inName) return alias.mName;
    }
    return inName;
}

// Matches exactly, without folding case or resolving aliases; callers do both beforehand. nullptr
// means there is no such row.
const ModeRow* FindModeRow(std::string_view inName) {
    for (const ModeRow& row : Rows()) {
        if (row.mName == inName) return &row;
    }
    return nullptr;
}

// A row of the table that counts timecode in a rate of its own (milliseconds aside).
bool IsRateRow(const ModeRow& inRow) {
    // The kind is tested first because mFormat is null in rows of other kinds, and the last test
    // follows that pointer.
    return inRow.mKind == ModeKind::Timecode && !inRow.TakesRate() && !inRow.IsMilliseconds() &&
           inRow.mFormat->mForm == TimecodeForm::kTimecode;
}

// The rows with a drop-frame or non-drop timecode at inRate.
std::vector<const ModeRow*> RowsAt(FrameRate inRate) {
    std::vector<const ModeRow*> rows;
    for (const ModeRow& row : Rows()) {
        // Rates are compared exactly, in ticks per frame, so 30 does not find the rows of
        // 30000/1001. A rate with both countings yields more than one row.
        if (IsRateRow(row) && row.mFormat->GetFrameRate() == inRate) rows.push_back(&row);
    }
    return rows;
}

std::string WithoutDots(std::string_view inText) {
    std::string text;
    for (const char c : inText) {
        if (c != '.') text += c;
    }
    return text;
}

// A production rate written without its decimal point ("2997", "23976", "2398"): its
// name, or its name rounded to two decimals, without the point.
std::optional<FrameRate> DotlessRate(std::string_view inText) {
    // Text with a point, a sign or a unit is left to ParseRate.
    if (inText.empty() || inText.find_first_not_of("0123456789") != std::string_view::npos) return std::nullopt;
    for (const FrameRate rate : TableRates()) {
        const std::string name = RateName(rate);
        // Whole rates are skipped, so "25" is not matched here; ParseRate reads it as it stands.
        if (name.find('.') == std::string::npos) continue;
        std::string rounded = name;
        // More than three characters from the point on means more than two decimals. "23.976" has
        // four and is rounded; "29.97" has three, and its name already is its rounded form.
        if (const std::size_t point = name.find('.'); name.size() - point > 3) {
            // 23.976 -> 23.98: hundredths of a frame a second, rounded half up.
            const std::int64_t ticks = rate.GetTicksPerFrame();
            const Int128 hundredths =
                (static_cast<Int128>(kTicksPerSecond) * 200 + ticks) / (2 * static_cast<Int128>(ticks));
            // Hundredths written as an integer have no point to remove. For 23.976 a frame has
            // 10594584000 ticks, and 50813794584000 / 21189168000 gives 2398.
            rounded = IntText(static_cast<std::int64_t>(hundredths));
        }
        if (WithoutDots(name) == inText || WithoutDots(rounded) == inText) return rate;
    }
    return std::nullopt;
}

// Joins as "a, b and c", with inLast before the final name. Two names get no comma, a single one
// stands alone and an empty list gives an empty string.
std::string RateNames(ListView<FrameRate> inRates, std::string_view inLast = "and") {
    std::string names;
    for (std::size_t i = 0; i < inRates.size(); ++i) {
        if (i != 0) {
            if (i + 1 == inRates.size()) {
                names += ' ';
                names += inLast;
                names += ' ';
            } else {
                names += ", ";
            }
        }
        names += RateName(inRates[i]);
    }
    return names;
}

std::string DropFrameNames() {
    std::string names;
    std::vector<std::string_view> list;
    for (const ModeRow& row : Rows()) {
        // Taken from the table, so a drop-frame format added there shows up in the messages
        // without a change here.
        if (IsRateRow(row) && row.mFormat->IsDropFrame()) list.push_back(row.mName);
    }
    for (std::size_t i = 0; i < list.size(); ++i) {
        if (i != 0) names += i + 1 == list.size() ? " or " : ", ";
        names += list[i];
    }
    return names;
}

// A mode named by its rate ("25", "25.0", "25fps", "2997df", "23.98"): the timecode row
// at that rate, drop-frame or not as the name says. nullptr when inName is no rate;
// UsageError when the rate has no such timecode.
const ModeRow* ModeAtRate(std::string_view inName, std::string_view inText, const std::string& inOption,
                          const std::string& inCommand) {
    std::string_view name = inName;
    enum class Drop { kAny, kDrop, kNonDrop } drop = Drop::kAny;
    // "ndf" has to be tested before "df", which it also ends with; the other way round "2997ndf"
    // would leave "2997n".
    if (name.ends_with("ndf")) {
        drop = Drop::kNonDrop;
        name.remove_suffix(3);
    } else if (name.ends_with("df")) {
        drop = Drop::kDrop;
        name.remove_suffix(2);
    }
    // The unit comes off after the drop-frame suffix, so "29.97fpsdf" is understood while
    // "29.97dffps" is not.
    if (name.ends_with("fps")) name.remove_suffix(3);
    // A bare "df" or "fps" names no rate, and the caller reports an unknown mode.
    if (name.empty()) return nullptr;
    // Tried before ParseRate, which would take "2997" for 2997 frames a second.
    std::optional<FrameRate> rate = DotlessRate(name);
    if (!rate) {
        std::string error;
        const std::optional<ParsedRate> parsed = ParseRate(name, error);
        // The reason in error is dropped, because the caller words its own message for a name that
        // is neither a mode nor a rate.
        if (!parsed) return nullptr;
        rate = parsed->mRate;
    }
    const std::string rateName = RateName(*rate);
    const std::vector<const ModeRow*> rows = RowsAt(*rate);
    const ModeRow* dropRow = nullptr;
    const ModeRow* nonDropRow = nullptr;
    // The conditional picks which of the two pointers is assigned, sorting the rows at this rate
    // into drop-frame and non-drop. Either may stay null.
    for (const ModeRow* row : rows) (row->mFormat->IsDropFrame() ? dropRow : nonDropRow) = row;
    if (drop == Drop::kDrop && dropRow == nullptr) {
        // Drop-frame at the nominal rate ("30df") is the 1000/1001 rate's.
        const double value = rate->GetValue();
        // Looks for a drop-frame row whose labels per second lie within half a label of the rate
        // asked for. "30df" thus leads to a row that labels 30 a second, while "25df" is too far
        // from it and gets the general message below. A rate with no timecode at all gives no
        // suggestion.
        for (const ModeRow& row : Rows()) {
            if (IsRateRow(row) && row.mFormat->IsDropFrame() &&
                std::abs(static_cast<double>(row.mFormat->mLabelsPerSecond) - value) < 0.5 && !rows.empty()) {
                std::string message = Quote(inText);
                message += " for ";
                message += inOption;
                message += ": ";
                message += rateName;
                message += " fps timecode has no drop-frame; did you mean ";
                message += row.mName;
                message += '?';
                throw UsageError(message, inCommand);
            }
        }
        throw UsageError(Quote(inText) + " for " + inOption + ": " + rateName +
                             " fps timecode has no drop-frame (drop-frame timecode is " + DropFrameNames() + ")" +
                             (nonDropRow != nullptr ? "; write " + std::string(nonDropRow->mName) : std::string()),
                         inCommand);
    }
    // dropRow is not null here, since the block above throws whenever drop-frame was asked for and
    // the rate has none.
    if (drop == Drop::kDrop) return dropRow;
    // An explicit "ndf" is accepted even where the rate has no drop-frame row to tell it from, so
    // "25ndf" names the same row as "25".
    if (drop == Drop::kNonDrop && nonDropRow != nullptr) return nonDropRow;
    // A bare rate with both countings is refused rather than settled by a default, because the two
    // label the same frames differently.
    if (dropRow != nullptr && nonDropRow != nullptr) {
        throw UsageError(Quote(inText) + " for " + inOption + " can be drop-frame or not: write " +
                             std::string(dropRow->mName) + " or " + std::string(nonDropRow->mName),
                         inCommand);
    }
    if (nonDropRow != nullptr) return nonDropRow;
    // Reached when the rate has no row that fits what was asked for. A plain frame count works at
    // such a rate, hence the suggestion of frames@.
    throw UsageError(Quote(inText) + " for " + inOption +
                         " is a rate without a timecode mode of its own (timecode runs at " + RateNames(TableRates()) +
                         " fps); to count frames at it write frames@" + rateName,
                     inCommand);
}

// Stricter than std::from_chars, which would also accept a leading minus for a signed type.
bool IsDecimalDigits(std::string_view inText) {
    return !inText.empty() && inText.find_first_not_of("0123456789") == std::string_view::npos;
}

// The rate names of TableRates() that have a timebase with ntsc: "23.976, 29.97, ...".
std::string NtscRateNames() {
    // Keeps the order of TableRates(), slowest first, and leaves out rates that Fcp7RateOf cannot
    // express or gives without ntsc.
    std::vector<FrameRate> rates;
    for (const FrameRate rate : TableRates()) {
        if (const std::optional<Fcp7Rate> fcp7 = Fcp7RateOf(rate); fcp7 && fcp7->mNtsc) rates.push_back(rate);
    }
    return RateNames(rates, "or");
}

// A timeline form at the rate after its "@" (none for rational alone): the mode, or
// UsageError saying what the rate lacks.
TimeMode TimelineMode(const ModeRow& inRow, std::string_view inText, std::string_view inRateText, bool inHasRate,
                      const std::string& inOption, const std::string& inCommand) {
    const std::string name(inRow.mName);
    // kFrameRate_Zero stands for no rate. Only rational without an "@" gets this far with none;
    // "rational@" has the sign but no rate and is refused just below.
    if (!inHasRate && inRow.mKind == ModeKind::Rational) return MakeTimeMode(inRow, kFrameRate_Zero);
    if (inRateText.empty()) {
        throw UsageError(Quote(inText) + " for " + inOption + " needs the rate it counts in, e.g. " + name +
                             (inRow.mKind == ModeKind::Fcp7 ? "@25 or fcp7@30ntsc" : "@25"),
                         inCommand);
    }
    // "30ntsc" is not a rate that ParseRate reads. The last four characters are cut off and the
    // timebase 30 is looked up together with the ntsc flag.
    if (inRow.mKind == ModeKind::Fcp7 && inRateText.ends_with("ntsc")) {
        const std::string_view timebase = inRateText.substr(0, inRateText.size() - 4);
        int value = 0;
        const auto read = std::from_chars(timebase.data(), timebase.data() + timebase.size(), value);
        // All three tests are needed: the digits rule out "-30ntsc", and the result of from_chars
        // rules out a bare "ntsc" or a timebase beyond int.
        const bool whole =
            IsDecimalDigits(timebase) && read.ec == std::errc() && read.ptr == timebase.data() + timebase.size();
        // The lookup runs only on a timebase that was read in full; otherwise the optional stays
        // empty and leads to the same refusal.
        const std::optional<FrameRate> rate = whole ? FrameRateOfFcp7(value, true) : std::nullopt;
        if (!rate) {
            throw UsageError("bad rate in " + Quote(inText) + " for " + inOption + ": " +
                                 (whole ? "a timebase of " + std::string(timebase) + " times 1000/1001 is"
                                        : Quote(timebase) + " is no whole timebase, and so") +
                                 " no production rate; ntsc timebases count " + NtscRateNames() + " fps",
                             inCommand);
        }
        return MakeTimeMode(inRow, *rate);
    }
    std::string error;
    const std::optional<ParsedRate> rate = ParseRate(inRateText, error);
    if (!rate) throw UsageError("bad rate in " + Quote(inText) + " for " + inOption + ": " + error, inCommand);
    // A rate given in frames a second is accepted too, provided that a timebase can express it.
    // MakeTimeMode then names the mode by that timebase.
    if (inRow.mKind == ModeKind::Fcp7 && !Fcp7RateOf(rate->mRate)) {
        throw UsageError("bad rate in " + Quote(inText) + " for " + inOption + ": " + rate->mName +
                             " fps is neither a whole timebase nor one of the ntsc rates (" + NtscRateNames() + ")",
                         inCommand);
    }
    // The bound works out as 1024 ticks: (2^63 - 1) / 2^53 is 1023 in whole numbers, plus 1. With
    // fewer ticks a frame, the count of a long 64-bit time could pass 2^53.
    if (inRow.mKind == ModeKind::Otio && rate->mRate.GetTicksPerFrame() < kOtioShortestFrame) {
        throw UsageError("bad rate in " + Quote(inText) + " for " + inOption + ": at " + rate->mName +
                             " fps a frame count can leave the 2^53 frames that the JSON's doubles hold exactly",
                         inCommand);
    }
    return MakeTimeMode(inRow, rate->mRate);
}

}  // namespace

// A view of the static table, valid for as long as the program runs.
ListView<ModeRow> ModeRows() { return Rows(); }

// Brackets mark what may be left out: rational works without a rate, and fcp7 takes its timebase
// with or without "ntsc". ModeNamesList and the "did you mean" hints append this to the row's
// name.
std::string_view ModeRow::RateSyntax() const {
    switch (mKind) {
        case ModeKind::Rational: return "[@RATE]";
        case ModeKind::Fcp7: return "@TIMEBASE[ntsc]";
        default: return TakesRate() ? "@RATE" : "";
    }
}

std::string ModeRow::Form() const {
    // Kinds without a format must return from this switch, because the next one follows mFormat,
    // which is null for them.
    switch (mKind) {
        case ModeKind::Seconds: return "seconds as a decimal or N/D";
        case ModeKind::Ticks: return "a whole number of ticks";
        case ModeKind::Rational: return "N/Ds or Ns";
        case ModeKind::Otio: return R"({"OTIO_SCHEMA": "RationalTime.1", "rate": R, "value": FRAMES})";
        case ModeKind::Fcp7: return "a frame count";
        case ModeKind::Timecode: break;
    }
    switch (mFormat->mForm) {
        case TimecodeForm::kFrameCount: return "a frame number";
        // The separator is wrapped in a string because adding a bare char to the literal would
        // move a pointer instead of appending.
        case TimecodeForm::kFeetFrames: return "FEET" + std::string(1, mFormat->mLastSeparator) + "FF";
        case TimecodeForm::kTimecode: break;
    }
    const std::string separator(1, mFormat->mSeparator);
    // The last field shows what it counts: "mmm" for milliseconds, "SSSSS" for samples, and
    // otherwise as many "F" as the format's field is wide, so a width of 2 gives "FF".
    std::string last = IsMilliseconds() ? "mmm" : TakesRate() ? "SSSSS" : std::string(mFormat->mLastFieldWidth, 'F');
    return "HH" + separator + "MM" + separator + "SS" + std::string(1, mFormat->mLastSeparator) + last;
}

std::string ModeRow::Words() const {
    // As in Form, the kinds that have no mFormat return before it is followed.
    switch (mKind) {
        case ModeKind::Seconds: return "exact seconds";
        case ModeKind::Ticks: return "ticks (" + IntText(kTicksPerSecond) + " a second)";
        case ModeKind::Rational: return "rational seconds of timeline XML";
        case ModeKind::Otio: return "an OpenTimelineIO RationalTime";
        case ModeKind::Fcp7: return "a frame count of Final Cut Pro 7 XML";
        case ModeKind::Timecode: break;
    }
    const TimecodeFormat& format = *mFormat;
    switch (format.mForm) {
        case TimecodeForm::kFrameCount: return "a frame count";
        case TimecodeForm::kFeetFrames: {
            // The film gauge comes out of the row's own name: "feet35" gives "35 mm film". A name
            // without digits falls back to "film".
            const std::size_t digits = mName.find_first_of("0123456789");
            const std::string film =
                digits == std::string_view::npos ? "film" : std::string(mName.substr(digits)) + " mm film";
            return "feet and frames of " + film + " (" + IntText(format.mFramesPerFoot) + " frames a foot)";
        }
        case TimecodeForm::kTimecode: break;
    }
    if (IsMilliseconds()) return "millisecond timecode";
    // Past the switch only the timecode form is left, and a row of that form that takes a rate
    // counts samples.
    if (TakesRate()) return "audio sample timecode";
    const FrameRate rate = format.GetFrameRate();
    std::string words = RateName(rate) + " fps ";
    if (format.IsDropFrame()) {
        words += "drop-frame ";
    } else if (RowsAt(rate).size() > 1) {
        // "non-drop-frame" is said only where the rate has a second row to be told from, so a rate
        // with a single counting reads simply as "25 fps timecode".
        words += "non-drop-frame ";
    }
    return words + "timecode";
}

std::string TimeMode::Describe() const {
    // Needs a mode with a row, such as MakeTimeMode returns; mRow is followed without a test.
    std::string text = mRow->Words();
    // The rate is added only for rows that take one. Rows with a rate of their own already name it
    // in Words().
    if (mRow->TakesRate() && mFrameRate != kFrameRate_Zero) {
        text += " at ";
        text += RateName(mFrameRate);
        text += mRow->IsSamples() ? " Hz" : " fps";
    }
    // A binary form goes in front of the words of the mode it carries, whose row is still in mRow.
    if (mBinary) text = std::string(mBinary->Title()) + " of " + text;
    return text + " (" + mName + ")";
}

std::string TimeMode::Example() const {
    // One hour of real time, 914457600000000 ticks. The timecode case at the end replaces it by
    // the hour the labels show.
    const TickTime hour = TickTime::TicksToTime(3600 * kTicksPerSecond);
    switch (mRow->mKind) {
        case ModeKind::Seconds: return "3600";
        case ModeKind::Ticks: return IntText(hour.GetTicks());
        case ModeKind::Rational:
        case ModeKind::Otio:
        case ModeKind::Fcp7: {
            // The start of the frame an hour falls in, which the mode reads back.
            TickTime time = hour;
            // At 30000/1001 fps an hour falls in frame 107892, and the example uses the start of
            // that frame. Rational seconds without a rate keep the exact hour.
            if (CountsInRate()) time = TickTime(hour.ToFrame64(mFrameRate), mFrameRate);
            return WriteTime(time, *this, 0);
        }
        case ModeKind::Timecode: break;
    }
    // Timecode labels its first hour as 01:00:00:00, which at the 1000/1001 rates is not
    // quite an hour.
    TickTime time = hour;
    // Non-drop timecode with 30 labels a second needs 108000 frames to reach its first hour, which
    // at 30000/1001 fps takes 3603.6 seconds. Formats without a count of labels per day give 0 and
    // keep the real hour.
    if (const std::int64_t labelsPerHour = mFormat.LabelsPerDay() / 24; labelsPerHour != 0)
        time = TickTime::TicksToTime(labelsPerHour * mFormat.mTicksPerFrame);
    char text[kTimecodeTextCapacity];
    const TimecodeWriteResult written = WriteTimecode(time, mFormat, 0, text, sizeof text);
    // A refused write gives an empty string; the buffer is not read then.
    return std::string(text, written ? written.mSize : 0);
}

// Keeps a pointer to inRow, so the row must outlive the mode, as those of ModeRows() do. The name
// is rebuilt from the row and rate, so different spellings of one mode end up with the same mName.
TimeMode MakeTimeMode(const ModeRow& inRow, FrameRate inFrameRate) {
    TimeMode timeMode;
    timeMode.mRow = &inRow;
    timeMode.mName = inRow.mName;
    if (inRow.IsTimelineForm()) {
        timeMode.mFrameRate = inFrameRate;
        // Without a rate the name gets no "@", and mFrameRate stays zero as the mark of that.
        if (inFrameRate == kFrameRate_Zero) return timeMode;
        timeMode.mName += '@';
        const std::optional<Fcp7Rate> fcp7 = Fcp7RateOf(inFrameRate);
        // An fcp7 mode is named by its timebase, so one given as a rate in frames a second still
        // comes out in the form "fcp7@30ntsc".
        if (inRow.mKind == ModeKind::Fcp7 && fcp7)
            timeMode.mName += IntText(fcp7->mTimebase) + (fcp7->mNtsc ? "ntsc" : "");
        else
            timeMode.mName += RateName(inFrameRate);
        return timeMode;
    }
    // Seconds and ticks need neither rate nor format, so both keep their defaults.
    if (inRow.mKind != ModeKind::Timecode) return timeMode;
    if (inRow.TakesRate()) {
        timeMode.mFrameRate = inFrameRate;
        // The row's format is only a pattern here; AtRate gives the one that counts at the chosen
        // rate, and the table itself stays unchanged.
        timeMode.mFormat = AtRate(*inRow.mFormat, inFrameRate);
        timeMode.mName += '@';
        timeMode.mName += RateName(inFrameRate);
    } else {
        // A format with its own rate overrules inFrameRate, which is why callers can pass
        // kFrameRate_Zero for such rows.
        timeMode.mFrameRate = inRow.mFormat->GetFrameRate();
        timeMode.mFormat = *inRow.mFormat;
    }
    return timeMode;
}

std::optional<TimeMode> DropFrameCounterpart(const TimeMode& inMode) {
    // The null test comes first because the later ones follow mRow. Modes that take a rate and
    // binary forms have no counterpart in the table.
    if (inMode.mRow == nullptr || !inMode.IsTimecode() || inMode.mRow->TakesRate() || inMode.mBinary)
        return std::nullopt;
    for (const ModeRow* row : RowsAt(inMode.mFrameRate)) {
        // The first row at the same rate with the opposite drop-frame flag is the counterpart. A
        // rate with a single counting has no such row and gives nullopt.
        if (row->mFormat->IsDropFrame() != inMode.mFormat.IsDropFrame()) return MakeTimeMode(*row, inMode.mFrameRate);
    }
    return std::nullopt;
}

std::string ModeNamesList() {
    std::string names;
    const ListView<ModeRow> rows = ModeRows();
    for (std::size_t i = 0; i < rows.size(); ++i) {
        if (i != 0) names += i + 1 == rows.size() ? " or " : ", ";
        names += rows[i].mName;
        names += rows[i].RateSyntax();
    }
    return names;
}

// Throws UsageError for whatever it cannot read, so a mode that is returned has its row set.
// inOption and inCommand serve only the wording and context of those errors.
TimeMode ParseTimeMode(std::string_view inText, std::string_view inOption, std::string_view inCommand) {
    const std::string command(inCommand);
    const std::string option(inOption);
    // Owns the characters that text, name and rateText view, so it has to live until the function
    // returns. Messages quote inText instead, keeping the user's own spelling.
    const std::string lowered = ToLowerAscii(Trim(inText));
    std::string_view text = lowered;

    // "FORM:MODE": the values of MODE, a timecode mode with frames, as binary timecode.
    if (const std::size_t colon = text.find(':'); colon != std::string_view::npos && colon < text.find('@')) {
        // Only a colon before the "@" marks a form. When there is no "@", find returns npos, which
        // is greater than any position, so the colon still counts.
        const std::string_view prefix = text.substr(0, colon);
        const BinaryTimecodeLayout* layout = FindBinaryTimecodeLayout(prefix);
        if (layout == nullptr) {
            throw UsageError("unknown form " + Quote(prefix) + " in " + Quote(inText) + " for " + option +
                                 "; the forms are " + BinaryFormNames(),
                             command, "vemtari modes");
        }
        // A mode that labels no frames is refused as such before its own rules ask for a rate.
        const std::string_view inner = text.substr(colon + 1);
        const ModeRow* innerRow = FindModeRow(Unalias(inner.substr(0, inner.find('@'))));
        if (innerRow != nullptr && (innerRow->mKind != ModeKind::Timecode || innerRow->TakesRate()))
            MakeBinaryForm(*layout, nullptr, inner, inText, inOption, inCommand);
        // The part after the colon is a full mode with its own aliases and rate, so it goes
        // through this same function. That may itself return a binary mode, which the next
        // statement then refuses.
        TimeMode mode = ParseTimeMode(inner, inOption, inCommand);
        // A null format tells MakeBinaryForm that the inner mode has no timecode to pack, either
        // because it is binary already or because it is not timecode.
        mode.mBinary = MakeBinaryForm(*layout, mode.mBinary || !mode.IsTimecode() ? nullptr : &mode.mFormat, mode.mName,
                                      inText, inOption, inCommand);
        // The mode keeps the row, rate and format of the inner mode and takes over only the name
        // of the binary form.
        mode.mName = mode.mBinary->mName;
        return mode;
    }

    const std::size_t at = text.find('@');
    const std::string_view name = Unalias(text.substr(0, at));
    // Kept apart from whether rateText is empty: "frames@" has the sign but no rate and is told
    // that it needs one.
    const bool hasRate = at != std::string_view::npos;
    const std::string_view rateText = hasRate ? text.substr(at + 1) : std::string_view();

    const ModeRow* row = FindModeRow(name);
    // Names in the table win over the reading by rate. Text with an "@" is not tried as a rate,
    // since its first part has to be a mode's name.
    if (row == nullptr && !hasRate) row = ModeAtRate(name, inText, option, command);
    if (row == nullptr) {
        std::string message = "unknown mode " + Quote(inText) + " for " + option;
        std::vector<std::string_view> names;
        for (const ModeRow& candidate : ModeRows()) names.push_back(candidate.mName);
        // Aliases take part in the search for a near miss, but the hint shows the row's own name,
        // found by resolving the alias again.
        for (const Alias& alias : kModeAliases) names.push_back(alias.mAlias);
        if (const std::string_view hint = ClosestMatch(name, names); !hint.empty()) {
            const ModeRow* hinted = FindModeRow(Unalias(hint));
            message += "; did you mean " + std::string(hinted->mName) + std::string(hinted->RateSyntax()) + "?";
        } else {
            message += "; expected " + ModeNamesList();
        }
        throw UsageError(message, command, "vemtari modes");
    }

    // Timeline forms have rate rules of their own, with an optional rate for rational and
    // timebases for fcp7, so they branch off before the general check.
    if (row->IsTimelineForm()) return TimelineMode(*row, inText, rateText, hasRate, option, command);
    TimeMode mode;
    if (!row->TakesRate()) {
        // A rate is refused rather than ignored, so that "25@30" is not quietly read as 25.
        if (hasRate) {
            throw UsageError(Quote(inText) + " for " + option + ": " + std::string(row->mName) +
                                 (row->mKind == ModeKind::Timecode ? " counts in its own rate" : " counts no frames") +
                                 " and takes no @RATE",
                             command);
        }
        mode = MakeTimeMode(*row, kFrameRate_Zero);
    } else {
        // Of the rows that take a rate, those of the timecode form count samples; the others count
        // frames or feet. The flag picks the example rate and the check below.
        const bool samples = row->mFormat->mForm == TimecodeForm::kTimecode;
        if (rateText.empty()) {
            throw UsageError(Quote(inText) + " for " + option + " needs the rate it counts in, e.g. " +
                                 std::string(row->mName) + (samples ? "@48000" : "@25"),
                             command);
        }
        std::string error;
        const std::optional<ParsedRate> rate = ParseRate(rateText, error);
        if (!rate) throw UsageError("bad rate in " + Quote(inText) + " for " + option + ": " + error, command);
        // The rate is a whole number of samples a second when the ticks of one sample divide a
        // second evenly. At 48000 a sample has 5292000 ticks and nothing remains; 30000/1001
        // leaves a remainder and is refused.
        if (samples && kTicksPerSecond % rate->mRate.GetTicksPerFrame() != 0) {
            throw UsageError("bad rate in " + Quote(inText) + " for " + option +
                                 ": audio samples need a whole number of samples a second, such as 48000",
                             command);
        }
        mode = MakeTimeMode(*row, rate->mRate);
    }
    return mode;
}

// Wraps ParseTimeMode for callers that must not see exceptions: a name that fails to parse, or
// parses to something other than timecode text, becomes nullopt. outWhy may be null, and is
// written only when nullopt is returned.
std::optional<TimecodeFormat> FindTimecodeFormatNamed(std::string_view inName, std::string* outWhy) noexcept {
    try {
        const TimeMode mode = ParseTimeMode(inName, "the name", {});
        if (mode.IsTimecode() && !mode.mBinary) return mode.mFormat;
        if (outWhy != nullptr) {
            *outWhy = Quote(inName) + " names " + (mode.mBinary ? "binary timecode" : mode.mRow->Words()) +
                      ", not timecode text";
        }
    } catch (const std::exception& error) {
        if (outWhy != nullptr) {
            // Copying the message can itself throw, and an exception leaving this noexcept
            // function would end the program.
            try {
                *outWhy = error.what();
            } catch (...) {  // no memory for the reason: nullopt says enough
            }
        }
    }
    return std::nullopt;
}

ListView<FrameRate> TableRates() {
    // Computed once from Rows(). Nothing called while this is being built may call TableRates() in
    // turn, because re-entering the initialisation of a static is undefined.
    static const std::vector<FrameRate> sRates = [] {
        std::vector<FrameRate> rates;
        for (const ModeRow& row : Rows()) {
            if (!IsRateRow(row)) continue;
            const FrameRate rate = row.mFormat->GetFrameRate();
            // Drop-frame and non-drop rows share a rate, so it is added only the first time it is
            // met.
            if (std::find(rates.begin(), rates.end(), rate) == rates.end()) rates.push_back(rate);
        }
        // More ticks a frame means a slower rate, so falling ticks list the rates from slowest to
        // fastest. Messages that list the rates show them in this order.
        std::sort(rates.begin(), rates.end(),
                  [](FrameRate inA, FrameRate inB) { return inA.GetTicksPerFrame() > inB.GetTicksPerFrame(); });
        return rates;
    }();
    return sRates;
}

std::optional<ParsedRate> ParseRate(std::string_view inText, std::string& outError) {
    const std::string lowered = ToLowerAscii(Trim(inText));
    std::string_view text = lowered;
    // The length test leaves a bare "fps" as it is, to be refused as no rate, instead of reducing
    // it to an empty text.
    if (text.size() > 3 && text.ends_with("fps")) text.remove_suffix(3);
    // Names come first so that "29.97" means 30000/1001. Read as a decimal it would be 2997/100,
    // which is not a whole number of ticks per frame.
    for (const FrameRate rate : TableRates()) {
        if (RateName(rate) == text) return ParsedRate{rate, std::string(text)};
    }

    // ParseSeconds is used for the notation it reads, a decimal or N/D; the value here is frames a
    // second.
    const std::optional<RatioTime> value = ParseSeconds(text);
    if (!value) {
        outError = Quote(inText) + " is not a rate; expected frames a second such as 25, 29.97 or 30000/1001";
        return std::nullopt;
    }
    // Has to come before the divisions below, which would divide by the numerator of a zero rate.
    if (*value <= 0) {
        outError = "a rate must be above zero, not " + Quote(inText);
        return std::nullopt;
    }
    // Ticks per frame: 254016000000 / value, exact, or the production rate it stands for.
    const Int128 product = static_cast<Int128>(kTicksPerSecond) * value->denominator();
    // For 30000/1001 this is 254016000000 * 1001 / 30000 = 8475667200 with nothing left over. The
    // product needs 128 bits, because a denominator above about 36 million takes it past 64.
    const Int128 ticksPerFrame = product / value->numerator();
    if (product % value->numerator() == 0) {
        // A rate such as 1/40000000 divides evenly but has more ticks a frame than 64 bits hold.
        if (ticksPerFrame >= INT64_MAX) {
            outError = Quote(inText) + " frames a second is too slow to count in ticks";
            return std::nullopt;
        }
        const FrameRate rate = FrameRate::Create(static_cast<std::int64_t>(ticksPerFrame));
        // The name is made from the rate and not from the text, so "25.0" comes back as "25".
        return ParsedRate{rate, RateName(rate)};
    }
    const NearestFrameRateResult nearest = NearestFrameRate(value->numerator(), value->denominator());
    if (nearest.mFound) return ParsedRate{nearest.mRate, RateName(nearest.mRate)};
    outError = Quote(inText) + " frames a second is not a whole number of ticks per frame";
    // With two production rates equally near, neither is chosen and both are named, so the user
    // has to decide.
    if (nearest.mCandidateCount >= 2) {
        outError += ", and it is as near " + RateName(nearest.mCandidates[0]) + " as " +
                    RateName(nearest.mCandidates[1]) + ": write the one you mean";
    } else if (const std::optional<FrameRate> dotless = DotlessRate(text); dotless && IsDecimalDigits(text)) {
        // "2997" is only suggested as 29.97 here, while ModeAtRate takes it as that rate: after an
        // "@" a large whole number can be meant literally, as in 48000.
        outError += "; did you mean " + RateName(*dotless) + "?";
    } else {
        outError += ", nor near a production rate (" + RateNames(TableRates()) +
                    "); write a rate of whole ticks such as 12.5 or 30000/1001";
    }
    return std::nullopt;
}

// Ticks a second over ticks a frame gives the rate without rounding. The test in front keeps a
// zero or negative count out of the denominator.
std::string ExactRateText(FrameRate inRate) {
    if (inRate == kFrameRate_Zero || inRate.GetTicksPerFrame() <= 0) return "0";
    return RationalText(RatioTime(kTicksPerSecond, inRate.GetTicksPerFrame()));
}

std::string RateName(FrameRate inRate) {
    const std::int64_t ticks = inRate.GetTicksPerFrame();
    if (inRate == kFrameRate_Zero || ticks <= 0) return "0";
    // Thousandths of a frame a second, exact: a whole number or a short decimal.
    const Int128 thousandths = static_cast<Int128>(kTicksPerSecond) * 1000;
    // Stays negative when the rate has no short name, which sends it to ExactRateText below.
    Int128 shown = -1;
    // Covers rates with at most three decimals: 25 gives 25000 and 12.5 gives 12500.
    if (thousandths % ticks == 0) {
        shown = thousandths / ticks;
    } else if ((static_cast<Int128>(kTicksPerSecond) * 1001) % (static_cast<Int128>(ticks) * 1000) == 0) {
        // n x 1000/1001 frames a second, to three decimals: 29.97, 23.976, 119.88.
        shown = (thousandths * 2 + ticks) / (2 * static_cast<Int128>(ticks));
    }
    // The remaining rates are written as an exact fraction, since a rounded decimal would pass for
    // a different rate.
    if (shown < 0 || shown > INT64_MAX) return ExactRateText(inRate);
    const auto value = static_cast<std::int64_t>(shown);
    std::string text = IntText(value / 1000);
    // Skipped for whole rates, so "25" gets no point. It also guarantees a digit other than zero
    // for the trimming below to stop at.
    if (const std::int64_t fraction = value % 1000; fraction != 0) {
        std::string digits = IntText(fraction);
        // IntText drops leading zeros, so they are put back before trailing ones are cut: a
        // fraction of 50 thousandths becomes "050" and then "05", where without the padding it
        // would read as ".5".
        digits.insert(0, 3 - digits.size(), '0');
        digits.erase(digits.find_last_not_of('0') + 1);
        text += '.';
        text += digits;
    }
    return text;
}

FrameSize ParseFrameSize(std::string_view inText, std::string_view inOption, std::string_view inCommand) {
    const std::string_view text = Trim(inText);
    const std::size_t x = text.find_first_of("xX");
    const auto side = [](std::string_view inDigits, std::int32_t& outValue) {
        // from_chars takes a minus sign, so the first character must be a digit. An empty side, as
        // in "x1080", is refused here too.
        if (inDigits.empty() || inDigits[0] < '0' || inDigits[0] > '9') return false;
        const auto result = std::from_chars(inDigits.data(), inDigits.data() + inDigits.size(), outValue);
        // The whole side must be used up, which refuses "1920 x 1080" for its blanks and
        // "1920x1080x2" for its second x. A number beyond 32 bits fails through ec.
        return result.ec == std::errc() && result.ptr == inDigits.data() + inDigits.size();
    };
    FrameSize size{0, 0};
    // The search result is tested first: with npos, x + 1 would wrap to 0 and take the whole text
    // as the height.
    if (x == std::string_view::npos || !side(text.substr(0, x), size.mWidth) ||
        !side(text.substr(x + 1), size.mHeight)) {
        throw UsageError("bad size " + Quote(inText) + " for " + std::string(inOption) +
                             ": expected WIDTHxHEIGHT in pixels, e.g. 1920x1080",
                         std::string(inCommand));
    }
    // A well-formed size out of range gets a message of its own, so "0x1080" is told the limits
    // and not the syntax.
    if (size.mWidth < 1 || size.mHeight < 1 || size.mWidth > kFrameSize_Max || size.mHeight > kFrameSize_Max) {
        throw UsageError("bad size " + Quote(inText) + " for " + std::string(inOption) +
                             ": width and height must be 1 to " + IntText(kFrameSize_Max) + " pixels",
                         std::string(inCommand));
    }
    return size;
}

std::optional<std::uint32_t> ParseFourCC(std::string_view inText) {
    // The text is taken as it stands, neither trimmed nor folded in case, since blanks and case
    // are part of a code.
    if (inText.size() != 4) return std::nullopt;
    std::uint32_t code = 0;
    for (std::size_t i = 0; i < 4; ++i) {
        // Through unsigned char a byte above 0x7F stays positive, so the range test and the shift
        // see its true value.
        const auto byte = static_cast<unsigned char>(inText[i]);
        if (byte < 0x20 || byte > 0x7E) return std::nullopt;
        // The first character goes into the lowest byte: "avc1" becomes 0x31637661.
        code |= static_cast<std::uint32_t>(byte) << (8 * i);
    }
    return code;
}

std::string FourCCText(std::uint32_t inFourCC) {
    std::string text(4, '?');
    for (std::size_t i = 0; i < 4; ++i) {
        // Takes the bytes from the lowest up, the order in which ParseFourCC stores them.
        const auto byte = static_cast<unsigned char>((inFourCC >> (8 * i)) & 0xFF);
        if (byte >= 0x20 && byte <= 0x7E) text[i] = static_cast<char>(byte);
    }
    return text;
}

}  // namespace vemtari::conform
