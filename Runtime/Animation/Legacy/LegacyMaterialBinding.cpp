/*
 * Splits a material curve's attribute into an optional material index, a property name and a
 * component, and packs name ID and component into one kind value. WriteLegacyFloat later unpacks
 * that value to find the material property to write.
 */
#include "Runtime/Animation/Legacy/LegacyMaterialBinding.h"

#include "Runtime/Animation/Legacy/LegacyBoundProperty.h"
#include "Runtime/Core/Strings/CoreString.h"
#include "Runtime/ShaderProperties/FastPropertyName.h"

#include <cstdlib>
#include <cstring>

bool BindLegacyMaterialAttribute(const char* attribute, int32_t& kind, int32_t& materialIndex)
{
    materialIndex = 0;
    const char* part = attribute;
    if (part[0] == '[')
    {
        char* end = nullptr;
        const long index = std::strtol(part + 1, &end, 10);
        // Rejects a bracket without digits or without "]." after them. "[2]._Color.g" gives index
        // 2 and leaves "_Color.g" to parse.
        if (end == part + 1 || *end != ']' || end[1] != '.' || index < 0 || index > 0xffff)
            return false;
        materialIndex = static_cast<int32_t>(index);
        part = end + 2;
    }
    const char* dot = std::strchr(part, '.');
    if (dot == nullptr)
    {
        kind = LegacyBoundProperty::MakeMaterialKind(LegacyBoundProperty::kMaterialFloat,
                                                     FastPropertyName::IDFromString(part), 0);
        return true;
    }
    const core::string name(part, static_cast<size_t>(dot - part));
    const int32_t id = FastPropertyName::IDFromString(name.c_str());
    const size_t length = std::strlen(attribute);
    // Scale and offset parts take their axis from the last character: "_MainTex.s.y" gives
    // component 1, "_MainTex.o.x" gives 2, the x, y, z, w order of the scale-offset vector.
    const char last = length > 0 ? attribute[length - 1] : 0;
    const char letter = dot[1];
    int32_t type = LegacyBoundProperty::kMaterialComponent;
    int32_t component = 0;
    switch (letter)
    {
    case 'r':
        if (dot[2] != 0)
            return false;
        break;
    case 'x':
        break;
    case 'g':
    case 'y':
        component = 1;
        break;
    case 'b':
    case 'z':
        component = 2;
        break;
    case 'a':
    case 'w':
        component = 3;
        break;
    case 's':
        type = LegacyBoundProperty::kMaterialScaleOffset;
        component = last == 'x' ? 0 : 1;
        break;
    case 'o':
        type = LegacyBoundProperty::kMaterialScaleOffset;
        component = last == 'x' ? 2 : 3;
        break;
    default:
        return false;
    }
    // Type 11, name ID 5 and component 2 pack to 0x2000005B.
    kind = LegacyBoundProperty::MakeMaterialKind(type, id, component);
    return true;
}
