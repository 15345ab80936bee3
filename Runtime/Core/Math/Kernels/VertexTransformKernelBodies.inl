// Vertex-stream kernel bodies, compiled twice by VertexTransformKernels.cpp: PLIMO_KERNEL_FMA selects the
// fused instructions or the portable fused multiply-add, inside namespace PLIMO_KERNEL_NAMESPACE.
// Every output element is stored with its exact size, so nothing past the last vertex is touched.

namespace PLIMO_KERNEL_NAMESPACE
{
static inline __m128 MulAdd(__m128 a, __m128 b, __m128 c)
{
#if PLIMO_KERNEL_FMA
    return _mm_fmadd_ps(a, b, c);
#else
    alignas(16) float av[4], bv[4], cv[4];
    _mm_store_ps(av, a);
    _mm_store_ps(bv, b);
    _mm_store_ps(cv, c);
    for (int i = 0; i < 4; ++i)
        cv[i] = std::fma(av[i], bv[i], cv[i]);
    return _mm_load_ps(cv);
#endif
}

// Exactly 12 bytes, straight from the register.
static inline void Store3(unsigned char* dst, __m128 v)
{
    _mm_storel_pi(reinterpret_cast<__m64*>(dst), v);
    _mm_store_ss(reinterpret_cast<float*>(dst + 8), _mm_movehl_ps(v, v));
}

static inline __m128 Broadcast(const unsigned char* src)
{
    float v;
    std::memcpy(&v, src, sizeof(v));
    return _mm_set1_ps(v);
}

// c3 + c0 x + c1 y + c2 z, accumulated in that order.
static inline __m128 TransformPoint(const unsigned char* src, __m128 c0, __m128 c1, __m128 c2, __m128 c3)
{
    return MulAdd(c2, Broadcast(src + 8), MulAdd(c1, Broadcast(src + 4), MulAdd(c0, Broadcast(src), c3)));
}

static inline __m128 TransformDirection(const unsigned char* src, __m128 c0, __m128 c1, __m128 c2)
{
    return MulAdd(c2, Broadcast(src + 8), MulAdd(c1, Broadcast(src + 4), _mm_mul_ps(c0, Broadcast(src))));
}

template <int kRow, int kExtraBytes>
static void TransformVertices(const void* positionsBegin, const void* positionsEnd, const void* extraBegin,
                              const float* m, void* out, int stride, const void* tangentsBegin)
{
    if (stride <= 0)
        return;
    const __m128 c0 = _mm_loadu_ps(m + 0);
    const __m128 c1 = _mm_loadu_ps(m + 4);
    const __m128 c2 = _mm_loadu_ps(m + 8);
    const __m128 c3 = _mm_loadu_ps(m + 12);

    const unsigned char* position = static_cast<const unsigned char*>(positionsBegin);
    const unsigned char* extra = static_cast<const unsigned char*>(extraBegin);
    const unsigned char* tangent = static_cast<const unsigned char*>(tangentsBegin);
    unsigned char* dst = static_cast<unsigned char*>(out);
    // Counted rather than compared with end so that a ragged end never runs past the input.
    const size_t count =
        static_cast<size_t>(static_cast<const unsigned char*>(positionsEnd) - position) / stride;

    for (size_t i = 0; i < count; ++i)
    {
        Store3(dst, TransformPoint(position, c0, c1, c2, c3));
        dst += 12;
        if constexpr (kRow >= 1)
        {
            Store3(dst, TransformDirection(position + 12, c0, c1, c2));
            dst += 12;
        }
        if constexpr (kExtraBytes > 0)
        {
            std::memcpy(dst, extra, kExtraBytes);
            dst += kExtraBytes;
            extra += stride;
        }
        if constexpr (kRow == 2)
        {
            Store3(dst, TransformDirection(tangent, c0, c1, c2));
            std::memcpy(dst + 12, tangent + 12, 4);
            dst += 16;
            tangent += stride;
        }
        position += stride;
    }
}

// kKind: 0 plain, 1 with normal, 2 with normal and tangent.
template <int kKind>
static void TransformSprite(const void* inBegin, const void* inEnd, const float* m, void* out,
                            uint32_t colour)
{
    const __m128 c0 = _mm_loadu_ps(m + 0);
    const __m128 c1 = _mm_loadu_ps(m + 4);
    const __m128 c2 = _mm_loadu_ps(m + 8);
    const __m128 c3 = _mm_loadu_ps(m + 12);
    const float normal[3] = {-m[8], -m[9], -m[10]};
    const float tangent[4] = {m[0], m[1], m[2], -1.0f};

    const unsigned char* src = static_cast<const unsigned char*>(inBegin);
    unsigned char* dst = static_cast<unsigned char*>(out);
    const size_t count = static_cast<size_t>(static_cast<const unsigned char*>(inEnd) - src) / 20;
    for (size_t i = 0; i < count; ++i, src += 20)
    {
        Store3(dst, TransformPoint(src, c0, c1, c2, c3));
        dst += 12;
        if constexpr (kKind >= 1)
        {
            std::memcpy(dst, normal, 12);
            dst += 12;
        }
        std::memcpy(dst, &colour, 4);
        std::memcpy(dst + 4, src + 12, 8);
        dst += 12;
        if constexpr (kKind == 2)
        {
            std::memcpy(dst, tangent, 16);
            dst += 16;
        }
    }
}
} // namespace PLIMO_KERNEL_NAMESPACE
