// Frame rates: the named rate constants, rate arithmetic and rate text.
//
// A rate is stored as the length of one frame in ticks (1/254016000000 s). The named
// rates are whole numbers of ticks, so they are written here as exact integers, and the
// build checks each against the rate it stands for. The zero rate is the largest 64-bit
// value, so that "no rate" compares below every real rate and divides any time into
// frame 0.

#include <vemtari/Time.h>

#include <orlisk/NumberFormat.h>

#include <array>
#include <sstream>

namespace vemtari {
namespace {

struct NamedRate {
    double rate;
    std::int64_t ticksPerFrame;
};

constexpr std::int64_t kZeroRateTicks = INT64_MAX;

constexpr std::array kNamedRates{
    NamedRate{10.0, 25401600000},
    NamedRate{12.0, 21168000000},
    NamedRate{12.5, 20321280000},
    NamedRate{15.0, 16934400000},
    NamedRate{24000.0 / 1001.0, 10594584000},
    NamedRate{24.0, 10584000000},
    NamedRate{25.0, 10160640000},
    NamedRate{30000.0 / 1001.0, 8475667200},
    NamedRate{30.0, 8467200000},
    NamedRate{50.0, 5080320000},
    NamedRate{60000.0 / 1001.0, 4237833600},
    NamedRate{60.0, 4233600000},
    NamedRate{100.0, 2540160000},
    NamedRate{1000.0, 254016000},
    NamedRate{8000.0, 31752000},
    NamedRate{11025.0, 23040000},
    NamedRate{22050.0, 11520000},
    NamedRate{32000.0, 7938000},
    NamedRate{44100.0, 5760000},
    NamedRate{48000.0, 5292000},
    NamedRate{88200.0, 2880000},
    NamedRate{96000.0, 2646000},
    NamedRate{192000.0, 1323000},
};

constexpr bool NamedRatesMatchTheirValues() {
    for (const NamedRate& named : kNamedRates)
        if (FrameRate(named.rate).GetTicksPerFrame() != named.ticksPerFrame) return false;
    return true;
}
static_assert(NamedRatesMatchTheirValues(), "a named rate's ticks differ from 254016000000 / rate");
static_assert(kNamedRates.size() == 23, "every named rate but the zero rate is listed");

// The listed length of the named rate inRate. Evaluated by the compiler only: a rate that
// is not listed reaches the throw, which stops the build ("not a constant expression").
consteval std::int64_t NamedRateTicks(double inRate) {
    for (const NamedRate& named : kNamedRates)
        if (named.rate == inRate) return named.ticksPerFrame;
    throw "a rate constant names a rate that kNamedRates does not list";
}

}  // namespace

constinit const FrameRate kFrameRate_Zero = FrameRate::Create(kZeroRateTicks);
constinit const FrameRate kFrameRate_Video10 = FrameRate::Create(NamedRateTicks(10.0));
constinit const FrameRate kFrameRate_Video12 = FrameRate::Create(NamedRateTicks(12.0));
constinit const FrameRate kFrameRate_Video12_5 = FrameRate::Create(NamedRateTicks(12.5));
constinit const FrameRate kFrameRate_Video15 = FrameRate::Create(NamedRateTicks(15.0));
constinit const FrameRate kFrameRate_23976 = FrameRate::Create(NamedRateTicks(24000.0 / 1001.0));
constinit const FrameRate kFrameRate_Film24 = FrameRate::Create(NamedRateTicks(24.0));
constinit const FrameRate kFrameRate_VideoPAL = FrameRate::Create(NamedRateTicks(25.0));
constinit const FrameRate kFrameRate_VideoNTSC = FrameRate::Create(NamedRateTicks(30000.0 / 1001.0));
constinit const FrameRate kFrameRate_Video30 = FrameRate::Create(NamedRateTicks(30.0));
constinit const FrameRate kFrameRate_VideoPAL_HD = FrameRate::Create(NamedRateTicks(50.0));
constinit const FrameRate kFrameRate_VideoNTSC_HD = FrameRate::Create(NamedRateTicks(60000.0 / 1001.0));
constinit const FrameRate kFrameRate_Video60 = FrameRate::Create(NamedRateTicks(60.0));
constinit const FrameRate kFrameRate_Video100 = FrameRate::Create(NamedRateTicks(100.0));
constinit const FrameRate kFrameRate_Video1000 = FrameRate::Create(NamedRateTicks(1000.0));
constinit const FrameRate kFrameRate_Audio8000 = FrameRate::Create(NamedRateTicks(8000.0));
constinit const FrameRate kFrameRate_Audio11025 = FrameRate::Create(NamedRateTicks(11025.0));
constinit const FrameRate kFrameRate_Audio22050 = FrameRate::Create(NamedRateTicks(22050.0));
constinit const FrameRate kFrameRate_Audio32000 = FrameRate::Create(NamedRateTicks(32000.0));
constinit const FrameRate kFrameRate_Audio44100 = FrameRate::Create(NamedRateTicks(44100.0));
constinit const FrameRate kFrameRate_Audio48000 = FrameRate::Create(NamedRateTicks(48000.0));
constinit const FrameRate kFrameRate_Audio88200 = FrameRate::Create(NamedRateTicks(88200.0));
constinit const FrameRate kFrameRate_Audio96000 = FrameRate::Create(NamedRateTicks(96000.0));
constinit const FrameRate kFrameRate_Audio192000 = FrameRate::Create(NamedRateTicks(192000.0));

FrameRate& FrameRate::operator*=(int inFactor) noexcept {
    mTicksPerFrame = inFactor == 0 ? kZeroRateTicks : detail::WrapDiv(mTicksPerFrame, inFactor);
    return *this;
}

FrameRate& FrameRate::operator*=(double inFactor) noexcept {
    if (inFactor == 0.0 || !(inFactor == inFactor)) {
        mTicksPerFrame = kZeroRateTicks;
    } else {
        mTicksPerFrame = detail::SaturatingTrunc<std::int64_t>(static_cast<double>(mTicksPerFrame) / inFactor);
    }
    return *this;
}

FrameRate& FrameRate::operator/=(int inDivisor) noexcept {
    mTicksPerFrame = detail::WrapMul(mTicksPerFrame, inDivisor);
    return *this;
}

FrameRate& FrameRate::operator/=(double inDivisor) noexcept {
    if (!(inDivisor == inDivisor)) {
        mTicksPerFrame = kZeroRateTicks;
    } else {
        mTicksPerFrame = detail::SaturatingTrunc<std::int64_t>(static_cast<double>(mTicksPerFrame) * inDivisor);
    }
    return *this;
}

std::ostream& operator<<(std::ostream& ioStream, const FrameRate& inFrameRate) {
    const int digits = inFrameRate.GetTicksPerFrame() == kFrameRate_23976.GetTicksPerFrame() ? 3 : 2;
    const UTF16String text = orlisk::utility::NumberToString(inFrameRate.GetValue(), 1, digits,
                                                             orlisk::utility::kNumberFlag_TrimTrailingZeros, 31);
    const UTF8String narrow = orlisk::utility::UTF16to8(text);
    return ioStream << narrow.c_str();
}

orlisk::UTF16OStream& operator<<(orlisk::UTF16OStream& ioStream, const FrameRate& inFrameRate) {
    std::ostringstream narrow;
    narrow << inFrameRate;
    return orlisk::utility::InsertString(ioStream, orlisk::utility::UTF8to16(narrow.str()));
}

}  // namespace vemtari
