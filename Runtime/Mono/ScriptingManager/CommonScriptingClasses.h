/*
 * A plain table of managed class and method pointers, with no code to fill or check it. The class
 * and image pointers have no initialisers, so a local declared without parentheses or braces holds
 * garbage in them until they are assigned.
 */
#pragma once

#include "Runtime/Mono/Scripting/ScriptingTypes.h"

// Core-library classes and methods the bridge uses, held by the scripting manager.
struct CommonScriptingClasses
{
    ScriptingImagePtr engineImage;
    ScriptingClassPtr enumClass;
    ScriptingClassPtr iEnumerator;
    ScriptingClassPtr systemObject;
    ScriptingClassPtr systemType;
    ScriptingClassPtr valueType;
    ScriptingClassPtr attribute;
    ScriptingClassPtr fixedBufferAttribute;
    ScriptingClassPtr intPtr;
    ScriptingClassPtr uInt16;
    ScriptingClassPtr uInt32;
    ScriptingClassPtr uInt64;
    ScriptingClassPtr int16;
    ScriptingClassPtr int32;
    ScriptingClassPtr int64;
    ScriptingClassPtr boolean;
    ScriptingClassPtr multicastDelegate;
    ScriptingClassPtr attributeUsageAttribute;
    ScriptingClassPtr hashtable;
    ScriptingClassPtr arrayList;
    ScriptingClassPtr dateTime;
    ScriptingClassPtr iDictionary;
    ScriptingClassPtr iList;
    ScriptingClassPtr sByte;
    ScriptingClassPtr byteClass;
    // char and double are C++ keywords, so those slots carry a suffix.
    ScriptingClassPtr charClass;
    ScriptingClassPtr string;
    ScriptingClassPtr single;
    ScriptingClassPtr floatSingleArray;
    ScriptingClassPtr doubleClass;
    // The method slots start out null in any case, because ScriptingMethodPtr initialises its own
    // members.
    ScriptingMethodPtr iEnumeratorMoveNext;
    ScriptingMethodPtr iEnumeratorCurrent;
    ScriptingMethodPtr iDisposableDispose;
};
