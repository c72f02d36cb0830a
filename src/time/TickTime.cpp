// Tick times: frame conversion, alignment, checked division and stream output.
//
// A TickTime is a signed 64-bit count of ticks, 254016000000 to the second. Its integer
// arithmetic wraps modulo 2^64 (done through unsigned types, see Arithmetic.h), and every
// division truncates toward zero: -1 tick is in frame 0, and aligning a negative time to
// a frame moves it up toward zero.
//
//   one frame at 25 fps        10160640000 ticks
//   TicksToTime(-1)            frame 0 at 25 fps
//   TicksToTime(-10160640001)  frame -1 at 25 fps
//   kTime_Max                  91445760000000000 ticks = 100 hours

#include <vemtari/Time.h>

#include <cmath>
#include <limits>
#include <sstream>

#include "../common/Checks.h"

namespace vemtari {

constinit const TickTime kTime_Zero = TickTime::TicksToTime(0);
constinit const TickTime kTime_Max = TickTime::TicksToTime(360000 * kTicksPerSecond);
constinit const TickTime kTime_Min = -TickTime::TicksToTime(360000 * kTicksPerSecond);
constinit const TickTime kTime_Invalid = TickTime::TicksToTime(-400000 * kTicksPerSecond);

TickTime::TickTime(std::int64_t inFrames, const FrameRate& inFrameRate) {
    ORLISK_CONTRACT(inFrameRate != kFrameRate_Zero);
    mTicks = detail::WrapMul(inFrameRate.GetTicksPerFrame(), inFrames);
}

void TickTime::AddFrames(std::int64_t inFrames, const FrameRate& inFrameRate) {
    ORLISK_ASSERT(inFrameRate != kFrameRate_Zero, "vemtari::TickTime::AddFrames");
    mTicks = detail::WrapAdd(mTicks, detail::WrapMul(inFrameRate.GetTicksPerFrame(), inFrames));
}

std::int64_t TickTime::ToFrame64(const FrameRate& inFrameRate) const {
    if (inFrameRate == kFrameRate_Zero) return 0;
    const std::int64_t ticksPerFrame = inFrameRate.GetTicksPerFrame();
    ORLISK_ASSERT(inFrameRate.GetTicksPerFrame() != 0, "vemtari::TickTime::ToFrame64");
    if (ticksPerFrame == 0) return 0;  // no frame boundaries at all: frame 0
    return detail::WrapDiv(mTicks, ticksPerFrame);
}

std::int32_t TickTime::ToFrame32(const FrameRate& inFrameRate) const {
    const std::int64_t frame64 = ToFrame64(inFrameRate);
    ORLISK_ASSERT(frame64 < std::numeric_limits<std::int32_t>::max(), "vemtari::TickTime::ToFrame32");
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(static_cast<std::uint64_t>(frame64)));
}

void TickTime::AlignToFrame(const FrameRate& inFrameRate) {
    ORLISK_CONTRACT(inFrameRate != kFrameRate_Zero);
    ORLISK_CONTRACT(inFrameRate.GetTicksPerFrame() != 0);
    const std::int64_t ticksPerFrame = inFrameRate.GetTicksPerFrame();
    mTicks = detail::WrapMul(detail::WrapDiv(mTicks, ticksPerFrame), ticksPerFrame);
}

void TickTime::CalculateFrameRate(std::uint64_t inFrameCount, FrameRate& outFrameRate) const noexcept {
    if (mTicks == 0 || inFrameCount == 0) {
        outFrameRate = FrameRate();
        return;
    }
    outFrameRate = FrameRate::Create(detail::WrapDiv(mTicks, static_cast<std::int64_t>(inFrameCount)));
}

TickTime& TickTime::operator/=(double inValue) {
    ORLISK_CONTRACT(inValue != 0);
    mTicks = detail::SaturatingTrunc<std::int64_t>(static_cast<double>(mTicks) / inValue);
    return *this;
}

double TickTime::operator/(const TickTime& inRHS) const {
    ORLISK_CONTRACT(inRHS.mTicks != 0);
    return static_cast<double>(mTicks) / static_cast<double>(inRHS.mTicks);
}

TickTime& TickTime::DivSigned(std::int64_t inValue) {
    ORLISK_CONTRACT(inValue != 0);
    mTicks = detail::WrapDiv(mTicks, inValue);
    return *this;
}

TickTime& TickTime::DivUnsigned(std::uint64_t inValue) {
    ORLISK_CONTRACT(inValue != 0);
    mTicks = detail::DivByUnsigned(mTicks, inValue);
    return *this;
}

std::ostream& operator<<(std::ostream& ioStream, const TickTime& inTime) {
    return ioStream << static_cast<double>(inTime.GetTicks()) / static_cast<double>(kTicksPerSecond);
}

orlisk::UTF16OStream& operator<<(orlisk::UTF16OStream& ioStream, const TickTime& inTime) {
    std::ostringstream narrow;  // default settings and the global locale, by design
    narrow << inTime;
    return orlisk::utility::InsertString(ioStream, orlisk::utility::UTF8to16(narrow.str()));
}

}  // namespace vemtari
