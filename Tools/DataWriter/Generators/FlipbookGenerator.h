#pragma once

class GeneratorReader;
struct GeneratedImage;

// Flipbook sheets for particles, a texture layer of kind "flipbook" (TextureGenerator.h):
// {"kind": "flipbook", "effect": "explosion" | "muzzleFlash" | "smoke" | "sparks", "columns": 4, "rows": 4,
//  "seed": 1, "upwards": false}
// Frame k lies at column k mod columns and row k / columns from the top, as a texture sheet animation
// reads them; with "upwards", from the bottom (the first stored row), as the game's flipbook effect steps
// its texture offsets. The frames run from the effect's first moment to its last, shaped by noise that moves with
// time, on a clear background. The picture's width and height are multiples of the columns and rows.
bool GenerateFlipbook(GeneratorReader& reader, GeneratedImage& image);
