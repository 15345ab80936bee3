/*
 * Detects fused multiply-add at start-up and keeps the switch that the kernel entry points read.
 */
#include "Runtime/Core/Math/Kernels/KernelFeatures.h"

namespace
{
bool DetectFusedMultiplyAdd()
{
#if defined(__x86_64__) || defined(__i386__)
    __builtin_cpu_init();
    return __builtin_cpu_supports("fma") && __builtin_cpu_supports("avx");
#else
    return false;
#endif
}

const bool s_HasFusedMultiplyAdd = DetectFusedMultiplyAdd();
// Copies s_HasFusedMultiplyAdd, which must stay declared first because these initialisers run in
// order.
bool s_UseFusedMultiplyAdd = s_HasFusedMultiplyAdd;
} // namespace

bool KernelsUseFusedMultiplyAdd()
{
    return s_UseFusedMultiplyAdd;
}

void SetKernelPathForTests(int path)
{
    s_UseFusedMultiplyAdd = path < 0 ? s_HasFusedMultiplyAdd : (path == 1 && s_HasFusedMultiplyAdd);
}
