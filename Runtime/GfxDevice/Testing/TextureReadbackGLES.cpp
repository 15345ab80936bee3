/*
 * Reads one level of a texture as RGBA through a temporary framebuffer, since OpenGL ES has no
 * glGetTexImage. The caller's read binding is saved first and restored at the end. Width and
 * height are those of the level, not of the base image.
 */
#include "Runtime/GfxDevice/Testing/TextureReadbackGLES.h"

std::vector<uint8_t> ReadTextureLevelGLES(EntryPointsGLES& gl, uint32_t name, uint32_t target, int level,
                                          int faceOrLayer, int width, int height, uint32_t type)
{
    GLint previous = 0;
    gl.glGetIntegerv(GL_READ_FRAMEBUFFER_BINDING, &previous);
    GLuint framebuffer = 0;
    gl.glGenFramebuffers(1, &framebuffer);
    gl.glBindFramebuffer(GL_READ_FRAMEBUFFER, framebuffer);
    // Layered targets take the layer as an argument, while a cube face is chosen by its own
    // target: face 3 is GL_TEXTURE_CUBE_MAP_NEGATIVE_Y.
    if (target == GL_TEXTURE_2D_ARRAY || target == GL_TEXTURE_3D || target == GL_TEXTURE_CUBE_MAP_ARRAY)
        gl.glFramebufferTextureLayer(GL_READ_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, name, level, faceOrLayer);
    else
        gl.glFramebufferTexture2D(GL_READ_FRAMEBUFFER, GL_COLOR_ATTACHMENT0,
                                  target == GL_TEXTURE_CUBE_MAP ? GL_TEXTURE_CUBE_MAP_POSITIVE_X + faceOrLayer
                                                                : target,
                                  name, level);
    gl.glReadBuffer(GL_COLOR_ATTACHMENT0);
    // Four floats take 16 bytes; other types are sized as four single bytes.
    const size_t texel = type == GL_FLOAT ? 16 : 4;
    std::vector<uint8_t> pixels(static_cast<size_t>(width) * height * texel);
    gl.glReadPixels(0, 0, width, height, GL_RGBA, type, pixels.data());
    gl.glBindFramebuffer(GL_READ_FRAMEBUFFER, previous);
    gl.glDeleteFramebuffers(1, &framebuffer);
    return pixels;
}
