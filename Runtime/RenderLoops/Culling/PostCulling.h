#pragma once

struct CullResults;

// Sorts a culling's visible renderers, once its visible lists are final, into those whose game objects
// want "OnWillRenderObject" and those of each renderer type with per-camera callbacks, in source order and
// then visible order. Each source's visible entries are split into jobs of at least 500; the results'
// post-culling fence completes when the lists are written.
void ScheduleVisibleRendererClassification(CullResults& results);
