/*
 * Drives one alpha for a set of visuals and labels, moving it each frame towards 1 or 0 according
 * to the group's own layer. Showing or hiding the group therefore only picks the direction; the
 * parts follow as Update passes each new alpha to SetAlpha.
 */
#include "Game/Interface/UiFadeGroup.h"

#include "Game/Core/MarrowtideImage.h"
#include "Game/Interface/TextLabel.h"
#include "Game/Interface/UiVisualLink.h"
#include "Managed/PlimoEngine/Core/Application.h"
#include "Managed/PlimoEngine/Math/Mathf.h"
#include "Platform/Brenic/Describe.h"

using brenic::Ref;
namespace PE = PlimoEngine;

namespace Marrowtide
{
void UiFadeGroup::Ctor()
{
    fadeTime = 1.0f;
}

void UiFadeGroup::Start()
{
    // The speed is worked out once, so a later change to fadeTime does not alter the fade.
    fadeSpeed = 1.0f / fadeTime;
    SetAlpha(alpha);
}

// Applies the value to the parts without storing it in the alpha field; Update stores it there
// itself before calling.
void UiFadeGroup::SetAlpha(float a)
{
    if (faders)
        for (int32_t i = 0; i < faders->GetLength(); ++i)
        {
            Ref<UiVisualLink> part = (*faders)[i];
            if (!PE::Object::op_Implicit(part))
                continue;
            part->set_Alpha(a);
            part->SetShown(a > 0.0f);
        }
    if (labels)
        for (int32_t i = 0; i < labels->GetLength(); ++i)
        {
            Ref<TextLabel> label = (*labels)[i];
            if (!PE::Object::op_Implicit(label))
                continue;
            label->set_Alpha(a);
            label->SetShown(a > 0.0f);
        }
}

void UiFadeGroup::Update()
{
    // With a fadeTime of 0.5 the speed is 2, so a frame of 0.02 seconds moves alpha by 0.04 and a
    // full fade takes about 25 frames.
    const float step = PE::Time::get_deltaTime() * fadeSpeed;
    if (IsShown())
    {
        if (alpha < 1.0f)
        {
            alpha = PE::Mathf::Clamp01(alpha + step);
            SetAlpha(alpha);
        }
    }
    else if (alpha > 0.0f)
    {
        // The clamp makes alpha land on exactly 0, the value at which SetAlpha hides the parts and
        // this branch stops running.
        alpha = PE::Mathf::Clamp01(alpha - step);
        SetAlpha(alpha);
    }
}
} // namespace Marrowtide

using Marrowtide::UiFadeGroup;
PLIMO_DESCRIBE(UiFadeGroup, kMarrowtideImage, "", "UiFadeGroup")
{
    d.Field("faders", &UiFadeGroup::faders, brenic::kFieldPublic)
        .Field("labels", &UiFadeGroup::labels, brenic::kFieldPublic)
        .Field("fadeTime", &UiFadeGroup::fadeTime, brenic::kFieldPublic)
        .Field("fadeSpeed", &UiFadeGroup::fadeSpeed)
        .Field("alpha", &UiFadeGroup::alpha, brenic::kFieldPublic);
    d.Method("SetAlpha", &UiFadeGroup::SetAlpha);
}
