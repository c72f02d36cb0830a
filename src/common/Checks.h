// Internal check macros: input contracts and assertions.
//
// A report quotes the condition as the code writes it (#cond), so the text cannot drift
// from the check:
//
//   ORLISK_CONTRACT(inValue != 0);                                  // reports "inValue != 0", raises
//   ORLISK_ASSERT(rowBytes != 0, "vemtari::UncompressedPixelFormatRowBytes");   // reports, goes on
//
// - ORLISK_CONTRACT(cond) reports and raises orlisk::config::Error when cond is false.
// - ORLISK_ASSERT(cond, function) and ORLISK_ASSERT_MSG(cond, message, function) report
//   while the site is not silenced and go on; function is the qualified name of the
//   reporting function.
// - ORLISK_ASSERT_FIXED(cond, text, message, function) reports text instead: only for a
//   report whose condition text the library's interface fixes in terms other than the
//   code's (the text "false" of a value no table row names, say).
// Each expansion of an assertion owns one flag, so silencing one site leaves the others
// reporting.
#pragma once

#include <atomic>

namespace orlisk::debug::detail {

// Reports, breaks into an attached debugger when asked to, then raises the contract error.
[[noreturn]] void ContractFailed(const char* inCondition, const char* inFile, int inLine);

// Reports while ioSiteFlag is clear and breaks into an attached debugger when asked to.
void AssertFailed(std::atomic<bool>& ioSiteFlag, const char* inCondition, const char* inMessage, const char* inFile,
                  int inLine, const char* inFunction) noexcept;

}  // namespace orlisk::debug::detail

#define ORLISK_CONTRACT(cond)                                                   \
    do {                                                                        \
        if (!(cond)) [[unlikely]]                                               \
            ::orlisk::debug::detail::ContractFailed(#cond, __FILE__, __LINE__); \
    } while (false)

#define ORLISK_ASSERT_FIXED(cond, text, message, function)                                                            \
    do {                                                                                                              \
        if (!(cond)) [[unlikely]] {                                                                                   \
            static constinit std::atomic<bool> sSiteSilenced_{false};                                                 \
            ::orlisk::debug::detail::AssertFailed(sSiteSilenced_, (text), (message), __FILE__, __LINE__, (function)); \
        }                                                                                                             \
    } while (false)

#define ORLISK_ASSERT_MSG(cond, message, function) ORLISK_ASSERT_FIXED(cond, #cond, message, function)
#define ORLISK_ASSERT(cond, function) ORLISK_ASSERT_FIXED(cond, #cond, "", function)
