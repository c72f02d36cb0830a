// The binary timecode forms' options and `vemtari show` of one binary value (the forms
// themselves are BinaryForms.h).
#pragma once

#include <optional>
#include <string_view>

#include "Arguments.h"
#include <vemtari/conform/BinaryForms.h>
#include <vemtari/conform/ModeNames.h>
#include "Conform.h"

namespace vemtari::cli {

// The form given to inOption ("--from", "--to"), or nullopt when the option is missing
// or names no binary form; throws as ParseTimeMode does.
std::optional<BinaryForm> BinaryFormOption(const Arguments& inArguments, std::string_view inOption,
                                           std::string_view inCommand);

// The options' values for writing to inTo (nullopt: DST is not binary). Throws UsageError
// when they are given without a binary DST, or --user-bits for a form that has no user
// bits (s12m, dpx, whose user word is apart, gop), or is not 1 to 8 hexadecimal digits.
BinaryWriting BinaryWritingOf(const Arguments& inArguments, const std::optional<BinaryForm>& inTo,
                              std::string_view inCommand);

// `vemtari show --from FORM:MODE HEX`: every field and flag of one value, as a list or
// as JSON (--json). Returns the exit status; throws UsageError unless there is one value.
int ShowBinary(const Arguments& inArguments, const BinaryForm& inForm, std::string_view inCommand);

}  // namespace vemtari::cli
