#pragma once

#include <cstddef>

// Pixel blocks of computed outputs (substance label). Outputs are made again and again at the same
// sizes (regeneration, animation, cache reads), so large freed blocks are kept for the next output of
// their size instead of being returned, which would make every new output fault in fresh pages.
// Any thread; null when memory runs out.
void* AllocateOutputPixels(size_t size, size_t alignment);
void FreeOutputPixels(void* pixels);
// Returns every kept block (the system's end, and tests).
void ReleaseRecycledOutputPixels();
