#pragma once

#include "Runtime/GfxDevice/GfxDeviceTypes.h"
#include "Runtime/GfxDevice/opengles/CallLayerGLES.h"

#include <cstdint>

// Framebuffer and renderbuffer work on the call layer that needs no framebuffer state: blits between
// framebuffers, renderbuffer storage and the bit depths of the bound framebuffer.

// Copies a rectangle of the source's read buffer (readBufferIndex indexes the read/draw-buffer table; 1
// keeps the current read buffer) into the destination with the buffers of the clear-mask table's entry.
// A scaled multisampled source goes through the intermediate framebuffer where the driver cannot scale
// while resolving. The bindings and the read buffer are restored afterwards.
void BlitFramebuffer(CallLayerGLES& layer, ContextNameGLES source, int readBufferIndex,
                     ContextNameGLES destination, ContextNameGLES intermediate, const RectInt& sourceRect,
                     const RectInt& destinationRect, int maskIndex);
// The same size from (0, 0) on both sides; nothing without framebuffer blits.
void BlitFramebufferSimple(CallLayerGLES& layer, ContextNameGLES source, int readBufferIndex,
                           ContextNameGLES destination, int width, int height, int maskIndex);

// A renderbuffer with storage of the format, multisampled when asked for and supported; left unbound.
uint32_t CreateRenderbuffer(CallLayerGLES& layer, int samples, GraphicsFormat format, int width, int height);
// Names 0 and 0xFFFFFFFF are ignored; the name becomes 0xFFFFFFFF.
void DeleteRenderbuffer(CallLayerGLES& layer, uint32_t& renderbuffer);

struct FramebufferBitsGLES
{
    int32_t redBits;
    int32_t greenBits;
    int32_t blueBits;
    int32_t alphaBits;
    int32_t depthBits;
    int32_t stencilBits;
    int32_t samples;
    int32_t sampleBuffers;
    int32_t coverageSamples;
    int32_t coverageBuffers;
};

// What the driver reports for the bound draw framebuffer; queries the driver lacks answer 0.
FramebufferBitsGLES GetFramebufferBits(CallLayerGLES& layer);
