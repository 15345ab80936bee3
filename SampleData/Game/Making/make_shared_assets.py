# The game's shared assets from the sample's: the crate texture, the unlit and lit shaders and the crate
# material, a text shader (the unlit one blended by alpha) and the particle shader the interface skin's
# fonts, frames and icons are drawn with, and the characters' skin and blob-shadow shaders and materials,
# without the sample's terrain; and the character prefabs' assets.
#   python3 SampleData/Game/Making/make_shared_assets.py <out>/sharedassets0.assets.json   (from the repository root)
import json, copy, sys
d = json.load(open('SampleData/sharedassets0.assets.json'))
objs = [o for o in d['objects'] if o.get('localIdentifier') in {1, 4, 5, 6, 15, 434, 7100, 7101, 7102, 7103}]
for o in objs:
    if o['className'] == 'Shader' and o['localIdentifier'] == 15:
        o['shader']['parsedForm']['m_Name'] = 'Marrowtide/Lit'
# No material of the game reflects: its lit base pass leaves out the two reflection probes, whose cube
# lookups a software rasteriser makes for every pixel even where the reflectivity is zero.
lit = [o for o in objs if o.get('localIdentifier') == 15][0]
for p in lit['shader']['parsedForm']['m_SubShaders'][0]['m_Passes']:
    if p['m_State']['m_Tags']['tags'].get('LightMode') != 'ForwardBase':
        continue
    glsl = p['glsl']
    probes = glsl.index("// The object's two reflection probes, blended by the weight in the first box minimum's w.")
    del glsl[probes:glsl.index("void main()", probes)]
    reflect = glsl.index("    if (_Reflectivity > 0.0)")
    del glsl[reflect:reflect + 2]
# The characters' skin takes its fill light from the light probes where a scene has them, beside its key
# light; never less than the fill it had before, which the scenes without probes keep.
skin = [o for o in objs if o.get('localIdentifier') == 7100][0]
glsl = skin['shader']['parsedForm']['m_SubShaders'][0]['m_Passes'][0]['glsl']
fill = "    fragColor = vec4(tint.rgb * _Color.rgb * (0.42 + 0.68 * key), 1.0);"
assert fill in glsl
glsl[glsl.index("uniform lowp vec4 _Color;") + 1:glsl.index("uniform lowp vec4 _Color;") + 1] = [
    "uniform mediump vec4 plimo_SHAr;", "uniform mediump vec4 plimo_SHAg;", "uniform mediump vec4 plimo_SHAb;"]
glsl[glsl.index(fill):glsl.index(fill) + 1] = [
    "    vec4 n = vec4(normalize(normal), 1.0);",
    "    vec3 probe = max(vec3(dot(plimo_SHAr, n), dot(plimo_SHAg, n), dot(plimo_SHAb, n)), vec3(0.42));",
    "    fragColor = vec4(tint.rgb * _Color.rgb * (probe + 0.68 * key), 1.0);"]
unlit = [o for o in objs if o.get('localIdentifier') == 5][0]
text = copy.deepcopy(unlit)
text['localIdentifier'] = 20
pf = text['shader']['parsedForm']
pf['m_Name'] = 'Marrowtide/Text'
pf['m_SubShaders'][0]['m_Tags'] = {"tags": {"RenderType": "Transparent", "Queue": "Transparent"}}
state = pf['m_SubShaders'][0]['m_Passes'][0]['m_State']
state['zWrite'] = {"val": 0}
state['rtBlend0'] = {"srcBlend": {"val": 5}, "destBlend": {"val": 10}, "srcBlendAlpha": {"val": 5},
                     "destBlendAlpha": {"val": 10}, "colMask": {"val": 15}}
objs.append(text)
for o in objs:
    if o['className'] == 'PreloadData':
        for f in o['fields']:
            if f['name'] == 'm_Assets':
                f['value'] = [{"fileID": 0, "pathID": i} for i in (4, 5, 15, 20, 434, 6)]
# The assets of the character prefabs the scenes place, once for the whole bundle (their sounds in
# characters.resS beside it); the scenes' copies refer to them.
import sys, os
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from characters import PLACED
for kind, number in sorted(PLACED.items(), key=lambda k: k[1]):
    objs.append({"prefabAssets": {"file": "GameCharacters/%s.json" % kind, "assets": number - 50000}})
# The game's audio mixer, which every scene's sources play through (mixing.py).
objs.append(__import__('mixing').mixer())
with __import__('written').Written(sys.argv[1]) as f:
    f.write('{"externals": %s, "objects": [\n' % json.dumps(d['externals']))
    f.write(',\n'.join('  ' + json.dumps(o) for o in objs))
    f.write('\n]}\n')
