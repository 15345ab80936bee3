#include "Classes/Tests/Bindings/BindingTestEngine.h"
#include "Managed/PlimoEngine/AI/Navigation.h"
#include "Managed/PlimoEngine/Networking/LegacyNetworking.h"
#include "Managed/PlimoEngine/Physics/CollisionRecords.h"
#include "Platform/Brenic/ClassLibrary/Marshal.h"
#include "Platform/Brenic/ClassLibrary/Reflection.h"

#include <gtest/gtest.h>

namespace PE = PlimoEngine;
namespace Interop = System::Runtime::InteropServices;

// Records the engine fills field by field cannot be copied by value: a reference field gives the long
// text, an array field the short one, whichever comes first in the layout.
TEST(ManagedMarshalling, RecordsHoldingReferencesOrArraysAreRefusedWithTheirField)
{
    const struct
    {
        brenic::Ref<System::Type> type;
        const char* message;
    } cases[] = {
        {brenic::TypeObjectOf<PE::Collision>(), "Cannot marshal field 'm_Rigidbody' of type 'Collision': "
                                                "Reference type field marshaling is not supported."},
        {brenic::TypeObjectOf<PE::ControllerColliderHit>(),
         "Cannot marshal field 'm_Controller' of type "
         "'ControllerColliderHit': Reference type field marshaling "
         "is not supported."},
        {brenic::TypeObjectOf<PE::AI::NavMeshPath>(),
         "Cannot marshal field 'm_corners' of type 'NavMeshPath'."},
        {brenic::TypeObjectOf<PE::HostData>(), "Cannot marshal field 'm_IP' of type 'HostData'."},
    };
    for (const auto& c : cases)
    {
        const Raised raised = RaisedBy([&] { Interop::Marshal::SizeOf(c.type); });
        EXPECT_EQ(raised.type, "System.Runtime.InteropServices.MarshalDirectiveException");
        EXPECT_EQ(raised.message, c.message);
    }
}
