#include "Classes/Display/DisplaySurfaceGLES.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstring>

namespace
{
const char* const* s_Extensions = nullptr;

bool HasListedExtension(const char* name)
{
    for (const char* const* e = s_Extensions; *e != nullptr; ++e)
        if (std::strcmp(*e, name) == 0)
            return true;
    return false;
}

bool NoExtensionAsked(const char*)
{
    ADD_FAILURE() << "OpenGL ES 3 asks for no extension";
    return false;
}
} // namespace

TEST(DisplaySurfaceRecord, PlugInsSeeTheFieldsInTheirOrder)
{
    // Pointers first, then the sizes and options as 32-bit values, the API last.
    EXPECT_EQ(offsetof(PlimoDisplaySurfaceBase, engineColorSurface), 0u);
    EXPECT_EQ(offsetof(PlimoDisplaySurfaceBase, systemDepthBuffer), 3 * sizeof(void*));
    EXPECT_EQ(offsetof(PlimoDisplaySurfaceBase, targetPixelBuffer), 6 * sizeof(void*));
    EXPECT_EQ(offsetof(PlimoDisplaySurfaceBase, renderWidth), 7 * sizeof(void*));
    EXPECT_EQ(offsetof(PlimoDisplaySurfaceBase, api), 7 * sizeof(void*) + 9 * sizeof(int32_t));
    EXPECT_EQ(sizeof(RenderingSurfaceParams), 6 * sizeof(int32_t));
    // The OpenGL ES fields follow the shared ones.
    PlimoDisplaySurfaceGLES gles;
    const auto at = [&gles](const void* field) {
        return static_cast<size_t>(static_cast<const char*>(field) - reinterpret_cast<const char*>(&gles));
    };
    EXPECT_EQ(at(&gles.layer), sizeof(PlimoDisplaySurfaceBase));
    EXPECT_LT(at(&gles.multisampleColorRenderbuffer), at(&gles.resolvedColorSurface));
    EXPECT_LT(at(&gles.resolvedColorSurface), at(&gles.depthRenderbuffer));
    EXPECT_LT(at(&gles.colorFormat), at(&gles.depthFormat));
}

TEST(DisplaySurfaceCapabilities, LevelTwoReadsEachExtensionByName)
{
    struct Case
    {
        const char* extensions[4];
        bool discard, multisample, packed;
    };
    // Mesa offers no framebuffer multisampling under that name: level 2 renders without it.
    const Case cases[] = {
        {{"GL_EXT_discard_framebuffer", "GL_OES_packed_depth_stencil", nullptr}, true, false, true},
        {{"GL_APPLE_framebuffer_multisample", nullptr}, false, true, false},
        {{"GL_OES_packed_depth_stencil", nullptr}, false, false, true},
        {{"GL_EXT_discard_framebufferX", "GL_OES_packed_depth", nullptr}, false, false, false},
    };
    for (const Case& c : cases)
    {
        s_Extensions = c.extensions;
        InitRenderingGLES(2, &HasListedExtension);
        EXPECT_EQ(discardSupported, c.discard) << c.extensions[0];
        EXPECT_EQ(multisampleSupported, c.multisample) << c.extensions[0];
        EXPECT_EQ(packedDepthStencilSupported, c.packed) << c.extensions[0];
    }
    InitRenderingGLES(3, &NoExtensionAsked);
    EXPECT_TRUE(discardSupported && multisampleSupported && packedDepthStencilSupported);
    discardSupported = multisampleSupported = packedDepthStencilSupported = false;
    EXPECT_DEATH(InitRenderingGLES(4, &NoExtensionAsked), "api == apiOpenGLES2 \\|\\| api == apiOpenGLES3");
}
