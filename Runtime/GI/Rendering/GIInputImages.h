#pragma once

#include <cstddef>
#include <cstdint>

struct ImageReference;
struct GITexelIdMap;

// What happens to a rendered albedo or emission image before the GI kit reads it: texels of four bytes,
// alpha as coverage. Empty texels around the charts are filled by dilation so that bilinear reads near a
// chart's edge see the chart's own colour, then the image is halved to the system's size.

// b0 b1 b2 b3 -> b1 b2 b3 b0 for every texel: the A, R, G, B read-back becomes R, G, B, A.
void SwizzleARGBToRGBA(uint8_t* texels, size_t texelCount);

// The coverage-weighted mean of the listed neighbours into out; false (out untouched) when none is covered.
bool AverageCoveredNeighbours(const uint8_t* const* neighbours, int count, uint8_t* out);

// One dilation pass from source into destination (both w x h, row stride s texels). With an identifier
// map of the image's size, neighbours of another chart do not count.
void DilateImagePass(const uint8_t* source, uint8_t* destination, int w, int h, int s, const uint32_t* ids);

// 2 x 2 averages written in place at half the stride.
void DownsampleImage2x2(uint8_t* buffer, int w, int h, int s);

// m dilation passes, then n halvings; the final (w >> n) x (h >> n) x 4 bytes go to the output. The map
// is used only when it has the image's size.
void DilateAndDownsampleImage(const ImageReference& image, int downsampleSteps, int dilationPasses,
                              uint8_t* output, const GITexelIdMap* ids);

// Without post-processing the image is copied as it is.
void FinishGIInputImage(const ImageReference& image, uint8_t* output, int downsampleSteps, int dilationPasses,
                        bool postProcess, const GITexelIdMap* ids);
