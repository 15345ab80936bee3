#pragma once

#include "Runtime/Images/ImageReference.h"

// Resamples source into destination of another size: the shrink filter on each side that gets smaller,
// the cubic B-spline on the others, edges clamped, alpha not weighting the colours. Formats the
// resampler does not take leave the destination unchanged.
void ResizeImageHighQuality(const ImageReference& source, ImageReference& destination);

// The shrink kernel of HDR images: the Mitchell-Netravali kernel (B = C = 1/3) raised to be non-negative
// and rescaled to unit area.
float HDRShrinkKernel(float x);
