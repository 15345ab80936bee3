#pragma once

#include "Platform/Brenic/ClassLibrary/Corlib.h"

// Marks a state-machine behaviour class whose one instance all animators of a controller share.

namespace PlimoEngine
{
class SharedBetweenAnimatorsAttribute : public System::Attribute
{
    PLIMO_CLASS(SharedBetweenAnimatorsAttribute, System::Attribute)
};
} // namespace PlimoEngine
