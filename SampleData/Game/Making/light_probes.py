# The run's light probes: a lattice over the whole maze at the characters' height, cut into tetrahedra,
# each probe holding the ambient light, the sky's light from above and the warm light of a room's lamp
# near it, so that the characters' shader lights them as they walk. Stored in the scene with the lightmap
# settings that name them; the maze's tiles stand where the builder puts them, every room's lamp at the
# same place in its tile. The level's own surfaces (its mesh renderers) are lit by its lights alone and
# blend no probes; the characters' skinned bodies do.
# make_run_scene.py calls add_light_probes(); its objects take identifiers from 82900.
import itertools, json, math, os

FIRST = 82900
STEP = 14.0
HEIGHTS = (0.0, 3.0)


def _sh(ambient, lights):
    """27 coefficients, nine per colour channel, as the engine's spherical harmonics add an ambient colour
    and directional lights (direction towards the light, colour): bands 0 and 1 only."""
    sh = [0.0] * 27
    for c in range(3):
        sh[9 * c] += ambient[c]
    scale = 2.95679307
    for d, colour in lights:
        basis = (0.282094806, -0.488602519 * d[1], 0.488602519 * d[2], -0.488602519 * d[0])
        factors = (0.282094777, -0.325734973, 0.325734973, -0.325734973)
        for c in range(3):
            for k in range(4):
                sh[9 * c + k] += colour[c] * scale * basis[k] * factors[k]
    return {"sh[%2d]" % i: round(v, 6) for i, v in enumerate(sh)}


def _inverse(m):
    """The inverse of a 3 x 3 matrix of rows."""
    (a, b, c), (d, e, f), (g, h, i) = m
    det = a * (e * i - f * h) - b * (d * i - f * g) + c * (d * h - e * g)
    return [[(e * i - f * h) / det, (c * h - b * i) / det, (b * f - c * e) / det],
            [(f * g - d * i) / det, (a * i - c * g) / det, (c * d - a * f) / det],
            [(d * h - e * g) / det, (b * g - a * h) / det, (a * e - b * d) / det]]


def _lattice(x0, z0, columns, rows):
    """Positions and tetrahedra of a box lattice, each box cut into six tetrahedra along its main diagonal
    (the same cut in every box, so that neighbouring boxes share their faces' triangles)."""
    nx, nz, ny = columns + 1, rows + 1, len(HEIGHTS)
    index = lambda i, j, k: (k * nz + j) * nx + i
    positions = [(x0 + i * STEP, HEIGHTS[k], z0 + j * STEP) for k in range(ny) for j in range(nz) for i in range(nx)]
    cells = []
    for i, j, k in itertools.product(range(columns), range(rows), range(ny - 1)):
        for order in itertools.permutations(range(3)):
            corner = [0, 0, 0]
            corners = [tuple(corner)]
            for axis in order:
                corner[axis] = 1
                corners.append(tuple(corner))
            cells.append([index(i + c[0], j + c[2], k + c[1]) for c in corners])
    # Across the face opposite each vertex: the cell sharing those three probes, or the cell itself on the
    # lattice's hull, where no character walks.
    faces = {}
    for n, cell in enumerate(cells):
        for f in range(4):
            faces.setdefault(frozenset(cell[:f] + cell[f + 1:]), []).append(n)
    tetrahedra = []
    for n, cell in enumerate(cells):
        neighbours = []
        for f in range(4):
            shared = [m for m in faces[frozenset(cell[:f] + cell[f + 1:])] if m != n]
            neighbours.append(shared[0] if shared else n)
        p = [positions[v] for v in cell]
        columns_ = [[p[v][r] - p[3][r] for r in range(3)] for v in range(3)]
        inverse = _inverse([[columns_[c][r] for c in range(3)] for r in range(3)])
        t = {"indices[%d]" % f: cell[f] for f in range(4)}
        t.update({"neighbors[%d]" % f: neighbours[f] for f in range(4)})
        t["matrix"] = {"e%d%d" % (r, c): inverse[r][c] for r in range(3) for c in range(3)}
        tetrahedra.append(t)
    return positions, tetrahedra


def _lighting(positions, lamps, d):
    ambient = (0.42, 0.42, 0.44)
    sky = ((0.0, 1.0, 0.0), (0.16, 0.16, 0.18))
    coefficients = []
    for p in positions:
        lights = [sky]
        for lx, lz in lamps:
            dx, dy, dz = lx - p[0], d["lamp"]['height'] - p[1], lz - p[2]
            reach = math.sqrt(dx * dx + dy * dy + dz * dz)
            if reach < d["lamp"]['range']:
                fade = (1 - reach / d["lamp"]['range']) ** 2 * d["lamp"]['intensity'] * 0.5
                lights.append(((dx / reach, dy / reach, dz / reach), tuple(c * fade for c in d["lamp"]['color'])))
        coefficients.append(_sh(ambient, lights))
    return coefficients


def add_light_probes(objs, origin, columns, rows):
    """Probes over a maze of columns x rows tiles whose south-west tile is centred on origin (x, z)."""
    here = os.path.dirname(os.path.abspath(__file__))
    d = json.load(open(os.path.join(here, '..', 'Tiles', 'tiles.json')))
    size = d['tile']['size']
    x0, z0 = origin[0] - size / 2, origin[1] - size / 2
    positions, tetrahedra = _lattice(x0, z0, int(columns * size / STEP), int(rows * size / STEP))
    lamps = [(origin[0] + i * size + d['lamp']['at'][0], origin[1] + j * size + d['lamp']['at'][1])
             for i in range(columns) for j in range(rows)]
    objs.append({"localIdentifier": FIRST, "classID": 258, "className": "LightProbes", "lightProbes": {
        "m_Name": "Maze probes", "m_Data": {"m_Tetrahedralization": {"m_Tetrahedra": tetrahedra},
                                            "m_Positions": [dict(zip("xyz", p)) for p in positions]},
        "m_BakedCoefficients": _lighting(positions, lamps, d)}})
    for o in objs:
        if o.get('className') == 'MeshRenderer':
            next(f for f in o['fields'] if f['name'] == 'm_LightProbeUsage')['value'] = 0
    objs.append({"localIdentifier": FIRST + 1, "classID": 157, "className": "LightmapSettings", "lightmapSettings": {
        "m_Lightmaps": [], "m_LightProbes": {"fileID": 0, "pathID": FIRST}, "m_LightmapsMode": 0,
        "m_EnlightenSceneMapping": {"m_Renderers": [], "m_Systems": [], "m_Probesets": [], "m_SystemAtlases": [],
                                    "m_TerrainChunks": []},
        "m_GISettings": {"m_BounceScale": 1, "m_IndirectOutputScale": 1, "m_AlbedoBoost": 1,
                         "m_TemporalCoherenceThreshold": 1, "m_EnvironmentLightingMode": 0,
                         "m_EnableBakedLightmaps": False, "m_EnableRealtimeLightmaps": False}}})
