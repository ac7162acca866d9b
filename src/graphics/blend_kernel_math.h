// What every set of blend row kernels shares: how a level is clamped and how
// many bytes a group count covers. Only the kernel files include this.
#pragma once

#include <cstddef>

namespace vellum::blend_detail {

// Levels outside 0..256 count as the nearest end.
constexpr int ClampLevel(int level) { return level < 0 ? 0 : level > 256 ? 256 : level; }
// A group count of zero or less touches nothing.
constexpr size_t ByteCount(int groups) { return groups > 0 ? size_t(groups) * 8 : 0; }

}  // namespace vellum::blend_detail
