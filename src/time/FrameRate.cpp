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
#include <cstddef>
#include <sstream>
#include <string_view>

namespace vemtari {
namespace {

struct NamedRate {
    NamedFrameRate named;  // the constant and its C++ name
    double rate;           // frames a second; 0 for the zero rate
    std::int64_t ticksPerFrame;
};

constexpr std::int64_t kZeroRateTicks = INT64_MAX;

// One row for each rate constant, in the order the header declares them. The macro writes
// a row's C++ name and the address of its constant from the same word, so the two cannot
// drift apart.
#define VEMTARI_NAMED_RATE(inName, inRate, inTicks) \
    NamedRate { {"kFrameRate_" #inName, &kFrameRate_##inName}, inRate, inTicks }
constexpr std::array kNamedRates{
    VEMTARI_NAMED_RATE(Zero, 0.0, kZeroRateTicks),
    VEMTARI_NAMED_RATE(Video10, 10.0, 25401600000),
    VEMTARI_NAMED_RATE(Video12, 12.0, 21168000000),
    VEMTARI_NAMED_RATE(Video12_5, 12.5, 20321280000),
    VEMTARI_NAMED_RATE(Video15, 15.0, 16934400000),
    VEMTARI_NAMED_RATE(23976, 24000.0 / 1001.0, 10594584000),
    VEMTARI_NAMED_RATE(Film24, 24.0, 10584000000),
    VEMTARI_NAMED_RATE(VideoPAL, 25.0, 10160640000),
    VEMTARI_NAMED_RATE(VideoNTSC, 30000.0 / 1001.0, 8475667200),
    VEMTARI_NAMED_RATE(Video30, 30.0, 8467200000),
    VEMTARI_NAMED_RATE(47952, 48000.0 / 1001.0, 5297292000),
    VEMTARI_NAMED_RATE(Film48, 48.0, 5292000000),
    VEMTARI_NAMED_RATE(VideoPAL_HD, 50.0, 5080320000),
    VEMTARI_NAMED_RATE(VideoNTSC_HD, 60000.0 / 1001.0, 4237833600),
    VEMTARI_NAMED_RATE(Video60, 60.0, 4233600000),
    VEMTARI_NAMED_RATE(95904, 96000.0 / 1001.0, 2648646000),
    VEMTARI_NAMED_RATE(Video96, 96.0, 2646000000),
    VEMTARI_NAMED_RATE(Video100, 100.0, 2540160000),
    VEMTARI_NAMED_RATE(11988, 120000.0 / 1001.0, 2118916800),
    VEMTARI_NAMED_RATE(Video120, 120.0, 2116800000),
    VEMTARI_NAMED_RATE(Video1000, 1000.0, 254016000),
    VEMTARI_NAMED_RATE(Audio8000, 8000.0, 31752000),
    VEMTARI_NAMED_RATE(Audio11025, 11025.0, 23040000),
    VEMTARI_NAMED_RATE(Audio22050, 22050.0, 11520000),
    VEMTARI_NAMED_RATE(Audio32000, 32000.0, 7938000),
    VEMTARI_NAMED_RATE(Audio44100, 44100.0, 5760000),
    VEMTARI_NAMED_RATE(Audio48000, 48000.0, 5292000),
    VEMTARI_NAMED_RATE(Audio88200, 88200.0, 2880000),
    VEMTARI_NAMED_RATE(Audio96000, 96000.0, 2646000),
    VEMTARI_NAMED_RATE(Audio192000, 192000.0, 1323000),
};
#undef VEMTARI_NAMED_RATE

constexpr std::string_view kNamePrefix = "kFrameRate_";

constexpr bool NamedRatesMatchTheirValues() {
    for (const NamedRate& row : kNamedRates)
        if (FrameRate(row.rate).GetTicksPerFrame() != row.ticksPerFrame) return false;
    return true;
}

// Each row has a name of its own, and so, as the macro takes both from one word, a
// constant of its own. Names are compared, not addresses: whether two exported objects'
// addresses are equal is not a constant to every compiler and sanitizer build.
constexpr bool NamedRatesAreDistinct() {
    for (std::size_t i = 0; i < kNamedRates.size(); ++i) {
        if (kNamedRates[i].named.mName.substr(0, kNamePrefix.size()) != kNamePrefix) return false;
        for (std::size_t j = 0; j < i; ++j)
            if (kNamedRates[i].named.mName == kNamedRates[j].named.mName) return false;
    }
    return true;
}
static_assert(NamedRatesMatchTheirValues(), "a named rate's ticks differ from 254016000000 / rate");
static_assert(NamedRatesAreDistinct(), "two rows share a name, or a name lacks its prefix");
static_assert(kNamedRates.size() == 30, "every rate constant Time.h declares has its row");

// The listed length of the constant named inName. Evaluated by the compiler only: a
// constant without a row reaches the throw, which stops the build ("not a constant
// expression"); a row whose constant is not defined below fails to link.
consteval std::int64_t NamedRateTicks(std::string_view inName) {
    for (const NamedRate& row : kNamedRates)
        if (row.named.mName == inName) return row.ticksPerFrame;
    throw "a rate constant without a row in kNamedRates";
}

// The public view of kNamedRates: its names and constants, in its order.
constexpr std::array<NamedFrameRate, kNamedRates.size()> kNamedFrameRates = [] {
    std::array<NamedFrameRate, kNamedRates.size()> names{};
    for (std::size_t i = 0; i < kNamedRates.size(); ++i) names[i] = kNamedRates[i].named;
    return names;
}();

}  // namespace

// Each constant takes the length its row lists, found by the name the macro spells.
#define VEMTARI_DEFINE_RATE(inName) \
    constinit const FrameRate kFrameRate_##inName = FrameRate::Create(NamedRateTicks("kFrameRate_" #inName))
VEMTARI_DEFINE_RATE(Zero);
VEMTARI_DEFINE_RATE(Video10);
VEMTARI_DEFINE_RATE(Video12);
VEMTARI_DEFINE_RATE(Video12_5);
VEMTARI_DEFINE_RATE(Video15);
VEMTARI_DEFINE_RATE(23976);
VEMTARI_DEFINE_RATE(Film24);
VEMTARI_DEFINE_RATE(VideoPAL);
VEMTARI_DEFINE_RATE(VideoNTSC);
VEMTARI_DEFINE_RATE(Video30);
VEMTARI_DEFINE_RATE(47952);
VEMTARI_DEFINE_RATE(Film48);
VEMTARI_DEFINE_RATE(VideoPAL_HD);
VEMTARI_DEFINE_RATE(VideoNTSC_HD);
VEMTARI_DEFINE_RATE(Video60);
VEMTARI_DEFINE_RATE(95904);
VEMTARI_DEFINE_RATE(Video96);
VEMTARI_DEFINE_RATE(Video100);
VEMTARI_DEFINE_RATE(11988);
VEMTARI_DEFINE_RATE(Video120);
VEMTARI_DEFINE_RATE(Video1000);
VEMTARI_DEFINE_RATE(Audio8000);
VEMTARI_DEFINE_RATE(Audio11025);
VEMTARI_DEFINE_RATE(Audio22050);
VEMTARI_DEFINE_RATE(Audio32000);
VEMTARI_DEFINE_RATE(Audio44100);
VEMTARI_DEFINE_RATE(Audio48000);
VEMTARI_DEFINE_RATE(Audio88200);
VEMTARI_DEFINE_RATE(Audio96000);
VEMTARI_DEFINE_RATE(Audio192000);
#undef VEMTARI_DEFINE_RATE

NamedFrameRateList NamedFrameRates() noexcept { return {kNamedFrameRates.data(), kNamedFrameRates.size()}; }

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
