#pragma once

// The text rendering module: plain-text layout with FreeType fonts behind the module slot, with a small
// cache of generators so that text measured and drawn in the same frame is laid out once; a scene load
// or a font's post-load empties the cache and discards every text mesh generator, as quitting does.
void InitializeTextRenderingModule();
void CleanupTextRenderingModule();
