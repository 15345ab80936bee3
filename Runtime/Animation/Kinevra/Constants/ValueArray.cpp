/*
 * Searches a value list for an ID from front to back; a null list gives -1, like a miss.
 */
#include "Runtime/Animation/Kinevra/Constants/ValueArray.h"

namespace kinevra
{
int32_t FindValueIndex(const ValueArrayConstant* constant, uint32_t id)
{
    if (constant == nullptr)
        return -1;
    for (uint32_t i = 0; i < constant->m_Count; ++i)
        if (constant->m_ValueArray[i].m_ID == id)
            return static_cast<int32_t>(i);
    return -1;
}
} // namespace kinevra
