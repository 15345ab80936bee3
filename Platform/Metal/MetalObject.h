#pragma once

// Stands in for Metal, the GPU interface of the target platform: its objects record what they are asked
// and keep real bytes, but draw nothing. This header holds what every object of the layer shares.

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <string>

namespace mtl
{
// Reference counted as the platform's objects are: made with a count of 1, freed when it drops to 0.
// The number of live objects is visible, so tests can tell that everything made was released.
class Object
{
public:
    Object();
    Object(const Object&) = delete;
    Object& operator=(const Object&) = delete;

    Object* retain();
    void release();
    // Hands the caller's reference to the innermost autorelease pool of the calling thread.
    Object* autorelease();
    int retainCount() const { return m_RefCount.load(std::memory_order_acquire); }

    // The object's name in command logs: its label when it has one, else its kind and serial number.
    virtual const char* kindName() const = 0;
    std::string logName() const;
    void setLabel(const char* label) { m_Label = label != nullptr ? label : ""; }
    const std::string& label() const { return m_Label; }
    uint64_t serial() const { return m_Serial; }

    static long LiveObjectCount();

protected:
    virtual ~Object();

private:
    std::atomic<int> m_RefCount{1};
    uint64_t m_Serial;
    std::string m_Label;
};

template <class T>
T* Retain(T* object)
{
    if (object != nullptr)
        object->retain();
    return object;
}

inline void Release(Object* object)
{
    if (object != nullptr)
        object->release();
}

// Replaces a retained reference: retains the new object, then releases the old one.
template <class T>
void Assign(T*& slot, T* object)
{
    Retain(object);
    Release(slot);
    slot = object;
}

template <class T>
void Clear(T*& slot)
{
    Release(slot);
    slot = nullptr;
}

// Autorelease pools nest per thread; popping releases what was autoreleased since the matching push.
void AutoreleasePoolPush();
void AutoreleasePoolPop();
int AutoreleasePoolDepth();

class AutoreleasePool
{
public:
    AutoreleasePool() { AutoreleasePoolPush(); }
    ~AutoreleasePool() { AutoreleasePoolPop(); }
    AutoreleasePool(const AutoreleasePool&) = delete;
    AutoreleasePool& operator=(const AutoreleasePool&) = delete;
};

struct Range
{
    size_t location;
    size_t length;
};
const size_t kNotFound = static_cast<size_t>(-1) >> 1;

enum StringCompareOptions : uint32_t
{
    kCaseInsensitiveSearch = 1,
};

enum StringEncoding : uint32_t
{
    kASCIIStringEncoding = 1,
    kUTF8StringEncoding = 4,
};

// The platform's text object.
class String : public Object
{
public:
    explicit String(std::string text) : m_Text(std::move(text)) {}
    // Autoreleased.
    static String* stringWithUTF8String(const char* text);
    // A new (+1) string from bytes; null when the bytes are not valid in the encoding.
    static String* initWithBytes(const void* bytes, size_t length, StringEncoding encoding);

    const char* UTF8String() const { return m_Text.c_str(); }
    size_t length() const { return m_Text.size(); }
    Range rangeOfString(const char* text, uint32_t options) const;
    const std::string& text() const { return m_Text; }
    const char* kindName() const override { return "String"; }

private:
    std::string m_Text;
};

// The platform's error object: a description and, optionally, a failure reason.
class Error : public Object
{
public:
    Error(const char* description, const char* reason);
    ~Error() override;
    String* localizedDescription() const { return m_Description; }
    String* localizedFailureReason() const { return m_Reason; }
    const char* kindName() const override { return "Error"; }

private:
    String* m_Description;
    String* m_Reason;
};
} // namespace mtl
