/*
 * Implements the reference counting, autorelease pools, strings and errors that the rest of the
 * layer builds on. New objects start at a count of 1; release deletes at 0, while autorelease
 * hands the reference to the calling thread's pool, which releases it when popped. Pools share one
 * list per thread, split by marks, so pushes and pops must pair up on the same thread.
 */
#include "Platform/Metal/MetalObject.h"

#include "Platform/Metal/MetalValidation.h"

#include <cctype>
#include <cstring>
#include <vector>

namespace mtl
{
namespace
{
std::atomic<long> s_LiveObjects{0};
std::atomic<uint64_t> s_NextSerial{1};

// Each thread's pools: the objects autoreleased so far and, per open pool, where its objects start.
struct ThreadPools
{
    std::vector<Object*> objects;
    // With 5 objects and marks 0 and 3, the inner pool owns the objects at 3 and 4; popping it
    // releases those two and leaves three.
    std::vector<size_t> marks;
};
thread_local ThreadPools t_Pools;
} // namespace

Object::Object() : m_Serial(s_NextSerial.fetch_add(1, std::memory_order_relaxed))
{
    s_LiveObjects.fetch_add(1, std::memory_order_relaxed);
}

Object::~Object()
{
    s_LiveObjects.fetch_sub(1, std::memory_order_relaxed);
}

Object* Object::retain()
{
    // Relaxed is enough: the caller already holds a reference, so the object cannot go away
    // meanwhile.
    m_RefCount.fetch_add(1, std::memory_order_relaxed);
    return this;
}

void Object::release()
{
    // Acquire and release in one: the last holder sees every other holder's writes before it deletes.
    const int previous = m_RefCount.fetch_sub(1, std::memory_order_acq_rel);
    if (previous <= 0)
    {
        ReportViolation("%s released more often than retained", kindName());
        return;
    }
    // One release alone sees the count at 1, so racing releases delete the object once.
    if (previous == 1)
        delete this;
}

Object* Object::autorelease()
{
    if (t_Pools.marks.empty())
    {
        ReportViolation("%s autoreleased with no pool in place; it leaks", kindName());
        return this;
    }
    // No retain here: the pool takes over the caller's reference and the count stays the same.
    t_Pools.objects.push_back(this);
    return this;
}

std::string Object::logName() const
{
    if (!m_Label.empty())
        return m_Label;
    return std::string(kindName()) + "#" + std::to_string(m_Serial);
}

long Object::LiveObjectCount()
{
    return s_LiveObjects.load(std::memory_order_acquire);
}

void AutoreleasePoolPush()
{
    t_Pools.marks.push_back(t_Pools.objects.size());
}

void AutoreleasePoolPop()
{
    if (t_Pools.marks.empty())
    {
        ReportViolation("autorelease pool popped without a push");
        return;
    }
    const size_t mark = t_Pools.marks.back();
    t_Pools.marks.pop_back();
    // Releasing may autorelease more (into this same level), so take the objects out first.
    while (t_Pools.objects.size() > mark)
    {
        Object* object = t_Pools.objects.back();
        t_Pools.objects.pop_back();
        object->release();
    }
}

int AutoreleasePoolDepth()
{
    return static_cast<int>(t_Pools.marks.size());
}

String* String::stringWithUTF8String(const char* text)
{
    if (text == nullptr)
        return nullptr;
    return static_cast<String*>((new String(text))->autorelease());
}

String* String::initWithBytes(const void* bytes, size_t length, StringEncoding encoding)
{
    const char* chars = static_cast<const char*>(bytes);
    // ASCII ends at 0x7F, so one byte above it makes the whole call return null.
    if (encoding == kASCIIStringEncoding)
        for (size_t i = 0; i < length; ++i)
            if (static_cast<unsigned char>(chars[i]) > 0x7F)
                return nullptr;
    return new String(std::string(chars, length));
}

Range String::rangeOfString(const char* text, uint32_t options) const
{
    const size_t needle = std::strlen(text);
    if (needle == 0 || needle > m_Text.size())
        return {kNotFound, 0};
    const bool fold = (options & kCaseInsensitiveSearch) != 0;
    // The bound is inclusive, so a match at the very end is found: 2 bytes in a text of 5 are
    // tried at 0 to 3.
    for (size_t at = 0; at + needle <= m_Text.size(); ++at)
    {
        size_t i = 0;
        for (; i < needle; ++i)
        {
            const unsigned char a = static_cast<unsigned char>(m_Text[at + i]);
            const unsigned char b = static_cast<unsigned char>(text[i]);
            if (fold ? std::tolower(a) != std::tolower(b) : a != b)
                break;
        }
        if (i == needle)
            return {at, needle};
    }
    return {kNotFound, 0};
}

Error::Error(const char* description, const char* reason)
    : m_Description(description != nullptr ? new String(description) : nullptr),
      m_Reason(reason != nullptr ? new String(reason) : nullptr)
{
}

Error::~Error()
{
    // Either may be null when the constructor got null; Release accepts that.
    Release(m_Description);
    Release(m_Reason);
}
} // namespace mtl
