// The readers of the timeline forms (rational seconds, the interchange JSON's RationalTime,
// the older XML's frame counts) on arbitrary bytes, at every production rate and none.
//
// Properties: reading never crashes, never reads past the text and points inside it (or at
// its end) when it refuses; a time that reads is on a frame of the rate (or the nearest
// frame, when lenient, and said so); what is read is written as text that reads as the
// same time and frame, strictly.
#include "FuzzSupport.h"

#include <string>

#include <vemtari/conform/ModeNames.h>
#include <vemtari/conform/TimeText.h>
#include <vemtari/conform/TimelineForms.h>

namespace {

using namespace vemtari;
using namespace vemtari::conform;

// Bytes JSON and rational seconds are made of, so that most inputs get far.
constexpr std::string_view kPieces[] = {
    "{",
    "}",
    "\"",
    ":",
    ",",
    " ",
    "\"OTIO_SCHEMA\"",
    "\"RationalTime.1\"",
    "\"rate\"",
    "\"value\"",
    "24.0",
    "25",
    "29.97002997002997",
    "1e3",
    "-",
    ".",
    "0",
    "1",
    "9",
    "/",
    "s",
    "1001/30000s",
    "\\u0041",
    "\\",
    "9223372036854775807",
};

std::string ConsumeText(FuzzedDataProvider& ioInput) {
    std::string text;
    const std::size_t pieces = ioInput.ConsumeIntegralInRange<std::size_t>(0, 48);
    for (std::size_t i = 0; i < pieces && ioInput.remaining_bytes() > 0; ++i) {
        const auto byte = ioInput.ConsumeIntegral<std::uint8_t>();
        if (byte < 0xE0)
            text += kPieces[byte % std::size(kPieces)];
        else
            text.push_back(static_cast<char>(ioInput.ConsumeIntegral<std::uint8_t>()));
    }
    return text;
}

void Check(const std::string& inText, const TimeMode& inMode, bool inLenient) {
    const ConvertResult read = ReadValue(inText, inMode, 0, inLenient);
    if (!read) {
        if (ConvertErrorHasPosition(read.mError)) FUZZ_CHECK(read.mPosition <= inText.size());
        FUZZ_CHECK(!ReadErrorText(inText, inMode, read).empty());
        return;
    }
    FUZZ_CHECK(IsWholeFrame(read.mTime, inMode));
    FUZZ_CHECK(inLenient || (read.mNotes & kConvertNote_NearestFrame) == 0);
    char text[kConvertTextCapacity];
    const std::size_t size = WriteValue(read.mTime, inMode, 0, text);
    if (inMode.mRow->mKind == ModeKind::Fcp7 && read.mTime < kTime_Zero) return;
    FUZZ_CHECK(size > 0);
    const ConvertResult again = ReadValue(std::string_view(text, size), inMode, 0, false);
    FUZZ_CHECK(again && again.mTime == read.mTime && again.mFrame == read.mFrame && again.mNotes == 0);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* inData, std::size_t inSize) {
    FuzzedDataProvider input(inData, inSize);
    const ListView<FrameRate> rates = TableRates();
    const auto pick = input.ConsumeIntegralInRange<std::size_t>(0, rates.size());
    const FrameRate rate =
        pick == rates.size() ? FrameRate::Create(input.ConsumeIntegral<std::int64_t>()) : rates[pick];
    const bool lenient = input.ConsumeBool();
    const std::string text = input.ConsumeBool() ? ConsumeText(input) : input.ConsumeRandomLengthString(400);
    for (const ModeRow& row : ModeRows()) {
        if (!row.IsTimelineForm()) continue;
        if (row.mKind == ModeKind::Rational) Check(text, MakeTimeMode(row, kFrameRate_Zero), lenient);
        // A rate the grammar would refuse for the mode is left out, as no host can name it.
        if (rate.GetTicksPerFrame() < 1024) continue;
        if (row.mKind == ModeKind::Fcp7 && !Fcp7RateOf(rate)) continue;
        Check(text, MakeTimeMode(row, rate), lenient);
    }
    return 0;
}
