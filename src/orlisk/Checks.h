// Internal check macros: input contracts and assertions.
//
// ORLISK_CONTRACT(cond, "text") reports "text" and raises orlisk::config::Error when
// cond is false. ORLISK_ASSERT(cond, "text", "ns::Function") reports "text" while the
// site is not silenced and then goes on. Each expansion of ORLISK_ASSERT owns one flag,
// so silencing one site leaves the others reporting.
#pragma once

#include <atomic>

namespace orlisk::debug::detail {

// Reports, breaks into an attached debugger when asked to, then raises the contract error.
[[noreturn]] void ContractFailed(const char* inCondition, const char* inFile, int inLine);

// Reports while ioSiteFlag is clear and breaks into an attached debugger when asked to.
void AssertFailed(std::atomic<bool>& ioSiteFlag, const char* inCondition, const char* inMessage,
                  const char* inFile, int inLine, const char* inFunction) noexcept;

}  // namespace orlisk::debug::detail

#define ORLISK_CONTRACT(cond, text)                                               \
    do {                                                                          \
        if (!(cond)) [[unlikely]]                                                 \
            ::orlisk::debug::detail::ContractFailed((text), __FILE__, __LINE__);  \
    } while (false)

#define ORLISK_ASSERT_MSG(cond, text, message, function)                                               \
    do {                                                                                               \
        if (!(cond)) [[unlikely]] {                                                                    \
            static constinit std::atomic<bool> sSiteSilenced_{false};                                  \
            ::orlisk::debug::detail::AssertFailed(sSiteSilenced_, (text), (message), __FILE__, __LINE__, \
                                                  (function));                                         \
        }                                                                                              \
    } while (false)

#define ORLISK_ASSERT(cond, text, function) ORLISK_ASSERT_MSG(cond, text, "", function)
