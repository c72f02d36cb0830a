// The process-wide localizer.

#include <orlisk/Localizer.h>

#include <atomic>
#include <cstring>

namespace orlisk::config {
namespace {

const Localizer sBuiltIn;
std::atomic<Localizer*> sInstalled{nullptr};

}  // namespace

Localizer::~Localizer() = default;

UTF16String Localizer::LocalizeString(const char* inKey) const {
    if (inKey == nullptr) return UTF16String();
    const char* equals = std::strchr(inKey, '=');
    return equals == nullptr ? UTF16String() : utility::UTF8to16(equals + 1);
}

const Localizer& Localizer::Get() noexcept {
    const Localizer* installed = sInstalled.load(std::memory_order_acquire);
    return installed != nullptr ? *installed : sBuiltIn;
}

Localizer* Localizer::Install(Localizer* inLocalizer) noexcept {
    return sInstalled.exchange(inLocalizer, std::memory_order_acq_rel);
}

}  // namespace orlisk::config
