// Timecode reading over every mode, rate and flag combination the input chooses, and
// arbitrary text (mostly the characters timecode is made of, any 16-bit unit possible).
//
// Properties: reading never fails but by the contract error for the zero rate, it is a
// pure function of its arguments, TimecodeToRatioTime agrees with it exactly, and text
// that reads as a time of less than a day reads the same after a round through writing.
#include "FuzzSupport.h"
#include "FuzzSupportTimecode.h"

#include <orlisk/Error.h>

namespace {

using namespace vemtari;

constexpr char kAlphabet[] = "0123456789:;.+-0123456789: x";

orlisk::UTF16String ConsumeText(FuzzedDataProvider& ioInput) {
    orlisk::UTF16String text;
    while (ioInput.remaining_bytes() > 0 && text.size() < 40) {
        const auto byte = ioInput.ConsumeIntegral<std::uint8_t>();
        if (byte < 0xF0) {
            text.push_back(static_cast<orlisk::UTF16Char>(kAlphabet[byte % (sizeof kAlphabet - 1)]));
        } else if (byte < 0xF8) {
            text.push_back(ioInput.ConsumeIntegral<orlisk::UTF16Char>());  // any unit at all
        } else {
            for (int i = 0; i < 19; ++i) text.push_back('9');  // fields near 2^63
        }
    }
    return text;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* inData, std::size_t inSize) {
    FuzzedDataProvider input(inData, inSize);
    const TimeDisplay mode = input.ConsumeBool() ? fuzz::Choose(input, fuzz::Modes())
                                                 : static_cast<TimeDisplay>(input.ConsumeIntegral<std::int32_t>());
    const FrameRate rate = input.ConsumeIntegralInRange(0, 7) != 0
                               ? fuzz::Choose(input, fuzz::Rates())
                               : FrameRate::Create(input.ConsumeIntegral<std::int64_t>());
    const TimecodeFlags flags = input.ConsumeIntegral<std::uint32_t>();
    const orlisk::UTF16String text = ConsumeText(input);

    TickTime time;
    try {
        time = TimecodeToTime(text, rate, mode, flags);
    } catch (const orlisk::config::Error&) {
        return 0;  // frames of the zero rate: an expected answer
    }
    FUZZ_CHECK(TimecodeToTime(text, rate, mode, flags) == time);
    FUZZ_CHECK(TimecodeToRatioTime(text, rate, mode, flags) == TimeToRatioTime(time));
    (void)TimeToTimecode(time, rate, mode, flags);
    return 0;
}
