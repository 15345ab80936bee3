#pragma once

// Renderer ids a device reports; plug-ins and settings store them.
enum GfxDeviceRenderer : int
{
    kGfxRendererNull = 4,
    kGfxRendererOpenGLES20 = 8,
    kGfxRendererOpenGLES3x = 11,
    kGfxRendererMetal = 16,
    kGfxRendererOpenGLCore = 17,
};
