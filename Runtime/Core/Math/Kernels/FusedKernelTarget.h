#pragma once

// Compiles the functions between the two markers for processors with fused multiply-add, whatever
// the build's own target; each compiler has its own way of saying so.
#if defined(__clang__)
#define PLIMO_BEGIN_FMA_TARGET                                                                               \
    _Pragma("clang attribute push(__attribute__((target(\"fma\"))), apply_to = function)")
#define PLIMO_END_FMA_TARGET _Pragma("clang attribute pop")
#else
#define PLIMO_BEGIN_FMA_TARGET _Pragma("GCC push_options") _Pragma("GCC target(\"fma\")")
#define PLIMO_END_FMA_TARGET _Pragma("GCC pop_options")
#endif
