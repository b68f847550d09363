# Generator of the islands.
#   python3 scripts/island/gen.py                      the three shipped islands in scenes/content (found from
#                                                      this script, whatever the working folder): island.json
#                                                      (seed 1, meadow: the first world), island_2.json (seed 2,
#                                                      autumn) and island_3.json (seed 3, frost)
#   python3 scripts/island/gen.py --seed N --theme T [--out FILE]
#                                                      one island, written to FILE or to stdout
# Seed 1 is the authored first island. Any other seed moves the villages round the ring, the trees, the rocks
# and the windmill, puts the harbour cottage on either side of the lower plaza and deals the houses' timbers
# out anew; the theme sets the ground, leaf and sea colours. Every island keeps what the game relies on: ten
# sites with the lodge (site 9) last, the two stairs, the approach paths and the boats, and the same block ids
# and counts, so every world paces alike.
import argparse, json, math, os, random, sys

R = lambda v: round(v + 0.0, 3)
def V(x, y, z): return [R(x), R(y), R(z)]

class Frame:
    def __init__(self, x, y, z, yaw):
        self.x, self.y, self.z, self.yaw = x, y, z, yaw
        self.c, self.s = math.cos(math.radians(yaw)), math.sin(math.radians(yaw))
    def p(self, lx, ly, lz):
        return V(self.x + lx * self.c + lz * self.s, self.y + ly, self.z - lx * self.s + lz * self.c)

# The colours a theme changes; the rest of the palette is the same on every island.
THEMES = {
    "meadow": {"grass": [0.42, 0.66, 0.31, 1], "grassDark": [0.33, 0.55, 0.27, 1], "sand": [0.93, 0.85, 0.62, 1],
               "sea": [0.16, 0.52, 0.74, 0.85], "leaf": [0.27, 0.58, 0.25, 1], "leafDark": [0.17, 0.43, 0.22, 1]},
    "autumn": {"grass": [0.56, 0.6, 0.29, 1], "grassDark": [0.47, 0.49, 0.24, 1], "sand": [0.86, 0.74, 0.52, 1],
               "sea": [0.11, 0.4, 0.48, 0.85], "leaf": [0.88, 0.48, 0.14, 1], "leafDark": [0.66, 0.22, 0.12, 1]},
    "frost": {"grass": [0.88, 0.92, 0.95, 1], "grassDark": [0.77, 0.84, 0.9, 1], "sand": [0.72, 0.74, 0.76, 1],
              "sea": [0.3, 0.45, 0.58, 0.85], "leaf": [0.2, 0.38, 0.32, 1], "leafDark": [0.12, 0.28, 0.27, 1]},
}
ISLAND_NAMES = {"meadow": "Clover Isle", "autumn": "Rowan Isle", "frost": "Frosthaven"}

def palette(theme):
    t = THEMES[theme]
    extra = {"snow": {"rgba": [0.97, 0.98, 1.0, 1]}, "ice": {"rgba": [0.66, 0.84, 0.93, 1]}} if theme == "frost" else {}
    return extra | {
        "grass": {"rgba": t["grass"]},
        "grassDark": {"rgba": t["grassDark"]},
        "sand": {"rgba": t["sand"]},
        "sea": {"rgba": t["sea"], "transparent": True},
        "rock": {"rgba": [0.55, 0.55, 0.58, 1]},
        "rockDark": {"rgba": [0.42, 0.42, 0.46, 1]},
        "stoneWall": {"rgba": [0.68, 0.64, 0.58, 1]},
        "cobble": {"rgba": [0.6, 0.58, 0.55, 1]},
        "dockWood": {"rgba": [0.52, 0.37, 0.24, 1]},
        "bark": {"rgba": [0.4, 0.27, 0.17, 1]},
        "leaf": {"rgba": t["leaf"]},
        "leafDark": {"rgba": t["leafDark"]},
        "slate": {"rgba": [0.33, 0.37, 0.45, 1]},
        "thatch": {"rgba": [0.78, 0.66, 0.38, 1]},
        "scaffoldPole": {"rgba": [0.76, 0.6, 0.38, 1]},
        # The bare frame a house's walls and roof stand in until the workers' front reaches them: pale and
        # opaque, so it reads as unbuilt against every finish and costs no more to draw than a finished wall.
        "bareTimber": {"rgba": [0.8, 0.76, 0.68, 1]},
        "boatHull": {"rgba": [0.72, 0.22, 0.18, 1]},
        "balloonCloth": {"rgba": [0.95, 0.78, 0.2, 1]},
        "oakPlank": {"rgba": [0.62, 0.42, 0.25, 1]},
        "pinePlank": {"rgba": [0.84, 0.67, 0.45, 1]},
        "limewashBoard": {"rgba": [0.95, 0.92, 0.84, 1]},
        "tarredBoard": {"rgba": [0.25, 0.22, 0.21, 1]},
        "doorRed": {"rgba": [0.7, 0.18, 0.15, 1]},
        "doorGreen": {"rgba": [0.18, 0.48, 0.3, 1]},
        "doorBlue": {"rgba": [0.2, 0.35, 0.62, 1]},
        "windowGlass": {"rgba": [0.7, 0.86, 0.95, 0.45], "transparent": True},
        "roofTile": {"rgba": [0.74, 0.33, 0.2, 1]},
        "roofShingle": {"rgba": [0.45, 0.3, 0.22, 1]},
        "stairWood": {"rgba": [0.58, 0.44, 0.3, 1]},
        "stairStone": {"rgba": [0.63, 0.61, 0.57, 1]},
        "unpaintedTimber": {"rgba": [0.93, 0.9, 0.82, 0.55], "transparent": True, "unpainted": True},
        "unpaintedGlass": {"rgba": [0.85, 0.93, 1.0, 0.35], "transparent": True, "unpainted": True},
        "unpaintedRoof": {"rgba": [0.95, 0.85, 0.78, 0.55], "transparent": True, "unpainted": True},
        "unpaintedStone": {"rgba": [0.9, 0.9, 0.88, 0.55], "transparent": True, "unpainted": True},
    }

# The physics layer of the ground a tap can hit: its props carry a box collider on it.
TAP_LAYER = 8

GROUND = 0.5
HILL = 3.5
SUMMIT = 6.5
EAVE = 5.0
P1 = (0.0, -30.0)   # first stone, end of the first approach path
C2 = (0.0, 14.0)    # upper plaza centre
HILL_CENTRE, HILL_RADIUS = (0.0, 16.0), 28.0
# Where the upper village's five houses stand round the plaza (degrees, 0 = east, 90 = north), in the order
# the first island gives them to sites 3, 5, 6 (the chapel), 7 and 8. The stair up from the second stone
# (south) and the summit stair (north) stay clear.
RING_SLOTS = [180, 0, 125, 55, 234]
RING_RADIUS = 17

def grad(c1, c2):
    return [{"t": 0.0, "rgba": c1}, {"t": 0.6, "rgba": c2}, {"t": 1.0, "rgba": c2[:3] + [0.0]}]

WOOD = grad([0.95, 0.85, 0.6, 1], [0.7, 0.5, 0.3, 1])
LIME = grad([1, 1, 0.95, 1], [0.9, 0.88, 0.8, 1])
TAR = grad([0.5, 0.45, 0.4, 1], [0.25, 0.22, 0.2, 1])
RED = grad([1, 0.5, 0.4, 1], [0.7, 0.18, 0.15, 1])
GREEN = grad([0.5, 0.9, 0.6, 1], [0.18, 0.48, 0.3, 1])
BLUE = grad([0.6, 0.75, 1, 1], [0.2, 0.35, 0.62, 1])
GLASS = grad([0.9, 0.97, 1, 1], [0.7, 0.86, 0.95, 1])
TILE = grad([1, 0.65, 0.45, 1], [0.74, 0.33, 0.2, 1])
SHINGLE = grad([0.75, 0.55, 0.4, 1], [0.45, 0.3, 0.22, 1])
BOARD_GRADS = {"oakPlank": WOOD, "pinePlank": WOOD, "limewashBoard": LIME, "tarredBoard": TAR}
DOOR_GRADS = {"doorRed": RED, "doorGreen": GREEN, "doorBlue": BLUE}

# The finishes of the seven houses of the first island, in site order (0, 1, 3, 5, 7, 8, 9): lower boards,
# upper boards, door, and the roof of the houses whose roof is no site of its own.
FINISHES = [("oakPlank", "limewashBoard", "doorBlue", None), ("tarredBoard", "tarredBoard", "doorRed", "slate"),
            ("oakPlank", "pinePlank", "doorGreen", None), ("limewashBoard", "limewashBoard", "doorRed", "roofTile"),
            ("pinePlank", "oakPlank", "doorBlue", "thatch"), ("oakPlank", "limewashBoard", "doorGreen", "slate"),
            ("oakPlank", "oakPlank", "doorRed", "roofShingle")]

# The first island's trees, kept off the paths and sites.
TREES_1 = [(-34, -36), (-38, -18), (-28, -12), (-24, -44), (30, -40), (37, -20), (27, -12), (20, -46),
           (-42, -4), (42, -2), (-10, -41), (11, -40), (-20, 38), (21, 37), (-30, 24), (30, 24), (-9, 45), (10, 44),
           (-22, 0), (24, 4), (-6, -18), (7, -20)]


def generate(seed, theme):
    layout = random.Random(seed * 7919 + 13)
    first = seed == 1
    materials = palette(theme)
    scenery = []

    def prop(name, shape, pos, size, mat, rot=None):
        d = {"name": name, "shape": shape, "position": pos, "size": [R(s) for s in size], "material": mat}
        if rot and any(rot): d["rotation"] = [R(r) for r in rot]
        scenery.append(d)
        return d

    def tappable(d):
        d["layer"] = TAP_LAYER
        d["collider"] = True
        return d

    # Where the houses stand. The first island keeps its authored places. Another seed draws the upper
    # village anew: five places on a ring of its own radius, kept off the two stairs' approaches and far
    # enough apart for the widest house, dealt so that no house keeps its place; and the lower village's
    # two houses turn round the first stone, either of them on either side.
    slots, radius = list(RING_SLOTS), RING_RADIUS
    lower = []
    if not first:
        radius = layout.uniform(15.5, 18.5)
        sep = math.degrees(2 * math.asin(6.6 / radius))
        arcs = [(-52.0, 58.0), (122.0, 232.0)]  # east and west of the summit stair (90) and the hill stair (270)
        def at(a, r, centre=C2):
            return centre[0] + r * math.cos(math.radians(a)), centre[1] + r * math.sin(math.radians(a))
        def moved(places, old):
            return all(math.dist(p, q) > 4 for p, q in zip(places, old))
        old_ring = [at(a, RING_RADIUS) for a in RING_SLOTS]
        while True:
            picked = sorted(layout.uniform(*layout.choice(arcs)) % 360 for _ in range(5))
            gaps = [b - a for a, b in zip(picked, picked[1:])] + [picked[0] + 360 - picked[-1]]
            far_from_summit = all(math.dist(at(a, radius), (0, 38)) > 14 for a in picked)
            if min(gaps) < sep or not far_from_summit:
                continue
            slots = [round(a, 1) for a in picked]
            for _ in range(20):
                layout.shuffle(slots)
                if moved([at(a, radius) for a in slots], old_ring):
                    break
            if moved([at(a, radius) for a in slots], old_ring):
                break
        while True:
            west, east = 180 + layout.uniform(-35, 35), layout.uniform(-35, 35)
            lower = [(west, layout.uniform(14, 16)), (east, layout.uniform(14, 16))]
            if layout.random() < 0.5:
                lower.reverse()
            if moved([at(a, r, P1) for a, r in lower], [(P1[0] - 15, P1[1]), (P1[0] + 14, P1[1])]):
                break
    finishes = [f[:3] for f in FINISHES]
    roofs = [f[3] for f in FINISHES if f[3]]
    if not first:
        layout.shuffle(finishes)
        layout.shuffle(roofs)
    # The two houses without a gable roof (0 and 3) have theirs built as a site of its own.
    finish_of = {}
    for house, finish in zip([0, 1, 3, 5, 7, 8, 9], finishes):
        finish_of[house] = finish + ((None,) if house in (0, 3) else (roofs.pop(0),))

    # Island, beach, sea, hill and summit.
    prop("sea", "cube", V(0, -0.05, 0), [500, 0.1, 500], "sea")
    tappable(prop("beach", "cylinder", V(0, -0.6, 0), [108, 1.8, 108], "sand"))
    tappable(prop("islandGround", "cylinder", V(0, -0.5, 0), [100, 2.0, 100], "grass"))
    tappable(prop("hill", "cylinder", V(0, 1.5, 16), [56, 4.0, 56], "grassDark"))
    tappable(prop("summit", "cylinder", V(0, 4.5, 38), [17, 4.0, 17], "rock"))
    tappable(prop("lowerPlaza", "cylinder", V(P1[0], 0.52, P1[1]), [10, 0.05, 10], "cobble"))
    prop("firstStone", "cylinder", V(P1[0], 0.56, P1[1]), [1.6, 0.1, 1.6], "stoneWall")
    tappable(prop("upperPlaza", "cylinder", V(C2[0], 3.52, C2[1]), [12, 0.05, 12], "cobble"))
    prop("secondStone", "cylinder", V(0, 3.56, 7), [1.6, 0.1, 1.6], "stoneWall")
    prop("well", "cylinder", V(C2[0] - 2.5, 3.95, C2[1]), [1.8, 0.9, 1.8], "stoneWall")
    prop("wellRoof", "cone", V(C2[0] - 2.5, 5.4, C2[1]), [2.4, 1.0, 2.4], "roofShingle")
    # Dock with posts and the tool shed at its foot.
    tappable(prop("dockDeck", "cube", V(0, 0.7, -58), [3, 0.2, 16], "dockWood"))
    for i, z in enumerate([-51, -55, -59, -63]):
        for side in (-1, 1):
            prop(f"dockPost{i}{'LR'[side > 0]}", "cylinder", V(1.6 * side, 0.1, z), [0.3, 1.6, 0.3], "bark")
    prop("toolShed", "cube", V(-4.5, 1.7, -46.5), [3, 2.4, 2.5], "tarredBoard")
    prop("toolShedRoof", "wedge", V(-4.5, 3.3, -46.5), [3.4, 0.8, 2.9], "slate")
    prop("lumberStack", "cube", V(4, 0.9, -45.5), [2.4, 0.8, 1.2], "pinePlank")
    prop("lumberStackTop", "cube", V(4, 1.5, -45.5), [2.0, 0.4, 1.0], "oakPlank")

    def ring(angle_deg, radius, centre=C2, y=HILL):
        a = math.radians(angle_deg)
        x, z = centre[0] + radius * math.cos(a), centre[1] + radius * math.sin(a)
        yaw = math.degrees(math.atan2(x - centre[0], z - centre[1]))  # the worker faces away from the plaza
        return Frame(x, y, z, yaw)

    if first:
        f0, f1 = Frame(P1[0] - 15, GROUND, P1[1], 270), Frame(P1[0] + 14, GROUND, P1[1], 90)
    else:
        f0, f1 = (ring(a, r, P1, GROUND) for a, r in lower)
    f3, f5, f6, f7, f8 = (ring(a, radius) for a in slots)
    f9 = Frame(0, SUMMIT, 38.5, 0)

    # What trees, rocks and the windmill keep clear of: the houses with their gates, the plazas, the paths,
    # the dock, the shed and the summit.
    keep_clear = [(f.x, f.z, 8.5) for f in (f0, f1, f3, f5, f7, f8)] + [(f6.x, f6.z, 9.5), (0, 38, 10.5),
                                                                        (0, -30, 6.5), (0, 14, 8.0)]
    keep_clear += [(0, z, 4.0) for z in range(-66, 32, 3)]
    keep_clear += [(-4.5, -46.5, 3.5), (4, -45.5, 3.0)]
    def clear(x, z, r):
        return all(math.hypot(x - cx, z - cz) > r + cr for (cx, cz, cr) in keep_clear)

    # A windmill on the hill, behind a house as the camera looks north, so it never hides a site.
    if first:
        mill = (23.0, 27.0)
    else:
        spots = []
        for a in list(range(10, 76, 5)) + list(range(105, 171, 5)):
            for rr in (21, 23, 25):
                x, z = C2[0] + rr * math.cos(math.radians(a)), C2[1] + rr * math.sin(math.radians(a))
                if clear(x, z, 2.5) and math.hypot(x - HILL_CENTRE[0], z - HILL_CENTRE[1]) < HILL_RADIUS - 2.5:
                    spots.append((R(x), R(z)))
        mill = layout.choice(spots)
    keep_clear.append((mill[0], mill[1], 3.0))
    prop("windmillTower", "cone", V(mill[0], 7.5, mill[1]), [4.0, 8.0, 4.0], "limewashBoard")
    prop("windmillCap", "sphere", V(mill[0], 11.6, mill[1]), [2.4, 1.6, 2.4], "slate")
    for k in range(4):
        prop(f"windmillSail{k}", "cube", V(mill[0] - 1.3, 11.4, mill[1] - 1.0), [0.9, 7.0, 0.08], "pinePlank",
             [0, 305, 45 + 90 * k])
    # Rocks along the shore.
    rng = random.Random(7 if first else seed * 104729 + 7)
    for i in range(18):
        a = rng.uniform(0, 2 * math.pi)
        if abs(math.atan2(math.sin(a + math.pi / 2), math.cos(a + math.pi / 2))) < 0.4:
            continue  # keep the dock approach clear
        r = rng.uniform(48, 53)
        sz = rng.uniform(1.2, 3.4)
        prop(f"shoreRock{i}", "sphere", V(r * math.cos(a), 0.2, r * math.sin(a)), [sz, sz * 0.7, sz * 1.1],
             "rockDark" if i % 2 else "rock", [0, rng.uniform(0, 360), 0])
    # Trees, kept off the paths and sites, and off the hill's edge, where a trunk would float or sink.
    trees = TREES_1
    if not first:
        trees = []
        while len(trees) < len(TREES_1):
            a, r = layout.uniform(0, 2 * math.pi), 46 * math.sqrt(layout.uniform(0.05, 1))
            x, z = R(r * math.cos(a)), R(r * math.sin(a))
            edge = abs(math.hypot(x - HILL_CENTRE[0], z - HILL_CENTRE[1]) - HILL_RADIUS)
            if edge > 2.0 and clear(x, z, 1.8) and all(math.hypot(x - tx, z - tz) > 5 for tx, tz in trees):
                trees.append((x, z))
    for i, (x, z) in enumerate(trees):
        on_hill = math.hypot(x, z - 16) < 27.5
        y = HILL if on_hill else GROUND
        h = 2.5 + (i % 3) * 0.6
        prop(f"tree{i}Trunk", "cylinder", V(x, y + h / 2, z), [0.45, h, 0.45], "bark")
        if theme == "frost":
            # Firs under snow.
            prop(f"tree{i}Crown", "cone", V(x, y + h + 1.2, z), [2.6, 3.6, 2.6], "leafDark" if i % 2 else "leaf")
            prop(f"tree{i}Snow", "cone", V(x, y + h + 2.3, z), [1.5, 1.5, 1.5], "snow")
        elif i % 2:
            prop(f"tree{i}Crown", "cone", V(x, y + h + 1.2, z), [2.6, 3.6, 2.6], "leafDark")
        else:
            prop(f"tree{i}Crown", "sphere", V(x, y + h + 0.9, z), [3.2, 2.8, 3.2], "leaf")

    if not first:
        # A headland of its own on the east or the west shore, which changes the island's outline; the
        # theme's own things stand on it and on the lower ground.
        a = math.radians(layout.choice([layout.uniform(-35, 30), layout.uniform(150, 215)]))
        hx, hz = 44 * math.cos(a), 44 * math.sin(a)
        tappable(prop("headlandBeach", "cylinder", V(hx, -0.6, hz), [34, 1.8, 30], "sand", [0, math.degrees(a), 0]))
        tappable(prop("headlandGround", "cylinder", V(hx, -0.5, hz), [28, 2.0, 24], "grass",
                      [0, math.degrees(a), 0]))
        spots = []
        while len(spots) < 7:
            r, b = layout.uniform(0, 9), layout.uniform(0, 2 * math.pi)
            x, z = hx + r * math.cos(b), hz + r * math.sin(b)
            if all(math.hypot(x - sx, z - sz) > 3.2 for sx, sz in spots) and clear(x, z, 1.5):
                spots.append((x, z))
        if theme == "frost":
            prop("frozenPond", "cylinder", V(hx, GROUND + 0.02, hz), [9, 0.05, 7], "ice", [0, math.degrees(a), 0])
            for i, (x, z) in enumerate(spots):
                sz = 1.0 + (i % 3) * 0.5
                prop(f"snowDrift{i}", "sphere", V(x, GROUND + 0.1, z), [sz * 2, sz * 0.8, sz * 1.6], "snow",
                     [0, layout.uniform(0, 360), 0])
            # Ice floes drift in the sea behind the island, clear of the boats' lanes south of it.
            for i in range(9):
                b = math.radians(layout.uniform(10, 170))
                r = layout.uniform(60, 80)
                sz = layout.uniform(3, 7)
                prop(f"iceFloe{i}", "cylinder", V(r * math.cos(b), 0.0, r * math.sin(b)), [sz, 0.3, sz * 0.7],
                     "snow", [0, layout.uniform(0, 360), 0])
        else:
            for i, (x, z) in enumerate(spots):
                prop(f"hayBale{i}", "cylinder", V(x, GROUND + 0.6, z), [1.4, 1.2, 1.4], "thatch",
                     [90, layout.uniform(0, 360), 0])
            for i in range(8):
                while True:
                    b, r = layout.uniform(0, 2 * math.pi), layout.uniform(20, 44)
                    x, z = r * math.cos(b), r * math.sin(b)
                    if clear(x, z, 2.5) and abs(math.hypot(x - HILL_CENTRE[0], z - HILL_CENTRE[1]) - HILL_RADIUS) > 4:
                        break
                on_hill = math.hypot(x - HILL_CENTRE[0], z - HILL_CENTRE[1]) < HILL_RADIUS
                prop(f"fallenLeaves{i}", "cylinder", V(x, (HILL if on_hill else GROUND) + 0.02, z),
                     [layout.uniform(3, 6), 0.04, layout.uniform(2, 4)], "leaf" if i % 2 else "leafDark",
                     [0, layout.uniform(0, 360), 0])

    scaffold_names = []
    def scaffold(tag, f, W, D, height):
        for side, lx in (("Left", -W / 2 - 0.45), ("Right", W / 2 + 0.45)):
            n = f"scaffold{tag[0].upper() + tag[1:]}{side}"
            prop(n, "cylinder", f.p(lx, height / 2, -D / 2 - 0.45), [0.15, height, 0.15], "scaffoldPole")
            scaffold_names.append(n)
        n = f"scaffold{tag[0].upper() + tag[1:]}Plank"
        prop(n, "cube", f.p(0, 2.5, -D / 2 - 0.45), [W + 1.2, 0.08, 0.4], "scaffoldPole", [0, f.yaw, 0])
        scaffold_names.append(n)

    def stone_body(tag, f, W, D, h):
        # The old chapel's walls and side gables; its roof is a work site.
        prop(f"{tag}Floor", "cube", f.p(0, 0.05, 0), [W, 0.1, D], "cobble", [0, f.yaw, 0])
        prop(f"{tag}WallLeft", "cube", f.p(-W / 2 + 0.15, h / 2, 0.1), [0.3, h, D - 0.2], "stoneWall", [0, f.yaw, 0])
        prop(f"{tag}WallRight", "cube", f.p(W / 2 - 0.15, h / 2, 0.1), [0.3, h, D - 0.2], "stoneWall", [0, f.yaw, 0])
        prop(f"{tag}WallBack", "cube", f.p(0, h / 2, D / 2 - 0.15), [W, h, 0.3], "stoneWall", [0, f.yaw, 0])
        rise = (D / 2) * math.tan(math.radians(35))
        for side in (-1, 1):
            prop(f"{tag}Gable{'LR'[side > 0]}", "wedge", f.p(side * (W / 2 - 0.15), h + rise / 2, 0), [D, rise, 0.3],
                 "stoneWall", [0, f.yaw + 90, 0])

    # A house's side and back walls, its gables and, on a gable house, its roof: they stand in bare timber
    # from the start and take the house's own finish band by band, each with the last front board of its
    # height, so the whole house shows how far its front has risen. `rows` maps a front row (0.25 m each,
    # from the ground) to the last board of that row in build order.
    BAND = 2.5  # the lower and the upper wall: two bands keep the shell as cheap to draw as the old stone walls
    def shell(index, tag, f, W, D, h, gable, lower, upper, roof, rows):
        prop(f"{tag}Floor", "cube", f.p(0, 0.05, 0), [W, 0.1, D], "cobble", [0, f.yaw, 0])
        blocks = []
        def part(name, shape, pos, size, mat, rot, linked_from):
            b = {"id": f"s{index}.shell.{name}", "shape": shape, "position": pos, "size": [R(s) for s in size],
                 "rotation": [R(r % 360) for r in rot], "material": mat}
            blocks.append(b)
            linked_from.setdefault("otherObjects", []).append(b["id"])
        bands = int(round(h / BAND))
        for band in range(bands):
            y0 = band * BAND
            mat = lower if y0 < 2.5 - 1e-6 else upper
            last = rows[int(round((y0 + BAND) / 0.25)) - 1]
            part(f"left{band}", "cube", f.p(-W / 2 + 0.15, y0 + BAND / 2, 0.1), [0.3, BAND, D - 0.2], mat,
                 [0, f.yaw, 0], last)
            part(f"right{band}", "cube", f.p(W / 2 - 0.15, y0 + BAND / 2, 0.1), [0.3, BAND, D - 0.2], mat,
                 [0, f.yaw, 0], last)
            part(f"back{band}", "cube", f.p(0, y0 + BAND / 2, D / 2 - 0.15), [W, BAND, 0.3], mat, [0, f.yaw, 0],
                 last)
        top = rows[max(rows)]
        if gable:
            # Ridge runs front to back: the front gable is boarded by the workers, the back one and the two
            # roof slopes follow the last board of the front gable.
            rise = W / 2
            part("gableBack", "wedge", f.p(0, h + rise / 2, D / 2 - 0.15), [W, rise, 0.3], upper, [0, f.yaw, 0], top)
            L = math.hypot(W / 2 + 0.4, rise + 0.4)
            for side in (-1, 1):
                cx = side * (W / 4 + 0.2) * 1.0
                part(f"roof{'LR'[side > 0]}", "cube", f.p(cx, h + rise / 2 + 0.15, 0), [L, 0.2, D + 0.6], roof,
                     [0, f.yaw, -45 * side], top)
        else:
            # Ridge runs parallel to the front: gable ends at the sides, the roof is a work site.
            rise = (D / 2) * math.tan(math.radians(35))
            for side in (-1, 1):
                part(f"gable{'LR'[side > 0]}", "wedge", f.p(side * (W / 2 - 0.15), h + rise / 2, 0),
                     [D, rise, 0.3], upper, [0, f.yaw + 90, 0], top)
        return {"look": "bareTimber", "blocks": blocks}

    class SiteBuilder:
        def __init__(self, index, name, f, W, D, approach_end_local_z):
            self.index, self.name, self.f, self.W, self.D = index, name, f, W, D
            self.front = -D / 2
            self.work_z = self.front - 1.1
            self.gate = f.p(0, 0, self.front - 4)
            self.path_end = f.p(0, 0, self.front - approach_end_local_z)

        def walls(self, door, windows, gable, materials_for):
            # Clapboard facade: boards 0.25 m high and at most 1 m long, rows laid bottom up, serpentine.
            W, f = self.W, self.f
            BH = 0.25
            holes = []
            if door:
                holes.append((-0.5, 0.5, 0.0, 2.25))
            for (cx, yb) in windows:
                holes.append((cx - 0.5, cx + 0.5, yb, yb + 1.0))
            def pieces(lo, hi):
                n = max(1, math.ceil((hi - lo) / 1.0 - 1e-6))
                w = (hi - lo) / n
                return [(lo + w * i + w / 2, w) for i in range(n)]
            def row(y0, hw, rev):
                cuts = [(a, b) for (a, b, ya, yb) in holes if ya < y0 + BH - 1e-6 and yb > y0 + 1e-6]
                free, x = [], -hw
                for (a, b) in sorted(cuts):
                    if a > x + 1e-6:
                        free.append((x, a))
                    x = max(x, b)
                if hw > x + 1e-6:
                    free.append((x, hw))
                ps = [p for (a, b) in free for p in pieces(a, b)]
                return ps[::-1] if rev else ps
            self.last_of_row = {}
            def rows(y_from, y_to, tag, mat, taper=False):
                out, k = [], 0
                y = y_from
                while y < y_to - 1e-6:
                    hw = W / 2 - (y + BH - y_from) if taper else W / 2
                    if hw < 0.2:
                        break
                    r = int(round(y / BH))
                    for (cx, w) in row(y, hw, k % 2 == 1):
                        out.append(self.block(f"s{self.index}.{tag}.y{r}x{int(round((cx + W / 2) * 4))}",
                                              cx, y + BH / 2, mat, w=w, h=BH))
                        self.last_of_row[r] = out[-1]
                    y += BH
                    k += 1
                return out
            lower = rows(0.0, 2.5, "lw", materials_for["lower"])
            upper = rows(2.5, 5.0, "uw", materials_for["upper"])
            if gable:
                upper += rows(5.0, 5.0 + W / 2, "gb", materials_for["upper"], taper=True)
            doorb = [self.block(f"s{self.index}.door.p{i}", -0.375 + 0.25 * i, 1.125, materials_for["door"],
                                w=0.25, h=2.25, thick=0.12) for i in range(4)] if door else []
            winb = []
            for wi, (cx, yb) in enumerate(windows):
                for j, (dx, dy) in enumerate([(-0.25, 0.25), (0.25, 0.25), (0.25, 0.75), (-0.25, 0.75)]):
                    winb.append(self.block(f"s{self.index}.win{wi}.p{j}", cx + dx, yb + dy, "windowGlass", w=0.5,
                                           h=0.5, thick=0.06, reveal="unpaintedGlass"))
            return lower, upper, doorb, winb

        def block(self, bid, lx, ly, mat, w=1.0, h=1.0, thick=0.2, reveal=None):
            f = self.f
            b = {"id": bid, "shape": "cube", "position": f.p(lx, ly, self.front - thick / 2),
                 "size": [R(w - 0.02), R(h - 0.01), thick], "rotation": [0, R(f.yaw % 360), 0], "material": mat}
            if reveal:
                b["revealMaterial"] = reveal
            b["_target"] = f.p(lx, 0, self.work_z)
            return b

        def roof_blocks(self, h, mat):
            f, W, D = self.f, self.W, self.D
            pitch = 35.0
            t = math.tan(math.radians(pitch))
            over = 0.4
            run = D / 2 + over
            L = run / math.cos(math.radians(pitch))
            rows = max(1, round(L / 0.5))
            pl = L / rows
            ncol = W + 1
            cols = [-ncol / 2 + 0.5 + c for c in range(ncol)]
            eave_y = h + 0.1 - over * t
            blocks = []
            # Shingles go up the front slope row by row, then down the back slope.
            order = [("front", k) for k in range(rows)] + [("back", k) for k in reversed(range(rows))]
            sp, cp = math.sin(math.radians(pitch)), math.cos(math.radians(pitch))
            for n, (slope, k) in enumerate(order):
                sgn = -1 if slope == "front" else 1
                s = (k + 0.5) * pl
                ly = eave_y + s * sp + 0.05 * cp
                lz = sgn * (run - s * cp) + sgn * 0.05 * sp
                cs = list(range(ncol))
                if n % 2:
                    cs.reverse()
                for c in cs:
                    b = {"id": f"s{self.index}.roof.{slope}.r{k}c{c}", "shape": "cube",
                         "position": f.p(cols[c], ly, lz), "size": [0.98, R(pl - 0.02), 0.08],
                         "rotation": [55 if slope == "front" else -55, R(f.yaw % 360), 0], "material": mat}
                    b["_target"] = f.p(cols[c], 0, self.front - 1.6)
                    blocks.append(b)
            return blocks

        def section(self, blocks, grad, start, bucket=None):
            targets = [b.pop("_target") for b in blocks]
            sec = {"entryPath": [self.path_end, self.gate],
                   "targetPath": targets,
                   "exitPath": [self.gate, self.path_end],
                   "targetObject": blocks,
                   "paintColor": grad, "paintStartColor": start}
            if bucket is not None:
                sec["paintBucket"] = {"position": bucket}
            return sec

    sites = []
    def house_site(index, name, f, W, D, door, windows, gable, tag, up_stair=None, end_stair=None,
                   approach=7.0, door_stool=True, window_stool=True):
        lower_mat, upper_mat, door_mat, roof_mat = finish_of[index]
        mats = {"lower": lower_mat, "upper": upper_mat, "door": door_mat}
        grads = {"lower": BOARD_GRADS[lower_mat], "upper": BOARD_GRADS[upper_mat], "door": DOOR_GRADS[door_mat]}
        sb = SiteBuilder(index, name, f, W, D, approach)
        lower, upper, doorb, winb = sb.walls(door, windows, gable, mats)
        body = shell(index, tag, f, W, D, EAVE, gable, lower_mat, upper_mat, roof_mat, sb.last_of_row)
        scaffold(tag, f, W, D, 6.0)
        site = {"index": index, "name": name, "isRoof": False, "hasDoor": bool(door), "hasWindows": bool(windows),
                "rotationAngle": R(f.yaw % 360), "position": V(f.x, f.y, f.z), "orientation": R(f.yaw % 360),
                "usedMaterial": ["unpaintedTimber"] + (["unpaintedGlass"] if windows else []),
                "woodenStool": {"position": f.p(W / 2 + 0.9, 0, sb.front - 0.7),
                                "rotation": [0, R((f.yaw + 20) % 360), 0]}}
        if door and door_stool:
            site["woodenStoolForDoor"] = {"position": f.p(1.3, 0, sb.front - 0.6),
                                          "rotation": [0, R((f.yaw - 15) % 360), 0]}
        if windows and window_stool:
            site["woodenStoolForWindow"] = {"position": f.p(-W / 2 - 0.9, 0, sb.front - 0.7),
                                            "rotation": [0, R((f.yaw + 40) % 360), 0]}
        site["lowerWall"] = sb.section(lower, grads["lower"], grads["lower"][1]["rgba"],
                                       f.p(-W / 2 - 1.0, 0, sb.front - 1.6))
        site["upperWall"] = sb.section(upper, grads["upper"], grads["upper"][1]["rgba"],
                                       f.p(W / 2 + 1.0, 0, sb.front - 1.6))
        if door:
            site["door"] = sb.section(doorb, grads["door"], grads["door"][1]["rgba"], f.p(-1.4, 0, sb.front - 1.8))
        if windows:
            site["windows"] = sb.section(winb, GLASS, GLASS[1]["rgba"])
        if up_stair:
            site["upStair"] = up_stair
        if end_stair:
            site["endStair"] = end_stair
        site["shell"] = body
        sites.append(site)
        return sb, site

    def roof_site(index, name, f, W, D, mat, g, tag, approach=7.0):
        sb = SiteBuilder(index, name, f, W, D, approach)
        blocks = sb.roof_blocks(EAVE, mat)
        site = {"index": index, "name": name, "isRoof": True, "hasDoor": False, "hasWindows": False,
                "rotationAngle": R(f.yaw % 360), "position": V(f.x, f.y, f.z), "orientation": R(f.yaw % 360),
                "usedMaterial": ["unpaintedRoof"],
                "lowerWall": sb.section(blocks, g, g[1]["rgba"], f.p(W / 2 + 1.2, 0, sb.front - 2.2))}
        sites.append(site)
        return sb, site

    def stair(sid, x, z0, y0, steps, rise, run, width, mat, barrier_tag, axis_sign=1):
        # Steps climb along +z from z0; the first step is the stair's own block, the rest follow through
        # otherObjects.
        blocks = []
        for i in range(steps):
            h = rise * (i + 1)
            blocks.append({"id": f"{sid}.step{i}", "shape": "cube",
                           "position": V(x, y0 + h / 2, z0 + axis_sign * (run * i + run / 2)),
                           "size": [width, R(h), run], "material": mat})
        body = dict(blocks[0])
        body["otherObjects"] = [b["id"] for b in blocks[1:]]
        body["steps"] = blocks[1:]
        body["children"] = [
            {"name": f"{barrier_tag}PostL", "shape": "cylinder", "position": V(x - width / 2 - 0.2, y0 + 0.6, z0 - 0.4),
             "size": [0.15, 1.2, 0.15], "material": "scaffoldPole"},
            {"name": f"{barrier_tag}PostR", "shape": "cylinder", "position": V(x + width / 2 + 0.2, y0 + 0.6, z0 - 0.4),
             "size": [0.15, 1.2, 0.15], "material": "scaffoldPole"},
            {"name": f"{barrier_tag}Bar", "shape": "cube", "position": V(x, y0 + 0.9, z0 - 0.4),
             "size": [width + 0.6, 0.12, 0.12], "material": "doorRed"},
        ]
        return body

    # Lower village around the first stone.
    house_site(0, "Harbour Cottage", f0, 11, 6, True, [(-4, 1.0), (4, 1.0), (-4, 3.25), (4, 3.25)], False, "cottage")
    house_site(1, "Net Loft", f1, 9, 6, True, [], True, "netLoft")
    roof_site(2, "Harbour Cottage Roof", f0, 11, 6, "roofTile", TILE, "cottage")

    # Hill stair, shown with the first site beyond the second path.
    hill_stair = stair("s3.upStair", 0, -18.0, GROUND, 6, 0.5, 1.0, 3.0, "stairStone", "hillStairBarrier")

    house_site(3, "Carpenter's Workshop", f3, 11, 6, True, [(-4, 1.0), (4, 1.0), (-4, 3.25), (0, 3.25), (4, 3.25)],
               False, "workshop", up_stair=hill_stair)
    roof_site(4, "Workshop Roof", f3, 11, 6, "roofShingle", SHINGLE, "workshop")
    house_site(5, "Bakery", f5, 11, 6, True, [(-4, 1.0), (4, 1.0), (-4, 3.25), (4, 3.25)], True, "bakery")
    # The old chapel keeps its stone walls; only its roof is rebuilt.
    stone_body("chapel", f6, 11, 8, EAVE)
    prop("chapelFront", "cube", f6.p(0, EAVE / 2, -3.85), [11, EAVE, 0.3], "stoneWall", [0, f6.yaw, 0])
    prop("chapelDoor", "cube", f6.p(0, 1.6, -4.05), [1.6, 2.2, 0.1], "doorGreen", [0, f6.yaw, 0])
    prop("chapelBellTower", "cube", f6.p(5.0, 4.5, 3.3), [1.8, 9.0, 1.8], "stoneWall", [0, f6.yaw, 0])
    prop("chapelBellTowerCap", "cone", f6.p(5.0, 10.0, 3.3), [2.2, 2.0, 2.2], "slate")
    roof_site(6, "Chapel Roof", f6, 11, 8, "roofTile", TILE, "chapel")
    house_site(7, "Weaver's House", f7, 11, 6, True, [(-4, 1.0), (4, 1.0), (0, 3.25)], True, "weaver")
    house_site(8, "Mill House", f8, 9, 6, True, [(-3, 1.0), (3, 1.0)], True, "mill")

    # Summit lodge: its entry climbs the end stair from the plaza.
    end_stair = stair("s9.endStair", 0, 25.0, HILL, 6, 0.5, 1.0, 2.4, "stairWood", "summitStairBarrier")
    sb9, site9 = house_site(9, "Lookout Lodge", f9, 13, 6, True,
                            [(-5, 1.0), (-2.5, 1.0), (2.5, 1.0), (5, 1.0), (-5, 3.25), (0, 3.25), (5, 3.25)], True,
                            "lodge", end_stair=end_stair, approach=5.0)
    for key in ("lowerWall", "upperWall", "door", "windows"):
        sec = site9[key]
        sec["entryPath"] = [V(0, HILL, 22), V(0, HILL, 24.6), V(0, SUMMIT, 30.6), sb9.gate]
        sec["exitPath"] = [sb9.gate, V(0, SUMMIT, 30.6), V(0, HILL, 24.6), V(0, HILL, 22)]

    # Approach paths.
    pathFirstStone = [V(0, 0.8, -62), V(0, 0.8, -50), V(0, GROUND, -42), V(P1[0], GROUND, P1[1])]
    pathToSecondStone = [V(0, GROUND, -25), V(0, GROUND, -18.6), V(0, HILL, -12.4), V(0, HILL, -3), V(0, HILL, 7)]

    boats = []
    stops = [(-3.6, -63), (3.6, -63), (-3.6, -59.5), (3.6, -59.5), (-3.6, -56), (3.6, -56), (-1.8, -67.5),
             (1.8, -67.5)]
    speeds = [6, 8, 8, 9, 9, 10, 10, 11]
    for i, ((sx, sz), sp) in enumerate(zip(stops, speeds)):
        side = -1 if sx < 0 else 1
        start = V(sx * 6 + side * 14, 0, -120 - 4 * i)
        end = V(side * 95, 0, -85 - 3 * i)
        boats.append({"name": f"boat{i}", "startPoint": start, "stopPoint": V(sx, 0, sz), "endPoint": end,
                      "boatSpeed": sp, "delay": 1, "worker": {"id": f"worker{i}", "offset": [0, 0.5, 0]}})

    island = {
        "name": "Brannock Isle" if first else ISLAND_NAMES[theme],
        "materials": materials,
        "scenery": scenery,
        "pathFirstStone": pathFirstStone,
        "pathToSecondStone": pathToSecondStone,
        "sites": sites,
        "boats": boats,
        "point": {"name": "celebrationBalloon", "shape": "sphere", "position": V(4.0, 7.9, 44.3),
                  "size": [2.4, 2.8, 2.4], "material": "balloonCloth"},
        "particle": {"name": "fireworks", "position": V(0, 24, 38)},
        "objectsToHide": scaffold_names + ["lumberStack", "lumberStackTop"],
        # The rig eases to 25 m above the island centre; the camera hangs 80 m south of it and 3 m lower,
        # tilted down so that the dock, where the first worker lands, sits in the lower half of the view.
        "camera": {"target": V(0, 25, 0), "position": V(0, 22, -80), "rotation": [30, 0, 0], "fieldOfView": 60,
                   "minFov": 15, "maxFov": 90, "height": 25, "lowerLimit": 10, "upperLimit": 25},
        "tap": {"layers": [TAP_LAYER],
                "particle": {"name": "tapBurst", "rgba": [1, 0.9, 0.45, 1], "count": 16, "seconds": 0.9,
                             "scale": 5}},
    }

    # Reward effects. Fly-in icons stand in a loose ring round the middle of the screen (reference units,
    # 1080 x 1920, y down) and fly to the label they feed; coin bursts play in front of the camera.
    fx = random.Random(11)
    def fly_in(name, to, sprite, rgba, icons, size):
        points = []
        for k in range(icons):
            a = 2 * math.pi * k / icons + fx.uniform(-0.3, 0.3)
            r = fx.uniform(90, 170)
            points.append([R(540 + r * math.cos(a)), R(880 + r * math.sin(a))])
        return {"name": name, "flyTo": to, "sprite": sprite, "rgba": rgba, "iconSize": size, "icons": points}
    island["effects"] = {
        "coinFlyIns": [fly_in(f"coinFlyIn{i}", "TotalMoneyText", "icon_coin", [1, 0.82, 0.2, 1], 6, 64)
                       for i in range(4)],
        "gemFlyIns": [fly_in(f"gemFlyIn{i}", "TotalGemsText", "icon_gem", [0.45, 0.8, 1, 1], 5, 60) for i in range(3)],
        "coinBursts": [{"name": f"coinBurst{i}", "position": V(x, y, 9), "rgba": [1, 0.84, 0.1, 1], "count": 24,
                        "seconds": 0.9, "scale": 2} for i, (x, y) in enumerate([(0, 0.6), (-2.2, 1.8), (2.2, -0.4)])],
        # The coins over a worker's head as a block pays: one short burst per block, done well before the next
        # block's paint step (1.875 s) ends. Coins of 0.4 m in a fountain a house wide, bright gold, so that
        # they read from the default camera some 100 m off (about 4 px a coin on the hill, 12 on the dock).
        "earning": {"name": "earningBurst", "position": [0, 2.4, 0], "rgba": [1, 0.9, 0.2, 1], "count": 20,
                    "seconds": 0.8, "scale": 3.5},
    }
    return island

def dump(v, ind=0):
    s = json.dumps(v, separators=(", ", ": "))
    if len(s) + ind <= 160 or not isinstance(v, (dict, list)):
        return s
    pad = " " * (ind + 2)
    if isinstance(v, dict):
        items = [f'{pad}{json.dumps(k)}: {dump(x, ind + 2)}' for k, x in v.items()]
        return "{\n" + ",\n".join(items) + "\n" + " " * ind + "}"
    # Arrays of short items go several to a line.
    parts = [dump(x, ind + 2) for x in v]
    if all("\n" not in p for p in parts) and all(len(p) < 40 for p in parts):
        lines, cur = [], ""
        for p in parts:
            if cur and len(cur) + len(p) + 2 + ind + 2 > 116:
                lines.append(cur + ",")
                cur = p
            else:
                cur = p if not cur else cur + ", " + p
        lines.append(cur)
        return "[\n" + "\n".join(pad + l for l in lines) + "\n" + " " * ind + "]"
    return "[\n" + ",\n".join(pad + p for p in parts) + "\n" + " " * ind + "]"

def summary(island, out):
    total = 0
    for s in island["sites"]:
        counts = {k: len(s[k]["targetObject"]) for k in ("lowerWall", "upperWall", "door", "windows") if k in s}
        total += sum(counts.values())
        print(s["index"], s["name"], sum(counts.values()), counts, file=out)
    print("total blocks", total, file=out)

# The islands the game ships, one per world in turn.
SHIPPED = [("island.json", 1, "meadow"), ("island_2.json", 2, "autumn"), ("island_3.json", 3, "frost")]

def main(argv):
    ap = argparse.ArgumentParser(description="Writes an island file.")
    ap.add_argument("--seed", type=int, help="layout seed (1 is the first world's island)")
    ap.add_argument("--theme", choices=sorted(THEMES), help="ground, leaf and sea colours")
    ap.add_argument("--out", help="file to write (default: stdout)")
    args = ap.parse_args(argv)
    if args.seed is None and args.theme is None and args.out is None:
        content = os.path.normpath(os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "scenes",
                                                "content"))
        for name, seed, theme in SHIPPED:
            island = generate(seed, theme)
            with open(os.path.join(content, name), "w") as fh:
                fh.write(dump(island) + "\n")
            print(name, f"seed {seed}, {theme}")
            summary(island, sys.stdout)
        return 0
    if args.seed is None or args.theme is None:
        ap.error("--seed and --theme go together")
    text = dump(generate(args.seed, args.theme)) + "\n"
    if args.out:
        with open(args.out, "w") as fh:
            fh.write(text)
    else:
        sys.stdout.write(text)
    return 0

if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
