// vemtari calc: frame-exact arithmetic on timecode.
#include <optional>
#include <string>

#include <vemtari/TimecodeFormat.h>

#include "Commands.h"
#include "Diagnostics.h"
#include <vemtari/conform/Expression.h>
#include "Json.h"
#include <vemtari/conform/Strings.h>
#include <vemtari/conform/TimeText.h>
#include "TimeOptions.h"
#include "Conform.h"

namespace vemtari::cli {
namespace {

// Evaluates one arithmetic expression in the frames of a mode and prints the result, if asked in a
// second mode as well. RunCalc settles the options first, joins the words into one expression and
// hands it to the conform library. The result is either a time, held as a frame count, or a plain
// number, and that kind decides whether --to applies and which JSON fields appear. Bad options
// throw UsageError, while an expression that fails is printed as an error and returns the
// value-failed status.
constexpr std::string_view kName = "calc";

constexpr OptionSpec kOptions[] = {
    {"--mode", "MODE", "the timecode mode (or rational@RATE) the expression counts in (see 'vemtari modes')"},
    {"--to", "DST", "write a time result in DST instead (the frame its time falls in)"},
};

constexpr std::string_view kDescription =
    "Evaluates EXPRESSION exactly in the frames of MODE and writes the result. Operands are\n"
    "timecodes of MODE, read strictly (a label MODE never shows is an error, hours past 23 are\n"
    "allowed for long durations), and whole numbers; operators are + - * / with the usual\n"
    "precedence, a sign before an operand, and parentheses. Several words are joined by spaces,\n"
    "so the expression need not be quoted (but '*' and ';' must be, in the shell).\n"
    "\n"
    "A timecode counts its frames, so an out point minus an in point is the duration between\n"
    "them, and a whole number added to a timecode counts frames. A timecode is multiplied or\n"
    "divided by a whole number only; division truncates toward zero (00:00:01:00 / 3 at 25 is\n"
    "00:00:00:08, -7 / 2 is -3). A result with a timecode in it is a time, written as timecode\n"
    "of MODE, with '-' before a negative one and hours past 23 as they are; a result of numbers\n"
    "alone is a number. Every step is checked: a result beyond 64 bits, or a time beyond what\n"
    "ticks hold (about 420 days), is an error that names the operator.\n"
    "\n"
    "--to writes a time result in another mode: the same time, truncated toward zero to a frame\n"
    "of DST when it falls between two.\n"
    "\n"
    "MODE rational@RATE counts in rational seconds at RATE: its operands are times such as\n"
    "1001/30000s (no blanks inside; the 's' tells a time from a division: 10/2 is 5) on frames\n"
    "of RATE, and whole numbers, which count frames. otio and fcp7 values cannot be told from\n"
    "numbers, so they are modes of --to only.\n";

// These outputs can be checked by hand. Ten minutes of 29.97df are 18000 - 18 = 17982 frames, and
// two fewer are labelled 00;09;59;28. One hour of 23.976 is 86400 frames or 3603.6 s, which is
// 86486.4 frames at 24, cut to 86486: 01:00:03:14.
constexpr std::string_view kExamples =
    "  $ vemtari calc --mode 29.97df '00;10;00;00 - 00;00;00;02'\n"
    "  00;09;59;28\n"
    "  $ vemtari calc --mode 25 '01:00:10:00 - 01:00:00:00'\n"
    "  00:00:10:00\n"
    "  $ vemtari calc --mode 24 '(00:00:01:00 + 12) * 3'\n"
    "  00:00:04:12\n"
    "  $ vemtari calc --mode 25 '00:00:01:00 / 3'\n"
    "  00:00:00:08\n"
    "  $ vemtari calc --mode 25 '00:00:00:00 - 00:00:01:00'\n"
    "  -00:00:01:00\n"
    "  $ vemtari calc --mode 29.97df --to frames@29.97 '00;10;00;00 - 00;00;00;00'\n"
    "  17982\n"
    "  $ vemtari calc --mode 23.976 --to 24 '01:00:00:00'\n"
    "  01:00:03:14\n"
    "  $ vemtari calc --mode rational@29.97 '1001/30000s * 30 + 2'\n"
    "  32032/30000s\n";

int RunCalc(const Arguments& inArguments) {
    const std::string* modeText = inArguments.Value("--mode");
    if (modeText == nullptr)
        throw UsageError("'vemtari calc' needs --mode, the timecode mode of the expression, e.g. --mode 25",
                         std::string(kName));
    const TimeMode mode = ParseTimeMode(*modeText, "--mode", kName);
    // Only MODE has to pass this test. DST is not read from the expression, so it may be a mode
    // whose values look like plain numbers.
    if (!IsExpressionMode(mode)) throw UsageError("--mode " + ExpressionModeRefusal(mode), std::string(kName));
    std::optional<TimeMode> to;
    // Parsed before the expression is evaluated, so a bad DST is a usage error even when the
    // expression is wrong too.
    if (const std::string* toText = inArguments.Value("--to")) to = ParseTimeMode(*toText, "--to", kName);

    const auto& words = inArguments.Positionals();
    if (words.empty()) throw UsageError("'vemtari calc' takes an EXPRESSION", std::string(kName));
    std::string expression;
    for (const std::string& word : words) {
        // The words are joined with single blanks, and this joined text is what the error message
        // and the JSON "expression" field are built from.
        if (!expression.empty()) expression += ' ';
        expression += word;
    }

    const ExpressionResult result = EvaluateExpression(expression, mode);
    if (!result) {
        const std::string message = ExpressionErrorMessage(expression, result, mode);
        {
            // The inner block ends the scope as soon as the error is printed.
            const ValueScope scope("expression");
            PrintError(message);
        }
        // With --json a failure still puts an object on stdout, with the expression and the same
        // message as on stderr, so a script has something to parse besides the exit status.
        if (inArguments.Json()) {
            JsonWriter json(stdout);
            json.BeginObject().Field("expression", expression).Field("error", message).EndObject();
            json.Finish();
        }
        return kExitStatus_ValueFailed;
    }
    const std::string text = ExpressionResultText(result, mode);
    std::optional<TickTime> time;
    std::string output = text;
    if (result.mIsTime) {
        // For a time, mValue counts frames of MODE, so dividing by the mode's rate gives the time:
        // 00:00:01:00 / 3 at 25 has the value 8, which is 0.32 s.
        time = TickTime(result.mValue, mode.mFrameRate);
        if (to) output = ExpressionResultTextIn(result, mode, *to);
        // An empty text means that DST cannot express the result. The time was set just above, so
        // it can be dereferenced here.
        if (to && output.empty()) {
            PrintError("the result, " + SecondsPhrase(*time) + ", cannot be written in " + to->Describe());
            return kExitStatus_ValueFailed;
        }
    } else if (to) {
        // Only a warning: output still holds the number, which is printed with a success status.
        PrintWarning("the result is a number, not a time: --to " + to->mName + " has nothing to write");
    }
    if (!inArguments.Json()) {
        WriteOut(stdout, output + "\n");
        return kExitStatus_Success;
    }
    JsonWriter json(stdout);
    json.BeginObject();
    json.Key("mode");
    WriteTimeModeJson(json, mode);
    json.Field("expression", expression).Field("kind", result.mIsTime ? "time" : "number");
    // The key depends on the kind: a time of eight frames gives "frames": 8 and the expression
    // 10/2 gives "value": 5. "result" is the text in MODE even when --to is given; the text in DST
    // goes to "output".
    json.Field(result.mIsTime ? "frames" : "value", result.mValue).Field("result", text);
    if (time) {
        json.Field("ticks", time->GetTicks());
        if (to) {
            json.Key("to");
            WriteTimeModeJson(json, *to);
            json.Field("output", output);
        }
    }
    json.EndObject();
    json.Finish();
    return kExitStatus_Success;
}

}  // namespace

// The initializers follow the member order of Command. The extern declaration in Commands.h gives
// this constant external linkage, which a const at namespace scope would otherwise lack, and the
// command table needs it to take the address.
const Command kCommand_Calc{
    kName,
    "frame-exact arithmetic on timecode",
    "vemtari calc --mode MODE [--to DST] EXPRESSION",
    kDescription,
    kOptions,
    kExamples,
    &RunCalc,
};

}  // namespace vemtari::cli
