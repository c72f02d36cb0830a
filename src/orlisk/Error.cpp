// The contract error.

#include <orlisk/Error.h>

#include <cstring>

namespace orlisk::config {
namespace {

// The default English text of a key: what follows its first "=".
std::string DefaultText(const std::string& inKey) {
    const std::size_t equals = inKey.find('=');
    return equals == std::string::npos ? inKey : inKey.substr(equals + 1);
}

}  // namespace

Error::Error(ErrorLevel inLevel, std::string inKey)
    : std::runtime_error(DefaultText(inKey)), mLevel(inLevel), mKey(std::move(inKey)) {}

Error::~Error() = default;

void ThrowError(ErrorLevel inLevel, const char* inKey, int /*inCode*/, int /*inSubCode*/, bool /*inIsInternal*/,
                const ReplacementValue& /*inValue0*/, const ReplacementValue& /*inValue1*/,
                const ReplacementValue& /*inValue2*/, const ReplacementValue& /*inValue3*/) {
    throw Error(inLevel, inKey != nullptr ? std::string(inKey) : std::string());
}

}  // namespace orlisk::config
