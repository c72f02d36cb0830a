// Tick time, frame rate and rational time arithmetic on arbitrary 64-bit values and
// doubles: a program of operations read from the input runs on two times and a rate.
//
// Properties: wrapping addition undoes itself, frame counts and alignment agree with
// exact integer arithmetic for positive frame lengths, a time's exact seconds give the
// same time back (and are exact), a broken contract leaves the value unchanged, and the
// rate order is a consistent total order.
#include "FuzzSupport.h"
#include "FuzzSupportTimecode.h"

#include <orlisk/Error.h>
#include <vemtari/Time.h>

#include <array>
#include <sstream>

namespace {

using namespace vemtari;

// The three sources reach different rates: the shared list, any 64-bit integer including zero and
// negatives, and any double, which the constructor has to turn into a rate.
FrameRate ConsumeRate(FuzzedDataProvider& ioInput) {
    switch (ioInput.ConsumeIntegralInRange(0, 2)) {
        case 0: return fuzz::Choose(ioInput, fuzz::Rates());  // the zero rate, the table's and the named rates
        case 1: return FrameRate::Create(ioInput.ConsumeIntegral<std::int64_t>());
        default: return FrameRate(fuzz::ConsumeRawDouble(ioInput));
    }
}

TickTime ConsumeTime(FuzzedDataProvider& ioInput) {
    return ioInput.ConsumeBool() ? TickTime::TicksToTime(ioInput.ConsumeIntegral<std::int64_t>())
                                 : TickTime(fuzz::ConsumeRawDouble(ioInput));
}

// Runs inOperation on a copy of ioTime; a contract error must leave the copy unchanged.
template <typename Operation>
void Guarded(TickTime& ioTime, Operation inOperation) {
    // The operation works on a copy, so ioTime keeps its old value to compare with if it throws.
    // Only the library's contract error is caught; any other exception escapes and ends the run.
    TickTime copy = ioTime;
    try {
        inOperation(copy);
    } catch (const orlisk::config::Error&) {
        FUZZ_CHECK(copy == ioTime);
        return;
    }
    // Reached only when the operation returned normally, so later steps go on from its result.
    ioTime = copy;
}

// Converts to a fraction of a second and back by two routes, RatioTimeToTime and
// RatioTimeToNearestTicks; both must return the very same ticks.
void CheckExactSeconds(TickTime inTime) {
    const RatioTime seconds = TimeToRatioTime(inTime);
    FUZZ_CHECK(seconds.denominator() > 0 && kTicksPerSecond % seconds.denominator() == 0);
    // The denominator divides kTicksPerSecond, so the quotient is whole: a time of 1/2 second
    // gives 1 * (kTicksPerSecond / 2). The product is taken in 128 bits so that a wrong numerator
    // shows as a mismatch and not as an overflow.
    const detail::Int128 ticks =
        static_cast<detail::Int128>(seconds.numerator()) * (kTicksPerSecond / seconds.denominator());
    FUZZ_CHECK(ticks == inTime.GetTicks());
    FUZZ_CHECK(RatioTimeToTime(seconds) == inTime);
    const NearestTicks nearest = RatioTimeToNearestTicks(seconds);
    FUZZ_CHECK(nearest.mTicks == inTime.GetTicks() && nearest.mExact && nearest.mInRange);
}

void CheckFrames(TickTime inTime, FrameRate inRate) {
    const std::int64_t length = inRate.GetTicksPerFrame();
    const std::int64_t frame = inTime.ToFrame64(inRate);
    (void)inTime.ToFrame32(inRate);
    // The zero rate has no frame length to divide by; every time counts as frame 0, and alignment
    // is not tried.
    if (inRate == kFrameRate_Zero) {
        FUZZ_CHECK(frame == 0);
        return;
    }
    // For negative lengths only the conversions above are run; the exact results below are claimed
    // for positive lengths.
    if (length <= 0) return;
    // Division truncates toward zero, for negative times too. With a length of 10, -25 ticks is
    // frame -2, and aligning gives -25 - (-5) = -20, which is also the start of frame -2.
    FUZZ_CHECK(frame == inTime.GetTicks() / length);
    TickTime aligned = inTime;
    aligned.AlignToFrame(inRate);
    FUZZ_CHECK(aligned.GetTicks() == inTime.GetTicks() - inTime.GetTicks() % length);
    FUZZ_CHECK(TickTime(frame, inRate) == aligned);
}

void CheckRateOrder(FrameRate inA, FrameRate inB) {
    FUZZ_CHECK((inA < inB) == (inB > inA));
    FUZZ_CHECK((inA <= inB) == !(inA > inB));
    FUZZ_CHECK((inA >= inB) == !(inA < inB));
    FUZZ_CHECK((inA == inB) == !(inA != inB));
    // The bools add up as integers, so exactly one of less, equal and greater must hold for any
    // pair.
    FUZZ_CHECK((inA < inB) + (inA == inB) + (inA > inB) == 1);
}

void RunRational(FuzzedDataProvider& ioInput) {
    const auto numerator = fuzz::ConsumeNegatable<std::int64_t>(ioInput);
    auto denominator = fuzz::ConsumeNegatable<std::int64_t>(ioInput);
    // Zero is replaced before the ratio is built, so the conversions are tested on valid fractions
    // only, negative denominators included.
    if (denominator == 0) denominator = 1;
    const RatioTime ratio(numerator, denominator);
    (void)RatioTimeToTime(ratio);
    const LegacyRatioTime legacy = RatioTimeToLegacyRatioTime(ratio);
    FUZZ_CHECK(legacy.denominator() > 0);
    // An exact round trip is required only while both parts stay within these bounds. A numerator
    // of 2147483647 already skips the check, and then just the positive denominator above is
    // required.
    if (numerator >= -2147483646 && numerator <= 2147483646 && denominator >= -2147483646 && denominator <= 2147483646)
        FUZZ_CHECK(LegacyRatioTimeToRatioTime(legacy) == ratio);

    const auto legacyNumerator = fuzz::ConsumeNegatable<std::int32_t>(ioInput);
    auto legacyDenominator = fuzz::ConsumeNegatable<std::int32_t>(ioInput);
    if (legacyDenominator == 0) legacyDenominator = 1;
    const auto scale = ioInput.ConsumeIntegral<std::int32_t>();
    const LegacyRatioTime corrected =
        CorrectLegacyRatioTimeAtTimeScale(LegacyRatioTime(legacyNumerator, legacyDenominator), scale);
    // A scale that is not a legacy one must leave the ratio alone; for a legacy scale the
    // correction is run without a check on its result.
    if (!IsLegacyTimeScale(scale)) FUZZ_CHECK(corrected == LegacyRatioTime(legacyNumerator, legacyDenominator));
}

// Each call draws one operation and applies it to the state the earlier ones left, so extreme
// results feed later steps. Values 0 to 20 have their own case and 21 falls to the default.
void RunOperation(FuzzedDataProvider& ioInput, TickTime& ioA, TickTime& ioB, FrameRate& ioRate) {
    switch (ioInput.ConsumeIntegralInRange(0, 21)) {
        case 0: ioA = ConsumeTime(ioInput); break;
        case 1: ioRate = ConsumeRate(ioInput); break;
        case 2:
            // This must hold even when the sum leaves 64 bits: the largest value plus 1 wraps to
            // the smallest, and taking 1 away wraps back. The smallest value is its own negation,
            // so negating twice returns it too.
            FUZZ_CHECK(ioA + ioB - ioB == ioA);
            FUZZ_CHECK(-(-ioA) == ioA);
            ioA += ioB;
            break;
        case 3:
            ioA -= ioB;
            ioA.Abs();
            break;
        case 4: ioA *= ioInput.ConsumeIntegral<int>(); break;
        case 5: ioA *= ioInput.ConsumeIntegral<unsigned long long>(); break;
        case 6: ioA *= fuzz::ConsumeRawDouble(ioInput); break;
        case 7: {
            const auto d = ioInput.ConsumeIntegral<int>();
            // The divisor can be zero, so this goes through Guarded: a refused division must leave
            // the time as it was.
            Guarded(ioA, [d](TickTime& t) { t /= d; });
            break;
        }
        case 8: {
            const auto d = ioInput.ConsumeIntegral<long>();
            Guarded(ioA, [d](TickTime& t) { t /= d; });
            break;
        }
        case 9: {
            const auto d = ioInput.ConsumeIntegral<unsigned long long>();
            Guarded(ioA, [d](TickTime& t) { t /= d; });
            break;
        }
        case 10: {
            const double d = fuzz::ConsumeRawDouble(ioInput);
            Guarded(ioA, [d](TickTime& t) { t /= d; });
            break;
        }
        case 11: try { (void)(ioA / ioB);
            } catch (const orlisk::config::Error&) {
                // The quotient is discarded; what matters is that a contract error is raised for
                // no divisor but zero.
                FUZZ_CHECK(ioB == kTime_Zero);
            }
            break;
        case 12: {
            const auto frames = ioInput.ConsumeIntegral<std::int64_t>();
            try {
                // If the constructor throws, the assignment never happens and ioB keeps its value.
                // Only the zero rate may cause that.
                ioB = TickTime(frames, ioRate);
            } catch (const orlisk::config::Error&) {
                FUZZ_CHECK(ioRate == kFrameRate_Zero);
            }
            break;
        }
        // Not wrapped in Guarded, so a contract error here would end the run: any frame count at
        // any rate has to be accepted.
        case 13: ioA.AddFrames(ioInput.ConsumeIntegral<std::int64_t>(), ioRate); break;
        case 14: CheckFrames(ioA, ioRate); break;
        case 15: Guarded(ioA, [&](TickTime& t) { t.AlignToFrame(ioRate); }); break;
        case 16: {
            FrameRate computed;
            ioA.CalculateFrameRate(ioInput.ConsumeIntegral<std::uint64_t>(), computed);
            CheckRateOrder(computed, ioRate);
            break;
        }
        case 17: {
            // Scaling is done on a copy so that the result can be ordered against the rate it came
            // from before replacing it. Zero divisors are passed in unguarded, so they must not
            // throw.
            FrameRate scaled = ioRate;
            switch (ioInput.ConsumeIntegralInRange(0, 3)) {
                case 0: scaled *= ioInput.ConsumeIntegral<int>(); break;
                case 1: scaled *= fuzz::ConsumeRawDouble(ioInput); break;
                case 2: scaled /= ioInput.ConsumeIntegral<int>(); break;
                default: scaled /= fuzz::ConsumeRawDouble(ioInput); break;
            }
            (void)scaled.GetValue();
            CheckRateOrder(scaled, ioRate);
            ioRate = scaled;
            break;
        }
        case 18: CheckExactSeconds(ioA); break;
        case 19: RunRational(ioInput); break;
        case 20: {
            std::ostringstream narrow;
            narrow << ioA << ' ' << ioRate;
            std::basic_ostringstream<unsigned short> wide;
            wide << ioA << ioRate;
            break;
        }
        // Apart from case 12, this swap is the only way ioB changes, so it is how computed times
        // become the second operand.
        default: std::swap(ioA, ioB); break;
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* inData, std::size_t inSize) {
    FuzzedDataProvider input(inData, inSize);
    TickTime a = ConsumeTime(input);
    TickTime b = ConsumeTime(input);
    FrameRate rate = ConsumeRate(input);
    // The cap bounds the time spent on one input. Once the bytes run out, every draw gives the low
    // end of its range, so further steps would only repeat case 0.
    for (int step = 0; step < 64 && input.remaining_bytes() > 0; ++step) RunOperation(input, a, b, rate);
    return 0;
}
