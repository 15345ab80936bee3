/*
 * Loads the shader, texture, material and mesh for each case, links them by hand and registers the
 * callbacks that turn mesh renderers into render nodes. A case places quads with AddQuad, then
 * calls PrepareQuadNodes, which reads the renderers collected so far and hands back their nodes.
 * TearDown destroys the hosts before the base fixture is taken down.
 */
#pragma once

// The sample's unlit shader, crate material and quad, and mesh renderers of the quad placed by the cases,
// turned into the render nodes of one camera render on Mesa's OpenGL ES device.
#include "Runtime/Cameras/Renderers/MeshRenderer.h"
#include "Runtime/Cameras/Renderers/RendererCullNode.h"
#include "Runtime/Cameras/Renderers/RendererUpdateManager.h"
#include "Runtime/Core/Jobs/JobSystem.h"
#include "Runtime/Meshes/Mesh/Mesh.h"
#include "Runtime/RenderLoops/Culling/SharedRenderData.h"
#include "Runtime/RenderLoops/RenderNodes/MeshRenderNodes.h"
#include "Runtime/RenderLoops/RenderNodes/RenderNodeBuilding.h"
#include "Runtime/RenderLoops/Tests/SampleBundleOnMesa.h"
#include "Runtime/SceneGraph/GameObjects/AddComponent.h"
#include "Runtime/SceneGraph/GameObjects/DestroyObjects.h"
#include "Runtime/SceneGraph/GameObjects/GameObject.h"
#include "Runtime/SceneGraph/Transform/Transform.h"
#include "Runtime/ShaderProperties/FastPropertyName.h"
#include "Runtime/ShaderProperties/ShaderPassContext.h"
#include "Runtime/Shaders/Materials/Material.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Textures/Texture2D/Texture2D.h"

#include <gtest/gtest.h>

#include <vector>

class SampleQuadsOnMesa : public SampleBundleOnMesa
{
protected:
    void SetUp() override
    {
        SampleBundleOnMesa::SetUp();
        // A fatal assertion in the base SetUp only returns from that function, so it is checked
        // here before anything is loaded or the device is used.
        if (HasFatalFailure())
            return;
        // An existing pass context is left in place; the flag makes TearDown destroy only one
        // created here.
        if (GetDefaultPassContext() == nullptr)
        {
            ShaderPassContext::Create();
            m_OwnsPassContext = true;
        }
        opaqueShader = LoadShader();
        crate = Load<Material>(6);
        Texture2D* planks = Load<Texture2D>(4);
        planks->PostLoad(kPostLoadFromFile);
        // The material's stored shader and texture references are not resolved by this load, so
        // both are assigned before PostLoad runs.
        crate->SetShader(opaqueShader);
        crate->SetTexture(FastPropertyName::IDFromString("_MainTex"), planks);
        crate->PostLoad(kPostLoadFromFile);
        quad = Load<Mesh>(105);
        quad->PostLoad(kPostLoadFromFile);
        CreateJobSystemQueue();
        RegisterRenderNodeCallbacks(Renderer::kRendererMesh, &BuildMeshRendererNodes,
                                    &BuildMeshRendererNodesThreaded, nullptr, nullptr);
        const GfxRasterState noCulling = {0, 0, 0.0f};
        device->SetRasterState(device->CreateRasterState(noCulling));
    }
    void TearDown() override
    {
        ClearRenderNodeCallbacks();
        DestroyJobSystemQueue();
        for (GameObject* host : m_Hosts)
            DestroyObjectImmediateChecked(host, true);
        if (m_OwnsPassContext)
            ShaderPassContext::Destroy();
        SampleBundleOnMesa::TearDown();
    }

    Shader* LoadShader(int64_t localIdentifier = 5, const char* file = "sharedassets0.assets")
    {
        Shader* shader = Load<Shader>(localIdentifier, file);
        shader->ThreadedPostLoad();
        shader->PostLoad();
        return shader;
    }

    // Needs the mesh that SetUp loads. The renderer belongs to its host, which TearDown destroys,
    // so a case must not destroy either.
    MeshRenderer* AddQuad(Material* material, const Vector3f& position)
    {
        GameObject* host = static_cast<GameObject*>(
            Object::CreateObjectOfType(GameObject::GetClassTypeRecord(), 0, kMemBaseObject));
        m_Hosts.push_back(host);
        Transform* transform = static_cast<Transform*>(AddComponent(*host, Transform::GetClassTypeRecord()));
        MeshRenderer* renderer =
            static_cast<MeshRenderer*>(AddComponent(*host, MeshRenderer::GetClassTypeRecord()));
        const int32_t materials[] = {material->GetInstanceID()};
        renderer->SetMaterialInstanceIDs(materials, 1);
        renderer->AssignCachedMesh(quad->GetInstanceID());
        transform->SetPosition(position);
        // The bounds are computed by hand once the position is set; a case that moves the
        // transform later has to repeat this before preparing nodes.
        const TransformRef changed[] = {transform->GetTransformAccess()};
        RendererBoundsJobData firstFrame{nullptr, 1};
        MeshRenderer::UpdateWorldBounds(&firstFrame, 0, changed, 1);
        m_Renderers.push_back(renderer);
        return renderer;
    }

    // Shared render data holding the nodes of every quad added, in order.
    SharedRenderData* PrepareQuadNodes()
    {
        SharedRenderData* data = PLIMO_NEW(SharedRenderData, kMemTempJobAlloc)(kMemTempJobAlloc);
        std::vector<RendererCullNode> entries(m_Renderers.size());
        std::vector<int32_t> visible;
        // Entry i holds renderer i and the visible list runs from 0 to n-1, so nothing is culled:
        // three quads give {0, 1, 2} and three nodes.
        for (size_t i = 0; i < m_Renderers.size(); ++i)
        {
            entries[i].renderer = m_Renderers[i];
            visible.push_back(int32_t(i));
        }
        // A wrong count is recorded without ending the case, so the caller still gets the data. No
        // pointer to it is kept here: releasing it is up to the caller.
        EXPECT_EQ(PrepareRenderNodes(data->nodeQueue, entries.data(), visible.data(), visible.size(), 0),
                  m_Renderers.size());
        return data;
    }

    // A host with a Transform alone, for components a case adds itself. It is not in m_Renderers,
    // so PrepareQuadNodes passes over it.
    GameObject* AddHost()
    {
        GameObject* host = static_cast<GameObject*>(
            Object::CreateObjectOfType(GameObject::GetClassTypeRecord(), 0, kMemBaseObject));
        m_Hosts.push_back(host);
        AddComponent(*host, Transform::GetClassTypeRecord());
        return host;
    }

    Shader* opaqueShader = nullptr;
    Material* crate = nullptr;
    Mesh* quad = nullptr;

private:
    bool m_OwnsPassContext = false;
    std::vector<GameObject*> m_Hosts;
    std::vector<MeshRenderer*> m_Renderers;
};
