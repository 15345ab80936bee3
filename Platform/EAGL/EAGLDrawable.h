#pragma once

#include "Platform/EAGL/EAGLContext.h"

#include <cstdint>

// Stands in for the view's drawable layer and for presenting it: a context gives the renderbuffer bound
// to GL_RENDERBUFFER the layer's storage, and presenting that renderbuffer hands its pixels to the frame
// sink (EAGLFrameSink.h). GL calls go to the calling thread's current context, which must be the one given.

// The layer's drawable: size in points, the scale to pixels, and whether its contents survive a present.
struct EAGLLayer
{
    int width = 0;
    int height = 0;
    float scale = 1.0f;
    bool opaque = true;
    bool retainedBacking = false;
};

// What a drawable shows before anything is drawn into it, and after each present without retained
// backing: opaque magenta, so that a frame nobody drew is plain to see and always the same.
constexpr uint8_t kEAGLMarkerColor[4] = {255, 0, 255, 255};

// The pixel size of the layer's drawable.
int EAGLDrawableWidth(const EAGLLayer& layer);
int EAGLDrawableHeight(const EAGLLayer& layer);

// Gives the bound renderbuffer RGBA8 storage of the layer's drawable size, filled with the marker colour; a
// null layer detaches the drawable (the renderbuffer keeps no storage). False without a current context.
bool EAGLRenderbufferStorageFromDrawable(EAGLNativeContext context, const EAGLLayer* layer);
// Shows a presented drawable on a real screen. Called with the presenting context current and the
// renderbuffer bound; it may make other contexts current, the presenting one is current again after it.
typedef bool (*EAGLPresenter)(void* user, EAGLNativeContext context, unsigned renderbuffer, int width,
                              int height);
// With a presenter, a present shows the drawable through it and reads its pixels back only for the frame
// the sink wants (EAGLFrameSinkSetWantedFrame); null goes back to the sink's own choice. Main thread.
void EAGLSetPresenter(EAGLPresenter presenter, void* user);
EAGLPresenter EAGLGetPresenter(void** user);

// Presents the bound renderbuffer: its pixels go to the frame sink, then, without retained backing, it is
// filled with the marker colour; with a presenter it goes to the screen instead (see EAGLSetPresenter).
// Where the sink keeps only the wanted frames, the others are counted unread and the marker goes only
// into a drawable whose next frame is wanted: nothing waits on the rasteriser for a frame nobody looks at.
// The context's framebuffer bindings, scissor and colour mask are kept.
bool EAGLPresentRenderbuffer(EAGLNativeContext context);
