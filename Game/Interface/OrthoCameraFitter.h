#pragma once

#include "Managed/PlimoEngine/Core/MonoBehaviour.h"
#include "Managed/PlimoEngine/Rendering/Camera.h"

#include <cstdint>

// Sizes orthographic cameras to the screen: one world unit per pixel up to the reference width, the
// reference width's worth of units across on wider screens, the half height kept within its limits.

namespace Marrowtide
{
class OrthoCameraFitter : public PlimoEngine::MonoBehaviour
{
    PLIMO_CLASS(OrthoCameraFitter, PlimoEngine::MonoBehaviour)
public:
    using CameraArray = brenic::Array<brenic::Ref<PlimoEngine::Camera>>;

    void Ctor();
    // The orthographic size for a screen of that many pixels.
    float SizeFor(int32_t screenWidth, int32_t screenHeight);
    void Fit();

    brenic::Ref<CameraArray> cameras;
    int32_t minSize;
    int32_t maxSize;
    int32_t referenceWidth;

private:
    void Start();
    // Fits again only when the screen changed since the last fit.
    void Update();

    int32_t fittedWidth;
    int32_t fittedHeight;
    friend struct brenic::Describe<OrthoCameraFitter>;
};
} // namespace Marrowtide
