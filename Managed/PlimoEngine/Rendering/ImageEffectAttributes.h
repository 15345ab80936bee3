#pragma once

#include "Platform/Brenic/ClassLibrary/Corlib.h"

#include <cstdint>

// Attributes of image effects.
// Skeleton: the classes the engine looks up exist here; their members come later.

namespace PlimoEngine
{
class ImageEffectOpaque : public System::Attribute
{
    PLIMO_CLASS(ImageEffectOpaque, System::Attribute)
};

class ImageEffectTransformsToLDR : public System::Attribute
{
    PLIMO_CLASS(ImageEffectTransformsToLDR, System::Attribute)
};
} // namespace PlimoEngine
