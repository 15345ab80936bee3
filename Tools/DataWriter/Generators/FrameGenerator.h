#pragma once

class GeneratorReader;
struct GeneratedImage;

// Nine-slice and frame pictures, a texture layer of kind "frame" (TextureGenerator.h):
// {"kind": "frame", "border": c, "fill": "00000000", "outline": c, "outlineWidth": 0.15, "corner": 0.5,
//  "shade": 0.15}
// The panel meshes cut their texture rectangle into equal thirds, so the border fills exactly the outer
// third of each side and "fill" the middle cell (a frame leaves it clear); the picture's width and height
// are multiples of 3. Within the border, "outlineWidth" and "corner" are fractions of the border's width:
// an outline along the outer edge and the outer corners' rounding. "shade" lightens the top and left
// border and darkens the bottom and right, as a raised edge.
bool GenerateFrame(GeneratorReader& reader, GeneratedImage& image);
