#include "Runtime/Terrain/Wind/Noise2D.h"

#include "Runtime/Core/Math/NoisePermutation.h"

#include <cmath>
#include <cstdint>

namespace
{
inline int Perm(int i)
{
    return kNoisePermutation[i & 255];
}

inline double Fade(double t)
{
    return t * t * t * (t * (t * 6 - 15) + 10);
}

inline double Lerp(double t, double a, double b)
{
    return a + t * (b - a);
}

// The reference gradient rule with z = 0: of the twelve edge directions only their x and y parts count.
inline double Grad(int hash, double x, double y)
{
    const int h = hash & 15;
    const double u = h < 8 ? x : y;
    const double v = h < 4 ? y : (h == 12 || h == 14 ? x : 0.0);
    return ((h & 1) == 0 ? u : -u) + ((h & 2) == 0 ? v : -v);
}
} // namespace

float Noise2D(float xIn, float yIn)
{
    double x = std::fabs(double(xIn));
    double y = std::fabs(double(yIn));
    if (!std::isfinite(x) || !std::isfinite(y))
        return 0.0f;
    const double fx = std::floor(x);
    const double fy = std::floor(y);
    // The cell wraps at 256; the fmod keeps huge inputs from overflowing the integer conversion.
    const int X = int(std::fmod(fx, 256.0));
    const int Y = int(std::fmod(fy, 256.0));
    x -= fx;
    y -= fy;
    const double u = Fade(x);
    const double v = Fade(y);
    // The table is used as if duplicated to 512 entries: sums stay below 512 and wrap into it.
    const int A = Perm(X) + Y;
    const int B = Perm(X + 1) + Y;
    const int AA = Perm(A);
    const int AB = Perm(A + 1);
    const int BA = Perm(B);
    const int BB = Perm(B + 1);
    const double bottom = Lerp(u, Grad(Perm(AA), x, y), Grad(Perm(BA), x - 1, y));
    const double top = Lerp(u, Grad(Perm(AB), x, y - 1), Grad(Perm(BB), x - 1, y - 1));
    return float(Lerp(v, bottom, top));
}
