#pragma once

#include <cstdint>
#include <cstdio>

namespace Scripting
{
// The text a parameter given by its hash is reported under: "Hash %d".
struct HashText
{
    explicit HashText(int32_t id) { std::snprintf(text, sizeof text, "Hash %d", id); }
    char text[24];
};
} // namespace Scripting
