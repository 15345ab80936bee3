#pragma once

// 3 rows by 4 columns, column-major: element (r, c) at index 3c + r.
struct Matrix3x4f
{
    float m_Data[12];

    float& Get(int row, int column) { return m_Data[column * 3 + row]; }
    float Get(int row, int column) const { return m_Data[column * 3 + row]; }
};
static_assert(sizeof(Matrix3x4f) == 48);
