#pragma once

#include <cstddef>
#include <cstdint>

// Copies count 16-bit indices moved from the source's base vertex to the destination's. A strip that
// follows earlier indices of the chunk (previousIndex, the last of them, is not -1) is joined to them by
// two degenerate indices: previousIndex again, then its own first index. An odd strip repeats its last
// index so the next strip keeps its winding. Returns the number of indices written.
size_t CopyIndicesWithOffset(uint16_t* dst, const uint16_t* src, size_t count, int sourceBaseVertex,
                             int destBaseVertex, bool strip, int previousIndex);
