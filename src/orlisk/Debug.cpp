// Contract and assertion reports, the process-wide report handler and debugger detection.

#include <orlisk/Debug.h>

#include <orlisk/Error.h>

#include <csignal>
#include <cstdio>
#include <cstring>

#include "../common/Checks.h"

namespace orlisk::debug {
namespace {

// The tests on function[0] and message[0] need non-null strings, which both dialog functions
// ensure by replacing null with "". An empty function or message drops its separator too.
Answer DefaultHandler(const Report& inReport) {
    const char* kind = inReport.kind == Report::Kind::Contract ? "contract" : "assertion";
    std::fprintf(stderr, "vemtari: %s failed: %s%s%s (%s:%d)%s%s\n", kind, inReport.condition,
                 inReport.function[0] != '\0' ? " in " : "", inReport.function, inReport.file, inReport.line,
                 inReport.message[0] != '\0' ? ": " : "", inReport.message);
    return Answer{false, true};
}

// Never null: it starts at the default and SetReportHandler swaps null for the default, so callers
// invoke it unchecked.
std::atomic<ReportHandler> sHandler{&DefaultHandler};

}  // namespace

// Returns the handler it replaced, so a caller can put it back later; null reinstates the default.
ReportHandler SetReportHandler(ReportHandler inHandler) noexcept {
    return sHandler.exchange(inHandler != nullptr ? inHandler : &DefaultHandler, std::memory_order_acq_rel);
}

ReportHandler GetReportHandler() noexcept { return sHandler.load(std::memory_order_acquire); }

bool BreakAfterAssertDialog(std::atomic<bool>& ioSiteFlag, const char* inCondition, const char* inMessage,
                            const char* inFile, int inLine, const char* inFunction) noexcept {
    // A silenced site skips the handler and never breaks. Relaxed order is enough because the flag
    // publishes no other data; threads failing together may each report before one of them sets
    // it.
    if (ioSiteFlag.load(std::memory_order_relaxed)) return false;
    const Report report{Report::Kind::Assertion,
                        inCondition != nullptr ? inCondition : "",
                        inMessage != nullptr ? inMessage : "",
                        inFile != nullptr ? inFile : "",
                        inLine,
                        inFunction != nullptr ? inFunction : ""};
    Answer answer;
    try {
        answer = GetReportHandler()(report);
    } catch (...) {
        // A throwing host handler must not unwind through the library's noexcept paths.
    }
    if (answer.silenceSite) ioSiteFlag.store(true, std::memory_order_relaxed);
    return answer.breakIntoDebugger;
}

// Takes no site flag, so contract failures cannot be silenced.
bool BreakAfterContractDialog(const char* inCondition, const char* inFile, int inLine) noexcept {
    const Report report{Report::Kind::Contract,
                        inCondition != nullptr ? inCondition : "",
                        "",
                        inFile != nullptr ? inFile : "",
                        inLine,
                        ""};
    try {
        return GetReportHandler()(report).breakIntoDebugger;
    } catch (...) {
        // A handler that throws counts as not asking for a break, so ContractFailed still raises
        // its own error.
        return false;
    }
}

bool IsDebuggerAttached() noexcept {
#if defined(__linux__)
    std::FILE* status = std::fopen("/proc/self/status", "r");
    if (status == nullptr) return false;
    char line[256];
    bool attached = false;
    while (std::fgets(line, sizeof line, status) != nullptr) {
        if (std::strncmp(line, "TracerPid:", 10) == 0) {
            const char* p = line + 10;
            while (*p == ' ' || *p == '\t') ++p;
            // The first digit decides, as the kernel prints the pid without leading zeros:
            // "TracerPid:\t4312" gives true, "TracerPid:\t0" false.
            attached = *p != '0' && *p >= '1' && *p <= '9';
            break;
        }
    }
    std::fclose(status);
    return attached;
#else
    return false;
#endif
}

// Without a debugger, SIGTRAP's default action ends the process, so both callers test
// IsDebuggerAttached first.
void BreakIntoDebugger() noexcept { std::raise(SIGTRAP); }

namespace detail {

void ContractFailed(const char* inCondition, const char* inFile, int inLine) {
    // The report comes first, and /proc is read only if the handler asked for a break.
    if (BreakAfterContractDialog(inCondition, inFile, inLine) && IsDebuggerAttached()) BreakIntoDebugger();
    const config::ReplacementValue none;
    // ThrowError always throws, which keeps this function's [[noreturn]] promise.
    config::ThrowError(0, config::kContractViolationKey, 105, 25, true, none, none, none, none);
}

void AssertFailed(std::atomic<bool>& ioSiteFlag, const char* inCondition, const char* inMessage, const char* inFile,
                  int inLine, const char* inFunction) noexcept {
    if (BreakAfterAssertDialog(ioSiteFlag, inCondition, inMessage, inFile, inLine, inFunction) && IsDebuggerAttached())
        BreakIntoDebugger();
}

}  // namespace detail
}  // namespace orlisk::debug
