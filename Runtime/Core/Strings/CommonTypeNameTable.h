/*
 * Gives access to a block of static text in which type names are addressed by byte offset.
 * GetCommonTypeName turns an offset into a pointer without a search, while FindCommonTypeName goes
 * the other way, from a text to its entry. The begin and end pointers bound a walk from name to
 * name. IsInCommonTypeNameTable tells table text from other text by address, which is how
 * ConstantString decides whether a buffer carries a reference count.
 */
#pragma once

#include <cstddef>

// The common type-name table: 101 names used by type trees, serialized files and constant strings,
// NUL-terminated and back to back, then one empty string. The offsets are part of the file format.
enum : unsigned
{
    // The last entry's offset, 1057, plus its single NUL byte. The end pointer and the address
    // test both derive from this size, so it must match the text exactly.
    kCommonTypeNameTableSize = 1058,
};

// Has static storage duration, so pointers into it stay valid for the whole run and must not be
// freed.
extern const char kCommonTypeNameTable[kCommonTypeNameTableSize];

// Offsets of the entries in the table.
enum CommonTypeNameOffset : unsigned
{
    // An offset is the previous one plus that name's length and its NUL: the first name takes 4 +
    // 1 bytes, so the next begins at 5, and its 13 + 1 bytes lead to 19.
    kCommonStringAABB = 0,
    kCommonStringAnimationClip = 5,
    kCommonStringAnimationCurve = 19,
    kCommonStringAnimationState = 34,
    kCommonStringArray = 49,
    kCommonStringBase = 55,
    kCommonStringBitField = 60,
    kCommonStringBitset = 69,
    kCommonStringBool = 76,
    kCommonStringChar = 81,
    kCommonStringColorRGBA = 86,
    kCommonStringComponent = 96,
    kCommonStringData = 106,
    kCommonStringDeque = 111,
    kCommonStringDouble = 117,
    kCommonStringDynamicArray = 124,
    kCommonStringFastPropertyName = 138,
    kCommonStringFirst = 155,
    kCommonStringFloat = 161,
    kCommonStringFont = 167,
    kCommonStringGameObject = 172,
    kCommonStringGenericMono = 183,
    kCommonStringGradientNEW = 196,
    kCommonStringGUID = 208,
    kCommonStringGUIStyle = 213,
    kCommonStringInt = 222,
    kCommonStringList = 226,
    kCommonStringLongLong = 231,
    kCommonStringMap = 241,
    kCommonStringMatrix4x4f = 245,
    kCommonStringMdFour = 256,
    kCommonStringMonoBehaviour = 263,
    kCommonStringMonoScript = 277,
    kCommonString_m_ByteSize = 288,
    kCommonString_m_Curve = 299,
    kCommonString_m_EditorClassIdentifier = 307,
    kCommonString_m_EditorHideFlags = 331,
    kCommonString_m_Enabled = 349,
    kCommonString_m_ExtensionPtr = 359,
    kCommonString_m_GameObject = 374,
    kCommonString_m_Index = 387,
    kCommonString_m_IsArray = 395,
    kCommonString_m_IsStatic = 405,
    kCommonString_m_MetaFlag = 416,
    kCommonString_m_Name = 427,
    kCommonString_m_ObjectHideFlags = 434,
    kCommonString_m_PrefabInternal = 452,
    kCommonString_m_PrefabParentObject = 469,
    kCommonString_m_Script = 490,
    kCommonString_m_StaticEditorFlags = 499,
    kCommonString_m_Type = 519,
    kCommonString_m_Version = 526,
    kCommonStringObject = 536,
    kCommonStringPair = 543,
    // The stored text can be longer than the enumerator suggests: 564 - 548 leaves 15 characters
    // and a NUL, against the 13 letters of PPtrComponent.
    kCommonStringPPtrComponent = 548,
    kCommonStringPPtrGameObject = 564,
    kCommonStringPPtrMaterial = 581,
    kCommonStringPPtrMonoBehaviour = 596,
    kCommonStringPPtrMonoScript = 616,
    kCommonStringPPtrObject = 633,
    kCommonStringPPtrPrefab = 646,
    kCommonStringPPtrSprite = 659,
    kCommonStringPPtrTextAsset = 672,
    kCommonStringPPtrTexture = 688,
    kCommonStringPPtrTexture2D = 702,
    kCommonStringPPtrTransform = 718,
    kCommonStringPrefab = 734,
    kCommonStringQuaternionf = 741,
    kCommonStringRectf = 753,
    kCommonStringRectInt = 759,
    kCommonStringRectOffset = 767,
    kCommonStringSecond = 778,
    kCommonStringSet = 785,
    kCommonStringShort = 789,
    kCommonStringSize = 795,
    kCommonStringSInt16 = 800,
    kCommonStringSInt32 = 807,
    kCommonStringSInt64 = 814,
    kCommonStringSInt8 = 821,
    kCommonStringStaticvector = 827,
    kCommonStringString = 840,
    kCommonStringTextAsset = 847,
    kCommonStringTextMesh = 857,
    kCommonStringTexture = 866,
    kCommonStringTexture2D = 874,
    kCommonStringTransform = 884,
    kCommonStringTypelessData = 894,
    kCommonStringUInt16 = 907,
    kCommonStringUInt32 = 914,
    kCommonStringUInt64 = 921,
    kCommonStringUInt8 = 928,
    kCommonStringUnsignedInt = 934,
    kCommonStringUnsignedLongLong = 947,
    kCommonStringUnsignedShort = 966,
    kCommonStringVector = 981,
    kCommonStringVector2f = 988,
    kCommonStringVector3f = 997,
    kCommonStringVector4f = 1006,
    // Placed after Vector4f and not beside related names further up, where an inserted name would
    // shift the offsets of all names behind it.
    kCommonString_m_ScriptingClassIdentifier = 1015,
    kCommonStringGradient = 1042,
    kCommonStringTypePtr = 1051,
    kCommonStringEmpty = 1057,
};

// There is no range check, so the offset should be an enumerator. A value inside a name yields
// just its tail: 57 would give the last two characters of the entry at 55.
inline const char* GetCommonTypeName(CommonTypeNameOffset offset)
{
    return kCommonTypeNameTable + offset;
}

inline const char* GetCommonTypeNameTableBegin()
{
    return kCommonTypeNameTable;
}

// One past the table's last byte.
inline const char* GetCommonTypeNameTableEnd()
{
    return kCommonTypeNameTable + kCommonTypeNameTableSize;
}

// Compares addresses, not characters: an equal text stored elsewhere gives false, and a pointer
// into the middle of a name gives true. The end pointer itself is outside.
inline bool IsInCommonTypeNameTable(const char* text)
{
    return text >= GetCommonTypeNameTableBegin() && text < GetCommonTypeNameTableEnd();
}

// The table entry equal to the text, or null. Uses the index built at runtime initialisation, and a
// plain scan of the table before that.
const char* FindCommonTypeName(const char* text);
