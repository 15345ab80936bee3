/*
 * Computes rotations, products and inverses of 2-D affine transforms, each returned as a new
 * value.
 */
#include "Platform/UIKit/AffineTransform.h"

#include <cmath>

namespace uikit
{
AffineTransform AffineTransform::Rotation(double radians)
{
    const double cs = std::cos(radians);
    const double sn = std::sin(radians);
    return {cs, sn, -sn, cs, 0, 0};
}

// Order matters: a move by (1, 0) followed by a quarter turn puts the origin at about (0, 1).
AffineTransform AffineTransform::Concat(const AffineTransform& o) const
{
    return {a * o.a + b * o.c,         a * o.b + b * o.d,         c * o.a + d * o.c,
            c * o.b + d * o.d,         tx * o.a + ty * o.c + o.tx, tx * o.b + ty * o.d + o.ty};
}

AffineTransform AffineTransform::Inverted() const
{
    const double det = a * d - b * c;
    // Only an exact zero is caught; a tiny determinant still divides.
    if (det == 0.0)
        return *this;
    return {d / det, -b / det, -c / det, a / det, (c * ty - d * tx) / det, (b * tx - a * ty) / det};
}
} // namespace uikit
