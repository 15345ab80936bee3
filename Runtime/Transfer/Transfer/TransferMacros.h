#pragma once

// A class states each field once; every visitor runs the same list.
#define TRANSFER(field) transfer.Transfer(field, #field)
#define TRANSFER_WITH_FLAGS(field, metaFlags) transfer.Transfer(field, #field, metaFlags)

// The type name given by a serializable class.
#define DECLARE_SERIALIZE_TYPE(Name)                                                                         \
    static const char* GetTypeString()                                                                       \
    {                                                                                                        \
        return Name;                                                                                         \
    }
