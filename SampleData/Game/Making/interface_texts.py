# The interface's words in English, by key: the one table the scenes' captions read as they wake (TableText
# beside each bitmap text), so the layouts carry no words of their own. table_texts() moves a scene's
# literal captions into its text table; a caption whose words are not here stops the generator.

SECTION = "Interface"
TEXTS = {
    "Title": "MARROWTIDE", "Subtitle": "A TACTICAL EXPEDITION", "Continue": "CONTINUE", "NewRun": "NEW RUN",
    "Store": "STORE", "Difficulty": "DIFFICULTY", "Easy": "EASY", "Hard": "HARD",
    "Inventory": "INVENTORY", "Map": "MAP", "EndTurn": "END TURN", "Character": "CHARACTER", "Back": "BACK",
    "Accept": "ACCEPT", "FreePoints": "FREE POINTS",
    "Strength": "STRENGTH", "Agility": "AGILITY", "Vitality": "VITALITY", "Intellect": "INTELLECT", "Luck": "LUCK",
    "Level": "LEVEL", "Standing": "STANDING", "Load": "LOAD", "Moves": "MOVES",
    "Unarmed": "UNARMED", "Melee": "MELEE", "Pistol": "PISTOL", "Rifle": "RIFLE", "Thrown": "THROWN",
    "Exchange": "EXCHANGE", "Wanted": "WANTED", "Given": "GIVEN", "For": "FOR", "Confirm": "CONFIRM",
    "Skip": "SKIP", "Previous": "PREVIOUS", "Next": "NEXT",
    "Drop": "DROP", "Ok": "OK", "Yours": "YOURS", "Wares": "WARES", "Offered": "OFFERED", "Asked": "ASKED",
    "Trade": "TRADE", "Contents": "CONTENTS", "Deal": "DEAL",
    "Body": "BODY", "Arms": "ARMS", "Head": "HEAD", "Legs": "LEGS",
    "Elder": "ELDER", "Trader": "TRADER",
    "ToTitle": "TITLE",
}
KEYS = {text: key for key, text in TEXTS.items()}
# What the game says to the player, by the key its code asks for: refusals, battle calls, rewards and their
# formats ({0} the number or the name).
LINES_SECTION = "Lines"
LINES = {
    "BattleStart": "Battle!", "BattleEnd": "The battle is over", "Miss": "Miss", "Experience": "+{0} XP",
    "NoPoints": "Not enough action points", "NoAmmunition": "No ammunition", "Overload": "I am carrying too much",
    "CannotAct": "I cannot do that", "CarryTooMuch": "I carry too much.", "NotNow": "Not now.",
    "LevelUp": "Level up!", "Received": "Received {0}", "Reputation": "Reputation {0}",
    # The screens' words: the inventory's actions and bonus formats ({0} the bonus), a weight ({0} its whole
    # part, {1} its tenths), the trader's refusal, what an exchange lacks ({0} the item) and the sound switch.
    "Use": "Use", "Equip": "Equip", "Unequip": "Unequip",
    "UseBonus": "Restores {0}", "EquippedBonus": "Bonus +{0}", "WearBonus": "Wear for +{0}", "Weight": "{0}.{1} kg",
    "DealRefused": "Not worth my while.", "MissingItem": "You have too few of {0}.",
    "SoundOn": "Sound on", "SoundOff": "Sound off",
    # What a hint giver says once he has nothing more to point at, and the way he points ({0} the direction,
    # as the player faces).
    "NothingLeft": "There is nothing left to find around here.", "AlreadyPointed": "I have already told you where to look.",
    "CacheHint": "What you seek lies {0}.",
}


def _field(o, name):
    return next((f for f in o.get('fields', []) if f['name'] == name), None)


def _ref(i):
    return {"fileID": 0, "pathID": i}


def _script(i, name):
    return {"localIdentifier": i, "classID": 115, "className": "MonoScript", "version": 4, "fields": [
        {"name": "m_Name", "type": "string", "align": True, "value": name}, {"name": "m_ExecutionOrder", "type": "int", "value": 0},
        {"name": "m_ClassName", "type": "string", "align": True, "value": name}, {"name": "m_Namespace", "type": "string", "align": True, "value": ""},
        {"name": "m_AssemblyName", "type": "string", "align": True, "value": "Marrowtide.dll"}, {"name": "m_IsEditorScript", "type": "bool", "value": False}]}


def _behaviour(i, go, script, name, fields):
    return {"localIdentifier": i, "classID": 114, "className": "MonoBehaviour", "version": 1, "fields": [
        {"name": "m_GameObject", "type": "PPtr<GameObject>", "value": _ref(go)}, {"name": "m_Enabled", "type": "UInt8", "align": True, "value": 1},
        {"name": "m_Script", "type": "PPtr<MonoScript>", "value": _ref(script)}, {"name": "m_Name", "type": "string", "align": True, "value": name}] + fields}


def _table(i, script, sections):
    return _behaviour(i, 0, script, "Interface texts", [
        {"name": "sections", "type": "vector", "align": True, "element": {"type": "TextSection", "fields": [
            {"name": "key", "type": "string", "align": True},
            {"name": "entries", "type": "vector", "align": True, "element": {"type": "TextEntry", "fields": [
                {"name": "key", "type": "string", "align": True}, {"name": "value", "type": "string", "align": True}]}}]},
         "value": sections}])


def table_texts(objs, first):
    """Every caption of the scene that no code sets (a bitmap text without a text label beside it) takes its
    words from the scene's text table, identifiers from first: two scripts, the table, then one TableText a
    caption. The captions' own texts are emptied."""
    classes = {o['localIdentifier']: _field(o, 'm_ClassName')['value'] for o in objs if o.get('className') == 'MonoScript'}
    scripts = {name: i for i, name in sorted(classes.items(), reverse=True)}
    by_id = {o['localIdentifier']: o for o in objs if 'localIdentifier' in o}
    def class_of(o):
        if o.get('className') != 'MonoBehaviour' or _field(o, 'm_Script') is None:
            return None
        return classes.get(_field(o, 'm_Script')['value']['pathID'])
    labelled = {_field(o, 'm_GameObject')['value']['pathID'] for o in objs if class_of(o) == 'TextLabel'}
    captions = []
    for o in objs:
        if class_of(o) != 'BitmapText' or 'localIdentifier' not in o:
            continue
        text = _field(o, 'text')
        go = _field(o, 'm_GameObject')['value']['pathID']
        if text is None or go in labelled or not any(c.isalpha() for c in text['value']):
            continue
        if text['value'] not in KEYS:
            raise SystemExit("interface_texts: the caption %r of object %d has no entry" % (text['value'], o['localIdentifier']))
        captions.append((o, go, KEYS[text['value']]))
    if not captions:
        return
    table_script, text_script, table = scripts.get("TextTable", first), scripts.get("TableText", first + 1), first + 2
    for i, name in ((table_script, "TextTable"), (text_script, "TableText")):
        if name not in scripts:
            objs.append(_script(i, name))
    used = sorted({key for _, _, key in captions}, key=list(TEXTS).index)
    objs.append(_table(table, table_script, [{"key": SECTION, "entries": [{"key": k, "value": TEXTS[k]} for k in used]}]))
    for n, (o, go, key) in enumerate(captions):
        i = first + 10 + n
        objs.append(_behaviour(i, go, text_script, "", [
            {"name": "table", "type": "PPtr<$TextTable>", "value": _ref(table)},
            {"name": "sectionKey", "type": "string", "align": True, "value": SECTION},
            {"name": "entryKey", "type": "string", "align": True, "value": key},
            {"name": "text", "type": "PPtr<$BitmapText>", "value": _ref(o['localIdentifier'])}]))
        _field(by_id[go], 'm_Component')['value'].append({"component": _ref(i)})
        _field(o, 'text')['value'] = ""


def table_of(objs):
    """The identifier of the scene's text table (the one table_texts() wrote)."""
    return next(o['localIdentifier'] for o in objs
                if o.get('className') == 'MonoBehaviour' and _field(o, 'm_Name')['value'] == "Interface texts")


def add_entries(objs, keys):
    """The scene's text table (the one table_texts() wrote) with the given entries too, in the order of
    TEXTS; returns its identifier."""
    table = next(o for o in objs if o.get('className') == 'MonoBehaviour' and _field(o, 'm_Name')['value'] == "Interface texts")
    section = next(s for s in _field(table, 'sections')['value'] if s['key'] == SECTION)
    have = {e['key'] for e in section['entries']}
    wanted = have | set(keys)
    section['entries'] = [{"key": k, "value": TEXTS[k]} for k in TEXTS if k in wanted]
    return table['localIdentifier']


def put_lines(table):
    """The game's lines as the lines section of the given text table, in place of any it had."""
    sections = _field(table, 'sections')['value']
    sections[:] = [s for s in sections if s['key'] != LINES_SECTION]
    sections.append({"key": LINES_SECTION, "entries": [{"key": k, "value": v} for k, v in LINES.items()]})


def lines_for_fronts(objs):
    """The game's lines in the table of each text-table front the scene already has (the tutorial's)."""
    by_id = {o['localIdentifier']: o for o in objs if 'localIdentifier' in o}
    fronts = {i for i, o in by_id.items() if o.get('className') == 'MonoScript' and _field(o, 'm_ClassName')['value'] == "LocalizedTable"}
    for o in objs:
        if o.get('className') == 'MonoBehaviour' and _field(o, 'm_Script')['value']['pathID'] in fronts:
            table = _field(o, 'table')
            if table and table['value']['pathID'] in by_id:
                put_lines(by_id[table['value']['pathID']])


def add_lines(objs, front, front_script):
    """The game's lines as a section of the scene's text table, and the scene's table front (a LocalizedTable
    on an object of its own, identifiers front to front + 2, of the scene's script front_script) that the code
    reads them through."""
    table = next(o for o in objs if o.get('className') == 'MonoBehaviour' and _field(o, 'm_Name')['value'] == "Interface texts")
    put_lines(table)
    objs.append({"localIdentifier": front, "classID": 1, "className": "GameObject", "version": 5, "fields": [
        {"name": "m_Component", "type": "vector", "element": {"type": "ComponentPair", "fields": [{"name": "component", "type": "PPtr<Component>"}]},
         "value": [{"component": _ref(front + 1)}, {"component": _ref(front + 2)}]},
        {"name": "m_Layer", "type": "unsigned int", "value": 0}, {"name": "m_Name", "type": "string", "value": "Texts"},
        {"name": "m_Tag", "type": "UInt16", "value": 0}, {"name": "m_IsActive", "type": "bool", "align": True, "value": True}]})
    V3 = [{"name": n, "type": "float"} for n in "xyz"]
    objs.append({"localIdentifier": front + 1, "classID": 4, "className": "Transform", "version": 1, "fields": [
        {"name": "m_GameObject", "type": "PPtr<GameObject>", "value": _ref(front)},
        {"name": "m_LocalRotation", "type": "Quaternionf", "fields": V3 + [{"name": "w", "type": "float"}], "value": {"x": 0, "y": 0, "z": 0, "w": 1}},
        {"name": "m_LocalPosition", "type": "Vector3f", "fields": V3, "value": {"x": 0, "y": 0, "z": 0}},
        {"name": "m_LocalScale", "type": "Vector3f", "fields": V3, "value": {"x": 1, "y": 1, "z": 1}},
        {"name": "m_Children", "type": "vector", "element": {"type": "PPtr<Transform>"}, "value": []},
        {"name": "m_Father", "type": "PPtr<Transform>", "value": _ref(0)}]})
    objs.append(_behaviour(front + 2, front, front_script, "", [
        {"name": "table", "type": "PPtr<$TextTable>", "value": _ref(table['localIdentifier'])}]))


def lines_with_front(objs, first):
    """The game's lines in the scene's text table and the front the code reads them through, for a scene
    without a front script: identifiers first (the script) to first + 3."""
    objs.append(_script(first, "LocalizedTable"))
    add_lines(objs, first + 1, first)


FIXTURE_LINES = 960200


def without_fixture_lines(objs):
    """A scene's objects without the table of lines and front that lines_in_fixture() gave it."""
    return [o for o in objs if not FIXTURE_LINES <= o.get('localIdentifier', -1) < FIXTURE_LINES + 6]


def lines_in_fixture(path):
    """A test scene that says the game's lines gets a table of them and its front, made afresh on every run,
    identifiers from FIXTURE_LINES: the two scripts, the table, the front's object, transform and front.
      python3 SampleData/Game/Making/interface_texts.py Game/Tests/Scenes/visits.json
      python3 SampleData/Game/Making/interface_texts.py Game/Tests/Scenes/menu.json"""
    import json
    d = json.load(open(path))
    objs = without_fixture_lines(d['objects'])
    first = FIXTURE_LINES
    objs += [_script(first, "TextTable"), _script(first + 1, "LocalizedTable"), _table(first + 2, first, [])]
    add_lines(objs, first + 3, first + 1)
    with open(path, 'w') as o:
        o.write('{%s"objects": [\n' % ('"externals": %s, ' % json.dumps(d['externals']) if 'externals' in d else ''))
        o.write(',\n'.join('  ' + json.dumps(x) for x in objs))
        o.write('\n]}\n')


if __name__ == '__main__':
    import sys
    lines_in_fixture(sys.argv[1])
