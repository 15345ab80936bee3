# The effect prefabs, one file each in the folder given, numbered in 50000..59999 so that a scene
# takes them as they are (effects.py places them): the pistol's muzzle effect (a short additive flipbook
# flash lying at the muzzle, an orange light and the shot's sound, gone with the sound) and its round (a
# bright slug with a fading trail, flying as a straight projectile).
#   python3 SampleData/Game/Making/make_effects.py <out>/Effects
import json, copy, os, sys

HERE = os.path.dirname(os.path.abspath(__file__))
OUT = None  # the folder the prefabs are written into, set by the caller
sample = json.load(open(os.path.join(HERE, '..', '..', 'level0.json')))
S = {o.get('localIdentifier'): o for o in sample['objects']}


def F(o, name):
    for x in o['fields']:
        if x['name'] == name:
            return x


V3 = [{"name": "x", "type": "float"}, {"name": "y", "type": "float"}, {"name": "z", "type": "float"}]
Q = V3 + [{"name": "w", "type": "float"}]
C = [{"name": c, "type": "float"} for c in "rgba"]
def ref(i, fid=0): return {"fileID": fid, "pathID": i}


class Prefab:
    def __init__(self):
        self.objs = []

    def script(self, i, name):
        self.objs.append({"localIdentifier": i, "classID": 115, "className": "MonoScript", "version": 4, "fields": [
            {"name": "m_Name", "type": "string", "align": True, "value": name}, {"name": "m_ExecutionOrder", "type": "int", "value": 0},
            {"name": "m_ClassName", "type": "string", "align": True, "value": name}, {"name": "m_Namespace", "type": "string", "align": True, "value": ""},
            {"name": "m_AssemblyName", "type": "string", "align": True, "value": "Marrowtide.dll"}, {"name": "m_IsEditorScript", "type": "bool", "value": False}]})

    def gameobject(self, i, name, comps, active=True):
        self.objs.append({"localIdentifier": i, "classID": 1, "className": "GameObject", "version": 5, "fields": [
            {"name": "m_Component", "type": "vector", "element": {"type": "ComponentPair", "fields": [{"name": "component", "type": "PPtr<Component>"}]},
             "value": [{"component": ref(c)} for c in comps]},
            {"name": "m_Layer", "type": "unsigned int", "value": 0}, {"name": "m_Name", "type": "string", "value": name},
            {"name": "m_Tag", "type": "UInt16", "value": 0}, {"name": "m_IsActive", "type": "bool", "align": True, "value": active}]})

    def transform(self, i, go, pos, father=0, children=(), rot=(0, 0, 0, 1), scale=(1, 1, 1)):
        self.objs.append({"localIdentifier": i, "classID": 4, "className": "Transform", "version": 1, "fields": [
            {"name": "m_GameObject", "type": "PPtr<GameObject>", "value": ref(go)},
            {"name": "m_LocalRotation", "type": "Quaternionf", "fields": Q, "value": dict(zip("xyzw", rot))},
            {"name": "m_LocalPosition", "type": "Vector3f", "fields": V3, "value": dict(zip("xyz", pos))},
            {"name": "m_LocalScale", "type": "Vector3f", "fields": V3, "value": dict(zip("xyz", scale))},
            {"name": "m_Children", "type": "vector", "element": {"type": "PPtr<Transform>"}, "value": [ref(c) for c in children]},
            {"name": "m_Father", "type": "PPtr<Transform>", "value": ref(father)}]})

    def behaviour(self, i, go, scr, fields):
        self.objs.append({"localIdentifier": i, "classID": 114, "className": "MonoBehaviour", "version": 1, "fields": [
            {"name": "m_GameObject", "type": "PPtr<GameObject>", "value": ref(go)}, {"name": "m_Enabled", "type": "UInt8", "align": True, "value": 1},
            {"name": "m_Script", "type": "PPtr<MonoScript>", "value": ref(scr)}, {"name": "m_Name", "type": "string", "align": True, "value": ""}] + fields})

    def mesh_renderer(self, filt, rend, go, m, mat):
        self.objs.append({"localIdentifier": filt, "classID": 33, "className": "MeshFilter", "version": 1, "fields": [
            {"name": "m_GameObject", "type": "PPtr<GameObject>", "value": ref(go)}, {"name": "m_Mesh", "type": "PPtr<Mesh>", "value": ref(m)}]})
        r = copy.deepcopy(S[104]); r['localIdentifier'] = rend
        F(r, 'm_GameObject')['value'] = ref(go); F(r, 'm_Materials')['value'] = [ref(mat)]
        F(r, 'm_CastShadows')['value'] = 0
        F(r, 'm_ReceiveShadows')['value'] = 0
        self.objs.append(r)

    def write(self, name, what):
        with __import__('written').Written(os.path.join(OUT, name)) as o:
            o.write('{"description": ' + json.dumps(what) + ', "objects": [\n')
            o.write(',\n'.join('  ' + json.dumps(x) for x in self.objs))
            o.write('\n]}\n')


# An additive flipbook: the frame pair cross-faded as the flipbook effect drives it, adding light where
# the sheet has it and nothing where it is clear, seen from both sides, leaving depth to the solid scene.
def flipbook_shader(i, name):
    return {"localIdentifier": i, "classID": 48, "className": "Shader", "shader": {"parsedForm": {
        "m_Name": name, "m_PropInfo": {"m_Props": [
            {"m_Name": t, "m_Description": t, "m_Type": 4, "m_DefTexture": {"m_DefaultName": "white", "m_TexDim": 2}}
            for t in ("_MainTex", "_NextTex")]},
        "m_SubShaders": [{"m_Passes": [{"m_State": {
            "m_Name": "", "zTest": {"val": 4}, "zWrite": {"val": 0}, "culling": {"val": 0},
            "stencilOp": {"comp": {"val": 8}}, "stencilOpFront": {"comp": {"val": 8}}, "stencilOpBack": {"comp": {"val": 8}},
            "stencilReadMask": {"val": 255}, "stencilWriteMask": {"val": 255}, "m_Tags": {"tags": {}},
            "rtBlend0": {"srcBlend": {"val": 5}, "destBlend": {"val": 1}, "srcBlendAlpha": {"val": 0}, "destBlendAlpha": {"val": 1},
                         "colMask": {"val": 15}}},
            "glsl": ["#version 300 es", "#ifdef VERTEX", "in highp vec4 in_POSITION0;", "in highp vec2 in_TEXCOORD0;",
                     "uniform highp mat4 plimo_ObjectToWorld;", "uniform highp mat4 plimo_MatrixVP;",
                     "uniform highp vec4 _MainTex_ST;", "uniform highp vec4 _NextTex_ST;", "out highp vec2 uv0;", "out highp vec2 uv1;",
                     "void main()", "{", "    gl_Position = plimo_MatrixVP * (plimo_ObjectToWorld * in_POSITION0);",
                     "    uv0 = in_TEXCOORD0 * _MainTex_ST.xy + _MainTex_ST.zw;", "    uv1 = in_TEXCOORD0 * _NextTex_ST.xy + _NextTex_ST.zw;",
                     "}", "#endif", "#ifdef FRAGMENT", "precision highp float;", "uniform lowp sampler2D _MainTex;",
                     "uniform lowp sampler2D _NextTex;", "uniform highp float _Blend;", "in highp vec2 uv0;", "in highp vec2 uv1;",
                     "out vec4 fragColor;", "void main()", "{", "    fragColor = mix(texture(_MainTex, uv0), texture(_NextTex, uv1), _Blend);",
                     "}", "#endif"]}],
            "m_Tags": {"tags": {"Queue": "Transparent", "RenderType": "Transparent"}}}]}}}


def sheet_material(i, name, shader, tex):
    slot = {"m_Texture": ref(tex), "m_Scale": {"x": 1, "y": 1}, "m_Offset": {"x": 0, "y": 0}}
    return {"localIdentifier": i, "classID": 21, "className": "Material", "material": {
        "m_Name": name, "m_Shader": ref(shader), "m_ShaderKeywords": "", "m_LightmapFlags": 4, "m_CustomRenderQueue": 3000,
        "stringTagMap": {"RenderType": "Transparent"}, "disabledShaderPasses": [],
        "m_SavedProperties": {"m_TexEnvs": {"_MainTex": dict(slot), "_NextTex": dict(slot)},
                              "m_Floats": {"_Blend": 0}, "m_Colors": {}}}}


def point_light(i, go, color, intensity, reach):
    light = copy.deepcopy(S[532]); light['localIdentifier'] = i
    F(light, 'm_GameObject')['value'] = ref(go)
    F(light, 'm_Color')['value'] = dict(zip("rgba", color))
    F(light, 'm_Intensity')['value'] = intensity
    F(light, 'm_Range')['value'] = reach
    F(light, 'm_Shadows')['value']['m_Type'] = 0
    F(light, 'm_DrawHalo')['value'] = False
    # The sample's lamp has a flare of the sample's own shared file, which the game's files do not hold.
    F(light, 'm_Flare')['value'] = ref(0)
    return light


# The pistol's muzzle effect, a pool's template: its sound plays as the pool hands it out and takes it
# back when done; the flash's last frame is clear, so it shows only for its first tenth of a second. Its
# sheet is laid from the bottom row up, the way the flipbook effect steps through it, so the flash plays
# from its brightest frame on.
def pistol_muzzle():
    p = Prefab()
    p.script(50000, "TimedSoundEffect")
    p.script(50001, "FlipbookEffect")
    p.objs.append(flipbook_shader(50002, "Marrowtide/Additive Flipbook"))
    p.objs.append({"localIdentifier": 50003, "classID": 28, "className": "Texture2D", "version": 2, "texture": {
        "name": "Muzzle Flash Sheet", "width": 256, "height": 128,
        "generate": {"kind": "flipbook", "effect": "muzzleFlash", "columns": 4, "rows": 2, "seed": 3, "upwards": True}}})
    p.objs.append(sheet_material(50004, "Muzzle Flash", 50002, 50003))
    p.objs.append({"localIdentifier": 50005, "classID": 43, "className": "Mesh", "version": 8, "mesh": {
        "name": "Effect Quad", "generate": {"kind": "plane", "size": [1, 1], "segments": [1, 1]}}})
    p.objs.append({"localIdentifier": 50006, "classID": 83, "className": "AudioClip", "version": 1, "sound": {
        "m_Name": "Pistol Shot", "m_LoadType": 0, "m_PreloadAudioData": True, "resource": "effects.resS",
        "synth": {"preset": "shot", "seed": 21, "rate": 48000}, "format": "wav"}})
    root, flash = 50010, 50020
    p.gameobject(root, "Pistol Muzzle", [root + 1, root + 2, root + 3, root + 4], active=False)
    p.transform(root + 1, root, (0, 0, 0), children=[flash + 1])
    # Heard at full strength wherever the camera rig hangs (the listener rides far above the fight), and
    # started by the effect itself as the pool hands it out.
    p.objs.append({"localIdentifier": root + 2, "classID": 82, "className": "AudioSource", "audioSource": {
        "m_GameObject": ref(root), "m_Enabled": 1, "m_audioClip": ref(50006), "m_PlayOnAwake": False, "Loop": False,
        "panLevelCustomCurve": {"m_Curve": [{"time": 0, "value": 0, "inSlope": 0, "outSlope": 0}], "m_PreInfinity": 2, "m_PostInfinity": 2}}})
    p.behaviour(root + 3, root, 50000, [{"name": "audioSource", "type": "PPtr<$AudioSource>", "value": ref(root + 2)},
                                        {"name": "lifetime", "type": "float", "value": 0.35}])
    p.objs.append(point_light(root + 4, root, (1, 0.7, 0.3, 1), 3, 4))
    # The quad lies flat on the muzzle, where the camera rig looking down sees it whole.
    p.gameobject(flash, "Flash", [flash + 1, flash + 2, flash + 3, flash + 4])
    p.transform(flash + 1, flash, (0, 0, 0), father=root + 1, scale=(1.2, 1, 1.2))
    p.mesh_renderer(flash + 2, flash + 3, flash, 50005, 50004)
    p.behaviour(flash + 4, flash, 50001, [{"name": "sheetRenderer", "type": "PPtr<$Renderer>", "value": ref(flash + 3)},
                                          {"name": "duration", "type": "float", "value": 0.1},
                                          {"name": "columns", "type": "int", "value": 4}, {"name": "rows", "type": "int", "value": 2},
                                          {"name": "frame", "type": "int", "value": 0}])
    p.write("pistol_muzzle.json", {"root": root, "pooled": True})


# The pistol's round: launched as a copy of the template, which waits out of sight under the floor.
def pistol_round():
    p = Prefab()
    p.script(50100, "StraightProjectile")
    p.objs.append({"localIdentifier": 50101, "classID": 43, "className": "Mesh", "version": 8, "mesh": {
        "name": "Pistol Round", "generate": {"kind": "box", "size": [0.07, 0.07, 0.3], "color": [255, 226, 150, 255]}}})
    p.objs.append({"localIdentifier": 50102, "classID": 28, "className": "Texture2D", "version": 2, "texture": {
        "name": "Trail Glow", "width": 32, "height": 32, "generate": {"kind": "flat", "color": "ffffff"}}})
    p.objs.append({"localIdentifier": 50103, "classID": 21, "className": "Material", "material": {
        "m_Name": "Round Trail", "m_Shader": ref(434, 1), "m_ShaderKeywords": "", "m_LightmapFlags": 4, "m_CustomRenderQueue": -1,
        "stringTagMap": {"RenderType": "Transparent"}, "disabledShaderPasses": [],
        "m_SavedProperties": {"m_TexEnvs": {"_MainTex": {"m_Texture": ref(50102), "m_Scale": {"x": 1, "y": 1}, "m_Offset": {"x": 0, "y": 0}}},
                              "m_Floats": {}, "m_Colors": {}}}})
    root = 50110
    p.gameobject(root, "Pistol Round", [root + 1, root + 2, root + 3, root + 4, root + 5])
    p.transform(root + 1, root, (0, -10, 0))
    p.mesh_renderer(root + 2, root + 3, root, 50101, 7102)
    F(p.objs[-1], 'm_Materials')['value'] = [ref(7102, 1)]
    trail = copy.deepcopy(S[2021]); trail['localIdentifier'] = root + 4
    F(trail, 'm_GameObject')['value'] = ref(root)
    F(trail, 'm_Materials')['value'] = [ref(50103)]
    F(trail, 'm_Time')['value'] = 0.2
    params = F(trail, 'm_Parameters')['value']
    params['widthMultiplier'] = 0.1
    params['colorGradient']['key0'] = {"r": 1, "g": 0.9, "b": 0.6, "a": 0.9}
    params['colorGradient']['key1'] = {"r": 1, "g": 0.5, "b": 0.2, "a": 0}
    F(trail, 'm_MinVertexDistance')['value'] = 0.05
    p.objs.append(trail)
    p.behaviour(root + 5, root, 50100, [{"name": "speed", "type": "float", "value": 24}])
    p.write("pistol_round.json", {"root": root, "pooled": False})


if __name__ == '__main__':
    # The markers write through this file's module, which is not __main__.
    OUT = __import__('make_effects').OUT = sys.argv[1]
    pistol_muzzle()
    pistol_round()
    __import__('markers').write_prefabs()
