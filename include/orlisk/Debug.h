// orlisk::debug: contract and assertion reports.
//
// The library checks two kinds of condition. An input contract that fails is reported
// and then raised as orlisk::config::Error; the operation has no effect. An assertion
// that fails is reported (at most while its site is not silenced) and the operation goes
// on with a documented fallback. Both kinds of report reach one process-wide handler
// that a host can replace:
//
//   orlisk::debug::Answer MyHandler(const orlisk::debug::Report& inReport) {
//       LogToConsole(inReport.condition, inReport.function);
//       return {/*breakIntoDebugger=*/false, /*silenceSite=*/true};
//   }
//   orlisk::debug::SetReportHandler(&MyHandler);
#pragma once

#include <atomic>

#include <orlisk/Export.h>

namespace orlisk::debug {

// What a failed check tells the handler. All texts are static or live for the call only.
struct Report {
    enum class Kind { Assertion, Contract };
    Kind kind;
    const char* condition;  // the condition text, e.g. "inFrameRate != kFrameRate_Zero"
    const char* message;    // UTF-8, "" when there is none
    const char* file;       // source file of the check
    int line;
    const char* function;  // qualified function name; "" for contracts
};

// The handler's answer: break into an attached debugger, and (assertions only) report
// this site no more.
struct Answer {
    bool breakIntoDebugger = false;
    bool silenceSite = false;
};

using ReportHandler = Answer (*)(const Report&);

// Installs inHandler for every thread and returns the previous one; nullptr restores the
// default handler, which writes one line to stderr and silences the site.
ORLISK_API ReportHandler SetReportHandler(ReportHandler inHandler) noexcept;

// The handler in force (never null).
ORLISK_API ReportHandler GetReportHandler() noexcept;

// Reports a failed assertion while ioSiteFlag is clear; the handler may set the flag.
// Returns whether the caller should break into the debugger. Nothing is raised.
ORLISK_API bool BreakAfterAssertDialog(std::atomic<bool>& ioSiteFlag, const char* inCondition, const char* inMessage,
                                       const char* inFile, int inLine, const char* inFunction) noexcept;

// Reports a failed input contract; returns whether the caller should break into the
// debugger before raising the contract error.
ORLISK_API bool BreakAfterContractDialog(const char* inCondition, const char* inFile, int inLine) noexcept;

// True when a debugger is tracing this process (on Linux: a TracerPid in /proc/self/status).
ORLISK_API bool IsDebuggerAttached() noexcept;

// Raises a breakpoint trap for the attached debugger.
ORLISK_API void BreakIntoDebugger() noexcept;

}  // namespace orlisk::debug
