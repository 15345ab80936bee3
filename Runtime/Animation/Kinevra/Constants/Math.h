#pragma once

namespace kinevra
{
// Four floats in one SIMD slot.
struct alignas(16) float4
{
    float x = 0, y = 0, z = 0, w = 0;
    constexpr float4() = default;
    constexpr float4(float x_, float y_, float z_, float w_) : x(x_), y(y_), z(z_), w(w_) {}
};

// Three floats in a four-float slot; the fourth is carried only inside blobs.
struct alignas(16) float3
{
    float x = 0, y = 0, z = 0, w = 0;
    constexpr float3() = default;
    constexpr float3(float x_, float y_, float z_, float w_ = 0) : x(x_), y(y_), z(z_), w(w_) {}
};

// Translation, rotation (x, y, z, w with w the scalar part) and scale.
struct xform
{
    float3 t{0, 0, 0, 0};
    float4 q{0, 0, 0, 1};
    float3 s{1, 1, 1, 1};
};

static_assert(sizeof(float4) == 16 && sizeof(float3) == 16 && sizeof(xform) == 48, "SIMD layouts");
} // namespace kinevra
