/*
 * Gives a list of cameras one shared orthographic size worked out from the screen's pixels. Start
 * fits once, and Update fits again when the width or height differs from the pair Fit last
 * recorded. Changed limits therefore take effect at the next Fit, not at once.
 */
#include "Game/Interface/OrthoCameraFitter.h"

#include "Game/Core/MarrowtideImage.h"
#include "Managed/PlimoEngine/Core/Application.h"
#include "Managed/PlimoEngine/Math/Mathf.h"
#include "Platform/Brenic/Describe.h"

using brenic::Ref;
namespace PE = PlimoEngine;

namespace Marrowtide
{
void OrthoCameraFitter::Ctor()
{
    minSize = 320;
    maxSize = 384;
    referenceWidth = 1136;
}

float OrthoCameraFitter::SizeFor(int32_t screenWidth, int32_t screenHeight)
{
    float height = static_cast<float>(screenHeight);
    // A wider screen is scaled down to the reference width with its aspect kept: 2272 x 1536
    // counts as 768 high and gives 384. At 1136 x 640 the height is used as it is and gives 320;
    // 800 x 480 gives 240, raised to 320.
    if (screenWidth > referenceWidth)
        height = static_cast<float>(referenceWidth) / (static_cast<float>(screenWidth) / height);
    return PE::Mathf::Clamp(height * 0.5f, static_cast<float>(minSize), static_cast<float>(maxSize));
}

void OrthoCameraFitter::Fit()
{
    // Recorded before the check for cameras, so that without a list Update does not call Fit again
    // on every frame.
    fittedWidth = PE::Screen::get_width();
    fittedHeight = PE::Screen::get_height();
    const float size = SizeFor(fittedWidth, fittedHeight);
    if (!cameras)
        return;
    const int32_t count = cameras->GetLength();
    for (int32_t i = 0; i < count; ++i)
        (*cameras)[i]->set_orthographicSize(size);
}

void OrthoCameraFitter::Start()
{
    Fit();
}

void OrthoCameraFitter::Update()
{
    if (PE::Screen::get_width() != fittedWidth || PE::Screen::get_height() != fittedHeight)
        Fit();
}
} // namespace Marrowtide

using Marrowtide::OrthoCameraFitter;
PLIMO_DESCRIBE(OrthoCameraFitter, kMarrowtideImage, "", "OrthoCameraFitter")
{
    d.Field("cameras", &OrthoCameraFitter::cameras, brenic::kFieldPublic)
        .Field("minSize", &OrthoCameraFitter::minSize, brenic::kFieldPublic)
        .Field("maxSize", &OrthoCameraFitter::maxSize, brenic::kFieldPublic)
        .Field("referenceWidth", &OrthoCameraFitter::referenceWidth, brenic::kFieldPublic)
        .Field("fittedWidth", &OrthoCameraFitter::fittedWidth)
        .Field("fittedHeight", &OrthoCameraFitter::fittedHeight);
    d.Method("SizeFor", &OrthoCameraFitter::SizeFor);
    d.Method("Fit", &OrthoCameraFitter::Fit);
    d.Method("Start", &OrthoCameraFitter::Start);
    d.Method("Update", &OrthoCameraFitter::Update);
}
