// Matrix kernel bodies, compiled twice by MatrixKernels.cpp: PLIMO_KERNEL_FMA selects the fused
// instructions or the portable fused multiply-add, inside namespace PLIMO_KERNEL_NAMESPACE.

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

static inline __m128 Column(const float* m, int j, __m128 c0, __m128 c1, __m128 c2, __m128 c3)
{
    __m128 r = _mm_mul_ps(c0, _mm_set1_ps(m[4 * j + 0]));
    r = MulAdd(c1, _mm_set1_ps(m[4 * j + 1]), r);
    r = MulAdd(c2, _mm_set1_ps(m[4 * j + 2]), r);
    return MulAdd(c3, _mm_set1_ps(m[4 * j + 3]), r);
}

static inline void Multiply(const float* lhs, const float* rhs, float* out)
{
    const __m128 c0 = _mm_loadu_ps(lhs + 0);
    const __m128 c1 = _mm_loadu_ps(lhs + 4);
    const __m128 c2 = _mm_loadu_ps(lhs + 8);
    const __m128 c3 = _mm_loadu_ps(lhs + 12);
    // Every load precedes the stores, so out may alias either input.
    const __m128 r0 = Column(rhs, 0, c0, c1, c2, c3);
    const __m128 r1 = Column(rhs, 1, c0, c1, c2, c3);
    const __m128 r2 = Column(rhs, 2, c0, c1, c2, c3);
    const __m128 r3 = Column(rhs, 3, c0, c1, c2, c3);
    _mm_storeu_ps(out + 0, r0);
    _mm_storeu_ps(out + 4, r1);
    _mm_storeu_ps(out + 8, r2);
    _mm_storeu_ps(out + 12, r3);
}

static void MultiplyMatrices(const float* lhs, const float* rhs, float* out)
{
    Multiply(lhs, rhs, out);
}

static void MultiplyPairs(const Matrix4x4f* a, const Matrix4x4f* b, Matrix4x4f* out, size_t count)
{
    for (size_t i = 0; i < count; ++i)
        Multiply(a[i].m_Data, b[i].m_Data, out[i].m_Data);
}

static void MultiplyTriples(const float* base, const Matrix4x4f* a, const Matrix4x4f* b, Matrix4x4f* out,
                            size_t count)
{
    alignas(16) float temp[16];
    for (size_t i = 0; i < count; ++i)
    {
        Multiply(base, a[i].m_Data, temp);
        Multiply(temp, b[i].m_Data, out[i].m_Data);
    }
}
} // namespace PLIMO_KERNEL_NAMESPACE
