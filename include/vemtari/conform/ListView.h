// A read-only view of contiguous values the library owns or the caller passes: the rows
// of a table, a list of candidates. Cheap to copy; valid as long as what it views.
#pragma once

#include <cstddef>
#include <utility>

namespace vemtari::conform {

template <typename T>
class ListView {
public:
    constexpr ListView() noexcept = default;
    constexpr ListView(const T* inBegin, std::size_t inSize) noexcept : mBegin(inBegin), mSize(inSize) {}
    // Any contiguous container with data() and size(): std::array, std::vector, a C array
    // through std::data.
    template <typename Container, typename = decltype(static_cast<const T*>(std::declval<const Container&>().data()))>
    constexpr ListView(const Container& inValues) noexcept  // NOLINT(google-explicit-constructor)
        : mBegin(inValues.data()), mSize(inValues.size()) {}

    constexpr const T* begin() const noexcept { return mBegin; }
    constexpr const T* end() const noexcept { return mBegin + mSize; }
    constexpr const T* data() const noexcept { return mBegin; }
    constexpr std::size_t size() const noexcept { return mSize; }
    constexpr bool empty() const noexcept { return mSize == 0; }
    // REQUIRES: inIndex < size().
    constexpr const T& operator[](std::size_t inIndex) const noexcept { return mBegin[inIndex]; }

private:
    const T* mBegin = nullptr;
    std::size_t mSize = 0;
};

}  // namespace vemtari::conform
