# The game's character prefabs (SampleData/Game/Characters/) worn by the characters a scene already holds:
# the prefab's figure hangs under the character's own object, its feet on the ground, with its weapon, blob
# shadow, ground marker and sounds; the components the character has its own of (its game role, mover,
# turner and animator driver) are left out of the copy, and the character's own driver is pointed at the
# figure's animator, weapon rig, body, shadow and sounds. The data writer places the copy, its voice and
# footsteps playing through the mixer's characters group (mixing.py).
import json, os
from mixing import CHARACTERS

FOLDER = os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', 'Characters')
# The prefab's game half, which the scene's character brings itself.
LEFT_OUT = {"PlayerCharacter", "NpcCharacter", "Creature", "NavMover", "SmoothTurn", "CharacterAnimator", "Inventory"}
ROLES = {"PlayerCharacter", "NpcCharacter", "Creature"}
# The prefabs the game's scenes place, with the first number of their copies; their assets are numbered
# 50000 below it, in the shared file that holds them for every scene.
PLACED = {"warden": 1000000, "questgiver": 1100000, "trader": 1200000, "hound": 1300000, "raider": 1400000,
          "worker": 660000, "guard": 670000, "gunner": 680000}
ASSET_CLASSES = {"Mesh", "Material", "Shader", "Texture2D", "AnimationClip", "AnimatorController", "Avatar", "AudioClip", "MonoScript"}
# The scripts a character's moved components need, where the scene has none of the name.
SCENE_SCRIPTS = {"NavMover": 20190, "SmoothTurn": 20191, "CharacterAnimator": 20192, "Inventory": 20193}


def _F(o, name):
    for x in o.get('fields', []):
        if x['name'] == name:
            return x


def _ref(i):
    return {"fileID": 0, "pathID": i}


def _set(o, name, type_, value, extra=None):
    old = _F(o, name)
    if old:
        old['value'] = value
    else:
        o['fields'].append(dict({"name": name, "type": type_, "value": value}, **(extra or {})))


def _scene_script(objs, name):
    found = next((o for o in objs if o.get('className') == 'MonoScript' and _F(o, 'm_Name')['value'] == name), None)
    if found:
        return found['localIdentifier']
    _script(objs, SCENE_SCRIPTS[name], name)
    return SCENE_SCRIPTS[name]


def wear(objs, kind, owner_tr, number, resource, keep_sounds=False, silent=False):
    """Places prefab `kind` under the scene transform `owner_tr`; its objects are numbered from `number`,
    its assets (from `number` - 50000) referred to in the bundle's shared file, which holds them and their
    sounds; `resource` names the scene's own resource file. Returns the prefab's entry after appending it."""
    prefab = json.load(open(os.path.join(FOLDER, kind + '.json')))['objects']
    ids = {o.get('localIdentifier'): o for o in objs}
    own = {o['localIdentifier']: o for o in prefab if 'localIdentifier' in o}
    scripts = {i: _F(o, 'm_Name')['value'] for i, o in own.items() if o.get('className') == 'MonoScript'}
    figure = next(o['figureObjects'] for o in prefab if 'figureObjects' in o)

    def script_of(o):
        s = _F(o, 'm_Script')
        return scripts.get(s['value']['pathID']) if s else None

    def behaviour(name):
        return next((o for o in own.values() if o.get('className') == 'MonoBehaviour' and script_of(o) == name), None)

    root_go = figure['firstIdentifier']
    owner = ids[owner_tr]
    owner_go = ids[_F(owner, 'm_GameObject')['value']['pathID']]
    comps = [c['component']['pathID'] for c in _F(owner_go, 'm_Component')['value']]
    mine = [ids[c] for c in comps if c in ids]

    def scene_behaviour(name):
        scene_scripts = {o['localIdentifier']: _F(o, 'm_Name')['value'] for o in objs if o.get('className') == 'MonoScript'}
        return next((o for o in mine if o.get('className') == 'MonoBehaviour' and
                     scene_scripts.get(_F(o, 'm_Script')['value']['pathID']) == name), None)

    # The prefab's game half gives way to the character's own: what the copy's parts say of it goes to the
    # scene's component of the same script. A character that lacks one of the half's components (a person
    # without a driver or turner, a creature without a mover) gets the prefab's, on its own object, and its
    # game role the fields the prefab gives and it does not; a figure that stands for no character (a
    # preview) leaves them out.
    root = lambda o: _F(o, 'm_GameObject')['value']['pathID'] == root_go
    role = next((o for o in own.values() if script_of(o) in ROLES and root(o)), None)
    scene_role = scene_behaviour(script_of(role)) if role else None
    leave, moved = {}, {}
    # The components moved onto the character: the first kinds' below 20200, the later ones' after their copy.
    base = 20100 + 10 * (number // 100000 - 10) if number >= 1000000 else number + 9000
    for i, o in sorted(own.items()):
        if script_of(o) in LEFT_OUT and root(o):
            stand_in = scene_behaviour(script_of(o))
            if stand_in:
                leave[str(i)] = stand_in['localIdentifier']
            elif scene_role:
                moved[i] = base + len(moved)
                leave[str(i)] = moved[i]
            else:
                leave[str(i)] = 0
    assert len(moved) < 10, kind

    def renumbered(v):
        if isinstance(v, dict):
            if set(v) == {'fileID', 'pathID'} and v['fileID'] == 0 and v['pathID']:
                p = v['pathID']
                if str(p) in leave:
                    return _ref(leave[str(p)])
                assert own.get(p, {}).get('className') not in ASSET_CLASSES - {'MonoScript'}, (kind, p)
                return _ref(p + number)
            return {k: renumbered(x) for k, x in v.items()}
        if isinstance(v, list):
            return [renumbered(x) for x in v]
        return v
    for i, at in sorted(moved.items()):
        copy_ = renumbered(json.loads(json.dumps(own[i])))
        copy_['localIdentifier'] = at
        _F(copy_, 'm_GameObject')['value'] = _ref(owner_go['localIdentifier'])
        _F(copy_, 'm_Script')['value'] = _ref(_scene_script(objs, script_of(own[i])))
        objs.append(copy_)
        ids[at] = copy_
        _F(owner_go, 'm_Component')['value'].append({"component": _ref(at)})
        mine.append(copy_)
    if scene_role:
        names = [x['name'] for x in scene_role['fields']]
        for n, field in enumerate(role['fields'][4:], 4):
            if field['name'] in names:
                # A reference the character leaves empty takes the prefab's (its inventory, its driver).
                mine_ = scene_role['fields'][names.index(field['name'])]
                if mine_.get('value') == _ref(0) and field.get('value') != _ref(0):
                    mine_['value'] = renumbered(field['value'])
                continue
            before = next((names.index(x['name']) for x in reversed(role['fields'][4:n]) if x['name'] in names), 3)
            scene_role['fields'].insert(before + 1, renumbered(json.loads(json.dumps(field))))
            names.insert(before + 1, field['name'])
    # A silent figure leaves out its sound set and the sources it plays on.
    if silent:
        for i, o in own.items():
            if o.get('className') == 'AudioSource' or script_of(o) == "CharacterSoundSet":
                leave[str(i)] = 0
    # On the ground: a character with a mover is put on the navigation surface as it starts, one without
    # stays where its object stands, above the ground; a preview's figure stands where the preview is.
    height = 0 if scene_behaviour("NavMover") or scene_behaviour("CharacterPreview") else _F(owner, 'm_LocalPosition')['value']['y']
    # The prefab's assets lie once in the bundle's shared file (make_shared_assets.py), numbered as here.
    assert PLACED.get(kind) == number, (kind, number)
    entry = {"prefab": {"file": "GameCharacters/%s.json" % kind, "identifiers": number, "assets": number - 50000,
                        "position": [0, -height, 0], "parent": owner_tr, "leave": leave,
                        "resource": resource, "shared": "sharedassets0.assets", "output": CHARACTERS}}
    objs.append(entry)

    # The figure's presentation, read from the prefab's own references: the animator its weapon rig or
    # body drives, the skinned body just before it, the blob shadow the first attachment.
    rig, body = behaviour("WeaponRig"), behaviour("CharacterBody")
    animator = _F(rig or body, 'animatorComponent' if rig else 'animator')['value']['pathID']
    renderer = animator - 1
    shadow_index = next(n for n, a in enumerate(figure['attachments']) if a['name'] == "Blob Shadow")
    # After the animator come the hand's four objects, two for each anchor, then four for each attachment.
    holds = figure.get('hand', 'RightHand' if figure['figure']['kind'] == 'humanoid' else '')
    first_attachment = animator + 1 + (4 if holds else 0) + 2 * len(figure.get('anchors', {}))
    shadow = first_attachment + 4 * shadow_index + 1
    warden = behaviour("CharacterAnimator")
    if warden:
        # The prefab that carries its own driver tells where its parts are: the reckoning above must agree.
        assert _F(warden, 'animatorComponent')['value']['pathID'] == animator, kind
        assert _F(warden, 'shadow')['value']['pathID'] == shadow, kind
        assert _F(warden, 'bodyRenderers')['value'] == [_ref(renderer)], kind
    driver = scene_behaviour("CharacterAnimator")
    if driver:
        # The character's own animator and weapon rig gave way to the figure's.
        for old in (_F(driver, 'animatorComponent')['value']['pathID'], _F(driver, 'weaponRig')['value']['pathID']):
            if old and old in comps:
                _F(owner_go, 'm_Component')['value'] = [c for c in _F(owner_go, 'm_Component')['value'] if c['component']['pathID'] != old]
                objs.remove(ids[old])
        _set(driver, 'animatorComponent', "PPtr<$Animator>", _ref(animator + number))
        if rig:
            _set(driver, 'weaponRig', "PPtr<$WeaponRig>", _ref(rig['localIdentifier'] + number))
        sounds = behaviour("CharacterSoundSet")
        if sounds and not (keep_sounds and _F(driver, 'sounds')):
            _set(driver, 'sounds', "PPtr<$CharacterSoundSet>", _ref(sounds['localIdentifier'] + number))
        _set(driver, 'bodyRenderers', "vector", [_ref(renderer + number)],
             {"element": {"type": "PPtr<$Renderer>"}, "align": True})
        _set(driver, 'hasShadow', "bool", True)
        _set(driver, 'shadow', "PPtr<$Transform>", _ref(shadow + number))
        # The body darkens in the walls' baked shadow, where the scene has a shadow map.
        if any(o.get('bakeShadows') is not None for o in objs):
            _set(driver, 'shadowFade', "bool", True)
            _set(driver, 'fadeRenderer', "PPtr<$Renderer>", _ref(renderer + number))
            _set(driver, 'shadowColor', "ColorRGBA", {"r": 0.45, "g": 0.45, "b": 0.52, "a": 1.0},
                 {"fields": [{"name": c, "type": "float"} for c in "rgba"]})
    preview = scene_behaviour("CharacterPreview")
    if preview:
        # A posed figure: the preview takes the figure's animator, weapon rig and blob shadow for its own.
        old = _F(preview, 'animatorComponent')['value']['pathID']
        if old and old in comps:
            _F(owner_go, 'm_Component')['value'] = [c for c in _F(owner_go, 'm_Component')['value'] if c['component']['pathID'] != old]
            objs.remove(ids[old])
        _set(preview, 'animatorComponent', "PPtr<$Animator>", _ref(animator + number))
        if rig:
            _set(preview, 'weaponRig', "PPtr<$WeaponRig>", _ref(rig['localIdentifier'] + number))
        _set(preview, 'shadow', "PPtr<$Transform>", _ref(shadow + number))
    creature = scene_behaviour("Creature")
    if creature and body:
        _set(creature, 'driver', "PPtr<$CharacterBody>", _ref(body['localIdentifier'] + number))
    return entry


def _script(objs, i, name):
    objs.append({"localIdentifier": i, "classID": 115, "className": "MonoScript", "version": 4, "fields": [
        {"name": "m_Name", "type": "string", "align": True, "value": name}, {"name": "m_ExecutionOrder", "type": "int", "value": 0},
        {"name": "m_ClassName", "type": "string", "align": True, "value": name}, {"name": "m_Namespace", "type": "string", "align": True, "value": ""},
        {"name": "m_AssemblyName", "type": "string", "align": True, "value": "Marrowtide.dll"}, {"name": "m_IsEditorScript", "type": "bool", "value": False}]})


def _behaviour(i, go, script, fields):
    return {"localIdentifier": i, "classID": 114, "className": "MonoBehaviour", "version": 1, "fields": [
        {"name": "m_GameObject", "type": "PPtr<GameObject>", "value": _ref(go)}, {"name": "m_Enabled", "type": "UInt8", "align": True, "value": 1},
        {"name": "m_Script", "type": "PPtr<MonoScript>", "value": _ref(script)}, {"name": "m_Name", "type": "string", "align": True, "value": ""}] + fields}


def light_for_characters(objs, sun_go, grid=None, first=20000):
    """The scene's ShadowLight on the sun's object `sun_go` (or an object of its own), which pushes the blob
    shadows away from it, and with `grid` (x, z, columns, rows, cell size: the south-west corner cell's centre
    and the cells) the ShadowMap the data writer bakes from the scene's walls: every generated wall the scene
    shows is put on layer 11, the casters', with a mesh collider of its mesh. Numbers from `first` up to
    `first` + 99."""
    V3 = [{"name": c, "type": "float"} for c in "xyz"]
    if sun_go is None:
        # A scene without a sun: the light's own object, turned as the run's sun is.
        sun_go = first + 7
        objs.append({"localIdentifier": sun_go, "classID": 1, "className": "GameObject", "version": 5, "fields": [
            {"name": "m_Component", "type": "vector", "element": {"type": "ComponentPair", "fields": [{"name": "component", "type": "PPtr<Component>"}]},
             "value": [{"component": _ref(first + 8)}]},
            {"name": "m_Layer", "type": "unsigned int", "value": 0}, {"name": "m_Name", "type": "string", "value": "Shadow light"},
            {"name": "m_Tag", "type": "UInt16", "value": 0}, {"name": "m_IsActive", "type": "bool", "align": True, "value": True}]})
        objs.append({"localIdentifier": first + 8, "classID": 4, "className": "Transform", "version": 1, "fields": [
            {"name": "m_GameObject", "type": "PPtr<GameObject>", "value": _ref(sun_go)},
            {"name": "m_LocalRotation", "type": "Quaternionf", "fields": V3 + [{"name": "w", "type": "float"}],
             "value": {"x": 0.4082179, "y": 0.2345697, "z": -0.1093817, "w": 0.8754261}},
            {"name": "m_LocalPosition", "type": "Vector3f", "fields": V3, "value": {"x": 0, "y": 30, "z": 0}},
            {"name": "m_LocalScale", "type": "Vector3f", "fields": V3, "value": {"x": 1, "y": 1, "z": 1}},
            {"name": "m_Children", "type": "vector", "element": {"type": "PPtr<Transform>"}, "value": []},
            {"name": "m_Father", "type": "PPtr<Transform>", "value": _ref(0)}]})
    ids = {o.get('localIdentifier'): o for o in objs}
    _script(objs, first, "ShadowLight")
    light_fields = [{"name": "shadowDistance", "type": "float", "value": 0.3},
                    {"name": "shadowMap", "type": "PPtr<$ShadowMap>", "value": _ref(first + 4 if grid else 0)}]
    objs.append(_behaviour(first + 2, sun_go, first, light_fields))
    _F(ids[sun_go], 'm_Component')['value'].append({"component": _ref(first + 2)})
    if not grid:
        return
    x, z, columns, rows, size = grid
    _script(objs, first + 1, "ShadowMap")
    objs.append({"localIdentifier": first + 5, "classID": 1, "className": "GameObject", "version": 5, "fields": [
        {"name": "m_Component", "type": "vector", "element": {"type": "ComponentPair", "fields": [{"name": "component", "type": "PPtr<Component>"}]},
         "value": [{"component": _ref(first + 6)}, {"component": _ref(first + 4)}]},
        {"name": "m_Layer", "type": "unsigned int", "value": 0}, {"name": "m_Name", "type": "string", "value": "Shadow map"},
        {"name": "m_Tag", "type": "UInt16", "value": 0}, {"name": "m_IsActive", "type": "bool", "align": True, "value": True}]})
    objs.append({"localIdentifier": first + 6, "classID": 4, "className": "Transform", "version": 1, "fields": [
        {"name": "m_GameObject", "type": "PPtr<GameObject>", "value": _ref(first + 5)},
        {"name": "m_LocalRotation", "type": "Quaternionf", "fields": V3 + [{"name": "w", "type": "float"}], "value": {"x": 0, "y": 0, "z": 0, "w": 1}},
        {"name": "m_LocalPosition", "type": "Vector3f", "fields": V3, "value": {"x": x, "y": 0, "z": z}},
        {"name": "m_LocalScale", "type": "Vector3f", "fields": V3, "value": {"x": 1, "y": 1, "z": 1}},
        {"name": "m_Children", "type": "vector", "element": {"type": "PPtr<Transform>"}, "value": []},
        {"name": "m_Father", "type": "PPtr<Transform>", "value": _ref(0)}]})
    shadow_map = _behaviour(first + 4, first + 5, first + 1, [
        {"name": "cellSize", "type": "float", "value": size}, {"name": "width", "type": "int", "value": columns},
        {"name": "height", "type": "int", "value": rows}, {"name": "sampleHeight", "type": "float", "value": 0.5},
        {"name": "cells", "type": "vector", "element": {"type": "int"}, "align": True, "value": []}])
    shadow_map["bakeShadows"] = {}
    objs.append(shadow_map)
    # The walls cast: each shown generated wall joins the casters' layer with a collider of its mesh.
    walls = {o['localIdentifier'] for o in objs if o.get('className') == 'Mesh' and
             o.get('mesh', {}).get('generate', {}).get('kind') == 'wall'}
    collider = first + 10
    for o in list(objs):
        if o.get('className') == 'MeshFilter' and _F(o, 'm_Mesh')['value']['pathID'] in walls and _F(o, 'm_Mesh')['value']['fileID'] == 0:
            go = ids[_F(o, 'm_GameObject')['value']['pathID']]
            _F(go, 'm_Layer')['value'] = 11
            objs.append({"localIdentifier": collider, "classID": 64, "className": "MeshCollider", "version": 2, "fields": [
                {"name": "m_GameObject", "type": "PPtr<GameObject>", "value": _ref(go['localIdentifier'])},
                {"name": "m_Material", "type": "PPtr<PhysicMaterial>", "value": _ref(0)},
                {"name": "m_IsTrigger", "type": "bool", "value": False},
                {"name": "m_Enabled", "type": "bool", "align": True, "value": True},
                {"name": "m_Convex", "type": "bool", "value": False},
                {"name": "m_InflateMesh", "type": "bool", "align": True, "value": False},
                {"name": "m_SkinWidth", "type": "float", "value": 0.01},
                {"name": "m_Mesh", "type": "PPtr<Mesh>", "value": _F(o, 'm_Mesh')['value']}]})
            _F(go, 'm_Component')['value'].append({"component": _ref(collider)})
            collider += 1
    assert collider <= first + 100
