/*
 * Converts between interface orientation numbers, rotation transforms and the view's bounds.
 * ControllerOrientation and TransformForOrientation supply the inputs,
 * TransformBetweenOrientations combines two of them into a relative rotation, and
 * ApplyOrientationTransform puts the result on a view. OrientationAfterTransform goes the other
 * way, from a rotation back to a number. The functions keep no state between calls.
 */
#include "Classes/UI/OrientationSupport.h"

#include "Classes/LifeCycle/PlatformFlags.h"
#include "Platform/UIKit/Views.h"

#include <cmath>
#include <cstdio>

int32_t ClampOrientation(int32_t orientation)
{
    // Only the upper end is limited: 0 and negative values pass through unchanged.
    return orientation <= 4 ? orientation : 1;
}

int32_t ControllerOrientation(const uikit::ViewController& controller)
{
    const int32_t orientation = controller.InterfaceOrientation();
    return orientation >= 5 ? 1 : orientation;
}

uikit::AffineTransform TransformForOrientation(int32_t orientation)
{
    switch (orientation)
    {
    case 2:
        return uikit::AffineTransform::Rotation(M_PI);
    case 3:
        return uikit::AffineTransform::Rotation(M_PI_2);
    case 4:
        return uikit::AffineTransform::Rotation(-M_PI_2);
    default:
        return uikit::AffineTransform::Identity();
    }
}

uikit::AffineTransform TransformBetweenOrientations(int32_t from, int32_t to)
{
    // Undoes the first rotation, then adds the second: from 3 to 2 is -90 + 180 = 90 degrees.
    return TransformForOrientation(from).Inverted().Concat(TransformForOrientation(to));
}

int32_t OrientationAfterTransform(int32_t orientation, const uikit::AffineTransform& transform)
{
    // Single precision, as the rotation coordinator's angle is taken.
    const float radians = std::atan2(static_cast<float>(transform.b), static_cast<float>(transform.a));
    // Rounding to whole degrees absorbs the float error of the sine and cosine, so the exact
    // comparisons below work.
    const int angle = static_cast<int>(std::lround(radians * 57.29577951308232f));
    PlatformAssert(angle == 0 || angle == 90 || angle == -90 || angle == 180 || angle == -180,
                   "rotDeg == 0 || rotDeg == 90 || rotDeg == -90 || rotDeg == 180 || rotDeg == -180");
    if (angle == 0)
        return orientation;
    if (orientation < 1 || orientation > 4)
    {
        std::printf("rotation unhandled: %d\n", angle);
        return orientation;
    }
    // Each table is indexed by orientation - 1. A plus quarter turn takes 1 to 3, 3 to 2, 2 to 4
    // and 4 back to 1.
    static const int32_t kHalfTurn[] = {2, 1, 4, 3};
    static const int32_t kPlusQuarter[] = {3, 4, 2, 1};
    static const int32_t kMinusQuarter[] = {4, 3, 1, 2};
    const int index = orientation - 1;
    if (angle == 90)
        return kPlusQuarter[index];
    if (angle == -90)
        return kMinusQuarter[index];
    // 180 and -180 are the same half turn, so both end here.
    return kHalfTurn[index];
}

void ApplyOrientationTransform(const uikit::ViewController& controller, uikit::View& view, int32_t orientation)
{
    const uikit::AffineTransform t = iosAtLeast80
                                         ? TransformBetweenOrientations(ControllerOrientation(controller), orientation)
                                         : TransformForOrientation(orientation);
    // The change from the view's present transform to the new one, so it must be taken before the
    // transform is overwritten. For a quarter turn a and d are about 0 and b and c are 1 or -1,
    // which makes bounds of 100 x 200 become 200 x 100; fabs drops the sign.
    const uikit::AffineTransform d = view.transform.Inverted().Concat(t);
    const uikit::Size size = view.bounds().size();
    view.transform = t;
    view.SetBounds({0, 0, std::fabs(size.width * d.a + size.height * d.c),
                    std::fabs(size.width * d.b + size.height * d.d)});
}
