/*
 * Converts nested user info between PlatformValue trees and managed collections, in both
 * directions. Dictionaries and lists recurse through one value converter per direction, which
 * picks the target type from the value's kind or the object's class. Managed collections are
 * reached only by looking up methods by name and invoking them, so several collection classes can
 * serve. A value converted to null is left out of its container, while a dictionary key that is
 * not a string raises. Managed exceptions are raised onward, and the native container being built
 * is released on the way.
 */
#include "Runtime/Mono/Bindings/UserInfoConversion.h"

#include "Platform/Brenic/Exceptions.h"
#include "Platform/Notifications/PlatformValue.h"
#include "Runtime/Core/Logging/LogMessage.h"
#include "Runtime/Mono/Bindings/BindingSupport.h"
#include "Runtime/Mono/Scripting/ScriptingClass.h"
#include "Runtime/Mono/Scripting/ScriptingMethod.h"
#include "Runtime/Mono/ScriptingManager/CommonScriptingClasses.h"
#include "Runtime/Mono/ScriptingManager/ScriptingManager.h"

#include <cmath>

namespace
{
// Ticks of 2001-01-01 00:00:00, the platform's reference date.
const int64_t kUserInfoReferenceDateTicks = 631139040000000000LL;
// A tick is 100 nanoseconds, so 1.5 seconds are 15000000 ticks.
const double kUserInfoTicksPerSecond = 10000000.0;

// What a raise leaves half built is freed as the frame unwinds; cleared once the value is handed out.
struct PlatformValueOwner
{
    // Null is a normal state here, both after the value is handed out and while a byte list is
    // collected, so the destructor also calls Release with null.
    PlatformValue* value;
    ~PlatformValueOwner() { PlatformValue::Release(value); }
};

[[noreturn]] void RaiseInvalidUserInfoType()
{
    Scripting::RaisePlimoException("Invalid key/value type.");
}

const CommonScriptingClasses& UserInfoCommonClasses()
{
    return GetScriptingManagerPtr()->GetCommonClasses();
}

// A class that is not available counts as no match. The test has to hold for interfaces as well as
// classes, since it is used with iList and iDictionary.
bool IsUserInfoOfClass(ScriptingObjectPtr object, ScriptingClassPtr klass)
{
    return klass != nullptr && ScriptingClassIsSubclassOf(ScriptingObjectGetClass(object), klass);
}

// The method by its plain name, else by its explicit interface form; null when the class has neither.
ScriptingMethodPtr FindUserInfoMethod(ScriptingObjectPtr object, const char* name, const char* explicitName,
                                      int parameters)
{
    // The lookup goes by the object's own class, where an explicitly implemented interface method
    // carries its full interface name; hence the second name to try.
    ScriptingClassPtr klass = ScriptingObjectGetClass(object);
    ScriptingMethodPtr method = ScriptingClassFindMethod(klass, name, parameters);
    if (method == nullptr && explicitName != nullptr)
        method = ScriptingClassFindMethod(klass, explicitName, parameters);
    // Only logs. The caller decides what a missing method means: the enumeration and count lookups
    // raise, while a missing "Add" leaves the collection empty.
    if (method == nullptr)
        LogReport(kLogModeError, 0, "Unable to find method %s in [%s]%s.%s", name,
                  ScriptingClassGetImageName(klass), ScriptingClassGetNamespace(klass),
                  ScriptingClassGetName(klass));
    return method;
}

// Calls the method on the object (on the unboxed value for value types); what it raises goes on up.
ScriptingObjectPtr CallUserInfoMethod(ScriptingMethodPtr method, ScriptingObjectPtr object, void** arguments)
{
    // The unboxed pointer leads into the box itself, so a method that changes a value type, such
    // as MoveNext on a struct enumerator, keeps its effect for the next call.
    void* target =
        ScriptingClassIsValueType(ScriptingObjectGetClass(object)) ? ScriptingObjectUnbox(object) : object;
    ScriptingObjectPtr exception = nullptr;
    ScriptingObjectPtr result = ScriptingInvokeMethod(method, target, arguments, &exception);
    // Results need no exception check by the callers: this function returns only when the method
    // raised nothing.
    if (exception != nullptr)
        brenic::Raise(exception);
    return result;
}

// Allocation alone does not run a constructor, so the default one is called here before any "Add"
// reaches the object.
ScriptingObjectPtr NewUserInfoObject(ScriptingClassPtr klass)
{
    ScriptingObjectPtr object = ScriptingObjectNew(klass);
    ScriptingObjectPtr exception = nullptr;
    ScriptingObjectRunDefaultConstructor(object, &exception);
    if (exception != nullptr)
        brenic::Raise(exception);
    return object;
}

// Declared early because the conversion is mutually recursive: a list converts its elements
// through this function, which in turn converts lists.
PlatformValue* UserInfoValueToPlatform(ScriptingObjectPtr object);

// The box is filled from the address of the parameter, so T must have the layout of klass. That is
// why callers cast to float or int32_t first.
template <typename T>
ScriptingObjectPtr BoxUserInfoValue(ScriptingClassPtr klass, T value)
{
    return ScriptingObjectBox(klass, &value);
}

ScriptingObjectPtr UserInfoToManaged(const PlatformValue& value, const UserInfoClasses& classes);

// The list comes back even when it has no "Add"; add is then null and the callers' loops end
// before their first element.
ScriptingObjectPtr NewUserInfoList(const UserInfoClasses& classes, ScriptingMethodPtr& add)
{
    ScriptingObjectPtr list = NewUserInfoObject(classes.list);
    add = FindUserInfoMethod(list, "Add", nullptr, 1);
    return list;
}

ScriptingObjectPtr UserInfoToManaged(const PlatformValue& value, const UserInfoClasses& classes)
{
    const CommonScriptingClasses& common = UserInfoCommonClasses();
    switch (value.GetKind())
    {
    case PlatformValue::kDictionary:
        return PlatformDictionaryToManaged(value, classes);
    case PlatformValue::kArray:
    {
        ScriptingMethodPtr add;
        ScriptingObjectPtr list = NewUserInfoList(classes, add);
        for (size_t i = 0; i < value.GetCount() && add != nullptr; ++i)
        {
            // Null comes from a number type that is not known below. Such an element is dropped,
            // so the list can be shorter than the array.
            ScriptingObjectPtr element = UserInfoToManaged(*value.GetElement(i), classes);
            if (element != nullptr)
            {
                void* arguments[] = {element};
                CallUserInfoMethod(add, list, arguments);
            }
        }
        return list;
    }
    case PlatformValue::kString:
        return ScriptingStringNewWithLength(value.GetString().c_str(), value.GetString().size());
    case PlatformValue::kData:
    {
        // Raw data becomes a list of boxed bytes, one object per byte. UserInfoListToPlatform
        // recognises such a list by its first element and turns it back into data.
        ScriptingMethodPtr add;
        ScriptingObjectPtr list = NewUserInfoList(classes, add);
        for (size_t i = 0; i < value.GetData().size() && add != nullptr; ++i)
        {
            void* arguments[] = {BoxUserInfoValue(common.byteClass, value.GetData()[i])};
            CallUserInfoMethod(add, list, arguments);
        }
        return list;
    }
    case PlatformValue::kDate:
    {
        // Seconds since the reference date become ticks: 1.5 gives 15000000, and the sum is
        // 631139040015000000. A fraction below one tick is cut off, and dates before 2001 give a
        // negative first term.
        const System::DateTime date = {
            uint64_t(int64_t(value.GetDate() * kUserInfoTicksPerSecond) + kUserInfoReferenceDateTicks)};
        return BoxUserInfoValue(common.dateTime, date);
    }
    case PlatformValue::kNumber:
        // The letters match those that UserInfoValueToPlatform writes, so a number keeps its
        // managed type on a round trip. A letter added on one side is needed on the other.
        switch (value.GetNumberType())
        {
        case 'c':
            // Any value other than 0 is true; going back, true is written as 1, so a 3 would
            // return as 1.
            return BoxUserInfoValue(common.boolean, value.GetInteger() != 0);
        case 'd':
            return BoxUserInfoValue(common.doubleClass, value.GetReal());
        case 'f':
            return BoxUserInfoValue(common.single, float(value.GetReal()));
        case 'i':
            return BoxUserInfoValue(common.int32, int32_t(value.GetInteger()));
        case 'q':
            return BoxUserInfoValue(common.int64, value.GetInteger());
        default:
            return nullptr;
        }
    }
    // Reached only for a kind without a case above, since every number type returns inside the
    // inner switch.
    RaiseInvalidUserInfoType();
}

// The elements of a managed enumerable, one call of the visitor each.
template <typename Visit>
void EnumerateUserInfoList(ScriptingObjectPtr enumerable, Visit visit)
{
    ScriptingMethodPtr getEnumerator =
        FindUserInfoMethod(enumerable, "GetEnumerator", "System.Collections.IEnumerable.GetEnumerator", 0);
    if (getEnumerator == nullptr)
        RaiseInvalidUserInfoType();
    ScriptingObjectPtr enumerator = CallUserInfoMethod(getEnumerator, enumerable, nullptr);
    if (enumerator == nullptr)
        RaiseInvalidUserInfoType();
    ScriptingMethodPtr moveNext = FindUserInfoMethod(enumerator, "MoveNext", nullptr, 0);
    ScriptingMethodPtr current =
        FindUserInfoMethod(enumerator, "get_Current", "System.Collections.IEnumerator.get_Current", 0);
    if (moveNext == nullptr || current == nullptr)
        RaiseInvalidUserInfoType();
    // MoveNext has to run before the first get_Current, since an enumerator starts in front of the
    // first element. Its answer is a boxed bool, unboxed on each round.
    while (*static_cast<bool*>(ScriptingObjectUnbox(CallUserInfoMethod(moveNext, enumerator, nullptr))))
        visit(CallUserInfoMethod(current, enumerator, nullptr));
}

PlatformValue* UserInfoListToPlatform(ScriptingObjectPtr list)
{
    const CommonScriptingClasses& common = UserInfoCommonClasses();
    ScriptingMethodPtr getCount =
        FindUserInfoMethod(list, "get_Count", "System.Collections.ICollection.get_Count", 0);
    if (getCount == nullptr)
        RaiseInvalidUserInfoType();
    // The count only tells whether there is a first element to look at; the conversion itself runs
    // until the enumerator ends.
    const int32_t count =
        *static_cast<int32_t*>(ScriptingObjectUnbox(CallUserInfoMethod(getCount, list, nullptr)));
    // An empty list has no element to judge by and becomes an empty array, so empty data does not
    // come back as data.
    bool bytes = false;
    if (count > 0)
    {
        ScriptingMethodPtr getItem =
            FindUserInfoMethod(list, "get_Item", "System.Collections.IList.get_Item", 1);
        if (getItem == nullptr)
            RaiseInvalidUserInfoType();
        int32_t index = 0;
        // A value type argument is passed by its address, while object arguments, as in the "Add"
        // calls, are passed as the object pointer itself.
        void* arguments[] = {&index};
        ScriptingObjectPtr first = CallUserInfoMethod(getItem, list, arguments);
        // The first element decides for the whole list: a byte makes it raw data, anything else,
        // null included, makes it an array.
        bytes = first != nullptr && IsUserInfoOfClass(first, common.byteClass);
    }
    PlatformValue* result = bytes ? nullptr : PlatformValue::NewArray();
    dynamic_array<uint8_t> data(kMemTempAlloc);
    PlatformValueOwner owner{result};
    EnumerateUserInfoList(list,
                          [&](ScriptingObjectPtr element)
                          {
                              if (bytes)
                              {
                                  // Bytes cannot be mixed with other types. A byte list raises at
                                  // the first other element, and an array raises at a byte,
                                  // because UserInfoValueToPlatform has no case for a single one.
                                  if (element == nullptr || !IsUserInfoOfClass(element, common.byteClass))
                                      RaiseInvalidUserInfoType();
                                  data.push_back(*static_cast<uint8_t*>(ScriptingObjectUnbox(element)));
                                  return;
                              }
                              if (PlatformValue* converted = UserInfoValueToPlatform(element))
                                  result->Append(converted);
                          });
    // Cleared before the return, or the destructor would release the array that the caller is
    // about to receive.
    owner.value = nullptr;
    return bytes ? PlatformValue::NewData(data.data(), data.size()) : result;
}
} // namespace

// Hashtable stands for dictionaries and ArrayList for lists. Both hold plain objects, so values of
// different types fit in one collection.
UserInfoClasses GetUserInfoClasses(const CommonScriptingClasses& classes)
{
    return UserInfoClasses{classes.hashtable, classes.arrayList};
}

ScriptingObjectPtr PlatformDictionaryToManaged(const PlatformValue& dictionary,
                                               const UserInfoClasses& classes)
{
    ScriptingObjectPtr managed = NewUserInfoObject(classes.dictionary);
    // Looked up with the first entry: an empty dictionary needs no "Add".
    ScriptingMethodPtr add = nullptr;
    for (size_t i = 0; i < dictionary.GetCount(); ++i)
    {
        const PlatformValue& key = *dictionary.GetKey(i);
        // A bad key fails the whole conversion, while a value that converts to null below only
        // loses its own entry.
        if (key.GetKind() != PlatformValue::kString)
            RaiseInvalidUserInfoType();
        ScriptingObjectPtr value = UserInfoToManaged(*dictionary.GetElement(i), classes);
        if (value == nullptr)
            continue;
        // The lookup runs for the first entry that has a value and is then reused. Without an
        // "Add" the still empty dictionary is returned instead of raising.
        if (add == nullptr && (add = FindUserInfoMethod(managed, "Add", nullptr, 2)) == nullptr)
            return managed;
        void* arguments[] = {ScriptingStringNewWithLength(key.GetString().c_str(), key.GetString().size()),
                             value};
        CallUserInfoMethod(add, managed, arguments);
    }
    return managed;
}

namespace
{
PlatformValue* UserInfoValueToPlatform(ScriptingObjectPtr object)
{
    // Null has no platform form here; list and dictionary callers take the null answer as a sign
    // to skip the entry.
    if (object == nullptr)
        return nullptr;
    const CommonScriptingClasses& common = UserInfoCommonClasses();
    if (IsUserInfoOfClass(object, common.iDictionary))
        return ManagedDictionaryToPlatform(object);
    if (IsUserInfoOfClass(object, common.iList))
        return UserInfoListToPlatform(object);
    if (IsUserInfoOfClass(object, common.string))
    {
        const core::string text = ScriptingStringToCpp(reinterpret_cast<ScriptingStringPtr>(object));
        return PlatformValue::NewString(text.c_str());
    }
    // Dictionaries, lists and strings have been dealt with above. The cases from here on are value
    // types, and each reads its own type through this pointer.
    void* value = ScriptingObjectUnbox(object);
    if (IsUserInfoOfClass(object, common.dateTime))
    {
        // Universal time: a local value is converted first, when the class knows how.
        ScriptingObjectPtr universal = object;
        if (ScriptingMethodPtr toUniversal = ScriptingClassFindMethod(common.dateTime, "ToUniversalTime", 0))
            universal = CallUserInfoMethod(toUniversal, object, nullptr);
        // The top two bits of _dateData hold the date's kind, not time. The mask keeps the lower
        // 62 bits, which are the ticks.
        const uint64_t ticks = static_cast<System::DateTime*>(ScriptingObjectUnbox(universal))->_dateData &
                               0x3FFFFFFFFFFFFFFFULL;
        // The difference is taken signed, so earlier dates come out negative: 631139040015000000
        // ticks give 1.5, and one second before the reference date gives -1.
        return PlatformValue::NewDate(double(int64_t(ticks) - kUserInfoReferenceDateTicks) /
                                      kUserInfoTicksPerSecond);
    }
    if (IsUserInfoOfClass(object, common.int32))
        return PlatformValue::NewInteger('i', *static_cast<int32_t*>(value));
    if (IsUserInfoOfClass(object, common.int64))
        return PlatformValue::NewInteger('q', *static_cast<int64_t*>(value));
    if (IsUserInfoOfClass(object, common.single))
        return PlatformValue::NewReal('f', *static_cast<float*>(value));
    if (IsUserInfoOfClass(object, common.doubleClass))
        return PlatformValue::NewReal('d', *static_cast<double*>(value));
    if (IsUserInfoOfClass(object, common.boolean))
        return PlatformValue::NewInteger('c', *static_cast<bool*>(value) ? 1 : 0);
    RaiseInvalidUserInfoType();
}
} // namespace

PlatformValue* ManagedDictionaryToPlatform(ScriptingObjectPtr dictionary)
{
    PlatformValue* result = PlatformValue::NewDictionary();
    // In place before the first lookup or call that can raise, so that a failure at any entry
    // frees the dictionary with what it holds.
    PlatformValueOwner owner{result};
    ScriptingMethodPtr getEnumerator = FindUserInfoMethod(dictionary, "GetEnumerator", nullptr, 0);
    if (getEnumerator == nullptr)
        RaiseInvalidUserInfoType();
    ScriptingObjectPtr enumerator = CallUserInfoMethod(getEnumerator, dictionary, nullptr);
    if (enumerator == nullptr)
        RaiseInvalidUserInfoType();
    ScriptingMethodPtr moveNext = FindUserInfoMethod(enumerator, "MoveNext", nullptr, 0);
    // Key and value are read separately from the enumerator, which saves unpacking an entry
    // object. A class may implement them explicitly, hence the interface names.
    ScriptingMethodPtr getKey =
        FindUserInfoMethod(enumerator, "get_Key", "System.Collections.IDictionaryEnumerator.get_Key", 0);
    ScriptingMethodPtr getValue =
        FindUserInfoMethod(enumerator, "get_Value", "System.Collections.IDictionaryEnumerator.get_Value", 0);
    if (moveNext == nullptr || getKey == nullptr || getValue == nullptr)
        RaiseInvalidUserInfoType();
    const CommonScriptingClasses& common = UserInfoCommonClasses();
    while (*static_cast<bool*>(ScriptingObjectUnbox(CallUserInfoMethod(moveNext, enumerator, nullptr))))
    {
        ScriptingObjectPtr key = CallUserInfoMethod(getKey, enumerator, nullptr);
        if (key == nullptr || !IsUserInfoOfClass(key, common.string))
            RaiseInvalidUserInfoType();
        // An entry with a null value is left out along with its key, so the result can have fewer
        // entries than the managed dictionary.
        PlatformValue* value = UserInfoValueToPlatform(CallUserInfoMethod(getValue, enumerator, nullptr));
        if (value == nullptr)
            continue;
        const core::string text = ScriptingStringToCpp(reinterpret_cast<ScriptingStringPtr>(key));
        result->SetObjectForKey(value, PlatformValue::NewString(text.c_str()));
    }
    owner.value = nullptr;
    return result;
}
