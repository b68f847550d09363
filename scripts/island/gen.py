# Generator of the authored island: python3 scripts/island/gen.py [OUT]
# Writes scenes/content/island.json (found from this script, whatever the working folder) unless given OUT.
import json, math, os, random, sys

R = lambda v: round(v + 0.0, 3)
def V(x, y, z): return [R(x), R(y), R(z)]

class Frame:
    def __init__(self, x, y, z, yaw):
        self.x, self.y, self.z, self.yaw = x, y, z, yaw
        self.c, self.s = math.cos(math.radians(yaw)), math.sin(math.radians(yaw))
    def p(self, lx, ly, lz):
        return V(self.x + lx * self.c + lz * self.s, self.y + ly, self.z - lx * self.s + lz * self.c)

materials = {
    "grass": {"rgba": [0.42, 0.66, 0.31, 1]},
    "grassDark": {"rgba": [0.33, 0.55, 0.27, 1]},
    "sand": {"rgba": [0.93, 0.85, 0.62, 1]},
    "sea": {"rgba": [0.16, 0.52, 0.74, 0.85], "transparent": True},
    "rock": {"rgba": [0.55, 0.55, 0.58, 1]},
    "rockDark": {"rgba": [0.42, 0.42, 0.46, 1]},
    "stoneWall": {"rgba": [0.68, 0.64, 0.58, 1]},
    "cobble": {"rgba": [0.6, 0.58, 0.55, 1]},
    "dockWood": {"rgba": [0.52, 0.37, 0.24, 1]},
    "bark": {"rgba": [0.4, 0.27, 0.17, 1]},
    "leaf": {"rgba": [0.27, 0.58, 0.25, 1]},
    "leafDark": {"rgba": [0.17, 0.43, 0.22, 1]},
    "slate": {"rgba": [0.33, 0.37, 0.45, 1]},
    "thatch": {"rgba": [0.78, 0.66, 0.38, 1]},
    "scaffoldPole": {"rgba": [0.76, 0.6, 0.38, 1]},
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

scenery = []
def prop(name, shape, pos, size, mat, rot=None):
    d = {"name": name, "shape": shape, "position": pos, "size": [R(s) for s in size], "material": mat}
    if rot and any(rot): d["rotation"] = [R(r) for r in rot]
    scenery.append(d)
    return d

# The physics layer of the ground a tap can hit: its props carry a box collider on it.
TAP_LAYER = 8
def tappable(d):
    d["layer"] = TAP_LAYER
    d["collider"] = True
    return d

GROUND = 0.5
HILL = 3.5
SUMMIT = 6.5
EAVE = 5.0
P1 = (0.0, -30.0)   # first stone, end of the first approach path
C2 = (0.0, 14.0)    # upper plaza centre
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
# A windmill on the south-east of the hill.
prop("windmillTower", "cone", V(15, 7.5, 2), [4.0, 8.0, 4.0], "limewashBoard")
prop("windmillCap", "sphere", V(15, 11.6, 2), [2.4, 1.6, 2.4], "slate")
for k in range(4):
    prop(f"windmillSail{k}", "cube", V(13.7, 11.4, 1.0), [0.9, 7.0, 0.08], "pinePlank", [0, 305, 45 + 90 * k])
# Rocks along the shore.
rng = random.Random(7)
for i in range(18):
    a = rng.uniform(0, 2 * math.pi)
    if abs(math.atan2(math.sin(a + math.pi / 2), math.cos(a + math.pi / 2))) < 0.4:
        continue  # keep the dock approach clear
    r = rng.uniform(48, 53)
    sz = rng.uniform(1.2, 3.4)
    prop(f"shoreRock{i}", "sphere", V(r * math.cos(a), 0.2, r * math.sin(a)), [sz, sz * 0.7, sz * 1.1],
         "rockDark" if i % 2 else "rock", [0, rng.uniform(0, 360), 0])
# Trees, kept off the paths and sites.
trees = [(-34, -36), (-38, -18), (-28, -12), (-24, -44), (30, -40), (37, -20), (27, -12), (20, -46),
         (-42, -4), (42, -2), (-10, -41), (11, -40), (-20, 38), (21, 37), (-30, 24), (30, 24), (-9, 45), (10, 44),
         (-22, 0), (24, 4), (-6, -18), (7, -20)]
for i, (x, z) in enumerate(trees):
    on_hill = math.hypot(x, z - 16) < 27.5
    y = HILL if on_hill else GROUND
    h = 2.5 + (i % 3) * 0.6
    prop(f"tree{i}Trunk", "cylinder", V(x, y + h / 2, z), [0.45, h, 0.45], "bark")
    if i % 2:
        prop(f"tree{i}Crown", "cone", V(x, y + h + 1.2, z), [2.6, 3.6, 2.6], "leafDark")
    else:
        prop(f"tree{i}Crown", "sphere", V(x, y + h + 0.9, z), [3.2, 2.8, 3.2], "leaf")

scaffold_names = []
def scaffold(tag, f, W, D, height):
    for side, lx in (("Left", -W / 2 - 0.45), ("Right", W / 2 + 0.45)):
        n = f"scaffold{tag[0].upper() + tag[1:]}{side}"
        prop(n, "cylinder", f.p(lx, height / 2, -D / 2 - 0.45), [0.15, height, 0.15], "scaffoldPole")
        scaffold_names.append(n)
    n = f"scaffold{tag[0].upper() + tag[1:]}Plank"
    prop(n, "cube", f.p(0, 2.5, -D / 2 - 0.45), [W + 1.2, 0.08, 0.4], "scaffoldPole", [0, f.yaw, 0])
    scaffold_names.append(n)

def stone_body(tag, f, W, D, h, gable_roof, roof_mat="slate"):
    prop(f"{tag}Floor", "cube", f.p(0, 0.05, 0), [W, 0.1, D], "cobble", [0, f.yaw, 0])
    prop(f"{tag}WallLeft", "cube", f.p(-W / 2 + 0.15, h / 2, 0.1), [0.3, h, D - 0.2], "stoneWall", [0, f.yaw, 0])
    prop(f"{tag}WallRight", "cube", f.p(W / 2 - 0.15, h / 2, 0.1), [0.3, h, D - 0.2], "stoneWall", [0, f.yaw, 0])
    prop(f"{tag}WallBack", "cube", f.p(0, h / 2, D / 2 - 0.15), [W, h, 0.3], "stoneWall", [0, f.yaw, 0])
    if gable_roof:
        # Ridge runs front to back: a stepped timber gable in front, a stone one behind, scenery slopes.
        rise = W / 2
        prop(f"{tag}GableBack", "wedge", f.p(0, h + rise / 2, D / 2 - 0.15), [W, rise, 0.3], "stoneWall", [0, f.yaw, 0])
        L = math.hypot(W / 2 + 0.4, rise + 0.4)
        for side in (-1, 1):
            cx = side * (W / 4 + 0.2) * 1.0
            prop(f"{tag}Roof{'LR'[side > 0]}", "cube", f.p(cx, h + rise / 2 + 0.15, 0), [L, 0.2, D + 0.6], roof_mat,
                 [0, f.yaw, -45 * side])
    else:
        # Ridge runs parallel to the front: stone gable ends at the sides, the roof is a work site.
        rise = (D / 2) * math.tan(math.radians(35))
        for side in (-1, 1):
            prop(f"{tag}Gable{'LR'[side > 0]}", "wedge", f.p(side * (W / 2 - 0.15), h + rise / 2, 0), [D, rise, 0.3],
                 "stoneWall", [0, f.yaw + 90, 0])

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
        def rows(y_from, y_to, tag, mat, taper=False):
            out, k = [], 0
            y = y_from
            while y < y_to - 1e-6:
                hw = W / 2 - (y + BH - y_from) if taper else W / 2
                if hw < 0.2:
                    break
                for (cx, w) in row(y, hw, k % 2 == 1):
                    out.append(self.block(f"s{self.index}.{tag}.y{int(round(y / BH))}x{int(round((cx + W / 2) * 4))}",
                                          cx, y + BH / 2, mat, w=w, h=BH))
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
                winb.append(self.block(f"s{self.index}.win{wi}.p{j}", cx + dx, yb + dy, "windowGlass", w=0.5, h=0.5,
                                       thick=0.06, reveal="unpaintedGlass"))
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
        first = targets[0]
        last = targets[-1]
        sec = {"entryPath": [self.path_end, self.gate],
               "targetPath": targets,
               "exitPath": [self.gate, self.path_end],
               "targetObject": blocks,
               "paintColor": grad, "paintStartColor": start}
        if bucket is not None:
            sec["paintBucket"] = {"position": bucket}
        return sec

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

sites = []
def house_site(index, name, f, W, D, door, windows, gable, mats, grads, tag, up_stair=None, end_stair=None,
               approach=7.0, door_stool=True, window_stool=True):
    sb = SiteBuilder(index, name, f, W, D, approach)
    lower, upper, doorb, winb = sb.walls(door, windows, gable, mats)
    stone_body(tag, f, W, D, EAVE, gable)
    scaffold(tag, f, W, D, 6.0)
    site = {"index": index, "name": name, "isRoof": False, "hasDoor": bool(door), "hasWindows": bool(windows),
            "rotationAngle": R(f.yaw % 360), "position": V(f.x, f.y, f.z), "orientation": R(f.yaw % 360),
            "usedMaterial": ["unpaintedTimber"] + (["unpaintedGlass"] if windows else []),
            "woodenStool": {"position": f.p(W / 2 + 0.9, 0, sb.front - 0.7), "rotation": [0, R((f.yaw + 20) % 360), 0]}}
    if door and door_stool:
        site["woodenStoolForDoor"] = {"position": f.p(1.3, 0, sb.front - 0.6), "rotation": [0, R((f.yaw - 15) % 360), 0]}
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
    # Steps climb along +z from z0; the first step is the stair's own block, the rest follow through otherObjects.
    blocks = []
    for i in range(steps):
        top = y0 + rise * (i + 1)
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

def mats(lower, upper, door):
    return {"lower": lower, "upper": upper, "door": door}

# Lower village around the first stone.
f0 = Frame(P1[0] - 15, GROUND, P1[1], 270)
house_site(0, "Harbour Cottage", f0, 11, 6, True, [(-4, 1.0), (4, 1.0), (-4, 3.25), (4, 3.25)], False,
           mats("oakPlank", "limewashBoard", "doorBlue"), {"lower": WOOD, "upper": LIME, "door": BLUE}, "cottage")
f1 = Frame(P1[0] + 14, GROUND, P1[1], 90)
house_site(1, "Net Loft", f1, 9, 6, True, [], True, mats("tarredBoard", "tarredBoard", "doorRed"),
           {"lower": TAR, "upper": TAR, "door": RED}, "netLoft")
roof_site(2, "Harbour Cottage Roof", f0, 11, 6, "roofTile", TILE, "cottage")

# Hill stair, shown with the first site beyond the second path.
hill_stair = stair("s3.upStair", 0, -18.0, GROUND, 6, 0.5, 1.0, 3.0, "stairStone", "hillStairBarrier")

def ring(angle_deg, radius):
    a = math.radians(angle_deg)
    x, z = C2[0] + radius * math.cos(a), C2[1] + radius * math.sin(a)
    yaw = math.degrees(math.atan2(x - C2[0], z - C2[1]))  # the worker faces away from the plaza
    return Frame(x, HILL, z, yaw)

f3 = ring(180, 17)
house_site(3, "Carpenter's Workshop", f3, 11, 6, True, [(-4, 1.0), (4, 1.0), (-4, 3.25), (0, 3.25), (4, 3.25)],
           False, mats("oakPlank", "pinePlank", "doorGreen"), {"lower": WOOD, "upper": WOOD, "door": GREEN},
           "workshop", up_stair=hill_stair)
roof_site(4, "Workshop Roof", f3, 11, 6, "roofShingle", SHINGLE, "workshop")
f5 = ring(0, 17)
house_site(5, "Bakery", f5, 11, 6, True, [(-4, 1.0), (4, 1.0), (-4, 3.25), (4, 3.25)], True,
           mats("limewashBoard", "limewashBoard", "doorRed"), {"lower": LIME, "upper": LIME, "door": RED}, "bakery")
f6 = ring(125, 17)
# The old chapel keeps its stone walls; only its roof is rebuilt.
stone_body("chapel", f6, 11, 8, EAVE, False)
prop("chapelFront", "cube", f6.p(0, EAVE / 2, -3.85), [11, EAVE, 0.3], "stoneWall", [0, f6.yaw, 0])
prop("chapelDoor", "cube", f6.p(0, 1.6, -4.05), [1.6, 2.2, 0.1], "doorGreen", [0, f6.yaw, 0])
prop("chapelBellTower", "cube", f6.p(5.0, 4.5, 3.3), [1.8, 9.0, 1.8], "stoneWall", [0, f6.yaw, 0])
prop("chapelBellTowerCap", "cone", f6.p(5.0, 10.0, 3.3), [2.2, 2.0, 2.2], "slate")
roof_site(6, "Chapel Roof", f6, 11, 8, "roofTile", TILE, "chapel")
f7 = ring(55, 17)
house_site(7, "Weaver's House", f7, 11, 6, True, [(-4, 1.0), (4, 1.0), (0, 3.25)], True,
           mats("pinePlank", "oakPlank", "doorBlue"), {"lower": WOOD, "upper": WOOD, "door": BLUE}, "weaver")
f8 = ring(234, 17)
house_site(8, "Mill House", f8, 9, 6, True, [(-3, 1.0), (3, 1.0)], True,
           mats("oakPlank", "limewashBoard", "doorGreen"), {"lower": WOOD, "upper": LIME, "door": GREEN}, "mill")

# Summit lodge: its entry climbs the end stair from the plaza.
f9 = Frame(0, SUMMIT, 38.5, 0)
end_stair = stair("s9.endStair", 0, 25.0, HILL, 6, 0.5, 1.0, 2.4, "stairWood", "summitStairBarrier")
sb9, site9 = house_site(9, "Lookout Lodge", f9, 13, 6, True,
                        [(-5, 1.0), (-2.5, 1.0), (2.5, 1.0), (5, 1.0), (-5, 3.25), (0, 3.25), (5, 3.25)], True,
                        mats("oakPlank", "oakPlank", "doorRed"), {"lower": WOOD, "upper": WOOD, "door": RED},
                        "lodge", end_stair=end_stair, approach=5.0)
for key in ("lowerWall", "upperWall", "door", "windows"):
    sec = site9[key]
    sec["entryPath"] = [V(0, HILL, 22), V(0, HILL, 24.6), V(0, SUMMIT, 30.6), sb9.gate]
    sec["exitPath"] = [sb9.gate, V(0, SUMMIT, 30.6), V(0, HILL, 24.6), V(0, HILL, 22)]

# Approach paths.
pathFirstStone = [V(0, 0.8, -62), V(0, 0.8, -50), V(0, GROUND, -42), V(P1[0], GROUND, P1[1])]
pathToSecondStone = [V(0, GROUND, -25), V(0, GROUND, -18.6), V(0, HILL, -12.4), V(0, HILL, -3), V(0, HILL, 7)]

boats = []
stops = [(-3.6, -63), (3.6, -63), (-3.6, -59.5), (3.6, -59.5), (-3.6, -56), (3.6, -56), (-1.8, -67.5), (1.8, -67.5)]
speeds = [6, 8, 8, 9, 9, 10, 10, 11]
for i, ((sx, sz), sp) in enumerate(zip(stops, speeds)):
    side = -1 if sx < 0 else 1
    start = V(sx * 6 + side * 14, 0, -120 - 4 * i)
    end = V(side * 95, 0, -85 - 3 * i)
    boats.append({"name": f"boat{i}", "startPoint": start, "stopPoint": V(sx, 0, sz), "endPoint": end,
                  "boatSpeed": sp, "delay": 1, "worker": {"id": f"worker{i}", "offset": [0, 0.5, 0]}})

island = {
    "name": "Brannock Isle",
    "materials": materials,
    "scenery": scenery,
    "pathFirstStone": pathFirstStone,
    "pathToSecondStone": pathToSecondStone,
    "sites": sites,
    "boats": boats,
    "point": {"name": "celebrationBalloon", "shape": "sphere", "position": V(4.0, 7.9, 44.3), "size": [2.4, 2.8, 2.4],
              "material": "balloonCloth"},
    "particle": {"name": "fireworks", "position": V(0, 24, 38)},
    "objectsToHide": scaffold_names + ["lumberStack", "lumberStackTop"],
    # The rig eases to 25 m above the island centre; the camera hangs 80 m south of it and 3 m lower, tilted
    # down so that the dock, where the first worker lands, sits in the lower half of the view.
    "camera": {"target": V(0, 25, 0), "position": V(0, 22, -80), "rotation": [30, 0, 0], "fieldOfView": 60,
               "minFov": 15, "maxFov": 90, "height": 25, "lowerLimit": 10, "upperLimit": 25},
    "tap": {"layers": [TAP_LAYER],
            "particle": {"name": "tapBurst", "rgba": [1, 0.9, 0.45, 1], "count": 16, "seconds": 0.9, "scale": 5}},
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
    "coinFlyIns": [fly_in(f"coinFlyIn{i}", "TotalMoneyText", "icon_coin", [1, 0.82, 0.2, 1], 6, 64) for i in range(4)],
    "gemFlyIns": [fly_in(f"gemFlyIn{i}", "TotalGemsText", "icon_gem", [0.45, 0.8, 1, 1], 5, 60) for i in range(3)],
    "coinBursts": [{"name": f"coinBurst{i}", "position": V(x, y, 9), "rgba": [1, 0.84, 0.1, 1], "count": 24,
                    "seconds": 0.9, "scale": 2} for i, (x, y) in enumerate([(0, 0.6), (-2.2, 1.8), (2.2, -0.4)])],
}

def dump(v, ind=0):
    s = json.dumps(v, separators=(", ", ": "))
    if len(s) + ind <= 160 or not isinstance(v, (dict, list)):
        return s
    pad = " " * (ind + 2)
    if isinstance(v, dict):
        items = [f'{pad}{json.dumps(k)}: {dump(x, ind + 2 + len(k) + 4)}' for k, x in v.items()]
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

CONTENT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "scenes", "content", "island.json")
out = sys.argv[1] if len(sys.argv) > 1 else os.path.normpath(CONTENT)
with open(out, "w") as fh:
    fh.write(dump(island) + "\n")
total = 0
for s in sites:
    n = sum(len(s[k]["targetObject"]) for k in ("lowerWall", "upperWall", "door", "windows") if k in s)
    total += n
    print(s["index"], s["name"], n, {k: len(s[k]["targetObject"]) for k in ("lowerWall", "upperWall", "door", "windows") if k in s})
print("total blocks", total)
