#pragma once

#include "Platform/Brenic/ClassLibrary/Corlib.h"
#include "Platform/Brenic/Describe.h"

#include <cstdint>

// A tile's opening bits, also the maze's tile shape code: the sides 2, 4, 8, 16 and the corners 0x20 to
// 0x100. Bit 0 is not used.

namespace Marrowtide
{
struct TileOpenings
{
    PLIMO_VALUE_TYPE(TileOpenings)
public:
    bool get_North() const { return Has(2); }
    void set_North(bool value) { Put(2, value); }
    bool get_South() const { return Has(8); }
    void set_South(bool value) { Put(8, value); }
    bool get_West() const { return Has(16); }
    void set_West(bool value) { Put(16, value); }
    bool get_East() const { return Has(4); }
    void set_East(bool value) { Put(4, value); }
    bool get_Bit5() const { return Has(0x20); }
    void set_Bit5(bool value) { Put(0x20, value); }
    bool get_Bit6() const { return Has(0x40); }
    void set_Bit6(bool value) { Put(0x40, value); }
    bool get_Bit8() const { return Has(0x100); }
    void set_Bit8(bool value) { Put(0x100, value); }
    bool get_Bit7() const { return Has(0x80); }
    void set_Bit7(bool value) { Put(0x80, value); }

    int32_t bits;

private:
    bool Has(int32_t value) const { return (bits & value) != 0; }
    void Put(int32_t value, bool on) { bits = on ? (bits | value) : (bits & ~value); }
};
} // namespace Marrowtide
