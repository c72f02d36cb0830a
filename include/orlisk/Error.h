// orlisk::config: the error the library raises for a broken input contract.
#pragma once

#include <stdexcept>
#include <string>

#include <orlisk/Export.h>

namespace orlisk::config {

// How serious an error is; 0 is the level of an input contract violation.
using ErrorLevel = int;

// A value that fills a marker of an error's text; unused by the built-in errors.
struct ReplacementValue {
    std::string text;
};

// The error raised by ThrowError. what() is the default English text of its key (the
// part after the first "="); Key() is the whole key.
class ORLISK_API Error : public std::runtime_error {
public:
    Error(ErrorLevel inLevel, std::string inKey);
    ~Error() override;

    ErrorLevel Level() const noexcept { return mLevel; }
    const std::string& Key() const noexcept { return mKey; }

private:
    ErrorLevel mLevel;
    std::string mKey;
};

// Raises Error for inKey (a "$$$/..." key holding its default text after "="). The two
// codes and the flag identify the error's origin for hosts that log it; the replacement
// values fill markers of the text. Never returns.
[[noreturn]] ORLISK_API void ThrowError(ErrorLevel inLevel, const char* inKey, int inCode, int inSubCode,
                                        bool inIsInternal, const ReplacementValue& inValue0,
                                        const ReplacementValue& inValue1, const ReplacementValue& inValue2,
                                        const ReplacementValue& inValue3);

// The key of the error raised for an input contract violation.
inline constexpr const char kContractViolationKey[] =
    "$$$/orlisk/utility/Error/Contract/InputContractViolation=An input contract violation has occurred!";

}  // namespace orlisk::config
