#pragma once

#include <cstdint>

// Reads a material curve's attribute: "prop", "prop.c" or "[index].prop.c" with c one of r g b a,
// x y z w, or the scale and offset parts of a texture ("_MainTex_ST" style as ".s.x", ".o.y"); gives the
// bound-property kind (with the property's name ID and component packed in) and the material index.
bool BindLegacyMaterialAttribute(const char* attribute, int32_t& kind, int32_t& materialIndex);
