/*
 * Shows two neighbouring frames of a sheet at once and moves the blend between them as time
 * passes. Start prepares the property ids, tile size and material, so SetFrame and SetProgress
 * need it to have run. Each Update turns the time left into a progress; SetProgress splits that
 * into a whole frame and a fraction, and changes the texture offsets only when the frame changes.
 */
#include "Game/Effects/FlipbookEffect.h"

#include "Game/Core/MarrowtideImage.h"
#include "Managed/PlimoEngine/Core/Application.h"
#include "Managed/PlimoEngine/Core/Debug.h"
#include "Platform/Brenic/ClassLibrary/StringMethods.h"
#include "Platform/Brenic/Describe.h"

#include <cmath>

using brenic::Ref;
namespace PE = PlimoEngine;

namespace Marrowtide
{
Ref<FlipbookEffect> FlipbookEffect::Spawn(Ref<FlipbookEffect> prefab, PE::Vector3 position,
                                          PE::Quaternion rotation, Ref<PE::Transform> parent)
{
    Ref<FlipbookEffect> effect = PE::Object::Instantiate(prefab, position, rotation);
    effect->set_Parent(parent);
    return effect;
}

void FlipbookEffect::Start()
{
    // Scene data may give an empty grid; a division by it would stop the program.
    if (columns < 1 || rows < 1)
    {
        PE::Debug::LogWarning(Ref<System::Object>(brenic::Strings::FromUtf8(
                                  "FlipbookEffect: a sheet of fewer than one column or row plays as one frame")),
                              Ref<PE::Object>(this));
        columns = 1;
        rows = 1;
    }
    // Looked up once: the blend changes every frame.
    currentFrameId = PE::Shader::PropertyToID(brenic::Strings::FromUtf8(kCurrentFrameTexture));
    nextFrameId = PE::Shader::PropertyToID(brenic::Strings::FromUtf8(kNextFrameTexture));
    blendId = PE::Shader::PropertyToID(brenic::Strings::FromUtf8(kBlendAmount));
    // A sheet of 4 columns and 2 rows gives a tile of 0.25 by 0.5 and, further down, a last frame
    // of 7.
    tileSize = PE::Vector2::New(1.0f / static_cast<float>(columns), 1.0f / static_cast<float>(rows));
    material = sheetRenderer->get_material();
    material->SetTextureScale(currentFrameId, tileSize);
    material->SetTextureScale(nextFrameId, tileSize);
    // Kept apart because SetFrame overwrites frame as the sheet plays, and a later enable needs
    // the first value.
    startFrame = frame;
    SetFrame(frame);
    lastFrame = columns * rows - 1;
    timeLeft = duration;
}

void FlipbookEffect::OnEnable()
{
    // The first enable comes before the start, which plays the sheet itself.
    if (!PE::Object::op_Implicit(material))
        return;
    SetFrame(startFrame);
    timeLeft = duration;
}

void FlipbookEffect::SetFrame(int32_t index)
{
    frame = index;
    // The row is a whole-number division: frame 5 of 4 columns is in row 1, at a vertical offset
    // of 0.5 when there are 2 rows. It needs columns to be at least 1, which Start sees to.
    const auto offsetOf = [this](int32_t i) {
        return PE::Vector2::New(std::fmod(static_cast<float>(i) * tileSize.x, static_cast<float>(columns)),
                                tileSize.y * static_cast<float>(i / columns));
    };
    material->SetTextureOffset(currentFrameId, offsetOf(index));
    material->SetTextureOffset(nextFrameId, offsetOf(index + 1));
    SetBlend(0.0f);
}

void FlipbookEffect::Update()
{
    // A duration of zero or less stops here, so the division below isn't reached and the sheet
    // stays as Start left it.
    if (!(timeLeft > 0.0f))
        return;
    timeLeft -= PE::Time::get_deltaTime();
    SetProgress(1.0f - timeLeft / duration);
}

void FlipbookEffect::SetProgress(float progress)
{
    // With a last frame of 7, a progress of 0.5 gives 3.5: frame 3, half blended into frame 4. The
    // blend is set last because SetFrame puts it back to 0.
    const float exact = static_cast<float>(lastFrame) * progress;
    const int32_t index = static_cast<int32_t>(exact);
    if (index != frame)
        SetFrame(index);
    SetBlend(exact - static_cast<float>(index));
}

void FlipbookEffect::SetBlend(float amount)
{
    material->SetFloat(blendId, amount);
}
} // namespace Marrowtide

using Marrowtide::FlipbookEffect;
PLIMO_DESCRIBE(FlipbookEffect, kMarrowtideImage, "", "FlipbookEffect")
{
    d.Field("sheetRenderer", &FlipbookEffect::sheetRenderer, brenic::kFieldPublic)
        .Field("duration", &FlipbookEffect::duration, brenic::kFieldPublic)
        .Field("columns", &FlipbookEffect::columns, brenic::kFieldPublic)
        .Field("rows", &FlipbookEffect::rows, brenic::kFieldPublic)
        .Field("material", &FlipbookEffect::material)
        .Field("tileSize", &FlipbookEffect::tileSize)
        .Field("frame", &FlipbookEffect::frame, brenic::kFieldPublic)
        .Field("startFrame", &FlipbookEffect::startFrame)
        .Field("lastFrame", &FlipbookEffect::lastFrame)
        .Field("timeLeft", &FlipbookEffect::timeLeft)
        .Field("currentFrameId", &FlipbookEffect::currentFrameId)
        .Field("nextFrameId", &FlipbookEffect::nextFrameId)
        .Field("blendId", &FlipbookEffect::blendId);
    d.Method("Spawn", &FlipbookEffect::Spawn);
    d.Method("SetFrame", &FlipbookEffect::SetFrame);
    d.Method("SetProgress", &FlipbookEffect::SetProgress);
}
