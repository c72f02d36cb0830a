// Frame-exact arithmetic on timecode: a recursive-descent reader that evaluates as it reads.
//
//   sum     = product { ("+" | "-") product }
//   product = factor { ("*" | "/") factor }
//   factor  = ("+" | "-") factor | "(" sum ")" | timecode | number
//
// An operand is a run of digits and the separators ":;."; with a separator it is a
// timecode, without one a number. Counting in rational seconds at a rate, an operand is
// instead digits with an "s" after them, or digits, "/" and digits with an "s" after them,
// written without blanks ("1001/30000s"): the "s" tells the fraction of a time from a
// division ("10/2" is 5, "10 / 2s" a number divided by a time), and timecode has no place. Values are 64-bit and every
// operation is checked before it is done, so no input reaches signed overflow. Every 64-bit number is a result, the
// smallest, -2^63, included: a sign is passed down to the operand it governs, so that
// "-9223372036854775808" reads as one negative number (its magnitude alone is beyond 64
// bits) and every result's text reads back as itself. Negating -2^63, and dividing it by
// -1, are refused as results beyond 64 bits. Times stay within what 64-bit ticks hold,
// the same distance either side of zero.
#include <vemtari/conform/Expression.h>

#include <limits>

#include <vemtari/conform/Strings.h>
#include <vemtari/conform/TimeText.h>
#include <vemtari/conform/TimelineForms.h>

namespace vemtari::conform {
namespace {

constexpr std::int64_t kMax = std::numeric_limits<std::int64_t>::max();
constexpr std::int64_t kMin = std::numeric_limits<std::int64_t>::min();

bool IsDigit(char inChar) { return inChar >= '0' && inChar <= '9'; }
// Neither "s" nor "/" belongs to an operand here, so rational times are measured by
// RationalOperand before this test is used to scan a run of characters.
bool IsOperandChar(char inChar) { return IsDigit(inChar) || inChar == ':' || inChar == ';' || inChar == '.'; }

// A plain number, or a count of frames at the reader's rate when mIsTime is set. The flag decides
// which operators may combine two values and whether Bounded limits the result.
struct Value {
    std::int64_t mNumber;
    bool mIsTime;
};

// The length of a rational time "digits[/digits]s" at inBegin, 0 when none begins there.
std::size_t RationalOperand(std::string_view inText, std::size_t inBegin) noexcept {
    // From its first digit "1001/30000s" gives 11, its whole length. "10/2" gives 0 for want of
    // the "s", and so does "10 / 2s", because the blank ends the digits at once.
    std::size_t end = inBegin;
    const auto digits = [&] {
        const std::size_t start = end;
        while (end < inText.size() && IsDigit(inText[end])) ++end;
        return end > start;
    };
    if (!digits()) return 0;
    // A "/" without digits after it yields 0, as in "10/(2)". The caller then reads the plain
    // number 10 and leaves the "/" for Product to take as a division.
    if (end < inText.size() && inText[end] == '/') {
        ++end;
        if (!digits()) return 0;
    }
    // What follows the "s" is not looked at. In "1s2" the length is 2, and Run later refuses the
    // remaining "2" for want of an operator.
    return end < inText.size() && inText[end] == 's' ? end + 1 - inBegin : 0;
}

// Reads one text once. Sum, Product and Factor share mPosition, each leaving it just after what it
// read; a false from one of them means mFailure already holds the reason, so callers pass it up
// without touching it.
class Reader {
public:
    // mRate is initialised from mFormat, which works because mFormat is declared before it.
    // Swapping the two fields would read a format not yet constructed.
    Reader(std::string_view inText, const TimecodeFormat& inFormat) noexcept
        : mText(inText), mFormat(ExpressionFormat(inFormat)), mRate(mFormat.GetFrameRate()) {
        // The most frames whose ticks still fit 64 bits. At 25 fps a frame has 10160640000 ticks,
        // which gives 907755026 frames, about 420 days. A format without ticks per frame gets kMax
        // instead of a division by zero.
        const std::int64_t ticks = mFormat.mTicksPerFrame;
        mMaxFrames = ticks > 0 ? kMax / ticks : kMax;
    }
    // Counting in rational seconds at inRate.
    Reader(std::string_view inText, FrameRate inRate) noexcept : mText(inText), mRate(inRate), mRational(true) {
        const std::int64_t ticks = inRate.GetTicksPerFrame();
        mMaxFrames = ticks > 0 ? kMax / ticks : kMax;
    }

    ExpressionResult Run() noexcept {
        SkipBlanks();
        if (mPosition == mText.size()) return Failure(ExpressionError::kEmpty, mPosition);
        Value value{};
        // mFailure holds the first error met, since each level returns as soon as the one below it
        // fails.
        if (!Sum(value)) return mFailure;
        SkipBlanks();
        // Sum stops without complaint at a character it cannot use, so leftovers have to be
        // refused here. "1)" closes nothing, and "1 2" or "2(3)" lacks an operator, as
        // multiplication is not implied.
        if (mPosition < mText.size()) {
            const char c = mText[mPosition];
            if (c == ')') return Failure(ExpressionError::kUnopenedParenthesis, mPosition);
            if (IsOperandChar(c) || c == '(') return Failure(ExpressionError::kExpectedOperator, mPosition);
            return Failure(ExpressionError::kUnexpectedCharacter, mPosition);
        }
        ExpressionResult result;
        result.mValue = value.mNumber;
        result.mIsTime = value.mIsTime;
        return result;
    }

private:
    ExpressionResult Failure(ExpressionError inError, std::size_t inPosition,
                             TimecodeError inTimecodeError = TimecodeError::kNone) noexcept {
        // The whole result is cleared first, so nothing of an earlier failure survives. Details
        // that are not parameters, such as mTimelineError, must therefore be set after this call.
        mFailure = {};
        mFailure.mError = inError;
        mFailure.mPosition = inPosition;
        mFailure.mTimecodeError = inTimecodeError;
        return mFailure;
    }
    // Returns false in every case, so that a reading method can record the error and leave in one
    // statement.
    bool Fail(ExpressionError inError, std::size_t inPosition,
              TimecodeError inTimecodeError = TimecodeError::kNone) noexcept {
        Failure(inError, inPosition, inTimecodeError);
        return false;
    }

    void SkipBlanks() noexcept {
        while (mPosition < mText.size() && (mText[mPosition] == ' ' || mText[mPosition] == '\t')) ++mPosition;
    }

    // Whether a value made at inPosition is within bounds: any 64-bit number, and for a
    // time no more frames either side of zero than 64-bit ticks hold.
    bool Bounded(const Value& inValue, std::size_t inPosition) noexcept {
        // Plain numbers pass unchecked, since the operators have already refused 64-bit overflow.
        // The limit is the same on both sides of zero, which is what lets a bounded time be
        // negated without a further check.
        if (inValue.mIsTime && (inValue.mNumber > mMaxFrames || inValue.mNumber < -mMaxFrames))
            return Fail(ExpressionError::kOverflow, inPosition);
        return true;
    }

    // Folds from left to right: outValue holds the sum so far, so "10 - 3 - 2" is 5. Product reads
    // each operand, which makes "*" and "/" bind tighter.
    bool Sum(Value& outValue) noexcept {
        if (!Product(outValue)) return false;
        for (;;) {
            SkipBlanks();
            if (mPosition == mText.size() || (mText[mPosition] != '+' && mText[mPosition] != '-')) return true;
            const char op = mText[mPosition];
            // The operator's position is kept because an overflow belongs to the operation, not to
            // either operand.
            const std::size_t at = mPosition++;
            Value right{};
            if (!Product(right)) return false;
            std::int64_t sum = 0;
            const bool overflow = op == '+' ? __builtin_add_overflow(outValue.mNumber, right.mNumber, &sum)
                                            : __builtin_sub_overflow(outValue.mNumber, right.mNumber, &sum);
            if (overflow) return Fail(ExpressionError::kOverflow, at);
            // One time makes the sum a time, and a plain number beside it counts frames:
            // "01:00:00:00 + 10" is ten frames later. The difference of two times is also a time,
            // and may be negative.
            outValue = {sum, outValue.mIsTime || right.mIsTime};
            if (!Bounded(outValue, at)) return false;
        }
    }

    // Works from left to right like Sum, so "7 / 2 * 2" is 6: the 3 left by the division is what
    // gets multiplied.
    bool Product(Value& outValue) noexcept {
        if (!Factor(outValue)) return false;
        for (;;) {
            SkipBlanks();
            if (mPosition == mText.size() || (mText[mPosition] != '*' && mText[mPosition] != '/')) return true;
            const char op = mText[mPosition];
            const std::size_t at = mPosition++;
            Value right{};
            if (!Factor(right)) return false;
            // This comes before the operator is looked at, so a time divided by a time is reported
            // here. Further down, a time on the right means that the left side is a plain number.
            if (outValue.mIsTime && right.mIsTime) return Fail(ExpressionError::kTimecodeByTimecode, at);
            std::int64_t result = 0;
            if (op == '*') {
                if (__builtin_mul_overflow(outValue.mNumber, right.mNumber, &result))
                    return Fail(ExpressionError::kOverflow, at);
            } else {
                if (right.mIsTime) return Fail(ExpressionError::kNumberByTimecode, at);
                // Zero has to be refused before the division, which is undefined for it in C++.
                if (right.mNumber == 0) return Fail(ExpressionError::kDivisionByZero, at);
                if (outValue.mNumber == kMin && right.mNumber == -1) return Fail(ExpressionError::kOverflow, at);
                // Integer division drops the remainder towards zero: "7 / 2" is 3 and "-7 / 2" is
                // -3. A time divided by a number likewise gives whole frames.
                result = outValue.mNumber / right.mNumber;
            }
            outValue = {result, outValue.mIsTime || right.mIsTime};
            // A product of a time can fit 64 bits and still be too many frames. At 25 fps,
            // 907755026 frames times 2 gets past the multiplication check and is refused here.
            if (!Bounded(outValue, at)) return false;
        }
    }

    // A factor, negated when inNegative: an odd number of "-" signs stand before it, the
    // last of them at inSignAt.
    bool Factor(Value& outValue, bool inNegative = false, std::size_t inSignAt = 0) noexcept {
        SkipBlanks();
        if (mPosition == mText.size()) return Fail(ExpressionError::kExpectedOperand, mPosition);
        const char c = mText[mPosition];
        const std::size_t at = mPosition;
        if (c == '(' || c == '+' || c == '-') {
            // Signs and parentheses share one depth count because both recurse. Without the limit
            // a long run of "(" or "-" would use up the stack.
            if (mDepth == kExpressionMaxDepth) return Fail(ExpressionError::kTooDeep, at);
            ++mDepth;
            ++mPosition;
            // A sign hands the negation on to the next factor, each "-" flipping it, so "--5"
            // reads as 5. A parenthesis starts a fresh Sum instead, and its negation is applied
            // after the ")".
            const bool read =
                c == '(' ? Sum(outValue) : Factor(outValue, inNegative != (c == '-'), c == '-' ? at : inSignAt);
            // Leaving the level restores the count, so "(1) + (2)" needs a depth of one, not two.
            --mDepth;
            if (!read) return false;
            // After a sign there is no ")" to look for, and the recursive call has already applied
            // the negation.
            if (c != '(') return true;
            SkipBlanks();
            // The position reported is that of the open "(", not the place where the ")" was
            // missed.
            if (mPosition == mText.size() || mText[mPosition] != ')')
                return Fail(ExpressionError::kUnclosedParenthesis, at);
            ++mPosition;
            if (inNegative) {
                // The magnitude of kMin does not fit, so its negation is refused, at the last "-"
                // before the parenthesis.
                if (outValue.mNumber == kMin) return Fail(ExpressionError::kOverflow, inSignAt);
                outValue.mNumber = -outValue.mNumber;  // a bounded time negates within its bounds
            }
            return true;
        }
        if (!IsOperandChar(c)) {
            if (c == ')' || c == '*' || c == '/') return Fail(ExpressionError::kExpectedOperand, at);
            return Fail(ExpressionError::kUnexpectedCharacter, at);
        }
        if (mRational) {
            // The rational form is tried first, so "10/2s" is a single time. Only when it does not
            // match is the operand read as a plain number.
            const std::size_t length = RationalOperand(mText, at);
            if (length == 0) {
                // A plain number; a separator has no place, timecode not being counted.
                std::size_t end = at;
                while (end < mText.size() && IsDigit(mText[end])) ++end;
                // In "10:00" the ":" is refused here. Past this point a rational operand holds
                // digits only, so the shared scan below cannot mistake it for timecode.
                if (end < mText.size() && IsOperandChar(mText[end]))
                    return Fail(ExpressionError::kUnexpectedCharacter, end);
            } else {
                // The reader is given the operand alone and reports positions within it, hence the
                // addition of "at" to place an error in the whole text.
                mPosition = at + length;
                const TimelineReadResult read = ReadRationalSeconds(mText.substr(at, length), mRate, false);
                if (!read) {
                    Fail(ExpressionError::kTimeValue, at + read.mPosition);
                    // Set after Fail, which clears the stored result.
                    mFailure.mTimelineError = read.mError;
                    return false;
                }
                outValue = {inNegative ? -read.mFrame : read.mFrame, true};  // a frame of 64-bit ticks negates
                return Bounded(outValue, at);
            }
        }
        std::size_t end = mPosition;
        bool timecode = false;
        // Takes the longest run of digits and separators. One separator anywhere makes it
        // timecode, so "1.5" goes to ReadTimecode and not to the number loop.
        while (end < mText.size() && IsOperandChar(mText[end])) {
            timecode = timecode || !IsDigit(mText[end]);
            ++end;
        }
        const std::string_view operand = mText.substr(mPosition, end - mPosition);
        mPosition = end;
        if (timecode) {
            const TimecodeReadResult read = ReadTimecode(operand, mFormat);
            if (!read) return Fail(ExpressionError::kTimecode, at + read.mPosition, read.mError);
            outValue = {inNegative ? -read.mFrame : read.mFrame, true};  // a frame of 64-bit ticks negates
            return Bounded(outValue, at);
        }
        // A number's magnitude reaches 2^63 when it is negated, so that -2^63 reads.
        const std::uint64_t limit = static_cast<std::uint64_t>(kMax) + (inNegative ? 1 : 0);
        std::uint64_t number = 0;
        for (const char digit : operand) {
            const auto d = static_cast<std::uint64_t>(digit - '0');
            // Tests number * 10 + d against the limit without computing it. After
            // 922337203685477580 a final 8 is refused for a positive number, where the bound is
            // 922337203685477579, but taken for a negated one, where it is 922337203685477580.
            if (number > (limit - d) / 10) return Fail(ExpressionError::kNumberTooLarge, at);
            number = number * 10 + d;
        }
        // The subtraction is done unsigned, where it wraps: for 2^63 it gives 2^63 again, which
        // converts to -2^63. Negating as a signed value would overflow.
        outValue = {static_cast<std::int64_t>(inNegative ? 0 - number : number), false};
        return true;
    }

    std::string_view mText;
    // Left at its default when counting in rational seconds, where nothing reads it.
    TimecodeFormat mFormat{};
    FrameRate mRate;
    bool mRational = false;  // operands are rational seconds at mRate, not timecode
    // Has no initialiser, so each constructor must set it before Bounded is used.
    std::int64_t mMaxFrames;
    std::size_t mPosition = 0;
    int mDepth = 0;
    ExpressionResult mFailure;
};

}  // namespace

const char* ExpressionErrorText(ExpressionError inError) noexcept {
    switch (inError) {
        case ExpressionError::kNone: return "no error";
        case ExpressionError::kEmpty: return "there is no expression";
        case ExpressionError::kUnexpectedCharacter:
            return "a character that is no timecode, number, operator or parenthesis";
        case ExpressionError::kExpectedOperand: return "a timecode, a number or \"(\" was expected here";
        case ExpressionError::kExpectedOperator: return "an operator (+ - * /) was expected here";
        case ExpressionError::kUnclosedParenthesis: return "this \"(\" is not closed";
        case ExpressionError::kUnopenedParenthesis: return "this \")\" closes nothing";
        case ExpressionError::kTooDeep: return "parentheses and signs are nested too deeply";
        case ExpressionError::kTimecode: return "the timecode is refused";
        case ExpressionError::kNumberTooLarge: return "the number is beyond 64 bits";
        case ExpressionError::kOverflow:
            return "the result is beyond 64 bits, or a time beyond what ticks hold (about 420 days)";
        case ExpressionError::kDivisionByZero: return "division by zero";
        case ExpressionError::kTimecodeByTimecode: return "a timecode is multiplied or divided only by a whole number";
        case ExpressionError::kNumberByTimecode: return "a number cannot be divided by a timecode";
        case ExpressionError::kTimeValue: return "the time is refused";
    }
    // Reached only by a value outside the enumerators; the switch has no default, so a compiler
    // can warn about an error added without its text.
    return "unknown error";
}

// Reading and writing both go through this one day rule, so that the text of a result is counted
// the same way when it is read again.
TimecodeFormat ExpressionFormat(const TimecodeFormat& inFormat) noexcept {
    return inFormat.WithDays(TimecodeDays::kLinear);
}

ExpressionResult EvaluateExpression(std::string_view inText, const TimecodeFormat& inFormat) noexcept {
    return Reader(inText, inFormat).Run();
}

// A plain number is written as an integer whatever the format. For a time the frames become ticks
// at the format's rate, and an empty string means that WriteTimecode refused it.
std::string ExpressionResultText(const ExpressionResult& inResult, const TimecodeFormat& inFormat) {
    if (!inResult.mIsTime) return IntText(inResult.mValue);
    const TimecodeFormat format = ExpressionFormat(inFormat);
    char text[kTimecodeTextCapacity];
    const TimecodeWriteResult written =
        WriteTimecode(TickTime(inResult.mValue, format.GetFrameRate()), format, 0, text, sizeof text);
    return written ? std::string(text, written.mSize) : std::string();
}

bool IsExpressionMode(const TimeMode& inMode) noexcept {
    if (inMode.mRow == nullptr || inMode.mBinary) return false;
    // Rational seconds need a rate, because Reader counts times in frames.
    if (inMode.mRow->mKind == ModeKind::Rational) return inMode.CountsInRate();
    // A frame count is written in bare digits, which the reader would take for a plain number, so
    // only formats of the timecode form qualify.
    return inMode.IsTimecode() && inMode.mFormat.mForm == TimecodeForm::kTimecode;
}

std::string ExpressionModeRefusal(const TimeMode& inMode) {
    std::string why = inMode.mName +
                      ": calc counts in HH:MM:SS:FF timecode or in rational seconds at a rate, e.g. "
                      "25, 29.97df or rational@29.97";
    if (inMode.mRow != nullptr && (inMode.mRow->mKind == ModeKind::Fcp7 || inMode.mRow->mKind == ModeKind::Otio))
        why +=
            "; its values cannot be told from calc's numbers and operators, but it can be the mode a result is "
            "written in";
    return why;
}

// Expects a mode that IsExpressionMode accepts. Only the Rational kind is told apart here;
// anything else, a mode without a row included, is read as timecode in mFormat.
ExpressionResult EvaluateExpression(std::string_view inText, const TimeMode& inMode) noexcept {
    if (inMode.mRow != nullptr && inMode.mRow->mKind == ModeKind::Rational)
        return Reader(inText, inMode.mFrameRate).Run();
    return EvaluateExpression(inText, inMode.mFormat);
}

std::string ExpressionResultText(const ExpressionResult& inResult, const TimeMode& inMode) {
    if (inMode.mRow == nullptr || inMode.mRow->mKind != ModeKind::Rational)
        return ExpressionResultText(inResult, inMode.mFormat);
    if (!inResult.mIsTime) return IntText(inResult.mValue);
    return WriteTime(TickTime(inResult.mValue, inMode.mFrameRate), inMode, 0);
}

// The frames are turned into ticks at the rate they were counted in, inMode's, and only then
// written in inTo, so the two modes may run at different rates. A plain number has no rate and is
// written unchanged.
std::string ExpressionResultTextIn(const ExpressionResult& inResult, const TimeMode& inMode, const TimeMode& inTo) {
    if (inMode.mRow == nullptr || inMode.mRow->mKind != ModeKind::Rational)
        return ExpressionResultTextIn(inResult, inMode.mFormat, inTo);
    if (!inResult.mIsTime) return IntText(inResult.mValue);
    const TickTime time(inResult.mValue, inMode.mFrameRate);
    if (inTo.IsTimecode() && !inTo.mBinary) {
        char text[kTimecodeTextCapacity];
        const TimecodeWriteResult written =
            WriteTimecode(time, inTo.mFormat.WithDays(TimecodeDays::kLinear), 0, text, sizeof text);
        // A refusal is not final: WriteTime gets the same time next, with inTo's format as it
        // stands and not with linear days.
        if (written) return std::string(text, written.mSize);
    }
    return WriteTime(time, inTo, 0);
}

std::string ExpressionErrorMessage(std::string_view inText, const ExpressionResult& inResult, const TimeMode& inMode) {
    // Only kTimeValue comes with an mTimelineError to put into words; the other errors are worded
    // by the overload for a format.
    if (inResult.mError != ExpressionError::kTimeValue) return ExpressionErrorMessage(inText, inResult, inMode.mFormat);
    std::size_t begin = std::min(inResult.mPosition, inText.size());
    while (begin > 0 && (IsDigit(inText[begin - 1]) || inText[begin - 1] == '/')) --begin;
    const std::size_t length = RationalOperand(inText, begin);
    // Positions count from 0 and columns from 1. The column is that of the byte at fault, which
    // can lie inside the quoted operand.
    return "column " + IntText(static_cast<std::int64_t>(inResult.mPosition + 1)) + ": " +
           Quote(inText.substr(begin, length)) + " is not a time of " + inMode.mName + ": " +
           TimelineTextErrorText(inResult.mTimelineError);
}

std::string ExpressionResultTextIn(const ExpressionResult& inResult, const TimecodeFormat& inFormat,
                                   const TimeMode& inTo) {
    if (!inResult.mIsTime) return ExpressionResultText(inResult, inFormat);
    const TickTime time(inResult.mValue, inFormat.GetFrameRate());
    // Linear days are tried first, as in the overload for modes, and WriteTime is the fallback.
    if (inTo.IsTimecode() && !inTo.mBinary) {
        char text[kTimecodeTextCapacity];
        const TimecodeWriteResult written =
            WriteTimecode(time, inTo.mFormat.WithDays(TimecodeDays::kLinear), 0, text, sizeof text);
        if (written) return std::string(text, written.mSize);
    }
    return WriteTime(time, inTo, 0);
}

std::string ExpressionErrorMessage(std::string_view inText, const ExpressionResult& inResult,
                                   const TimecodeFormat& inFormat) {
    std::string message = "column " + IntText(static_cast<std::int64_t>(inResult.mPosition + 1)) + ": ";
    if (inResult.mError != ExpressionError::kTimecode) {
        // The character is quoted only where it is itself the trouble. At the end of the text
        // there is none, and for an overflow or a zero divisor the position marks an operation or
        // operand that is well formed: "1 / 0" gives "column 3: division by zero".
        if (inResult.mPosition < inText.size() && inResult.mError != ExpressionError::kOverflow &&
            inResult.mError != ExpressionError::kDivisionByZero)
            message += Quote(inText.substr(inResult.mPosition, 1)) + ": ";
        return message + ExpressionErrorText(inResult.mError);
    }
    // The operand around the byte at fault.
    std::size_t begin = std::min(inResult.mPosition, inText.size());
    while (begin > 0 && IsOperandChar(inText[begin - 1])) --begin;
    // Scanning forward from the start found above covers the same run that Factor took as the
    // operand, so the message shows the whole timecode and not just one field.
    std::size_t end = begin;
    while (end < inText.size() && IsOperandChar(inText[end])) ++end;
    return message + Quote(inText.substr(begin, end - begin)) + " is not " + std::string(inFormat.mName) +
           " timecode: " + TimecodeErrorText(inResult.mTimecodeError);
}

}  // namespace vemtari::conform
