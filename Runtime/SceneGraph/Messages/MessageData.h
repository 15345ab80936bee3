/*
 * Packs a message argument of one of several kinds into a single 64-bit slot, tagged with its type
 * record. The getters do not check the tag, so the reader must use the one that matches the
 * setter.
 */
#pragma once

#include "Runtime/SceneGraph/Types/BuiltinValueTypes.h"

#include <cstdint>
#include <cstring>

class Object;

// What a sender passes with a message: the parameter's type and an 8-byte value.
struct MessageData
{
    const TypeRecord* type = nullptr;
    uint64_t value = 0;
    void* managedObject = nullptr;

    MessageData() = default;
    MessageData(const TypeRecord* parameterType, Object* object) : type(parameterType) { SetObject(object); }

    void SetInt(int v)
    {
        type = &BuiltinValueTypes::Int;
        // Widening through int64_t keeps the sign: -1 is stored as 64 one bits and GetInt gives
        // back -1.
        value = static_cast<uint64_t>(static_cast<int64_t>(v));
    }
    void SetBool(bool v)
    {
        type = &BuiltinValueTypes::Bool;
        value = v ? 1 : 0;
    }
    void SetFloat(float v)
    {
        type = &BuiltinValueTypes::Float;
        // memcpy fills only four of the eight bytes, so the rest are cleared first.
        value = 0;
        std::memcpy(&value, &v, sizeof(v));
    }
    // Unlike the other setters this leaves type alone; the caller supplies it, for example through
    // the constructor.
    void SetObject(Object* object) { value = reinterpret_cast<uintptr_t>(object); }

    int GetInt() const { return static_cast<int>(static_cast<int64_t>(value)); }
    bool GetBool() const { return value != 0; }
    float GetFloat() const
    {
        float v;
        std::memcpy(&v, &value, sizeof(v));
        return v;
    }
    Object* GetObject() const { return reinterpret_cast<Object*>(static_cast<uintptr_t>(value)); }
};
