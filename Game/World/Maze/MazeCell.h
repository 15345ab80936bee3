/*
 * Stores a cell's walls as bits of one integer; the side methods work with masks, the flag methods
 * with bit positions. A wall between two cells is kept in both of them, so code that changes it
 * must set both sides.
 */
#pragma once

#include "Platform/Brenic/ClassLibrary/Corlib.h"

#include <cstdint>

// One maze cell: its walls (2 top, 4 right, 8 bottom, 16 left) and the set it belongs to, -1 for none.

namespace Marrowtide
{
class MazeCell : public System::Object
{
    PLIMO_CLASS(MazeCell, System::Object)
public:
    static constexpr int32_t kTop = 2;
    static constexpr int32_t kRight = 4;
    static constexpr int32_t kBottom = 8;
    static constexpr int32_t kLeft = 16;

    void Ctor() { setId = -1; }
    bool HasTop() const { return (walls & kTop) != 0; }
    void SetTop(bool value) { Put(kTop, value); }
    bool HasRight() const { return (walls & kRight) != 0; }
    void SetRight(bool value) { Put(kRight, value); }
    bool HasBottom() const { return (walls & kBottom) != 0; }
    void SetBottom(bool value) { Put(kBottom, value); }
    bool HasLeft() const { return (walls & kLeft) != 0; }
    void SetLeft(bool value) { Put(kLeft, value); }
    // bit is a position, not one of the masks above: HasFlag(2) tests 4, the right wall, while the
    // top wall is position 1.
    bool HasFlag(int32_t bit) const { return (walls & BitOf(bit)) != 0; }
    void SetFlag(int32_t bit) { walls |= BitOf(bit); }
    void ClearFlag(int32_t bit) { walls &= ~BitOf(bit); }

    int32_t walls;
    int32_t setId;

private:
    static int32_t BitOf(int32_t bit)
    {
        // Masking with 31 keeps the shift in range, so 33 gives the same value as 1, which is 2.
        return static_cast<int32_t>(1u << (static_cast<uint32_t>(bit) & 31u));
    }
    void Put(int32_t value, bool on) { walls = on ? (walls | value) : (walls & ~value); }
};
} // namespace Marrowtide
