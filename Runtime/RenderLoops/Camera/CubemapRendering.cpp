#include "Runtime/RenderLoops/Camera/CubemapRendering.h"

#include "Runtime/Core/Math/Matrix4x4.h"

bool RenderToCubemap(Camera&, Texture*, uint32_t, CullingCallback, void*, int)
{
    return false;
}

const Matrix4x4f& GetCubemapFaceRotation(int)
{
    static Matrix4x4f identity = Matrix4x4f().SetIdentity();
    return identity;
}
