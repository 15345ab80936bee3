/*
 * Registers the abstract named-object class and holds the one place that changes its name,
 * skipping the assignment when the text is the same.
 */
#include "Runtime/SceneGraph/Tags/NamedObject.h"

#include "Runtime/SceneGraph/Tags/NamedObjectTransfer.h"

#include <cstring>

PLIMO_REGISTER_CLASS(NamedObject, 130, .isAbstract = true);
PLIMO_IMPLEMENT_OBJECT_SERIALIZE(NamedObject)

NamedObject::NamedObject(MemLabelIdentifier label, ObjectCreationMode mode) : EditorExtension(label, mode)
{
}

NamedObject::~NamedObject()
{
    m_Name.reset();
}

void NamedObject::SetName(const char* name)
{
    // Null becomes the empty name, since strcmp needs a real string.
    if (name == nullptr)
        name = "";
    if (std::strcmp(m_Name.c_str(), name) != 0)
        m_Name.assign(name, GetMemoryLabel());
}
