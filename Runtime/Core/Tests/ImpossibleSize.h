#pragma once

#include <cstddef>

// A request no heap can serve: every allocator must refuse it, never wrap the size or abort.
inline constexpr size_t kImpossibleSize = size_t(1) << 62;
