/*
 * Lets an engine record read itself from a JSON document. A record's transfer routine calls
 * Transfer for each field; that steps m_Node down to the member, has ReadValue convert it, and
 * steps back up. For a nested record ReadValue starts that record's own routine on the same
 * reader, so the recursion follows the JSON tree. Errors do not stop the reading: the first is
 * kept, and the caller must look at Error() at the end. References become small ids whose targets
 * References() gives back.
 */
#pragma once

#include "Runtime/Core/Containers/DynamicArray.h"
#include "Runtime/Core/Strings/CoreString.h"
#include "Runtime/Transfer/Transfer/PersistentReferenceMapping.h"
#include "Runtime/Transfer/Transfer/SerializeTraits.h"
#include "Runtime/Transfer/Transfer/TransferBase.h"

#include <rapidjson/document.h>

#include <cstdint>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

// The references a JSON description names, each as a stand-in instance id; a writer given this mapping
// stores them as the file and path ids they were described with.
class JsonReferences final : public PersistentReferenceMapping
{
public:
    // Hands out 2, 4, 6 and so on, twice the place of the entry counted from 1. A path id of 0
    // means no reference: it gets id 0 and is not stored. The same target added twice gets two
    // ids.
    int32_t Add(int32_t fileID, int64_t pathID)
    {
        if (pathID == 0)
            return 0;
        m_References.push_back(LocalFileAndPathID{fileID, pathID});
        return static_cast<int32_t>(m_References.size()) * 2;
    }
    // Halving undoes Add: id 4 gives 2, the second entry, at place 1. Zero, negative ids and ids
    // past the last entry give {0, 0}.
    LocalFileAndPathID InstanceIDToLocalFileAndPathID(int32_t instanceID) const override
    {
        const size_t index = static_cast<size_t>(instanceID / 2);
        if (instanceID <= 0 || index > m_References.size())
            return LocalFileAndPathID{0, 0};
        return m_References[index - 1];
    }

private:
    std::vector<LocalFileAndPathID> m_References;
};

// Fills an engine record from JSON through the record's own transfer routine: each field is the member
// of the same name, records are objects, arrays are arrays and string-keyed maps are objects. Fields
// without a member keep their defaults; a member of the wrong kind is an error, reported by Error().
class JsonRecordReader : public TransferBase
{
public:
    // Only a pointer to the document is kept, so the document must outlive the reader.
    explicit JsonRecordReader(const rapidjson::Value& root) : m_Node(&root) {}

    bool IsReading() const { return true; }
    bool DidReadLastField() const { return m_Found; }
    // Nothing to do: JSON text has no padding between fields.
    void Align() {}
    const std::string& Error() const { return m_Error; }
    const JsonReferences& References() const { return m_References; }

    // A reference is {"fileID": n, "pathID": n}.
    template <typename Reference>
    void TransferObjectReference(Reference& reference)
    {
        // Presence and type are both tested before the getters run, since rapidjson asserts on a
        // getter of the wrong type. On an error the reference keeps its old value.
        if (!Expect(m_Node->IsObject() && m_Node->HasMember("fileID") && (*m_Node)["fileID"].IsInt() &&
                        m_Node->HasMember("pathID") && (*m_Node)["pathID"].IsInt64(),
                    "an object with fileID and pathID"))
            return;
        reference.SetInstanceID(
            m_References.Add((*m_Node)["fileID"].GetInt(), (*m_Node)["pathID"].GetInt64()));
    }

    template <typename T>
    void Transfer(T& data, const char* name, uint32_t = kNoTransferFlags)
    {
        // The parent is kept in a local variable, so nested calls form their own stack and each
        // puts back the node it found.
        const rapidjson::Value* parent = m_Node;
        m_Found = parent->IsObject() && parent->HasMember(name);
        // Leaves data untouched, which is how a field without a member keeps its default.
        if (!m_Found)
            return;
        m_Node = &(*parent)[name];
        // The path stores the bare pointer, so name must stay valid until it is popped. It serves
        // only the error messages.
        m_Path.push_back(name);
        ReadValue(data);
        m_Path.pop_back();
        m_Node = parent;
        // Set again because the fields of a nested record have overwritten it. DidReadLastField
        // must answer for this field, not for the last one inside it.
        m_Found = true;
    }

    // The stored type name plays no part in a description.
    template <typename T>
    void TransferWithTypeString(T& data, const char* name, const char*, uint32_t flags = kNoTransferFlags)
    {
        Transfer(data, name, flags);
    }

    // Maps with text keys are JSON objects; other containers JSON arrays.
    template <typename Container>
    void TransferSTLStyleArray(Container& container, uint32_t = kNoTransferFlags)
    {
        typedef typename Container::value_type Element;
        // Cleared before the kind is checked, so a member of the wrong kind leaves the container
        // empty.
        container.clear();
        // Elements with first and second are taken as key and value of a map; the key must be a
        // string type with assign. Entries are appended in document order, and a repeated key is
        // not merged.
        if constexpr (requires(Element e) {
                          e.first;
                          e.second;
                      })
        {
            if (!Expect(m_Node->IsObject(), "an object"))
                return;
            const rapidjson::Value* parent = m_Node;
            for (auto it = parent->MemberBegin(); it != parent->MemberEnd(); ++it)
            {
                Element element;
                element.first.assign(it->name.GetString(), it->name.GetStringLength());
                m_Node = &it->value;
                ReadValue(element.second);
                container.push_back(element);
            }
            m_Node = parent;
        }
        else
        {
            ReadElements(container);
        }
    }

private:
    template <typename Container>
    void ReadElements(Container& container)
    {
        if (!Expect(m_Node->IsArray(), "an array"))
            return;
        const rapidjson::Value* parent = m_Node;
        container.clear();
        for (rapidjson::SizeType i = 0; i < parent->Size(); ++i)
        {
            m_Node = &(*parent)[i];
            // The new element is added first and then filled in place, so a record in the array
            // keeps its defaults for members that are not given.
            ReadValue(*container.emplace_back());
        }
        m_Node = parent;
    }

    // Records only the first error, with the names of the fields leading to it: a wrong "size"
    // inside "font" reads "field 'font.size' must be a number". Array positions and map keys are
    // not on the path, so an error inside them names the enclosing field.
    bool Expect(bool ok, const char* what)
    {
        if (!ok && m_Error.empty())
        {
            m_Error = "field '";
            for (size_t i = 0; i < m_Path.size(); ++i)
                m_Error += (i != 0 ? "." : "") + std::string(m_Path[i]);
            m_Error += std::string("' must be ") + what;
        }
        return ok;
    }

    // An overload of its own, because bool also counts as arithmetic: without it true and false
    // would be refused and numbers expected.
    void ReadValue(bool& value)
    {
        if (Expect(m_Node->IsBool(), "true or false"))
            value = m_Node->GetBool();
    }
    template <typename T>
    requires std::is_arithmetic_v<T>
    void ReadValue(T& value)
    {
        if (!Expect(m_Node->IsNumber(), "a number"))
            return;
        if constexpr (std::is_floating_point_v<T>)
            value = static_cast<T>(m_Node->GetDouble());
        else if constexpr (std::is_signed_v<T>)
            value = static_cast<T>(m_Node->IsInt64() ? m_Node->GetInt64()
                                                     : static_cast<int64_t>(m_Node->GetDouble()));
        else
            value = static_cast<T>(m_Node->IsUint64() ? m_Node->GetUint64()
                                                      : static_cast<uint64_t>(m_Node->GetDouble()));
    }
    void ReadValue(core::string& value)
    {
        if (Expect(m_Node->IsString(), "text"))
            value.assign(m_Node->GetString(), m_Node->GetStringLength());
    }
    template <typename T, size_t Align>
    void ReadValue(dynamic_array<T, Align>& array)
    {
        ReadElements(array);
    }
    template <typename T>
    requires(!std::is_arithmetic_v<T>) void ReadValue(T& data) { SerializeTraits<T>::Transfer(data, *this); }

    const rapidjson::Value* m_Node;
    bool m_Found = false;
    dynamic_array<const char*> m_Path{kMemTempAlloc};
    // Empty as long as nothing has gone wrong, which is also how Expect knows that an error is the
    // first.
    std::string m_Error;
    JsonReferences m_References;
};
