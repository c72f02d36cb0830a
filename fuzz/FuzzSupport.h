// What every fuzz target shares: a quiet report handler, raw values from the input, and
// a check that stops the run with a message.
//
// Contract errors (orlisk::config::Error) are expected answers to bad inputs, so the
// targets catch them; assertion reports are expected too and go to a handler that counts
// nothing and prints nothing. Anything else, a crash, a sanitizer report or a failed
// FUZZ_CHECK, is a finding.
#pragma once

#include <orlisk/Debug.h>

#include <fuzzer/FuzzedDataProvider.h>

#include <bit>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <limits>

namespace vemtari::fuzz {

inline orlisk::debug::Answer QuietHandler(const orlisk::debug::Report&) {
    // Never silence: every run goes through the reporting path again.
    return orlisk::debug::Answer{false, false};
}

// Installs the quiet handler once, before the first input.
inline const bool kQuietHandlerInstalled = (orlisk::debug::SetReportHandler(&QuietHandler), true);

// Any 64-bit pattern as a double: NaNs, infinities and subnormals included.
inline double ConsumeRawDouble(FuzzedDataProvider& ioInput) {
    return std::bit_cast<double>(ioInput.ConsumeIntegral<std::uint64_t>());
}

// A value of T that is not its smallest one (whose negation overflows inside
// boost::rational's normalisation, which is the library's caller's problem, not ours).
template <typename T>
T ConsumeNegatable(FuzzedDataProvider& ioInput) {
    const T value = ioInput.ConsumeIntegral<T>();
    return value == std::numeric_limits<T>::min() ? T(0) : value;
}

[[noreturn]] inline void CheckFailed(const char* inCondition, const char* inFile, int inLine) {
    std::fprintf(stderr, "%s:%d: check failed: %s\n", inFile, inLine, inCondition);
    std::abort();
}

}  // namespace vemtari::fuzz

#define FUZZ_CHECK(cond)                                                      \
    do {                                                                      \
        if (!(cond)) ::vemtari::fuzz::CheckFailed(#cond, __FILE__, __LINE__); \
    } while (false)
