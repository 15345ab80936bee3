#pragma once

#include "Platform/UIKit/AffineTransform.h"

#include <cstdint>

namespace uikit
{
class View;
class ViewController;
} // namespace uikit

// Interface orientations here: 1 portrait, 2 upside down, 3 landscape right, 4 landscape left.

// Values above 4 read as portrait.
int32_t ClampOrientation(int32_t orientation);
int32_t ControllerOrientation(const uikit::ViewController& controller);
uikit::AffineTransform TransformForOrientation(int32_t orientation);
uikit::AffineTransform TransformBetweenOrientations(int32_t from, int32_t to);
// The orientation that a rotation by the transform (quarter or half turns only) takes o to.
int32_t OrientationAfterTransform(int32_t orientation, const uikit::AffineTransform& transform);
// Turns the view to show o while the controller is in its own orientation; a quarter turn swaps the
// view's width and height.
void ApplyOrientationTransform(const uikit::ViewController& controller, uikit::View& view, int32_t orientation);
