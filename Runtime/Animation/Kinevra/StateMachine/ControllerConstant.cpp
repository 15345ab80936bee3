/*
 * Builds a controller constant without content: the record, a value description and a default
 * value array are allocated and linked, so both value pointers are set while layers and state
 * machines stay empty.
 */
#include "Runtime/Animation/Kinevra/StateMachine/ControllerConstant.h"

#include "Runtime/Animation/Kinevra/Constants/NewRecords.h"

namespace kinevra
{
ControllerConstant* CreateEmptyControllerConstant(memory::Allocator& allocator)
{
    ControllerConstant* constant = NewRecords<ControllerConstant>(allocator, 1);
    ValueArrayConstant* values = NewRecords<ValueArrayConstant>(allocator, 1);
    ValueArray* defaults = NewRecords<ValueArray>(allocator, 1);
    if (constant == nullptr || values == nullptr || defaults == nullptr)
        return nullptr;
    constant->m_Values.Set(values);
    constant->m_DefaultValues.Set(defaults);
    return constant;
}
} // namespace kinevra
