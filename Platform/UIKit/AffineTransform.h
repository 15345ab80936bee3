#pragma once

namespace uikit
{
// A 2-D affine transform as the kit keeps it: x' = a x + c y + tx, y' = b x + d y + ty.
struct AffineTransform
{
    double a, b, c, d, tx, ty;

    static AffineTransform Identity() { return {1, 0, 0, 1, 0, 0}; }
    static AffineTransform Rotation(double radians);
    // First this, then other.
    AffineTransform Concat(const AffineTransform& other) const;
    // A singular transform comes back unchanged, as the kit does.
    AffineTransform Inverted() const;
};
} // namespace uikit
