#pragma once

class GeneratorReader;
struct GeneratedImage;

// Icons from vector shapes, a texture layer of kind "icon" (TextureGenerator.h):
// {"kind": "icon", "background": "00000000", "shapes": [
//   {"shape": "circle", "center": [0.5, 0.5], "radius": 0.4, "color": c, "stroke": 0},
//   {"shape": "rect", "min": [0.2, 0.2], "max": [0.8, 0.8], "radius": 0.05, "color": c, "stroke": 0},
//   {"shape": "path", "points": [[x, y], ...], "closed": true, "color": c, "stroke": 0}, ...]}
// Coordinates run from 0 to 1 across the picture, y from its top as pictures are drawn. A shape is filled,
// or with "stroke" above 0 outlined by a line that wide; an open path is always a line. A rectangle's
// "radius" rounds its corners; a closed path fills by the even-odd rule. Shapes are drawn in order, each
// over the last, with 4 x 4 samples a pixel for smooth edges.
bool GenerateIcon(GeneratorReader& reader, GeneratedImage& image);
