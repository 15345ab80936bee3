#include "Classes/Tests/Scripts/PlimoPlayerTestsImage.h"
#include "Managed/PlimoEngine/Core/MonoBehaviour.h"
#include "Platform/Brenic/Describe.h"
#include "Runtime/Core/Containers/DynamicArray.h"
#include "Runtime/Core/Logging/LogMessage.h"
#include "Runtime/ShaderProperties/FastPropertyName.h"
#include "Runtime/Shaders/Materials/Material.h"
#include "Runtime/Shaders/Shader.h"

namespace PlimoPlayerTests
{
// Prints every loaded material with its shader and main texture when it starts, as the player resolved
// them from the bundle: "material <name>: shader <name>, _MainTex <name>".
class MaterialReporter : public PlimoEngine::MonoBehaviour
{
    PLIMO_CLASS(MaterialReporter, PlimoEngine::MonoBehaviour)
private:
    void Start();
};

void MaterialReporter::Start()
{
    dynamic_array<int32_t> materials(kMemTempAlloc);
    ::Object::FindInstanceIDsOfType(Material::GetClassTypeRecord(), materials);
    for (int32_t id : materials)
    {
        const Material* material = static_cast<const Material*>(::Object::IDToPointer(id));
        const Shader* shader = material->GetShader();
        const ::Object* texture = material->GetTexture(FastPropertyName::IDFromString("_MainTex"));
        ConsolePrintf("material %s: shader %s, _MainTex %s\n", material->GetName(),
                      shader != nullptr ? shader->GetName() : "<none>",
                      texture != nullptr ? texture->GetName() : "<none>");
    }
}
} // namespace PlimoPlayerTests

PLIMO_DESCRIBE(PlimoPlayerTests::MaterialReporter, kPlimoPlayerTestsImage, "PlimoPlayerTests",
               "MaterialReporter")
{
}
