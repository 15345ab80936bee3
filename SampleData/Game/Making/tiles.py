# The maze's tile prefabs (SampleData/Game/Tiles/tiles.json): one per shape code a maze of the described
# size can produce, each a room of 56 units whose walls stand inside its own square, solid on a wall side
# and with a doorway on an open one, a pillar at each corner its code marks, a lamp and cover pieces. A
# tile is its own navigation surface over its children, baked by the data writer (tiles with the same
# sides share one bake: the pillars stand aside of it); each doorway east and north carries a link across
# the shared edge into the neighbour's surface. Each room holds a chest of the item catalogue's loot and
# a cover crate that opens on what it was given, whose ids its tile's cell completes as the copy wakes
# (TileIds, first of the tile's scripts). Against one of its solid sides, where its shape calls for it,
# stands a strongbox: a chest of the catalogue's loot that is also one of the caches the run hides its key
# items in, which the warden takes as he opens it; the cache's name gets the cell too, so that its taken
# flag is the room's own. A dead end (a room with one doorway) holds a townsfolk camp,
# every other room a raider's hold: unit spawners at their spots, whose ids the cell completes too, so
# that each room keeps its own people across saves. The prefabs hang under an inactive holder, so only
# their copies wake.
import math
import json, os

FOLDER = os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', 'Tiles')
NORTH, EAST, SOUTH, WEST = 2, 4, 8, 16
IGNORE_RAYCAST = 2
# Corner bits: 0x20 north-west, 0x40 north-east, 0x80 south-west, 0x100 south-east (the cell's bottom
# side faces north as the builder places it).
CORNERS = ((0x20, -1, 1), (0x40, 1, 1), (0x80, -1, -1), (0x100, 1, -1))


def description():
    return json.load(open(os.path.join(FOLDER, 'tiles.json')))


def _mazes(columns, rows):
    """Every maze the generator can make at this size: its draws only matter as above or below one half,
    so each run is replayed with one sequence of outcomes, all of them in turn."""
    T, R, B, L = 2, 4, 8, 16
    outcomes = []
    while True:
        used = [0]

        def draw():
            if used[0] == len(outcomes):
                outcomes.append(False)
            used[0] += 1
            return outcomes[used[0] - 1]
        cells = [[0, -1] for _ in range(columns * rows)]
        C = lambda c, r: cells[r * columns + c]
        next_set = 0
        for r in range(rows):
            if r == rows - 1:
                for c in range(columns):
                    above, cell = C(c, r - 1), C(c, r)
                    if above[0] & B:
                        cell[0] |= T
                        cell[1] = next_set
                        next_set += 1
                    else:
                        cell[1] = above[1]
                    cell[0] = (cell[0] | B) & ~(L | R) | (above[0] & (L | R))
                for c in range(1, columns):
                    left, cell = C(c - 1, r), C(c, r)
                    if left[0] & R and left[1] != cell[1]:
                        left[0] &= ~R
                        cell[0] &= ~L
                break
            for c in range(columns):
                cell = C(c, r)
                if r == 0:
                    cell[0] |= T
                elif C(c, r - 1)[0] & B:
                    cell[0] |= T
                else:
                    cell[1] = C(c, r - 1)[1]
                cell[0] = cell[0] & ~(L | R) | (L if c == 0 else 0) | (R if c == columns - 1 else 0)
            for c in range(columns):
                if C(c, r)[1] < 0:
                    C(c, r)[1] = next_set
                    next_set += 1
            for c in range(1, columns):
                left, cell = C(c - 1, r), C(c, r)
                if left[1] == cell[1] or draw():
                    left[0] |= R
                    cell[0] |= L
                else:
                    cell[1] = left[1]
            for first in range(columns):
                s = C(first, r)[1]
                if any(C(c, r)[1] == s for c in range(first)):
                    continue
                group = [c for c in range(first, columns) if C(c, r)[1] == s]
                if len(group) < 2:
                    continue
                kept = 0
                for c in group:
                    if kept == 0 and c == group[-1]:
                        continue
                    if draw():
                        C(c, r)[0] |= B
                    else:
                        kept += 1
        yield [x[0] for x in cells]
        del outcomes[used[0]:]
        while outcomes and outcomes[-1]:
            outcomes.pop()
        if not outcomes:
            return
        outcomes[-1] = True


def _shape(walls, columns, i, k):
    T, R, B, L = 2, 4, 8, 16
    W = lambda c, r: walls[r * columns + c]
    cell, s = W(i, k), 0
    s |= (2 | 0x20 | 0x40) if cell & B else (0x20 if W(i, k + 1) & L else 0) | (0x40 if W(i, k + 1) & R else 0)
    s |= (8 | 0x80 | 0x100) if cell & T else (0x80 if W(i, k - 1) & L else 0) | (0x100 if W(i, k - 1) & R else 0)
    s |= (16 | 0x20 | 0x80) if cell & L else (0x80 if W(i - 1, k) & T else 0) | (0x20 if W(i - 1, k) & B else 0)
    s |= (4 | 0x40 | 0x100) if cell & R else (0x100 if W(i + 1, k) & T else 0) | (0x40 if W(i + 1, k) & B else 0)
    return s


def shape_codes(columns, rows):
    """The shape codes a maze of columns x rows can produce, ascending."""
    codes = set()
    for walls in _mazes(columns, rows):
        codes.update(_shape(walls, columns, i, k) for i in range(columns) for k in range(rows))
    return sorted(codes)


# The tiles' contents are numbered from here, 40 per tile, after the script of their ids; their people's
# spawners from PEOPLE, 20 per tile; their strongboxes from STRONGBOXES, 20 per tile, after the strongbox's art.
CONTENTS, TILE_IDS_SCRIPT = 81010, 81000
PEOPLE = 600010
STRONGBOX_ART, STRONGBOXES = 930000, 931000
# The caches' markers: their script and art, then 10 per tile.
MARKER_ART, MARKERS = 2000000, 2001000


def is_dead_end(code):
    """A room with walls on three sides, its only way in the fourth."""
    return bin(code & 0x1E).count('1') == 3


def strongbox_side(code):
    """The solid side the room's strongbox stands against: a dead end's back wall, facing its only
    doorway; any other room's first solid side of north, south, west and east."""
    if is_dead_end(code):
        open_side = next(side for side in (NORTH, EAST, SOUTH, WEST) if not code & side)
        return {NORTH: SOUTH, SOUTH: NORTH, EAST: WEST, WEST: EAST}[open_side]
    return next(side for side in (NORTH, SOUTH, WEST, EAST) if code & side)


def strongbox_spot(code):
    """The strongbox's place in the tile's own space, (x, z): in the middle of its side, clear of the wall."""
    t = description()['tile']
    reach = t['size'] / 2 - t['wallThickness'] - description()['strongbox']['fromWall']
    return {NORTH: (0, reach), SOUTH: (0, -reach), WEST: (-reach, 0), EAST: (reach, 0)}[strongbox_side(code)]


def people_of(code):
    """The spawners' entries of the tile of this shape code: its camp or its hold."""
    people = description()['people']
    return people['camp'] if is_dead_end(code) else people['hold']


def add_tiles(scene, first, floor_material, wall_material, surface_script, link_script, tile_script,
              modifier_script, cover_script, crate_material, occluder_script, see_through_material,
              chest_script, chest_mesh, crate_script, crate_items, spawner_script, spawn_service, cache_script,
              holder_script):
    """Appends the holder, the tile art and one prefab per shape code to `scene` (the run's maker, with its
    helpers), numbered from `first`; returns (holder transform, [prefab MazeTile behaviours]). The tiles'
    spawners spawn through the scene's `spawn_service`."""
    d = description()
    t = d['tile']
    lamp, cover = d['lamp'], d['cover']
    # The lamp's post, head and glass, and the cover pieces' crates.
    post_mesh, head_mesh, glass_texture, glass_material, crate_mesh = first + 10, first + 11, first + 12, first + 13, first + 14
    scene.mesh(post_mesh, "Lamp Post", {"kind": "cylinder", "radius": 0.1, "height": lamp['height'], "segments": 10})
    scene.mesh(head_mesh, "Lamp Head", {"kind": "sphere", "radius": 0.28, "segments": 12, "rings": 6})
    scene.texture(glass_texture, "Lamp Glass", {"kind": "flat", "color": "fff0b0"})
    scene.material(glass_material, "Lamp Glass", glass_texture)
    scene.mesh(crate_mesh, "Cover Crates", {"kind": "box", "size": cover['size'], "bevel": 0.06, "bevelSegments": 1})
    chest, crate, strongbox = d['chest'], d['crate'], d['strongbox']
    strongbox_mesh, iron_texture, iron_material = STRONGBOX_ART, STRONGBOX_ART + 1, STRONGBOX_ART + 2
    scene.mesh(strongbox_mesh, "Strongbox", {"kind": "box", "size": strongbox['size'], "bevel": 0.05, "bevelSegments": 1})
    scene.texture(iron_texture, "Strongbox Iron", {"kind": "planks", "planks": 3, "seed": 9, "color": "5a5e66", "gapColor": "26282c"})
    scene.material(iron_material, "Strongbox Iron", iron_texture)
    # A hinted cache's marker: a gold point hanging over its strongbox, shown once a hint pointed at it.
    marker_script, marker_mesh, gold_texture, gold_material = MARKER_ART, MARKER_ART + 1, MARKER_ART + 2, MARKER_ART + 3
    scene.script(marker_script, "MeshToggle")
    scene.mesh(marker_mesh, "Cache Marker", {"kind": "cone", "radius": 0.5, "height": 1.1, "segments": 12})
    scene.texture(gold_texture, "Cache Marker Gold", {"kind": "flat", "color": "f0b020"})
    scene.material(gold_material, "Cache Marker Gold", gold_texture)
    # Ordered before the tile's other scripts: clones wake by their scripts' execution order.
    scene.script(TILE_IDS_SCRIPT, "TileIds", order=-200)
    half = t['size'] / 2
    inner = half - t['wallThickness'] / 2
    codes = shape_codes(d['maze']['columns'], d['maze']['rows'])
    floor_mesh, pillar_mesh, holder = first, first + 1, first + 2
    scene.mesh(floor_mesh, "Tile Floor", {"kind": "plane", "size": [t['size'], t['size']], "segments": [8, 8]})
    scene.mesh(pillar_mesh, "Tile Pillar", {"kind": "box", "size": t['pillar'], "bevel": 0.08, "bevelSegments": 1})
    # One wall mesh per side, solid or with its doorway, in the tile's own space: each runs the side's whole
    # length, so that neighbouring sides overlap at the corner. South, east, north, west.
    sides = ((SOUTH, (-half, -inner), (half, -inner)), (EAST, (inner, -half), (inner, half)),
             (NORTH, (half, inner), (-half, inner)), (WEST, (-inner, half), (-inner, -half)))
    side_meshes = {}
    for k, (side, start, end) in enumerate(sides):
        for door in (False, True):
            side_meshes[k, door] = first + 100 + 2 * k + door
            scene.mesh(side_meshes[k, door], "Tile Wall %d%s" % (side, " Door" if door else ""), {
                "kind": "wall", "points": [list(start), list(end)], "thickness": t['wallThickness'],
                "height": t['wallHeight'], "color": [255, 255, 255, 255],
                "openings": [{"segment": 0, "at": half, "width": t['doorWidth'], "top": t['doorTop']}] if door else []})
    scene.gameobject(holder, "Tile prefabs", [holder + 1], active=False)
    children = []
    prefabs = []
    bakes = {}
    for n, code in enumerate(codes):
        side_bits = code & 0x1E
        go = first + 200 + 200 * n
        tr, tile, surface = go + 1, go + 2, go + 3
        links = [(go + 4, (half - 1, 0, 0), (half + 1, 0, 0))] if not code & EAST else []
        links += [(go + 5, (0, 0, half - 1), (0, 0, half + 1))] if not code & NORTH else []
        name = "Tile 0x%x" % code
        floor, posts = go + 10, go + 30
        walls = [go + 100 + 10 * k for k in range(4)]
        corners = [(bit, x, z) for bit, x, z in CORNERS if code & bit]
        light_post, cover_pieces = go + 60, [go + 72, go + 80]
        contents = CONTENTS + 40 * n
        box, tile_ids = contents, contents + 39
        spawners = [(PEOPLE + 20 * n + 3 * k, person) for k, person in enumerate(people_of(code))]
        safe = STRONGBOXES + 20 * n
        scene.gameobject(go, name, [tr, tile, surface] + [l[0] for l in links] + [tile_ids])
        scene.transform(tr, go, (0, 0, 0), holder + 1, [floor + 1] + [w + 1 for w in walls] +
                        [posts + 1, light_post + 1] + [c + 1 for c in cover_pieces] + [box + 1] +
                        [s + 1 for s, _ in spawners] + [safe + 1])
        scene.behaviour(tile_ids, go, TILE_IDS_SCRIPT, [])
        children.append(tr)
        scene.behaviour(tile, go, tile_script, [
            {"name": "openings", "type": "TileOpenings", "fields": [{"name": "bits", "type": "int"}], "value": {"bits": code}},
            {"name": "spawnSlots", "type": "vector", "element": {"type": "PPtr<$MarkerSpawner>"}, "value": []},
            {"name": "pools", "type": "vector", "element": {"type": "TilePool", "fields": [
                {"name": "name", "type": "string"}, {"name": "key", "type": "int"},
                {"name": "items", "type": "vector", "element": {"type": "PPtr<$GameObject>"}}, {"name": "nextIndex", "type": "int"}]},
             "value": []}])
        prefabs.append(tile)
        fields = [{"name": "agentType", "type": "int", "value": 0}, {"name": "collectScope", "type": "int", "value": 2},
                  {"name": "geometrySource", "type": "int", "value": 0}]
        if side_bits in bakes:
            scene.behaviour(surface, go, surface_script, fields + [
                {"name": "bakedData", "type": "PPtr<NavMeshData>", "value": scene.ref(bakes[side_bits])}])
        else:
            bakes[side_bits] = go + 90
            scene.behaviour(surface, go, surface_script, fields + [
                {"name": "bakedData", "type": "PPtr<NavMeshData>", "value": scene.ref(0)}],
                {"bake": {"localIdentifier": go + 90, "name": "Tile walls %d" % side_bits, "agentRadius": t['agentRadius'],
                          "agentHeight": t['agentHeight'], "prefab": True}})
        for link, start, end in links:
            scene.behaviour(link, go, link_script, [
                {"name": "agentType", "type": "int", "value": 0},
                {"name": "startLocal", "type": "Vector3f", "fields": scene.V3, "value": dict(zip("xyz", start))},
                {"name": "endLocal", "type": "Vector3f", "fields": scene.V3, "value": dict(zip("xyz", end))},
                {"name": "linkWidth", "type": "float", "value": t['doorWidth'] - 1}, {"name": "costOverride", "type": "int", "value": -1},
                {"name": "twoWay", "type": "bool", "value": True}, {"name": "followTransform", "type": "bool", "value": False},
                {"name": "areaType", "type": "int", "value": 0}])
        scene.gameobject(floor, name + " floor", [floor + 1, floor + 2, floor + 3])
        scene.transform(floor + 1, floor, (0, 0, 0), tr)
        scene.renderer(floor + 2, floor + 3, floor, floor_mesh, floor_material, 0)
        # Each side an occluder, which turns see-through while it stands between the camera and the warden;
        # its collider, which only the occlusion asks, lies on the layer the world's rays pass through.
        for k, (wall, (side, start, end)) in enumerate(zip(walls, sides)):
            scene.gameobject(wall, name + " wall %d" % side, [wall + 1, wall + 2, wall + 3, wall + 4, wall + 5],
                             layer=IGNORE_RAYCAST)
            scene.transform(wall + 1, wall, (0, 0, 0), tr)
            scene.renderer(wall + 2, wall + 3, wall, side_meshes[k, not code & side], wall_material)
            along_x = start[1] == end[1]
            scene.box_collider(wall + 4, wall, [t['size'] if along_x else t['wallThickness'], t['wallHeight'],
                                                t['wallThickness'] if along_x else t['size']],
                               ((start[0] + end[0]) / 2, t['wallHeight'] / 2, (start[1] + end[1]) / 2))
            scene.behaviour(wall + 5, wall, occluder_script, [
                {"name": "collider", "type": "PPtr<$Collider>", "value": scene.ref(wall + 4)},
                {"name": "penalty", "type": "float", "value": 1},
                {"name": "parts", "type": "vector", "element": {"type": "OccluderPart", "fields": [
                    {"name": "name", "type": "string"}, {"name": "renderer", "type": "PPtr<$Renderer>"},
                    {"name": "normalMaterials", "type": "vector", "element": {"type": "PPtr<$Material>"}},
                    {"name": "seeThroughMaterials", "type": "vector", "element": {"type": "PPtr<$Material>"}}]},
                 "value": [{"name": "Wall", "renderer": scene.ref(wall + 3), "normalMaterials": [scene.ref(wall_material)],
                            "seeThroughMaterials": [scene.ref(see_through_material)]}]}])
        # The pillars stand aside of the bake, which the tiles of one set of sides share.
        scene.gameobject(posts, name + " pillars", [posts + 1, posts + 2])
        scene.transform(posts + 1, posts, (0, 0, 0), tr, [posts + 11 + 4 * k for k in range(len(corners))])
        scene.behaviour(posts + 2, posts, modifier_script, [
            {"name": "replaceArea", "type": "bool", "value": False}, {"name": "areaType", "type": "int", "value": 0},
            {"name": "excludeFromBuild", "type": "bool", "value": True, "align": True},
            {"name": "agentTypes", "type": "vector", "element": {"type": "int"}, "value": [-1]}])
        offset = half - t['pillar'][0] / 2
        for k, (bit, x, z) in enumerate(corners):
            p = posts + 10 + 4 * k
            scene.gameobject(p, "Pillar", [p + 1, p + 2, p + 3])
            scene.transform(p + 1, p, (x * offset, t['pillar'][1] / 2, z * offset), posts + 1)
            scene.renderer(p + 2, p + 3, p, pillar_mesh, wall_material)
        # The room's lamp: a post with a glowing head and a warm point light under it, which no shadow costs.
        x, z = lamp['at']
        scene.gameobject(light_post, "Lamp", [light_post + 1, light_post + 2, light_post + 3])
        scene.transform(light_post + 1, light_post, (x, lamp['height'] / 2, z), tr, [light_post + 5, light_post + 9])
        scene.renderer(light_post + 2, light_post + 3, light_post, post_mesh, wall_material)
        scene.gameobject(light_post + 4, "Lamp head", [light_post + 5, light_post + 6, light_post + 7])
        scene.transform(light_post + 5, light_post + 4, (0, lamp['height'] / 2, 0), light_post + 1)
        scene.renderer(light_post + 6, light_post + 7, light_post + 4, head_mesh, glass_material, 0)
        scene.gameobject(light_post + 8, "Lamp light", [light_post + 9, light_post + 10])
        scene.transform(light_post + 9, light_post + 8, (0, lamp['height'] / 2 - 0.4, 0), light_post + 1)
        scene.point_light(light_post + 10, light_post + 8, lamp['color'], lamp['intensity'], lamp['range'])
        # Cover pieces: crates whose zone around them covers who crouches behind (the tiles of one set of
        # sides share their bake, so every room has them at the same places, clear of the doorways' lines).
        for k, (c, (cx, cz)) in enumerate(zip(cover_pieces, cover['at'])):
            opens = k == crate['cover']
            scene.gameobject(c, "Cover crates", [c + 1, c + 2, c + 3, c + 4, c + 5] + ([box + 10] if opens else []))
            if opens:
                scene.behaviour(box + 10, c, crate_script, [
                    {"name": "radius", "type": "float", "value": 1.0}, {"name": "reachRadius", "type": "float", "value": 1.8},
                    {"name": "hidden", "type": "bool", "value": False, "align": True},
                    {"name": "containerId", "type": "string", "value": crate['id'], "align": True},
                    {"name": "interactHeight", "type": "float", "value": 0.5},
                    {"name": "items", "type": "vector", "element": {"type": "PPtr<$Item>"},
                     "value": [scene.ref(i) for i in crate_items]}])
            scene.transform(c + 1, c, (cx, cover['size'][1] / 2, cz), tr)
            scene.renderer(c + 2, c + 3, c, crate_mesh, crate_material)
            scene.box_collider(c + 4, c, cover['size'])
            scene.behaviour(c + 5, c, cover_script, [
                {"name": "blocker", "type": "PPtr<$Collider>", "value": scene.ref(c + 4)},
                {"name": "coverValue", "type": "float", "value": cover['value']},
                {"name": "size", "type": "Vector2f", "fields": scene.V3[:2], "value": dict(zip("xy", cover['zone']))}])
        # The room's chest: its loot drawn from the catalogue's first tiers as it is first opened.
        x, z = chest['at']
        scene.gameobject(box, "Chest", [box + 1, box + 2])
        scene.transform(box + 1, box, (x, 0.5, z), tr, [box + 4])
        scene.behaviour(box + 2, box, chest_script, [
            {"name": "radius", "type": "float", "value": 0.6}, {"name": "reachRadius", "type": "float", "value": 1.5},
            {"name": "hidden", "type": "bool", "value": False, "align": True},
            {"name": "containerId", "type": "string", "value": chest['id'], "align": True},
            {"name": "interactHeight", "type": "float", "value": 0.5},
            {"name": "items", "type": "vector", "element": {"type": "PPtr<$Item>"}, "value": []},
            {"name": "firstTier", "type": "int", "value": chest['tiers'][0]},
            {"name": "lastTier", "type": "int", "value": chest['tiers'][1]},
            {"name": "presetContents", "type": "bool", "value": False, "align": True},
            {"name": "minCount", "type": "int", "value": chest['count'][0]},
            {"name": "maxCount", "type": "int", "value": chest['count'][1]}])
        scene.gameobject(box + 3, "Body", [box + 4, box + 5, box + 6])
        scene.transform(box + 4, box + 3, (0, -0.1, 0), box + 1)
        scene.renderer(box + 5, box + 6, box + 3, chest_mesh, crate_material)
        # The room's strongbox: loot drawn as the chest's, and the cache (a child of its own, whose name
        # the keys carry) that holds what the run hid in it, the warden's as he opens the box.
        x, z = strongbox_spot(code)
        cache = safe + 10
        scene.gameobject(safe, "Strongbox", [safe + 1, safe + 2])
        marker = MARKERS + 10 * n
        scene.transform(safe + 1, safe, (x, strongbox['size'][1] / 2, z), tr, [safe + 4, cache + 1, marker + 1])
        scene.behaviour(safe + 2, safe, chest_script, [
            {"name": "radius", "type": "float", "value": 0.6}, {"name": "reachRadius", "type": "float", "value": 1.8},
            {"name": "hidden", "type": "bool", "value": False, "align": True},
            {"name": "containerId", "type": "string", "value": strongbox['id'], "align": True},
            {"name": "interactHeight", "type": "float", "value": 0.4},
            {"name": "items", "type": "vector", "element": {"type": "PPtr<$Item>"}, "value": []},
            {"name": "firstTier", "type": "int", "value": strongbox['tiers'][0]},
            {"name": "lastTier", "type": "int", "value": strongbox['tiers'][1]},
            {"name": "presetContents", "type": "bool", "value": False, "align": True},
            {"name": "minCount", "type": "int", "value": strongbox['count'][0]},
            {"name": "maxCount", "type": "int", "value": strongbox['count'][1]}])
        scene.gameobject(safe + 3, "Body", [safe + 4, safe + 5, safe + 6])
        scene.transform(safe + 4, safe + 3, (0, 0, 0), safe + 1)
        scene.renderer(safe + 5, safe + 6, safe + 3, strongbox_mesh, iron_material)
        scene.gameobject(cache, "Strongbox cache", [cache + 1, cache + 2, cache + 3])
        scene.transform(cache + 1, cache, (0, 0, 0), safe + 1)
        scene.behaviour(cache + 2, cache, cache_script, [
            {"name": "textTable", "type": "PPtr<$TextTable>", "value": scene.ref(0)},
            {"name": "textId", "type": "string", "value": "", "align": True},
            {"name": "textVariant", "type": "string", "value": "", "align": True},
            {"name": "holder", "type": "PPtr<$ItemHolder>", "value": scene.ref(cache + 3)},
            {"name": "marker", "type": "PPtr<$MeshToggle>", "value": scene.ref(marker + 4)}])
        scene.behaviour(cache + 3, cache, holder_script, [
            {"name": "items", "type": "vector", "element": {"type": "PPtr<$Item>"}, "value": []}])
        # Its marker shows no mesh until the cache is hinted; the point hangs tip down over the box.
        scene.gameobject(marker, "Cache marker", [marker + 1, marker + 2, marker + 3, marker + 4])
        scene.transform(marker + 1, marker, (0, 1.9, 0), safe + 1, (), (1, 0, 0, 0))
        scene.renderer(marker + 2, marker + 3, marker, 0, gold_material, shadows=0)
        scene.behaviour(marker + 4, marker, marker_script, [
            {"name": "meshFilter", "type": "PPtr<MeshFilter>", "value": scene.ref(marker + 2)},
            {"name": "offMesh", "type": "PPtr<Mesh>", "value": scene.ref(0)},
            {"name": "onMesh", "type": "PPtr<Mesh>", "value": scene.ref(marker_mesh)},
            {"name": "marker", "type": "PPtr<$UiElement>", "value": scene.ref(0)}])
        # The room's people: each spawner stands on its spot, turned the way its unit will face.
        people = d['people']
        for spawner, person in spawners:
            x, z = person['at']
            half_angle = math.radians(person['facing']) / 2
            scene.gameobject(spawner, "Spawner " + person['id'], [spawner + 1, spawner + 2])
            scene.transform(spawner + 1, spawner, (x, 0, z), tr, (),
                            (0, round(math.sin(half_angle), 7), 0, round(math.cos(half_angle), 7)))
            scene.behaviour(spawner + 2, spawner, spawner_script, [
                {"name": "id", "type": "string", "value": person['id'], "align": True},
                {"name": "spawnService", "type": "PPtr<$SpawnService>", "value": scene.ref(spawn_service)},
                {"name": "NearRange", "type": "float", "value": people['nearRange']},
                {"name": "FarRange", "type": "float", "value": people['farRange']},
                {"name": "Respawns", "type": "bool", "value": False, "align": True},
                {"name": "RespawnDelay", "type": "float", "value": 120},
                {"name": "level", "type": "int", "value": 0}])
    scene.transform(holder + 1, holder, (0, 0, 0), 0, children)
    return holder + 1, prefabs


if __name__ == '__main__':
    d = description()
    codes = shape_codes(d['maze']['columns'], d['maze']['rows'])
    print(len(codes), ' '.join(hex(c) for c in codes))
