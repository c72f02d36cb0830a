// The names the command line uses for display modes, rates, sizes and FourCCs.
#include "Names.h"

#include <array>
#include <charconv>
#include <cmath>
#include <iterator>
#include <vector>

#include <boost/config.hpp>

#include "Errors.h"
#include "Text.h"
#include "TimeValues.h"

namespace vemtari::cli {
namespace {

using Int128 = boost::int128_type;

// Frame labels in 24 hours of drop-frame timecode: 24 hours of 107892 (29.97) or 215784
// (59.94) frames.
constexpr std::int64_t kDropFrameLabelsPerDay2997 = 24 * 107892;
// Drop-frame skips labels at the start of each minute except every tenth, so 54 minutes of an hour
// lose some. At 59.94 that is 216000 - 54 * 4 = 215784 labels an hour, at 29.97 it is 108000 - 54
// * 2 = 107892.
constexpr std::int64_t kDropFrameLabelsPerDay5994 = 24 * 215784;
// Multiplied by the nominal rate, not the real one. 29.97ndf counts 30 labels in a timecode
// second, so its day is 86400 * 30 = 2592000 labels, although those frames last 86486.4 real
// seconds.
constexpr std::int64_t kSecondsPerDay = 86400;

// Names must be lower case, because ParseTimeMode lowers the user's text before it compares. A
// Timecode row with a null mOwnRate needs "@RATE". The rows are static, so a TimeMode can keep a
// pointer to one. The examples of modes without an own rate name one hour at 24 fps: 86400 frames,
// 86400 / 16 = 5400 feet, 86400 / 40 = 2160 feet.
constexpr ModeRow kModeRows[] = {
    {"24", ModeKind::Timecode, kTimeDisplay_24, &kFrameRate_Film24, kSecondsPerDay * 24, "HH:MM:SS:FF",
     "01:00:00:00", "24 fps timecode"},
    {"25", ModeKind::Timecode, kTimeDisplay_25, &kFrameRate_VideoPAL, kSecondsPerDay * 25, "HH:MM:SS:FF",
     "01:00:00:00", "25 fps timecode"},
    {"29.97df", ModeKind::Timecode, kTimeDisplay_2997DF, &kFrameRate_VideoNTSC, kDropFrameLabelsPerDay2997,
     "HH;MM;SS;FF", "01;00;00;00", "29.97 fps drop-frame timecode"},
    {"29.97ndf", ModeKind::Timecode, kTimeDisplay_2997NDF, &kFrameRate_VideoNTSC, kSecondsPerDay * 30,
     "HH:MM:SS:FF", "01:00:00:00", "29.97 fps non-drop-frame timecode"},
    {"30", ModeKind::Timecode, kTimeDisplay_30, &kFrameRate_Video30, kSecondsPerDay * 30, "HH:MM:SS:FF",
     "01:00:00:00", "30 fps timecode"},
    {"50", ModeKind::Timecode, kTimeDisplay_50, &kFrameRate_VideoPAL_HD, kSecondsPerDay * 50, "HH:MM:SS:FF",
     "01:00:00:00", "50 fps timecode"},
    {"59.94df", ModeKind::Timecode, kTimeDisplay_5994DF, &kFrameRate_VideoNTSC_HD, kDropFrameLabelsPerDay5994,
     "HH;MM;SS;FF", "01;00;00;00", "59.94 fps drop-frame timecode"},
    {"59.94ndf", ModeKind::Timecode, kTimeDisplay_5994NDF, &kFrameRate_VideoNTSC_HD, kSecondsPerDay * 60,
     "HH:MM:SS:FF", "01:00:00:00", "59.94 fps non-drop-frame timecode"},
    {"60", ModeKind::Timecode, kTimeDisplay_60, &kFrameRate_Video60, kSecondsPerDay * 60, "HH:MM:SS:FF",
     "01:00:00:00", "60 fps timecode"},
    {"frames", ModeKind::Timecode, kTimeDisplay_Frames, nullptr, 0, "a frame number", "86400",
     "a frame count"},
    {"23.976", ModeKind::Timecode, kTimeDisplay_23976, &kFrameRate_23976, kSecondsPerDay * 24, "HH:MM:SS:FF",
     "01:00:00:00", "23.976 fps timecode"},
    {"feet16", ModeKind::Timecode, kTimeDisplay_16mmFeetFrames, nullptr, 0, "FEET+FF", "2160+00",
     "16 mm feet and frames (40 frames a foot)"},
    {"feet35", ModeKind::Timecode, kTimeDisplay_35mmFeetFrames, nullptr, 0, "FEET+FF", "5400+00",
     "35 mm feet and frames (16 frames a foot)"},
    {"samples", ModeKind::Timecode, kTimeDisplay_AudioSamples, nullptr, -1, "HH:MM:SS:SSSSS", "01:00:00:00000",
     "audio sample timecode"},
    {"ms", ModeKind::Timecode, kTimeDisplay_Milliseconds, &kFrameRate_Video1000, kSecondsPerDay * 1000,
     "HH:MM:SS.mmm", "01:00:00.000", "millisecond timecode"},
    {"seconds", ModeKind::Seconds, kTimeDisplay_FromFrameRate, nullptr, 0, "seconds as a decimal or N/D",
     "3600", "exact seconds"},
    {"ticks", ModeKind::Ticks, kTimeDisplay_FromFrameRate, nullptr, 0, "a whole number of ticks",
     "914457600000000", "ticks (254016000000 a second)"},
};
// The count changes with each row added or removed; the string lists what it is made of.
static_assert(std::size(kModeRows) == 17, "15 display modes, seconds and ticks");

// Other spellings users write.
struct Alias {
    // Lower case too, since it is compared with lowered text.
    std::string_view mAlias;
    // Must be the exact spelling of a row or a named rate. Unalias looks a text up once, so an
    // alias of an alias would not resolve.
    std::string_view mName;
};
// Applied to the part before '@' alone, so "frame@25" becomes "frames" with the rate 25 left as it
// was.
constexpr Alias kModeAliases[] = {
    {"2997df", "29.97df"}, {"2997ndf", "29.97ndf"}, {"5994df", "59.94df"}, {"5994ndf", "59.94ndf"},
    {"23.98", "23.976"},   {"2398", "23.976"},      {"23976", "23.976"},   {"frame", "frames"},
    {"sample", "samples"}, {"milliseconds", "ms"},  {"s", "seconds"},      {"sec", "seconds"},
    {"tick", "ticks"},     {"feet35mm", "feet35"},  {"feet16mm", "feet16"},
};
// 23.98 taken literally is 1199/50, which does not divide the ticks of a second and would be
// refused. The undotted "2398" stands with the modes but not here, since as a rate it reads as
// 2398 frames a second.
constexpr Alias kRateAliases[] = {{"23.98", "23.976"}};

// The order matters twice: NamedRates() hands it out as slowest first, and NearNamedRate takes the
// first row that fits.
constexpr NamedRate kNamedRates[] = {
    {"10", &kFrameRate_Video10, "kFrameRate_Video10"},
    {"12", &kFrameRate_Video12, "kFrameRate_Video12"},
    {"12.5", &kFrameRate_Video12_5, "kFrameRate_Video12_5"},
    {"15", &kFrameRate_Video15, "kFrameRate_Video15"},
    {"23.976", &kFrameRate_23976, "kFrameRate_23976"},
    {"24", &kFrameRate_Film24, "kFrameRate_Film24"},
    {"25", &kFrameRate_VideoPAL, "kFrameRate_VideoPAL"},
    {"29.97", &kFrameRate_VideoNTSC, "kFrameRate_VideoNTSC"},
    {"30", &kFrameRate_Video30, "kFrameRate_Video30"},
    {"50", &kFrameRate_VideoPAL_HD, "kFrameRate_VideoPAL_HD"},
    {"59.94", &kFrameRate_VideoNTSC_HD, "kFrameRate_VideoNTSC_HD"},
    {"60", &kFrameRate_Video60, "kFrameRate_Video60"},
    {"100", &kFrameRate_Video100, "kFrameRate_Video100"},
    {"1000", &kFrameRate_Video1000, "kFrameRate_Video1000"},
    {"8000", &kFrameRate_Audio8000, "kFrameRate_Audio8000"},
    {"11025", &kFrameRate_Audio11025, "kFrameRate_Audio11025"},
    {"22050", &kFrameRate_Audio22050, "kFrameRate_Audio22050"},
    {"32000", &kFrameRate_Audio32000, "kFrameRate_Audio32000"},
    {"44100", &kFrameRate_Audio44100, "kFrameRate_Audio44100"},
    {"48000", &kFrameRate_Audio48000, "kFrameRate_Audio48000"},
    {"88200", &kFrameRate_Audio88200, "kFrameRate_Audio88200"},
    {"96000", &kFrameRate_Audio96000, "kFrameRate_Audio96000"},
    {"192000", &kFrameRate_Audio192000, "kFrameRate_Audio192000"},
};
// The zero rate stays out because a rate read from text must be above zero; ExactRateText writes
// it as "0" by itself.
static_assert(std::size(kNamedRates) == 23, "every named rate of the library but the zero rate");

// The result views either a static table or inName's own characters, so the caller's buffer must
// outlive it. The comparison is exact, hence both callers lower the text first.
std::string_view Unalias(std::string_view inName, std::span<const Alias> inAliases) {
    for (const Alias& alias : inAliases) {
        if (alias.mAlias == inName) return alias.mName;
    }
    return inName;
}

// Expects a lowered name with aliases resolved and no "@RATE". Null means unknown; a found row
// lives as long as the program.
const ModeRow* FindModeRow(std::string_view inName) {
    for (const ModeRow& row : kModeRows) {
        if (row.mName == inName) return &row;
    }
    return nullptr;
}

// The kind has to be tested as well, because seconds and ticks also have no own rate yet take none
// from the name. That leaves frames, feet16, feet35 and samples.
bool TakesRate(const ModeRow& inRow) { return inRow.mKind == ModeKind::Timecode && inRow.mOwnRate == nullptr; }

// Matches by the exact rate and not by spelling, which is how "30000/1001" comes to be called
// "29.97". Null when the library has no name for the rate.
const NamedRate* FindNamedRate(FrameRate inRate) {
    for (const NamedRate& named : kNamedRates) {
        if (*named.mRate == inRate) return &named;
    }
    return nullptr;
}

// The named rate within 0.1 % of inValue frames per second, for hints.
const NamedRate* NearNamedRate(double inValue) {
    for (const NamedRate& named : kNamedRates) {
        const double value = named.mRate->GetValue();
        // The first fit wins, not the closest. 23.976 and 24 lie 0.1 % apart, so a value between
        // them such as 23.99 gets the slower 23.976.
        if (std::fabs(value - inValue) <= value * 0.001) return &named;
    }
    return nullptr;
}

// Lists the modes with a frame rate of their own, in table order, for the message about a rate
// that has no mode.
std::string TimecodeModeNames() {
    std::string names;
    for (const ModeRow& row : kModeRows) {
        // Milliseconds need their own test: the row does have a rate, 1000 a second, but it is no
        // video timecode to offer.
        if (row.mKind != ModeKind::Timecode || row.mOwnRate == nullptr || row.mTimeDisplay == kTimeDisplay_Milliseconds)
            continue;
        if (!names.empty()) names += ", ";
        names += row.mName;
    }
    return names;
}

}  // namespace

std::span<const ModeRow> ModeRows() { return kModeRows; }

// Needs mRow to be set, as MakeTimeMode does; a default TimeMode has a null row.
std::string TimeMode::Describe() const {
    std::string text(mRow->mWords);
    if (TakesRate(*mRow)) {
        // MakeTimeMode writes the '@' into the name of each mode that takes a rate, so the text
        // after it is the rate's name: "frames@25" gives "a frame count at 25 fps (frames@25)".
        const std::size_t at = mName.find('@');
        text += " at ";
        text += mName.substr(at + 1);
        text += mRow->mTimeDisplay == kTimeDisplay_AudioSamples ? " Hz" : " fps";
    }
    return text + " (" + mName + ")";
}

std::int64_t TimeMode::LabelsPerDay() const {
    // 0 is a real answer here, for text without an hours field, so the test lets it through; the
    // negative mark of the samples row is what leads to the computation.
    if (mRow->mLabelsPerDay >= 0) return mRow->mLabelsPerDay;
    // Audio samples: a whole number of samples a second (checked when the mode name is read).
    return kSecondsPerDay * (kTicksPerSecond / mFrameRate.GetTicksPerFrame());
}

// Keeps the address of inRow, so the row must outlive the result; those of ModeRows() do.
// inRateName goes into the name unchecked and should be the name of inFrameRate.
TimeMode MakeTimeMode(const ModeRow& inRow, FrameRate inFrameRate, std::string_view inRateName) {
    TimeMode timeMode;
    timeMode.mRow = &inRow;
    timeMode.mName = inRow.mName;
    if (inRow.mOwnRate != nullptr) {
        // A mode with an own rate, and likewise seconds and ticks, ignores both rate arguments,
        // which is why ParseTimeMode can pass the zero rate and an empty name.
        timeMode.mFrameRate = *inRow.mOwnRate;
    } else if (TakesRate(inRow)) {
        timeMode.mFrameRate = inFrameRate;
        timeMode.mName += '@';
        timeMode.mName += inRateName;
    }
    return timeMode;
}

std::string ModeNamesList() {
    std::string names;
    for (std::size_t i = 0; i < std::size(kModeRows); ++i) {
        // The last name is joined with " or ", the others with a comma.
        if (i != 0) names += i + 1 == std::size(kModeRows) ? " or " : ", ";
        names += kModeRows[i].mName;
        if (TakesRate(kModeRows[i])) names += "@RATE";
    }
    return names;
}

// Splits the text at '@', finds the row, then checks the rate against what the row wants. Each
// refusal is thrown as a UsageError with the text as the user typed it, not as lowered.
TimeMode ParseTimeMode(std::string_view inText, std::string_view inOption, std::string_view inCommand) {
    const std::string command(inCommand);
    const std::string option(inOption);
    // name below can be a view into this string, so it has to stay alive and unchanged to the end
    // of the function.
    const std::string text = ToLowerAscii(Trim(inText));
    const std::size_t at = text.find('@');
    // Without an '@', at is npos and substr takes the whole text.
    const std::string_view name = Unalias(std::string_view(text).substr(0, at), kModeAliases);
    const bool hasRate = at != std::string::npos;
    const std::string rateText = hasRate ? text.substr(at + 1) : std::string();

    const ModeRow* row = FindModeRow(name);
    if (row == nullptr) {
        std::string error;
        // Must come before the ParseRate test: both texts are valid rates and would get the
        // message about a rate without a mode, instead of the choice between df and ndf.
        if (name == "29.97" || name == "59.94") {
            throw UsageError(Quote(inText) + " for " + option + " can be drop-frame or not: write " + std::string(name) +
                                 "df or " + std::string(name) + "ndf",
                             command);
        }
        // ParseRate serves as a plain test here and its error text is dropped. "48" is a usable
        // rate but no mode, so the user is pointed to frames@48.
        if (!hasRate && ParseRate(name, error)) {
            throw UsageError(Quote(inText) + " for " + option + " is a rate without a timecode mode of its own (" +
                                 TimecodeModeNames() + "); to count frames at it write frames@" + std::string(name),
                             command);
        }
        std::string message = "unknown mode " + Quote(inText) + " for " + option;
        std::vector<std::string_view> names;
        for (const ModeRow& candidate : kModeRows) names.push_back(candidate.mName);
        // The hint must be one of the names passed in, since the row found for it is dereferenced
        // to decide on "@RATE".
        if (const std::string_view hint = ClosestMatch(name, names); !hint.empty())
            message += "; did you mean " + std::string(hint) + (TakesRate(*FindModeRow(hint)) ? "@RATE" : "") + "?";
        else
            message += "; expected " + ModeNamesList();
        throw UsageError(message, command, "vemtari modes");
    }

    // Refusing a surplus rate keeps "25@30" from being read as 25 with the 30 silently ignored.
    if (!TakesRate(*row)) {
        if (hasRate) {
            throw UsageError(Quote(inText) + " for " + option + ": " + std::string(row->mName) +
                                 (row->mOwnRate != nullptr ? " counts in its own rate" : " counts no frames") +
                                 " and takes no @RATE",
                             command);
        }
        return MakeTimeMode(*row, kFrameRate_Zero, "");
    }

    const bool samples = row->mTimeDisplay == kTimeDisplay_AudioSamples;
    // Covers both "frames" and "frames@", as rateText is empty in either case.
    if (rateText.empty()) {
        throw UsageError(Quote(inText) + " for " + option + " needs the rate it counts in, e.g. " +
                             std::string(row->mName) + (samples ? "@48000" : "@25"),
                         command);
    }
    std::string error;
    const std::optional<ParsedRate> rate = ParseRate(rateText, error);
    if (!rate) throw UsageError("bad rate in " + Quote(inText) + " for " + option + ": " + error, command);
    if (samples && kTicksPerSecond % rate->mRate.GetTicksPerFrame() != 0) {
        throw UsageError("bad rate in " + Quote(inText) + " for " + option +
                             ": audio samples need a whole number of samples a second, such as 48000",
                         command);
    }
    return MakeTimeMode(*row, rate->mRate, rate->mName);
}

std::span<const NamedRate> NamedRates() { return kNamedRates; }

// Tries the names first and the arithmetic second. On failure outError is set; on success it is
// left untouched.
std::optional<ParsedRate> ParseRate(std::string_view inText, std::string& outError) {
    const std::string lowered = ToLowerAscii(Trim(inText));
    const std::string_view text = Unalias(lowered, kRateAliases);
    for (const NamedRate& named : kNamedRates) {
        // The names must go first: "29.97" read as a decimal is 2997/100, which is no whole number
        // of ticks, while the named rate is exactly 30000/1001.
        if (named.mName == text) return ParsedRate{*named.mRate, std::string(named.mName)};
    }

    const std::optional<RatioTime> value = ParseSeconds(text);
    if (!value) {
        outError = Quote(inText) + " is not a rate; expected frames a second such as 25, 29.97 or 30000/1001";
        return std::nullopt;
    }
    // Also keeps a zero numerator out of the divisions below.
    if (*value <= 0) {
        outError = "a rate must be above zero, not " + Quote(inText);
        return std::nullopt;
    }
    // Ticks per frame: 254016000000 / value, exact or refused.
    const Int128 product = static_cast<Int128>(kTicksPerSecond) * value->denominator();
    // Needs 128 bits, since 254016000000 times a denominator above about 36 million leaves 64. For
    // 30000/1001: 254016000000 * 1001 / 30000 = 8475667200 with no remainder.
    const Int128 ticksPerFrame = product / value->numerator();
    // A rate faster than one frame a tick is caught here too: its quotient is 0 but the remainder
    // is not. Past this point ticksPerFrame is at least 1.
    if (product % value->numerator() != 0) {
        outError = Quote(inText) + " frames a second is not a whole number of ticks per frame";
        if (const NamedRate* near = NearNamedRate(boost::rational_cast<double>(*value)); near != nullptr) {
            const std::string exact = ExactRateText(*near->mRate);
            // The exact form is added where it differs from the name: "29.970" gets "29.97
            // (30000/1001)", while "25.01" gets just "25".
            outError += "; did you mean " + std::string(near->mName) + (exact == near->mName ? "" : " (" + exact + ")") + "?";
        }
        return std::nullopt;
    }
    // Must precede the cast to 64 bits. One frame in 100000000 seconds would be about 2.5e19
    // ticks, above the limit of about 9.2e18.
    if (ticksPerFrame >= INT64_MAX) {
        outError = Quote(inText) + " frames a second is too slow to count in ticks";
        return std::nullopt;
    }
    const FrameRate rate = FrameRate::Create(static_cast<std::int64_t>(ticksPerFrame));
    // Gives equal rates one name however they were written: "24000/1001" becomes "23.976".
    if (const NamedRate* named = FindNamedRate(rate); named != nullptr) return ParsedRate{rate, std::string(named->mName)};
    // The name is the trimmed, lowered text, so "7.5" and "15/2" are the same rate under different
    // names.
    return ParsedRate{rate, std::string(text)};
}

std::string ExactRateText(FrameRate inRate) {
    // A rate of zero ticks would be a zero denominator, which boost::rational rejects by throwing.
    if (inRate == kFrameRate_Zero || inRate.GetTicksPerFrame() <= 0) return "0";
    // The rational reduces itself: 254016000000 / 8475667200 becomes 30000/1001.
    return RationalText(RatioTime(kTicksPerSecond, inRate.GetTicksPerFrame()));
}

std::string RateName(FrameRate inRate) {
    const NamedRate* named = FindNamedRate(inRate);
    return named != nullptr ? std::string(named->mName) : ExactRateText(inRate);
}

// Checks the form first and the range second, so that each has its own message.
FrameSize ParseFrameSize(std::string_view inText, std::string_view inOption, std::string_view inCommand) {
    const std::string_view text = Trim(inText);
    const std::size_t x = text.find_first_of("xX");
    const auto side = [](std::string_view inDigits, std::int32_t& outValue) {
        // from_chars takes a minus sign for signed types, so the first character must be a digit.
        // "-5x10" is therefore a bad form and not a size out of range.
        if (inDigits.empty() || inDigits[0] < '0' || inDigits[0] > '9') return false;
        const auto result = std::from_chars(inDigits.data(), inDigits.data() + inDigits.size(), outValue);
        // The whole side must be used up, which refuses "1920x1080x2" and "1920 x 1080". A number
        // too big for 32 bits fails through ec and gets the message about the form.
        return result.ec == std::errc() && result.ptr == inDigits.data() + inDigits.size();
    };
    FrameSize size{0, 0};
    if (x == std::string_view::npos || !side(text.substr(0, x), size.mWidth) || !side(text.substr(x + 1), size.mHeight)) {
        throw UsageError("bad size " + Quote(inText) + " for " + std::string(inOption) +
                             ": expected WIDTHxHEIGHT in pixels, e.g. 1920x1080",
                         std::string(inCommand));
    }
    // Digits alone still allow 0, as in "0x1080", and values above the maximum.
    if (size.mWidth < 1 || size.mHeight < 1 || size.mWidth > kFrameSize_Max || size.mHeight > kFrameSize_Max) {
        throw UsageError("bad size " + Quote(inText) + " for " + std::string(inOption) +
                             ": width and height must be 1 to " + IntText(kFrameSize_Max) + " pixels",
                         std::string(inCommand));
    }
    return size;
}

std::optional<std::uint32_t> ParseFourCC(std::string_view inText) {
    if (inText.size() != 4) return std::nullopt;
    std::uint32_t code = 0;
    for (std::size_t i = 0; i < 4; ++i) {
        // Through unsigned char, so that a byte of 0x80 or more is not negative where char is
        // signed.
        const auto byte = static_cast<unsigned char>(inText[i]);
        if (byte < 0x20 || byte > 0x7E) return std::nullopt;
        // Byte i lands at bit 8 * i whatever the byte order of the machine: the 'b' of "badf" is
        // 0x62 at bit 0, the 'f' 0x66 at bit 24.
        code |= static_cast<std::uint32_t>(byte) << (8 * i);
    }
    return code;
}

std::string FourCCText(std::uint32_t inFourCC) {
    std::string text(4, '?');
    for (std::size_t i = 0; i < 4; ++i) {
        const auto byte = static_cast<unsigned char>((inFourCC >> (8 * i)) & 0xFF);
        if (byte >= 0x20 && byte <= 0x7E) text[i] = static_cast<char>(byte);
    }
    return text;
}

}  // namespace vemtari::cli
