#pragma once

#include "Platform/Brenic/ClassLibrary/Corlib.h"

#include <cstdint>

// Where a component class is listed in the editing tools' component menu; the player only stores it.

namespace PlimoEngine
{
class ComponentMenu : public System::Attribute
{
    PLIMO_CLASS(ComponentMenu, System::Attribute)
public:
    void Ctor(brenic::Ref<System::String> menuPath, int32_t order)
    {
        m_MenuPath = menuPath;
        m_Order = order;
    }

    brenic::Ref<System::String> m_MenuPath;
    int32_t m_Order;
};
} // namespace PlimoEngine
