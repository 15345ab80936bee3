#pragma once

// Which build of the vector kernels runs: the fused multiply-add instructions when the processor has
// them, else a portable build that gives the same bits through the C library's fma.
bool KernelsUseFusedMultiplyAdd();

// Tests run both builds: 0 portable, 1 fused (only when the processor has it), -1 back to detection.
void SetKernelPathForTests(int path);
