// The command-line tool's expression reader (vemtari calc) on arbitrary text in every
// timecode format with hours.
//
// Properties: reading never crashes, never reads past the text and never overflows; a
// failure points inside the text or at its end; a result's text reads back as the same
// result, so writing and reading again returns that text unchanged.
#include "FuzzSupport.h"

#include <string>
#include <vector>

#include <vemtari/TimecodeFormat.h>

#include <vemtari/conform/Expression.h>

namespace {

using namespace vemtari;
using namespace vemtari::conform;

constexpr char kAlphabet[] = "0123456789:;.+-*/() 0123456789:;:  ";

std::vector<TimecodeFormat> Formats() {
    std::vector<TimecodeFormat> formats;
    for (const TimecodeFormat& row : TimecodeFormats()) {
        if (row.mForm != TimecodeForm::kTimecode) continue;
        formats.push_back(row.CountsCallersRate() ? AtRate(row, FrameRate::Create(kTicksPerSecond / 48000)) : row);
    }
    return formats;
}

std::string ConsumeText(FuzzedDataProvider& ioInput) {
    std::string text;
    while (ioInput.remaining_bytes() > 0 && text.size() < 200) {
        const auto byte = ioInput.ConsumeIntegral<std::uint8_t>();
        if (byte < 0xF0) {
            text += kAlphabet[byte % (sizeof kAlphabet - 1)];
        } else if (byte < 0xF8) {
            text += static_cast<char>(ioInput.ConsumeIntegral<std::uint8_t>());  // any byte at all
        } else {
            text.append(19, '9');  // numbers near 2^63
        }
    }
    return text;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* inData, std::size_t inSize) {
    static const std::vector<TimecodeFormat> sFormats = Formats();
    FuzzedDataProvider input(inData, inSize);
    const TimecodeFormat& format = sFormats[input.ConsumeIntegralInRange<std::size_t>(0, sFormats.size() - 1)];
    const std::string text = ConsumeText(input);

    const ExpressionResult result = EvaluateExpression(text, format);
    if (!result) {
        FUZZ_CHECK(result.mPosition <= text.size());
        FUZZ_CHECK(!ExpressionErrorMessage(text, result, format).empty());
        return 0;
    }
    const std::string written = ExpressionResultText(result, format);
    FUZZ_CHECK(!written.empty());
    const ExpressionResult again = EvaluateExpression(written, format);
    FUZZ_CHECK(again);
    FUZZ_CHECK(again.mValue == result.mValue && again.mIsTime == result.mIsTime);
    FUZZ_CHECK(ExpressionResultText(again, format) == written);
    return 0;
}
