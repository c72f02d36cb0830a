// Frame-exact arithmetic on timecode: the reader of `vemtari calc`.
//
// An expression is made of timecodes, whole numbers, "+", "-", "*", "/" and parentheses,
// with the usual precedence ("*" and "/" before "+" and "-", left to right) and a sign
// before any operand. A timecode counts its frames in the expression's format, read
// strictly by the library (a label the format never shows is refused where it is wrong);
// hours past 23 are allowed, since a duration can be longer than a day. A whole number is
// a plain number, and counts frames where it is added to a timecode. So, at 29.97
// drop-frame:
//
//   00;10;00;00 - 00;00;00;02     17980 frames, a time: 00;09;59;28
//   01:00:00:00 + 12              the timecode 12 frames later
//   (01:00:10:00 - 01:00:00:00) * 3
//   00:01:00:00 / 7               the seventh part, truncated toward zero
//
// Rules: a timecode times a number (either order) and a timecode divided by a number are
// times; a timecode times or divided by a timecode is refused; a number divided by a number
// is a number. Division truncates toward zero (-7 / 2 is -3). Every step is checked: a
// result beyond 64 bits, or a time beyond what 64-bit ticks hold (about 420 days), is
// refused at the operator that made it. Every 64-bit number is a result, -2^63 included
// ("-9223372036854775807 - 1", and "-9223372036854775808" itself); negating it, or dividing
// it by -1, is beyond 64 bits.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include <vemtari/TimecodeFormat.h>

#include <vemtari/conform/ModeNames.h>
#include <vemtari/conform/TimelineForms.h>

namespace vemtari::conform {

enum class ExpressionError : std::uint8_t {
    kNone = 0,
    kEmpty,                // no expression
    kUnexpectedCharacter,  // a character no operand or operator begins with
    kExpectedOperand,      // an operator or ")" where a timecode, number or "(" belongs
    kExpectedOperator,     // an operand or "(" where an operator or the end belongs
    kUnclosedParenthesis,
    kUnopenedParenthesis,
    kTooDeep,         // parentheses and signs nested beyond kExpressionMaxDepth
    kTimecode,        // the library's reader refused an operand: see mTimecodeError
    kNumberTooLarge,  // a number beyond 64 bits
    kOverflow,        // a result beyond 64 bits, or a time beyond 64-bit ticks
    kDivisionByZero,
    kTimecodeByTimecode,  // a timecode multiplied or divided by a timecode
    kNumberByTimecode,    // a number divided by a timecode
    kTimeValue,           // a rational time operand is refused: see mTimelineError
};

// The English text of an error, never null.
const char* ExpressionErrorText(ExpressionError inError) noexcept;

// Parentheses and signs nest at most this deep.
inline constexpr int kExpressionMaxDepth = 64;

struct ExpressionResult {
    std::int64_t mValue = 0;  // frames of the format for a time, else the number
    bool mIsTime = false;     // whether a timecode took part: the result is a time
    ExpressionError mError = ExpressionError::kNone;
    TimecodeError mTimecodeError = TimecodeError::kNone;          // with ExpressionError::kTimecode
    TimelineTextError mTimelineError = TimelineTextError::kNone;  // with ExpressionError::kTimeValue
    std::size_t mPosition = 0;  // the byte at fault, from 0 (the text's length when it ends too soon)
    constexpr explicit operator bool() const noexcept { return mError == ExpressionError::kNone; }
};

// Evaluates inText in inFormat, a timecode row completed with its rate (AtRate); never
// reads past the text, allocates nothing, throws nothing. Spaces and tabs between tokens
// are ignored.
ExpressionResult EvaluateExpression(std::string_view inText, const TimecodeFormat& inFormat) noexcept;

// The format operands are read and results written in: inFormat with hours past 23 and a
// "-" before negative times.
TimecodeFormat ExpressionFormat(const TimecodeFormat& inFormat) noexcept;

// The text of a successful result: a time as timecode of ExpressionFormat(inFormat) ("-"
// before a negative one), a number in decimal. Reads back as the same result.
std::string ExpressionResultText(const ExpressionResult& inResult, const TimecodeFormat& inFormat);

// Whether an expression can count in inMode: a row of the library's table written as
// hours, minutes, seconds and a last field ("25", "29.97df"), whose format is then
// inMode.mFormat, or rational seconds at a rate ("rational@29.97"); not frame counts, feet,
// seconds, ticks, otio, fcp7 or binary forms, whose values calc cannot tell from its
// numbers and operators.
bool IsExpressionMode(const TimeMode& inMode) noexcept;

// Why inMode is no mode calc counts in, for a message: "fcp7@25: calc counts in ...".
std::string ExpressionModeRefusal(const TimeMode& inMode);

// The functions above for a mode of IsExpressionMode: timecode as its format, and rational
// seconds at a rate, whose operands are times such as "1001/30000s" (digits, "/" and digits
// with an "s" after them, no blanks inside: "10/2" stays a division) and whole numbers, and
// whose time results are written as rational@RATE writes them ("-1001/30000s").
ExpressionResult EvaluateExpression(std::string_view inText, const TimeMode& inMode) noexcept;
std::string ExpressionResultText(const ExpressionResult& inResult, const TimeMode& inMode);
std::string ExpressionResultTextIn(const ExpressionResult& inResult, const TimeMode& inMode, const TimeMode& inTo);
std::string ExpressionErrorMessage(std::string_view inText, const ExpressionResult& inResult, const TimeMode& inMode);

// The text of a successful time result written in inTo instead: the same time, truncated
// toward zero to a frame of inTo when it falls between two, as timecode with hours past 23
// and "-" before a negative time, or as inTo writes times that are not timecode (seconds,
// ticks, "frames@25"). A number's text is ExpressionResultText's.
std::string ExpressionResultTextIn(const ExpressionResult& inResult, const TimecodeFormat& inFormat,
                                   const TimeMode& inTo);

// The one-line message for a failed result of inText: what is wrong, and where, counting
// columns from 1 ("column 15: '00;01;00;01' is not a label of ...").
std::string ExpressionErrorMessage(std::string_view inText, const ExpressionResult& inResult,
                                   const TimecodeFormat& inFormat);

}  // namespace vemtari::conform
