/*
 * Checks the order and membership of two kinds of camera list: the image filters that behaviours
 * attach to one camera, and the render-object behaviours linked into the shared render list. The
 * filter tests add and remove entries through the camera and turn its lists into short strings, so
 * one comparison covers both order and content. The render-list test links bare nodes and needs no
 * camera.
 */
#include "Runtime/Cameras/Camera/Camera.h"
#include "Runtime/Cameras/RenderList/CameraRenderList.h"
#include "Runtime/SceneGraph/GameObjects/GameObject.h"
#include "Runtime/SceneGraph/Messages/MessageDispatchTable.h"
#include "Runtime/SceneGraph/Types/BuiltinValueTypes.h"
#include "Runtime/SceneGraph/Types/TypeRegistry.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
class FilterBehaviour : public Behaviour
{
    PLIMO_DECLARE_OBJECT_CLASS(FilterBehaviour, Behaviour)
public:
    FilterBehaviour(MemLabelIdentifier label, ObjectCreationMode mode) : Behaviour(label, mode) {}
    void RegisterWithManager() override {}
    void UnregisterFromManager() override {}
};
} // namespace

PLIMO_REGISTER_CLASS(FilterBehaviour, 900101);

namespace
{
template <typename T>
T* Make()
{
    return static_cast<T*>(Object::CreateObjectOfType(T::GetClassTypeRecord(), 0, kMemBaseObject));
}

// First and Second serve only as identities, told apart by address; no test here calls them.
void First(Object*, Texture*, Texture*)
{
}

void Second(Object*, Texture*, Texture*)
{
}

// Each filter as "<component index><callback>".
std::string Describe(const GameObject& host, const Camera::ImageFilterList& filters)
{
    // The fixture adds the camera first, so it holds index 0 and behaviours[n] prints as n + 1:
    // behaviours[2] with First gives "3a ".
    std::string text;
    for (const Camera::ImageFilter& filter : filters)
    {
        text += std::to_string(host.GetComponentIndex(static_cast<Component*>(filter.behaviour)));
        text += filter.callback == &First ? "a " : "b ";
    }
    return text;
}

class CameraImageFilters : public testing::Test
{
protected:
    void SetUp() override
    {
        host = Make<GameObject>();
        camera = Make<Camera>();
        host->AddComponentInternal(camera);
        for (FilterBehaviour*& behaviour : behaviours)
        {
            behaviour = Make<FilterBehaviour>();
            host->AddComponentInternal(behaviour);
        }
    }
    void TearDown() override
    {
        while (host->GetComponentCount() > 0)
        {
            // The pointer is taken before the removal, because afterwards index 0 names the next
            // component or nothing.
            Component* component = &host->GetComponentAtIndex(0);
            host->RemoveComponentAtIndex(0);
            Object::DestroyAndFree(component);
        }
        Object::DestroyAndFree(host);
    }
    void Add(int behaviour, Camera::ImageFilterCallback callback, bool afterOpaque = false)
    {
        camera->AddImageFilter({behaviours[behaviour], callback, false, afterOpaque});
    }

    GameObject* host = nullptr;
    Camera* camera = nullptr;
    FilterBehaviour* behaviours[3] = {};
};
} // namespace

TEST_F(CameraImageFilters, FiltersRunInComponentOrderAndAnAddAgainMovesTheEntry)
{
    // Added as 2, 0, 1 but listed as components 1, 2, 3: the place on the game object decides
    // between behaviours, not the time of the call.
    Add(2, &First);
    Add(0, &First);
    Add(1, &First);
    EXPECT_EQ(Describe(*host, camera->GetFinalImageFilters()), "1a 2a 3a ");
    // A second callback of one behaviour goes after its first.
    Add(1, &Second);
    EXPECT_EQ(Describe(*host, camera->GetFinalImageFilters()), "1a 2a 2b 3a ");
    // The same pair again is one entry, now after the behaviour's other one.
    Add(1, &First);
    EXPECT_EQ(Describe(*host, camera->GetFinalImageFilters()), "1a 2b 2a 3a ");
    EXPECT_TRUE(camera->GetAfterOpaqueImageFilters().empty());
}

TEST_F(CameraImageFilters, OpaqueFiltersHaveTheirOwnListAndRemovalEmptiesBoth)
{
    Add(0, &First);
    Add(1, &First, true);
    EXPECT_EQ(Describe(*host, camera->GetAfterOpaqueImageFilters()), "2a ");
    EXPECT_EQ(Describe(*host, camera->GetFinalImageFilters()), "1a ");
    // Moving a filter between the lists leaves no copy behind.
    Add(0, &First, true);
    EXPECT_EQ(Describe(*host, camera->GetAfterOpaqueImageFilters()), "1a 2a ");
    EXPECT_TRUE(camera->GetFinalImageFilters().empty());

    camera->RemoveImageFilter(behaviours[0], &First);
    // Both halves of the pair must match. This behaviour is listed with First, so asking for
    // Second changes nothing and "2a " is still there.
    camera->RemoveImageFilter(behaviours[1], &Second);
    EXPECT_EQ(Describe(*host, camera->GetAfterOpaqueImageFilters()), "2a ");
    camera->RemoveImageFilter(behaviours[1], &First);
    EXPECT_TRUE(camera->GetAfterOpaqueImageFilters().empty());
}

TEST(CameraRenderList, RenderObjectBehavioursJoinAtTheEndAndAJoinAgainMovesThere)
{
    BehaviourListNode nodes[3];
    CameraRenderList& list = GetCameraRenderList();
    for (BehaviourListNode& node : nodes)
        list.AddRenderObjectBehaviour(node);
    list.AddRenderObjectBehaviour(nodes[0]);
    std::vector<const BehaviourListNode*> order;
    // The list is circular and its head is a node too, so the walk ends on coming back to the
    // head, not at null.
    for (const BehaviourListNode* node = list.GetRenderObjectBehaviours().next;
         node != &list.GetRenderObjectBehaviours(); node = node->next)
        order.push_back(node);
    EXPECT_EQ(order, (std::vector<const BehaviourListNode*>{&nodes[1], &nodes[2], &nodes[0]}));
    // A node unlinks itself without a call on the list, and the count follows.
    nodes[2].RemoveFromList();
    EXPECT_EQ(list.GetRenderObjectBehaviourCount(), 2);
    // The list is shared, so the local nodes leave it before the test ends.
    nodes[0].RemoveFromList();
    nodes[1].RemoveFromList();
    EXPECT_EQ(list.GetRenderObjectBehaviourCount(), 0);
}
