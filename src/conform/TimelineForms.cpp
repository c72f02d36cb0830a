// Times as timeline files write them.
//
// Rational seconds at a rate. A rate of T/L fps, T = 254016000000 ticks a second and L
// ticks a frame, is N/D fps in lowest terms (g = gcd(T, L), N = T/g, D = L/g): 30000/1001
// for L = 8475667200, 25/1 for L = 10160640000. Frame k starts at k*D/N seconds, so it is
// written with the rate's denominator N, "(k*D)/Ns", and as a whole "(k*D/N)s" when N
// divides: 1 frame at 29.97 is "1001/30000s", 30000 frames "1001s"; 51 frames at 25 are
// "51/25s" and 50 frames "2s". k*D never leaves 64 bits, since k*L does not and D <= L.
// Reading takes any equivalent fraction ("2002/60000s") through ParseSeconds, which keeps
// it in lowest terms, and finds its frame exactly: the frame nearest p/q seconds is the
// nearest whole number to p*N/(q*D), which ScaleTicksToNearest finds in 128 bits (halves
// toward plus infinity, as NearestFrameStart rounds).
//
// The JSON's numbers are doubles. A rate is written as the double nearest its exact value
// (T and L are exact doubles, and one division rounds once: 24000/1001 is
// 23.976023976023978) and read back as the grammar of names reads a rate: exactly when the
// double is a whole number of ticks a frame (24.0, 12.5), else the production rate it is
// near. A value is a count of frames, exact in a double up to 2^53; a mode whose frames
// could leave that is refused when it is named.
#include <vemtari/conform/TimelineForms.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>
#include <numeric>

#include <boost/config.hpp>

#include <vemtari/TimeText.h>
#include <vemtari/TimecodeFormat.h>
#include <vemtari/conform/ModeNames.h>
#include <vemtari/conform/Strings.h>

namespace vemtari::conform {
namespace {

using Int128 = boost::int128_type;

bool IsDigit(char inByte) { return inByte >= '0' && inByte <= '9'; }

TimelineReadResult Failed(TimelineTextError inError, std::size_t inPosition) noexcept {
    TimelineReadResult result;
    result.mError = inError;
    result.mPosition = inPosition;
    return result;
}

// The rate as N/D frames a second in lowest terms; false for a rate without frames.
bool RateFraction(FrameRate inRate, std::int64_t& outNumerator, std::int64_t& outDenominator) noexcept {
    const std::int64_t length = inRate.GetTicksPerFrame();
    if (inRate == kFrameRate_Zero || length <= 0) return false;
    const std::int64_t divisor = std::gcd(kTicksPerSecond, length);
    outNumerator = kTicksPerSecond / divisor;
    outDenominator = length / divisor;
    return true;
}

bool HasFrames(FrameRate inRate) noexcept { return inRate != kFrameRate_Zero && inRate.GetTicksPerFrame() > 0; }

// Frame inFrame of inRate into ioResult; kFrameTooLarge when its start leaves 64-bit ticks.
bool SetFrame(std::int64_t inFrame, FrameRate inRate, std::size_t inPosition, TimelineReadResult& ioResult) noexcept {
    if (!vemtari::FrameStart(inFrame, inRate, ioResult.mTime)) {
        ioResult.mError = TimelineTextError::kFrameTooLarge;
        ioResult.mPosition = inPosition;
        return false;
    }
    ioResult.mFrame = inFrame;
    return true;
}

// Appends inText to outText at ioSize when it fits in inCapacity.
bool Append(std::string_view inText, char* outText, std::size_t inCapacity, std::size_t& ioSize) noexcept {
    if (inCapacity - ioSize < inText.size()) return false;
    std::copy(inText.begin(), inText.end(), outText + ioSize);
    ioSize += inText.size();
    return true;
}

bool AppendInt(std::int64_t inValue, char* outText, std::size_t inCapacity, std::size_t& ioSize) noexcept {
    char digits[24];
    const auto written = std::to_chars(digits, digits + sizeof digits, inValue);
    return Append(std::string_view(digits, static_cast<std::size_t>(written.ptr - digits)), outText, inCapacity,
                  ioSize);
}

// The shortest fixed-notation text of a finite double, with ".0" after a whole number;
// false when it does not fit.
bool AppendOtioNumber(double inValue, char* outText, std::size_t inCapacity, std::size_t& ioSize) noexcept {
    char digits[400];  // the longest fixed text of a double is about 330 bytes
    const auto written = std::to_chars(digits, digits + sizeof digits, inValue, std::chars_format::fixed);
    if (written.ec != std::errc()) return false;
    const std::string_view text(digits, static_cast<std::size_t>(written.ptr - digits));
    if (!Append(text, outText, inCapacity, ioSize)) return false;
    return text.find('.') != std::string_view::npos || Append(".0", outText, inCapacity, ioSize);
}

constexpr double kExactDoubleFrames = 9007199254740992.0;  // 2^53

// ---------------------------------------------------------------------------------------
// A small strict JSON reader for the objects of the interchange format: two levels at
// most (a TimeRange holds two RationalTimes), read without recursion.

class JsonCursor {
public:
    explicit JsonCursor(std::string_view inText) noexcept : mText(inText) {}

    std::size_t Position() const noexcept { return mPosition; }
    bool AtEnd() const noexcept { return mPosition == mText.size(); }
    char Peek() const noexcept { return AtEnd() ? '\0' : mText[mPosition]; }

    void SkipBlanks() noexcept {
        while (!AtEnd()) {
            const char c = mText[mPosition];
            if (c != ' ' && c != '\t' && c != '\n' && c != '\r') return;
            ++mPosition;
        }
    }

    // Skips blanks, then the byte inByte; false (the cursor on the byte at fault) otherwise.
    bool Take(char inByte) noexcept {
        SkipBlanks();
        if (Peek() != inByte || AtEnd()) return false;
        ++mPosition;
        return true;
    }

    // A string at the cursor (after blanks), decoded into outText of kStringCapacity bytes
    // while it fits: outFits false when it is longer or holds a character beyond ASCII,
    // which no key or schema of the format has. False with outError and the cursor on the
    // byte at fault.
    static constexpr std::size_t kStringCapacity = 24;
    bool String(char* outText, std::size_t& outSize, bool& outFits, TimelineTextError& outError) noexcept {
        SkipBlanks();
        outSize = 0;
        outFits = true;
        if (Peek() != '"' || AtEnd()) {
            outError = TimelineTextError::kExpectedKey;
            return false;
        }
        ++mPosition;
        const auto put = [&](char inByte) {
            if (outSize == kStringCapacity) {
                outFits = false;
                return;
            }
            outText[outSize++] = inByte;
        };
        outError = TimelineTextError::kBadString;
        for (;;) {
            if (AtEnd()) return false;
            const auto byte = static_cast<unsigned char>(mText[mPosition]);
            if (byte == '"') {
                ++mPosition;
                return true;
            }
            if (byte < 0x20) return false;
            if (byte >= 0x80) {
                const std::size_t length = orlisk::utility::UTF8SequenceLength(mText.substr(mPosition));
                if (length == 0) return false;
                mPosition += length;
                outFits = false;
                continue;
            }
            if (byte != '\\') {
                put(static_cast<char>(byte));
                ++mPosition;
                continue;
            }
            const std::size_t escape = mPosition;
            if (escape + 1 >= mText.size()) return false;
            const char kind = mText[escape + 1];
            constexpr std::string_view kSimple = "\"\\/bfnrt";
            constexpr std::string_view kMeaning = "\"\\/\b\f\n\r\t";
            if (const std::size_t simple = kSimple.find(kind); simple != std::string_view::npos) {
                put(kMeaning[simple]);
                mPosition = escape + 2;
                continue;
            }
            if (kind != 'u') {
                mPosition = escape + 1;
                return false;
            }
            unsigned code = 0;
            for (std::size_t i = escape + 2; i < escape + 6; ++i) {
                if (i >= mText.size()) {
                    mPosition = mText.size();
                    return false;
                }
                const char digit = mText[i];
                unsigned value = 0;
                if (IsDigit(digit)) {
                    value = static_cast<unsigned>(digit - '0');
                } else if (digit >= 'a' && digit <= 'f') {
                    value = static_cast<unsigned>(digit - 'a' + 10);
                } else if (digit >= 'A' && digit <= 'F') {
                    value = static_cast<unsigned>(digit - 'A' + 10);
                } else {
                    mPosition = i;
                    return false;
                }
                code = code * 16 + value;
            }
            if (code < 0x80) {
                put(static_cast<char>(code));
            } else {
                outFits = false;
            }
            mPosition = escape + 6;
        }
    }

    // A JSON number at the cursor (after blanks) as the nearest double; false with the
    // cursor at its first byte for text that is no JSON number or one beyond a double.
    bool Number(double& outValue) noexcept {
        SkipBlanks();
        const std::size_t begin = mPosition;
        std::size_t i = begin;
        const auto digits = [&] {
            const std::size_t start = i;
            while (i < mText.size() && IsDigit(mText[i])) ++i;
            return i - start;
        };
        if (i < mText.size() && mText[i] == '-') ++i;
        if (i < mText.size() && mText[i] == '0') {
            ++i;
        } else if (digits() == 0) {
            return false;
        }
        if (i < mText.size() && mText[i] == '.') {
            ++i;
            if (digits() == 0) return false;
        }
        if (i < mText.size() && (mText[i] == 'e' || mText[i] == 'E')) {
            ++i;
            if (i < mText.size() && (mText[i] == '+' || mText[i] == '-')) ++i;
            if (digits() == 0) return false;
        }
        const auto read = std::from_chars(mText.data() + begin, mText.data() + i, outValue);
        if (read.ec != std::errc() || read.ptr != mText.data() + i) return false;
        mPosition = i;
        return true;
    }

private:
    std::string_view mText;
    std::size_t mPosition = 0;
};

// Reads "}" or "," after a member: true with outEnd for the "}"; false with kExpectedCommaOrEnd.
bool MemberEnd(JsonCursor& ioCursor, bool& outEnd, TimelineReadResult& ioResult) noexcept {
    ioCursor.SkipBlanks();
    if (ioCursor.Take(',')) {
        outEnd = false;
        return true;
    }
    if (ioCursor.Take('}')) {
        outEnd = true;
        return true;
    }
    ioResult = Failed(TimelineTextError::kExpectedCommaOrEnd, ioCursor.Position());
    return false;
}

// A key of an object at the cursor among inKeys (and the ":" after it): its index, or
// false with the error in ioResult. inSeen marks the keys read, a second time refused.
template <std::size_t Count>
bool Key(JsonCursor& ioCursor, const std::string_view (&inKeys)[Count], bool (&ioSeen)[Count], std::size_t& outKey,
         TimelineReadResult& ioResult) noexcept {
    ioCursor.SkipBlanks();
    const std::size_t at = ioCursor.Position();
    char text[JsonCursor::kStringCapacity];
    std::size_t size = 0;
    bool fits = true;
    TimelineTextError error = TimelineTextError::kNone;
    if (!ioCursor.String(text, size, fits, error)) {
        ioResult = Failed(error, ioCursor.Position());
        return false;
    }
    const std::string_view key(text, size);
    outKey = Count;
    for (std::size_t i = 0; i < Count; ++i)
        if (fits && key == inKeys[i]) outKey = i;
    if (outKey == Count) {
        ioResult = Failed(TimelineTextError::kUnknownKey, at);
        return false;
    }
    if (ioSeen[outKey]) {
        ioResult = Failed(TimelineTextError::kDuplicateKey, at);
        return false;
    }
    ioSeen[outKey] = true;
    if (!ioCursor.Take(':')) {
        ioResult = Failed(TimelineTextError::kExpectedColon, ioCursor.Position());
        return false;
    }
    return true;
}

// An object at the cursor whose keys are inKeys, each once and all of them: for each
// member, inValue(key) reads its value at the cursor (or sets ioResult and returns false).
// False with ioResult set for anything else (no "{", a bad key or separator, a key
// missing at the "}").
template <std::size_t Count, typename ReadValue>
bool ObjectMembers(JsonCursor& ioCursor, const std::string_view (&inKeys)[Count], TimelineReadResult& ioResult,
                   ReadValue inValue) noexcept {
    if (!ioCursor.Take('{')) {
        ioResult = Failed(TimelineTextError::kExpectedObject, ioCursor.Position());
        return false;
    }
    bool seen[Count] = {};
    ioCursor.SkipBlanks();
    std::size_t end = ioCursor.Position();
    if (!ioCursor.Take('}')) {
        for (bool last = false; !last;) {
            std::size_t key = 0;
            if (!Key(ioCursor, inKeys, seen, key, ioResult)) return false;
            ioCursor.SkipBlanks();
            if (!inValue(key)) return false;
            ioCursor.SkipBlanks();
            end = ioCursor.Position();
            if (!MemberEnd(ioCursor, last, ioResult)) return false;
        }
    }
    for (const bool one : seen) {
        if (!one) {
            ioResult = Failed(TimelineTextError::kMissingKey, end);
            return false;
        }
    }
    return true;
}

// The value of "OTIO_SCHEMA": the string inSchema, else kWrongSchema at the value.
bool Schema(JsonCursor& ioCursor, std::string_view inSchema, TimelineReadResult& ioResult) noexcept {
    ioCursor.SkipBlanks();
    const std::size_t at = ioCursor.Position();
    char text[JsonCursor::kStringCapacity];
    std::size_t size = 0;
    bool fits = true;
    TimelineTextError error = TimelineTextError::kNone;
    if (!ioCursor.String(text, size, fits, error)) {
        ioResult = Failed(error == TimelineTextError::kExpectedKey ? TimelineTextError::kWrongSchema : error,
                          error == TimelineTextError::kExpectedKey ? at : ioCursor.Position());
        return false;
    }
    if (!fits || std::string_view(text, size) != inSchema) {
        ioResult = Failed(TimelineTextError::kWrongSchema, at);
        return false;
    }
    return true;
}

// One RationalTime object at the cursor, read as ReadOtioRationalTime reads it.
bool RationalTimeObject(JsonCursor& ioCursor, FrameRate inRate, bool inLenient,
                        TimelineReadResult& outResult) noexcept {
    static constexpr std::string_view kKeys[] = {"OTIO_SCHEMA", "rate", "value"};
    double numbers[3] = {};
    std::size_t at[3] = {};
    ioCursor.SkipBlanks();
    const bool read = ObjectMembers(ioCursor, kKeys, outResult, [&](std::size_t inKey) {
        at[inKey] = ioCursor.Position();
        if (inKey == 0) return Schema(ioCursor, "RationalTime.1", outResult);
        if (ioCursor.Number(numbers[inKey])) return true;
        outResult = Failed(TimelineTextError::kBadNumber, at[inKey]);
        return false;
    });
    if (!read) return false;
    TimelineReadResult result;
    const std::optional<FrameRate> rate = FrameRateOfDouble(numbers[1], &result.mCandidateCount, result.mCandidates);
    if (!rate) {
        result.mError = TimelineTextError::kBadRate;
        result.mPosition = at[1];
        outResult = result;
        return false;
    }
    if (*rate != inRate) {
        result.mError = TimelineTextError::kWrongRate;
        result.mPosition = at[1];
        result.mRate = *rate;
        outResult = result;
        return false;
    }
    result.mRate = *rate;
    const double value = numbers[2];
    if (!std::isfinite(value)) {
        outResult = Failed(TimelineTextError::kNotFinite, at[2]);
        return false;
    }
    double frame = std::trunc(value);
    if (frame != value) {
        if (!inLenient) {
            outResult = Failed(TimelineTextError::kOffFrame, at[2]);
            return false;
        }
        // The nearest frame, halves toward plus infinity; value - floor is exact here.
        const double floor = std::floor(value);
        frame = value - floor >= 0.5 ? floor + 1 : floor;
        result.mRounded = true;
    }
    // Beyond 2^62 frames no rate's start fits 64-bit ticks; below it the cast is exact.
    if (!(std::fabs(frame) < 4611686018427387904.0)) {
        outResult = Failed(TimelineTextError::kFrameTooLarge, at[2]);
        return false;
    }
    if (!SetFrame(static_cast<std::int64_t>(frame), inRate, at[2], result)) {
        outResult = result;
        return false;
    }
    outResult = result;
    return true;
}

}  // namespace

const char* TimelineTextErrorText(TimelineTextError inError) noexcept {
    switch (inError) {
        case TimelineTextError::kNone: return "no error";
        case TimelineTextError::kEmpty: return "there is no text";
        case TimelineTextError::kUnexpectedCharacter: return "a character the form has no place for";
        case TimelineTextError::kMissingSecondsUnit: return "the seconds need an \"s\" after them";
        case TimelineTextError::kZeroDenominator: return "a fraction over zero";
        case TimelineTextError::kSecondsTooLarge: return "beyond the 420 days or so that ticks can hold";
        case TimelineTextError::kOffFrame: return "the time is not a whole frame of the rate";
        case TimelineTextError::kNegativeFrameCount:
            return "a frame count is never negative: this XML writes -1 for a point that is not set";
        case TimelineTextError::kFrameTooLarge: return "the frame starts beyond the 420 days or so that ticks can hold";
        case TimelineTextError::kExpectedObject: return "a JSON object (\"{\") was expected";
        case TimelineTextError::kExpectedKey: return "a key (a JSON string) was expected";
        case TimelineTextError::kExpectedColon: return "a \":\" was expected after the key";
        case TimelineTextError::kExpectedCommaOrEnd: return "a \",\" or \"}\" was expected after the value";
        case TimelineTextError::kBadString:
            return "a bad JSON string (a control character, a bad escape or bytes that are not UTF-8)";
        case TimelineTextError::kBadNumber: return "a JSON number within a double was expected";
        case TimelineTextError::kUnknownKey: return "a key the object does not have";
        case TimelineTextError::kDuplicateKey: return "a key given twice";
        case TimelineTextError::kMissingKey: return "the object lacks one of its keys";
        case TimelineTextError::kWrongSchema: return "the wrong OTIO_SCHEMA";
        case TimelineTextError::kTrailingText: return "text after the object";
        case TimelineTextError::kBadRate: return "a rate near no production rate, or near two";
        case TimelineTextError::kWrongRate: return "a rate other than the mode's";
        case TimelineTextError::kNotFinite: return "a value that is no finite number";
        case TimelineTextError::kNegativeDuration: return "a range of negative duration";
        case TimelineTextError::kRangeTooLarge: return "the range ends beyond the 420 days or so that ticks can hold";
    }
    return "unknown error";
}

TimelineReadResult ReadRationalSeconds(std::string_view inText, FrameRate inRate, bool inLenient) noexcept {
    if (inText.empty()) return Failed(TimelineTextError::kEmpty, 0);
    // "-"? digits ("/" digits)? "s": what the form writes, and nothing else.
    std::size_t i = inText[0] == '-' ? 1 : 0;
    const auto digits = [&] {
        const std::size_t start = i;
        while (i < inText.size() && IsDigit(inText[i])) ++i;
        return i > start;
    };
    const auto stray = [&] {
        return Failed(i == inText.size() ? TimelineTextError::kMissingSecondsUnit
                                         : TimelineTextError::kUnexpectedCharacter,
                      i);
    };
    if (!digits()) return stray();
    std::size_t denominator = 0;
    if (i < inText.size() && inText[i] == '/') {
        denominator = ++i;
        if (!digits()) return stray();
    }
    if (i == inText.size() || inText[i] != 's') return stray();
    if (i + 1 != inText.size()) return Failed(TimelineTextError::kUnexpectedCharacter, i + 1);
    if (denominator != 0 && inText.find_first_not_of('0', denominator) == i)
        return Failed(TimelineTextError::kZeroDenominator, denominator);
    const std::optional<RatioTime> seconds = ParseSeconds(inText.substr(0, i));
    if (!seconds) return Failed(TimelineTextError::kSecondsTooLarge, 0);
    const NearestTicks ticks = RatioTimeToNearestTicks(*seconds);
    if (!ticks.mInRange) return Failed(TimelineTextError::kSecondsTooLarge, 0);

    TimelineReadResult result;
    std::int64_t numerator = 0;
    std::int64_t denominatorOfRate = 0;
    if (!RateFraction(inRate, numerator, denominatorOfRate)) {
        result.mTime = TickTime::TicksToTime(ticks.mTicks);
        result.mNearestTick = !ticks.mExact;
        return result;
    }
    const std::int64_t length = inRate.GetTicksPerFrame();
    if (ticks.mExact && ticks.mTicks % length == 0) {
        result.mTime = TickTime::TicksToTime(ticks.mTicks);
        result.mFrame = ticks.mTicks / length;
        return result;
    }
    if (!inLenient) return Failed(TimelineTextError::kOffFrame, 0);
    // The frame nearest p/q seconds: the whole number nearest p*N/(q*D).
    std::int64_t scale = 0;
    std::int64_t frame = 0;
    if (!__builtin_mul_overflow(seconds->denominator(), denominatorOfRate, &scale)) {
        const NearestTicks nearest = ScaleTicksToNearest(seconds->numerator(), numerator, scale);
        if (!nearest.mInRange) return Failed(TimelineTextError::kFrameTooLarge, 0);
        frame = nearest.mTicks;
    } else {
        // A denominator this long is finer than a tick by far: its nearest tick's frame.
        TickTime start;
        if (!vemtari::NearestFrameStart(TickTime::TicksToTime(ticks.mTicks), inRate, start))
            return Failed(TimelineTextError::kFrameTooLarge, 0);
        frame = start.GetTicks() / length;
    }
    result.mRounded = true;
    if (!SetFrame(frame, inRate, 0, result)) return result;
    return result;
}

std::size_t WriteRationalSeconds(TickTime inTime, FrameRate inRate, char* outText, std::size_t inCapacity) noexcept {
    std::size_t size = 0;
    std::int64_t numerator = 0;
    std::int64_t denominator = 0;
    const std::int64_t ticks = inTime.GetTicks();
    if (!RateFraction(inRate, numerator, denominator) || ticks % inRate.GetTicksPerFrame() != 0) {
        const TimeTextWriteResult seconds = WriteSeconds(inTime, 0, outText, inCapacity);
        if (!seconds) return 0;
        size = seconds.mSize;
        return Append("s", outText, inCapacity, size) ? size : 0;
    }
    // k*D fits: k*L does, and D divides L.
    const std::int64_t frame = ticks / inRate.GetTicksPerFrame();
    std::int64_t scaled = 0;
    if (__builtin_mul_overflow(frame, denominator, &scaled)) return 0;
    bool fits = true;
    if (scaled % numerator == 0) {
        fits = AppendInt(scaled / numerator, outText, inCapacity, size);
    } else {
        fits = AppendInt(scaled, outText, inCapacity, size) && Append("/", outText, inCapacity, size) &&
               AppendInt(numerator, outText, inCapacity, size);
    }
    return fits && Append("s", outText, inCapacity, size) ? size : 0;
}

std::optional<FrameRate> FrameRateOfDouble(double inValue, std::uint8_t* outCount, FrameRate* outCandidates) noexcept {
    if (outCount != nullptr) *outCount = 0;
    if (!std::isfinite(inValue) || inValue <= 0) return std::nullopt;
    // inValue = m x 2^e exactly, m odd when e < 0.
    int exponent = 0;
    const double fraction = std::frexp(inValue, &exponent);
    auto mantissa = static_cast<std::int64_t>(std::ldexp(fraction, 53));
    int power = exponent - 53;
    while (power < 0 && mantissa % 2 == 0) {
        mantissa /= 2;
        ++power;
    }
    std::int64_t length = 0;  // ticks a frame: 254016000000 / inValue when whole
    if (power >= 0) {
        if (power < 40 && mantissa <= (kTicksPerSecond >> power)) {
            const std::int64_t whole = mantissa << power;
            if (kTicksPerSecond % whole == 0) length = kTicksPerSecond / whole;
        }
    } else if (power > -62 && kTicksPerSecond % mantissa == 0) {
        const std::int64_t quotient = kTicksPerSecond / mantissa;
        if (quotient <= (std::numeric_limits<std::int64_t>::max() >> -power)) length = quotient << -power;
    }
    if (length > 0) return FrameRate::Create(length);
    const NearestFrameRateResult nearest = NearestFrameRate(inValue);
    if (nearest.mFound) return nearest.mRate;
    if (outCount != nullptr) *outCount = nearest.mCandidateCount;
    if (outCandidates != nullptr) {
        for (std::uint8_t i = 0; i < nearest.mCandidateCount && i < 2; ++i) outCandidates[i] = nearest.mCandidates[i];
    }
    return std::nullopt;
}

double DoubleOfFrameRate(FrameRate inRate) noexcept {
    if (!HasFrames(inRate)) return 0;
    return static_cast<double>(kTicksPerSecond) / static_cast<double>(inRate.GetTicksPerFrame());
}

std::string OtioNumberText(double inValue) {
    char text[400];
    std::size_t size = 0;
    if (!std::isfinite(inValue) || !AppendOtioNumber(inValue, text, sizeof text, size)) return {};
    return std::string(text, size);
}

TimelineReadResult ReadOtioRationalTime(std::string_view inText, FrameRate inRate, bool inLenient) noexcept {
    JsonCursor cursor(inText);
    cursor.SkipBlanks();
    if (cursor.AtEnd()) return Failed(TimelineTextError::kEmpty, cursor.Position());
    TimelineReadResult result;
    if (!RationalTimeObject(cursor, inRate, inLenient, result)) return result;
    cursor.SkipBlanks();
    if (!cursor.AtEnd()) return Failed(TimelineTextError::kTrailingText, cursor.Position());
    return result;
}

std::size_t WriteOtioRationalTime(TickTime inTime, FrameRate inRate, char* outText, std::size_t inCapacity) noexcept {
    if (!HasFrames(inRate)) return 0;
    const std::int64_t frame = inTime.GetTicks() / inRate.GetTicksPerFrame();
    const auto value = static_cast<double>(frame);
    if (std::fabs(value) > kExactDoubleFrames) return 0;
    std::size_t size = 0;
    const bool fits = Append("{\"OTIO_SCHEMA\": \"RationalTime.1\", \"rate\": ", outText, inCapacity, size) &&
                      AppendOtioNumber(DoubleOfFrameRate(inRate), outText, inCapacity, size) &&
                      Append(", \"value\": ", outText, inCapacity, size) &&
                      AppendOtioNumber(value, outText, inCapacity, size) && Append("}", outText, inCapacity, size);
    return fits ? size : 0;
}

OtioTimeRangeResult ReadOtioTimeRange(std::string_view inText, FrameRate inRate, bool inLenient) noexcept {
    static constexpr std::string_view kKeys[] = {"OTIO_SCHEMA", "duration", "start_time"};
    OtioTimeRangeResult result;
    TimelineReadResult& read = result.mRead;
    JsonCursor cursor(inText);
    cursor.SkipBlanks();
    if (cursor.AtEnd()) {
        read = Failed(TimelineTextError::kEmpty, cursor.Position());
        return result;
    }
    TimelineReadResult times[3];
    std::size_t durationAt = 0;
    bool rounded = false;
    const bool members = ObjectMembers(cursor, kKeys, read, [&](std::size_t inKey) {
        if (inKey == 0) return Schema(cursor, "TimeRange.1", read);
        if (inKey == 1) durationAt = cursor.Position();
        if (!RationalTimeObject(cursor, inRate, inLenient, times[inKey])) {
            read = times[inKey];
            return false;
        }
        rounded = rounded || times[inKey].mRounded;
        return true;
    });
    if (!members) return result;
    cursor.SkipBlanks();
    if (!cursor.AtEnd()) {
        read = Failed(TimelineTextError::kTrailingText, cursor.Position());
        return result;
    }
    const TimeRangeResult range = MakeTimeRange(times[2].mTime, times[1].mTime);
    if (!range) {
        const bool negative = range.mError == TimeRangeError::kNegativeDuration;
        read = Failed(negative ? TimelineTextError::kNegativeDuration : TimelineTextError::kRangeTooLarge,
                      negative ? durationAt : 0);
        return result;
    }
    result.mRange = range.mRange;
    read = times[2];
    read.mRounded = rounded;
    return result;
}

std::string WriteOtioTimeRange(const TimeRange& inRange, FrameRate inRate) {
    char duration[kTimelineTextCapacity];
    char start[kTimelineTextCapacity];
    const std::size_t durationSize = WriteOtioRationalTime(inRange.Duration(), inRate, duration, sizeof duration);
    const std::size_t startSize = WriteOtioRationalTime(inRange.Start(), inRate, start, sizeof start);
    if (durationSize == 0 || startSize == 0) return {};
    return R"({"OTIO_SCHEMA": "TimeRange.1", "duration": )" + std::string(duration, durationSize) +
           R"(, "start_time": )" + std::string(start, startSize) + "}";
}

std::string OtioTimeRangeErrorText(std::string_view inText, FrameRate inRate, const OtioTimeRangeResult& inResult,
                                   std::string_view inLenientName) {
    const TimelineReadResult& read = inResult.mRead;
    if (read) return {};
    const std::string where = " (character " + IntText(static_cast<std::int64_t>(read.mPosition + 1)) + ")";
    const std::string head =
        Quote(inText) + " does not read as an interchange TimeRange at " + RateName(inRate) + " fps: ";
    switch (read.mError) {
        case TimelineTextError::kOffFrame:
            return head + TimelineTextErrorText(read.mError) + where + " (" + std::string(inLenientName) +
                   " takes the nearest frame)";
        case TimelineTextError::kWrongRate:
            return head + "its rate" + where + " is " + RateName(read.mRate) + " fps, not " + RateName(inRate);
        case TimelineTextError::kBadRate:
            if (read.mCandidateCount == 2) {
                return head + "its rate" + where + " is as near " + RateName(read.mCandidates[0]) + " as " +
                       RateName(read.mCandidates[1]) + " fps, and no whole number of ticks a frame";
            }
            return head + "its rate" + where + " is no whole number of ticks a frame, nor near a production rate";
        case TimelineTextError::kRangeTooLarge: return head + TimelineTextErrorText(read.mError);
        default: return head + TimelineTextErrorText(read.mError) + where;
    }
}

std::optional<Fcp7Rate> Fcp7RateOf(FrameRate inRate) noexcept {
    if (!HasFrames(inRate)) return std::nullopt;
    const std::int64_t length = inRate.GetTicksPerFrame();
    if (kTicksPerSecond % length == 0) {
        const std::int64_t timebase = kTicksPerSecond / length;
        if (timebase > std::numeric_limits<int>::max()) return std::nullopt;
        return Fcp7Rate{static_cast<int>(timebase), false};
    }
    // n x 1000/1001 frames a second: a timebase of n = 254016000000 x 1001 / (L x 1000).
    const Int128 product = static_cast<Int128>(kTicksPerSecond) * 1001;
    const Int128 divisor = static_cast<Int128>(length) * 1000;
    if (product % divisor != 0) return std::nullopt;
    const ListView<FrameRate> rates = TableRates();
    if (std::find(rates.begin(), rates.end(), inRate) == rates.end()) return std::nullopt;
    return Fcp7Rate{static_cast<int>(product / divisor), true};
}

std::optional<FrameRate> FrameRateOfFcp7(int inTimebase, bool inNtsc) noexcept {
    if (inTimebase < 1) return std::nullopt;
    if (!inNtsc) {
        if (kTicksPerSecond % inTimebase != 0) return std::nullopt;
        return FrameRate::Create(kTicksPerSecond / inTimebase);
    }
    const Int128 product = static_cast<Int128>(kTicksPerSecond) * 1001;
    const Int128 divisor = static_cast<Int128>(inTimebase) * 1000;
    if (product % divisor != 0) return std::nullopt;
    const FrameRate rate = FrameRate::Create(static_cast<std::int64_t>(product / divisor));
    const ListView<FrameRate> rates = TableRates();
    if (std::find(rates.begin(), rates.end(), rate) == rates.end()) return std::nullopt;
    return rate;
}

TimelineReadResult ReadFcp7Frames(std::string_view inText, FrameRate inRate) noexcept {
    if (inText.empty()) return Failed(TimelineTextError::kEmpty, 0);
    if (inText[0] == '-') return Failed(TimelineTextError::kNegativeFrameCount, 0);
    std::int64_t frame = 0;
    for (std::size_t i = 0; i < inText.size(); ++i) {
        if (!IsDigit(inText[i])) return Failed(TimelineTextError::kUnexpectedCharacter, i);
        if (__builtin_mul_overflow(frame, 10, &frame) || __builtin_add_overflow(frame, inText[i] - '0', &frame))
            return Failed(TimelineTextError::kFrameTooLarge, 0);
    }
    TimelineReadResult result;
    SetFrame(frame, inRate, 0, result);
    return result;
}

}  // namespace vemtari::conform
