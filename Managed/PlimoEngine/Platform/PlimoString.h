#pragma once

#include "Platform/Brenic/ClassLibrary/Formatting.h"

// The string formatting the value types' text forms use: the class library's composite formatting.

namespace PlimoEngine
{
class PlimoString : public System::Object
{
    PLIMO_CLASS(PlimoString, System::Object)
public:
    static brenic::Ref<System::String> Format(brenic::Ref<System::String> format,
                                              brenic::Ref<brenic::Array<brenic::Ref<System::Object>>> args)
    {
        return brenic::FormatComposite(format, args);
    }
};
} // namespace PlimoEngine
