# Places the game's effect prefabs (made by make_effects.py and impacts.py into FOLDER) in a scene as they
# are: their identifiers are their own (50000..59999), their sounds written into the scene's resource file.
import json, os

FOLDER = None  # where the build wrote the prefabs, set by the scene's maker


def place(objs, kind, resource):
    """Appends prefab `kind`'s objects once; answers its root game object's identifier."""
    prefab = json.load(open(os.path.join(FOLDER, kind + '.json')))
    taken = {o.get('localIdentifier') for o in objs}
    for o in prefab['objects']:
        if o['localIdentifier'] in taken:
            continue
        if 'sound' in o:
            o['sound']['resource'] = resource
        objs.append(o)
    return prefab['description']['root']
