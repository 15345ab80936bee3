#pragma once

// The text rendering module: the text mesh generators and the fonts' width queries behind the module
// slot; a scene load discards every text mesh generator, as quitting does.
void InitializeTextRenderingModule();
void CleanupTextRenderingModule();
