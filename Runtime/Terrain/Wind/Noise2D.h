#pragma once

// Improved gradient noise on the plane z = 0, taken at (|x|, |y|): smooth, about -1..1, 0 on whole
// coordinates. Tree bending and the detail meshes wobble with it.
float Noise2D(float x, float y);
