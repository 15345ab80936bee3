/*
 * Holds the terrain data of one cell as a bit set and a cost, filled by CtorWith right after
 * allocation.
 */
#pragma once

#include "Platform/Brenic/ClassLibrary/Corlib.h"
#include "Platform/Brenic/Runtime.h"

#include <cstdint>

// One hexagon's terrain flags and movement cost; a negative cost blocks it.

namespace Marrowtide
{
class HexCell : public System::Object
{
    PLIMO_CLASS(HexCell, System::Object)
public:
    static brenic::Ref<HexCell> Create(int32_t flags_, float cost_)
    {
        brenic::Ref<HexCell> cell = brenic::New<HexCell>();
        cell->CtorWith(flags_, cost_);
        return cell;
    }
    void CtorWith(int32_t flags_, float cost_)
    {
        flags = flags_;
        cost = cost_;
    }
    // The index wraps at 32, so 33 sets bit 1. The shift is unsigned because bit 31 is the sign
    // bit.
    void SetFlag(int32_t bit) { flags |= static_cast<int32_t>(1u << (bit & 31)); }
    void ClearFlag(int32_t bit) { flags &= ~static_cast<int32_t>(1u << (bit & 31)); }

    int32_t flags;
    float cost;
};
} // namespace Marrowtide
