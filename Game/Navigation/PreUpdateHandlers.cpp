/*
 * Adds static methods, looked up by name, to the navigation pre-update event and takes them out
 * again.
 */
#include "Game/Navigation/PreUpdateHandlers.h"

#include "Managed/PlimoEngine/AI/Navigation.h"
#include "Platform/Brenic/ClassLibrary/Reflection.h"
#include "Platform/Brenic/Metadata.h"

using brenic::Ref;
using PlimoEngine::AI::NavMesh;

namespace Marrowtide::Navigation
{
namespace
{
// The null target suits a static method; the lookup asks for zero arguments.
Ref<NavMesh::OnNavMeshPreUpdate> Handler(brenic::ClassRecord* klass, const char* method)
{
    return brenic::NewDelegate<NavMesh::OnNavMeshPreUpdate>(nullptr, brenic::FindMethod(klass, method, 0));
}
} // namespace

void SubscribePreUpdate(brenic::ClassRecord* klass, const char* method)
{
    NavMesh::onPreUpdate = Ref<NavMesh::OnNavMeshPreUpdate>::FromObject(
        System::Delegate::Combine(NavMesh::onPreUpdate, Handler(klass, method)).GetObject());
}

void UnsubscribePreUpdate(brenic::ClassRecord* klass, const char* method)
{
    // A newly made delegate is enough here, since managed delegates compare by target and method,
    // not by identity.
    NavMesh::onPreUpdate = Ref<NavMesh::OnNavMeshPreUpdate>::FromObject(
        System::Delegate::Remove(NavMesh::onPreUpdate, Handler(klass, method)).GetObject());
}
} // namespace Marrowtide::Navigation
