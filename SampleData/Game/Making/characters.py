# The game's character prefabs (SampleData/Game/Characters/) worn by the characters a scene already holds:
# the prefab's figure hangs under the character's own object, its feet on the ground, with its weapon, blob
# shadow, ground marker and sounds; the components the character has its own of (its game role, mover,
# turner and animator driver) are left out of the copy, and the character's own driver is pointed at the
# figure's animator, weapon rig, body, shadow and sounds. The data writer places the copy.
import json, os

FOLDER = os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', 'Characters')
# The prefab's game half, which the scene's character brings itself.
LEFT_OUT = {"PlayerCharacter", "NpcCharacter", "Creature", "NavMover", "SmoothTurn", "CharacterAnimator"}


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


def wear(objs, kind, owner_tr, number, resource, keep_sounds=False, silent=False):
    """Places prefab `kind` under the scene transform `owner_tr`; its objects are numbered from `number`
    (its assets from `number` - 50000), its sounds written into the scene's `resource` file. Returns the
    prefab's entry after appending it."""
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
    # scene's component of the same script (none where the character has none).
    leave = {}
    for i, o in sorted(own.items()):
        if script_of(o) in LEFT_OUT and _F(o, 'm_GameObject')['value']['pathID'] == root_go:
            stand_in = scene_behaviour(script_of(o))
            leave[str(i)] = stand_in['localIdentifier'] if stand_in else 0
    # A silent figure leaves out its sound set and the sources it plays on.
    if silent:
        for i, o in own.items():
            if o.get('className') == 'AudioSource' or script_of(o) == "CharacterSoundSet":
                leave[str(i)] = 0
    # On the ground: a character with a mover is put on the navigation surface as it starts, one without
    # stays where its object stands, above the ground; a preview's figure stands where the preview is.
    height = 0 if scene_behaviour("NavMover") or scene_behaviour("CharacterPreview") else _F(owner, 'm_LocalPosition')['value']['y']
    entry = {"prefab": {"file": "GameCharacters/%s.json" % kind, "identifiers": number, "assets": number - 50000,
                        "position": [0, -height, 0], "parent": owner_tr, "leave": leave,
                        "resource": resource}}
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
