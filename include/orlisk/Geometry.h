// orlisk::geom: plain point and rectangle aggregates.
#pragma once

namespace orlisk::geom {

// A point or a size: horizontal first. Plain aggregate, passed by value.
template <typename T>
struct PointT {
    T x;
    T y;
};

// A rectangle: origin (left, top), then width and height.
template <typename T>
struct RectT {
    T left;
    T top;
    T width;
    T height;
};

template <typename T>
constexpr bool operator==(const PointT<T>& inLHS, const PointT<T>& inRHS) noexcept {
    return inLHS.x == inRHS.x && inLHS.y == inRHS.y;
}
template <typename T>
constexpr bool operator!=(const PointT<T>& inLHS, const PointT<T>& inRHS) noexcept {
    return !(inLHS == inRHS);
}

template <typename T>
constexpr bool operator==(const RectT<T>& inLHS, const RectT<T>& inRHS) noexcept {
    return inLHS.left == inRHS.left && inLHS.top == inRHS.top && inLHS.width == inRHS.width &&
           inLHS.height == inRHS.height;
}
template <typename T>
constexpr bool operator!=(const RectT<T>& inLHS, const RectT<T>& inRHS) noexcept {
    return !(inLHS == inRHS);
}

}  // namespace orlisk::geom
