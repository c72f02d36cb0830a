// The library's reports, worded for a user.
//
// The library reports a failed assertion (a value it did not expect, answered with a
// documented fallback) and a broken input contract (answered by raising
// orlisk::config::Error) to one process-wide handler. The tool's handler prints each
// assertion as one warning line, in the user's terms where the condition is known, and
// silences its site so that a batch of thousands of lines does not repeat it. Contract
// reports print nothing: the value that raised one fails with an error message that
// includes the report (TakeContractReport).
#pragma once

#include <string>
#include "Conform.h"

namespace vemtari::cli {

// Puts the tool's handler in force for the rest of the process.
void InstallReportHandler();

// The last contract report in the user's terms, cleared by the call; "" when none came.
std::string TakeContractReport();

}  // namespace vemtari::cli
