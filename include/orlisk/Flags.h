// orlisk::utility::Flags: a small bit set stored in an integer.
#pragma once

namespace orlisk::utility {

// A set of bits stored in a T (an unsigned integer type). Passed by value; implicitly
// constructible from a T so that constants such as kTimecodeFlag_ShowSign can be passed
// where a Flags is expected, and combined with |.
template <typename T>
class Flags {
public:
    constexpr Flags() noexcept = default;
    constexpr Flags(T inBits) noexcept : mBits(inBits) {}  // NOLINT: implicit by design

    // The raw bits.
    constexpr T Get() const noexcept { return mBits; }
    // True when every bit of inMask is set (an empty mask is always set).
    constexpr bool IsSet(T inMask) const noexcept { return (mBits & inMask) == inMask; }
    // True when any bit of inMask is set.
    constexpr bool IsAnySet(T inMask) const noexcept { return (mBits & inMask) != 0; }

    constexpr Flags& Set(T inMask) noexcept {
        mBits = static_cast<T>(mBits | inMask);
        return *this;
    }
    constexpr Flags& Clear(T inMask) noexcept {
        mBits = static_cast<T>(mBits & ~inMask);
        return *this;
    }

    friend constexpr Flags operator|(Flags inLHS, Flags inRHS) noexcept {
        return Flags(static_cast<T>(inLHS.mBits | inRHS.mBits));
    }
    friend constexpr Flags operator&(Flags inLHS, Flags inRHS) noexcept {
        return Flags(static_cast<T>(inLHS.mBits & inRHS.mBits));
    }
    friend constexpr bool operator==(Flags inLHS, Flags inRHS) noexcept { return inLHS.mBits == inRHS.mBits; }
    friend constexpr bool operator!=(Flags inLHS, Flags inRHS) noexcept { return inLHS.mBits != inRHS.mBits; }

private:
    T mBits = 0;
};

}  // namespace orlisk::utility
