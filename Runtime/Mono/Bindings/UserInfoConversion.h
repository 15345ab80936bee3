#pragma once

#include "Runtime/Mono/Scripting/ScriptingTypes.h"

class PlatformValue;
struct CommonScriptingClasses;

// A notification's user information between the platform's property-list values and managed objects.
// Either way a key that is no string, or a value of a type the other side has no form for, raises
// PlimoEngine.PlimoException "Invalid key/value type."; what was built so far is dropped.

// A new object of the dictionary class (constructor run), with every entry whose value converts added
// through its two-argument "Add". Lists become objects of the list class, filled through "Add".
struct UserInfoClasses
{
    ScriptingClassPtr dictionary;
    ScriptingClassPtr list;
};
UserInfoClasses GetUserInfoClasses(const CommonScriptingClasses& classes);
ScriptingObjectPtr PlatformDictionaryToManaged(const PlatformValue& dictionary,
                                               const UserInfoClasses& classes);

// A new platform dictionary from a managed dictionary, walked through its enumerator; the caller owns it.
PlatformValue* ManagedDictionaryToPlatform(ScriptingObjectPtr dictionary);
