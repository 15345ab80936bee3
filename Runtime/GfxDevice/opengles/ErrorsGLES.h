#pragma once

class CallLayerGLES;

// Drains GL's error queue, logging each error with the label (may be null) and the caller's place; true
// when GL reported none. Stops after eleven errors and leaves the rest queued.
bool CheckGLErrors(CallLayerGLES& layer, const char* label, const char* file, int line);
void ReportGLError(const char* label, const char* errorText, const char* file, int line);
