#!/usr/bin/env python3
# Writes scenes/Level01.json .. Level03.json: the three level scenes share one
# frame (menu, HUD, screens, hole, battle arena) and each has a playfield of
# its own: its plate, the hole's start, a few hundred items of nine kinds in
# three sizes laid out in its own pattern, and an enemy army that grows from
# level to level. Edit here, run, commit the JSON: the JSON is what the game
# reads.
#
# Items: every kind becomes one of the three soldier kinds (crates and boxes
# melee, barrels and tanks archers, balls and boulders bombers). Small ones
# drop through the opening the hole starts with; medium ones once it has grown
# a level or two; large ones after four or so, or with size upgrades. Whether
# an item falls is the opening's and the physics' business, not a size check.
import argparse, json, math, os, random

HERE = os.path.dirname(os.path.abspath(__file__))

# The hole's growth. The rim is the ground plate's opening (radius 1) scaled by
# the hole size: initial size + the size upgrade's curve value (AppConfig's
# HoleSize curve) + one gain per level-up.
RIM_RADIUS = 1.0
INITIAL_HOLE_SIZE = 0.2
HOLE_SIZE_GAIN = 0.25
MAX_LEVEL = 8
# The pull reaches this far beyond the rim at size-upgrade level 0.
INITIAL_GRAVITY_RADIUS = 0.8
# Experience thresholds: min + (max - min) * (L / MAX_LEVEL)^2, so the first
# level-ups come quickly and the later ones need a good sweep.
EXP_MIN, EXP_MAX = 8, 240
EXP_CURVE = [[0, 0, 0, 0], [1, 1, 2, 2]]
# The swallow trigger hangs this far under the hole, this high, and reaches
# this far past the plate's edge seen from any place of the hole.
SWALLOW_DEPTH = 2.2
SWALLOW_HEIGHT = 2.0
SWALLOW_MARGIN = 1.5
# The rim keeps this band of plate to its edge (HoleManager::kEdgeBand), and
# items keep out of it.
EDGE_BAND = 0.5


def size_curve():
    with open(os.path.join(HERE, "resources", "AppConfig.json")) as f:
        curve = json.load(f)["SkillCurves"]["HoleSize"]
    return curve["min"], curve["max"]


def obj(id, name=None, **kw):
    o = {"id": id}
    if name: o["name"] = name
    o.update(kw)
    return o

def mesh(mesh, material):
    return [{"class": "MeshFilter", "mesh": mesh}, {"class": "Renderer", "material": "Materials/" + material}]

def rect(amin, amax, pos=(0, 0), size=(0, 0), pivot=(0.5, 0.5)):
    return {"class": "RectTransform", "anchorMin": list(amin), "anchorMax": list(amax), "pivot": list(pivot),
            "anchoredPosition": list(pos), "sizeDelta": list(size)}

def label(text, size, color="#ffffffff", extra=None):
    c = {"class": "Label", "text": text, "fontSize": size, "color": color}
    if extra: c.update(extra)
    return c

def upgrade(key, title, setup, effect, x0, x1, color):
    p = key
    return obj(p, title + "Upgrade", components=[
        rect((x0, 0), (x1, 0), (0, 60), (0, 250), (0.5, 0)),
        {"class": "Image", "color": color, "raycastTarget": False},
        {"class": "Button", "interactable": True},
        {"class": "UpgradeButton", "UpgradeSetup": "Upgrades/" + setup, "UpgradeEffect": "Upgrades/" + effect,
         "CostMultiplierByLevel": "Upgrades/CostMultiplier", "MaxLevel": 10, "button": p,
         "Cost": p + "Price", "CurrentLevelText": p + "Level", "ChangeText": p + "Gain"}],
        children=[
            obj(p + "Title", "Title", components=[rect((0, 1), (1, 1), (0, -16), (0, 50), (0.5, 1)), label(title.upper(), 30)]),
            obj(p + "Level", "Level", components=[rect((0, 0.5), (1, 0.5), (0, 20), (0, 50)), label("0", 40)]),
            obj(p + "Gain", "Gain", components=[rect((0, 0.5), (1, 0.5), (0, -30), (0, 40)), label("+0.00", 26, "#d8ffd0ff")]),
            obj(p + "Price", "Price", components=[rect((0, 0), (1, 0), (0, 16), (0, 50), (0.5, 0)),
                                                   label("<sprite=0>100", 32, "#ffe066ff", {"spriteSet": "UI/CurrencySprites"})]),
        ])

def embed(template, prefix, position, enemy=True):
    """A copy of a template's tree with ids made unique in the scene and its root placed."""
    with open(os.path.join(HERE, "templates", template + ".json")) as f:
        tree = json.load(f)
    ids = set()
    def collect(o):
        if "id" in o: ids.add(o["id"])
        for c in o.get("components", []):
            if "id" in c: ids.add(c["id"])
        for ch in o.get("children", []): collect(ch)
    collect(tree)
    def rename(value, key=None):
        if isinstance(value, dict):
            return {k: (prefix + v if k == "id" else rename(v, k)) for k, v in value.items()}
        if isinstance(value, list):
            return [rename(v) for v in value]
        if isinstance(value, str) and value in ids and key not in ("name", "class", "tag"):
            return prefix + value
        return value
    tree = rename(tree)
    tree["position"] = position
    # Each side faces the other across the arena.
    tree["rotation"] = [0, 180, 0] if enemy else [0, 0, 0]
    for c in tree.get("components", []):
        if "isEnemy" in c: c["isEnemy"] = enemy
    return tree

def wall(id, name, position, scale, out, tag=None, height=6.0, depth=3.0):
    """A kerb low to the eye and a wall to the physics: `height` units high and
    `depth` units thick on its outer side (`out`, a unit x or z), so nothing
    thrown about goes over it or through it."""
    size = [1.0, height / scale[1], 1.0]
    centre = [0.0, (height / scale[1] - 1) / 2, 0.0]
    for axis, component in ((0, out[0]), (2, out[1])):
        if component:
            size[axis] = 1 + depth / scale[axis]
            centre[axis] = component * depth / scale[axis] / 2
    extra = {"tag": tag} if tag else {}
    return obj(id, name, layer=7, position=position, scale=scale, **extra,
               components=mesh("Cube", "Kerb") + [{"class": "BoxCollider", "size": [round(v, 3) for v in size],
                                                   "center": [round(v, 3) for v in centre]}])

# ---------------------------------------------------------------------------
# Battle arena: the player's ground nearer the cameras, the enemy's beyond,
# a neutral middle, and a kerb round it all. Every solid floor or kerb a bomb
# can reach is tagged "Territory", so a bomb bursts wherever it lands.
ARENA_Z = 42.0
ARENA_SIZE = (32.0, 42.0)      # x, z of the arena floor
SIDE_SIZE = (26.0, 14.0)       # x, z of each side's ground
PLAYER_Z = ARENA_Z - 11.0
ENEMY_Z = ARENA_Z + 11.0

SOLDIER_TEMPLATES = {"Melee": "SoldierMelee", "Archer": "SoldierArcher", "Bomber": "SoldierBomber"}

def formation(counts, enemy, rnd, z_centre):
    """Rows on one side's ground: melee at the front, archers behind them,
    bombers at the back, each row centred and evenly spread."""
    side = "enemy" if enemy else "player"
    toward = -1 if enemy else 1   # the front faces the other side
    front = z_centre + toward * (SIDE_SIZE[1] / 2 - 1.2)
    spacing, row_gap = 1.25, 1.3
    per_row = int((SIDE_SIZE[0] - 2) / spacing)
    out, row = [], 0
    for kind in ("Melee", "Archer", "Bomber"):
        n = counts.get(kind, 0)
        while n > 0:
            in_row = min(n, per_row)
            z = front - toward * row * row_gap
            for c in range(in_row):
                x = (c - (in_row - 1) / 2) * spacing + rnd.uniform(-0.15, 0.15)
                i = len(out)
                out.append(embed(SOLDIER_TEMPLATES[kind], f"{side}{i}_",
                                 [round(x, 2), 0.02, round(z + rnd.uniform(-0.15, 0.15), 2)], enemy))
            n -= in_row
            row += 1
    return out

def split_army(total):
    """Half melee, the rest archers and bombers."""
    melee = (total + 1) // 2
    archers = (total - melee + 1) // 2
    return {"Melee": melee, "Archer": archers, "Bomber": total - melee - archers}

def arena(enemy_counts, player_counts, rnd):
    ax, az = ARENA_SIZE
    sx, sz = SIDE_SIZE
    def floor(id, name, z, size, material, extra=()):
        return obj(id, name, tag="Territory", layer=7, position=[0, 0.0 if id == "arena" else 0.02, z],
                   scale=[size[0] / 10, 1, size[1] / 10],
                   components=mesh("Plane", material) + [
                       {"class": "BoxCollider", "size": [10, 0.2, 10], "center": [0, -0.1, 0]}] + list(extra))
    def kerb(id, x, z, w, d, out):
        return wall(id, "Kerb", [x, 0.3, z], [w, 0.6, d], out, tag="Territory")
    kerbs = [kerb("kerbLeft", -ax / 2 - 0.25, ARENA_Z, 0.5, az + 1, (-1, 0)),
             kerb("kerbRight", ax / 2 + 0.25, ARENA_Z, 0.5, az + 1, (1, 0)),
             kerb("kerbNear", 0, ARENA_Z - az / 2 - 0.25, ax, 0.5, (0, -1)),
             kerb("kerbFar", 0, ARENA_Z + az / 2 + 0.25, ax, 0.5, (0, 1))]
    children = [
        # Land round the arena, for the cameras only.
        obj("arenaApron", "Apron", position=[0, -0.05, ARENA_Z], scale=[10, 1, 10], components=mesh("Plane", "Apron")),
        floor("arena", "Arena", ARENA_Z, ARENA_SIZE, "Arena"),
        floor("playerGround", "PlayerGround", PLAYER_Z, SIDE_SIZE, "PlayerGround", [{"class": "Territory", "isEnemy": False}]),
        floor("enemyGround", "EnemyGround", ENEMY_Z, SIDE_SIZE, "EnemyGround", [{"class": "Territory", "isEnemy": True}]),
        obj("kerbs", "Kerbs", children=kerbs),
        obj("enemies", "Enemies", children=formation(enemy_counts, True, rnd, ENEMY_Z)),
    ]
    if player_counts:
        children.append(obj("playerArmy", "PlayerArmy", children=formation(player_counts, False, rnd, PLAYER_Z)))
    children += [
        # The drawing phase looks down on the player's ground with the enemy beyond it.
        obj("attackCamera", "AttackCamera", position=[0, 31, PLAYER_Z - 19], rotation=[56, 0, 0],
            components=[{"class": "VirtualCamera", "priority": 10, "fieldOfView": 60}]),
        obj("attackCamera2", "AttackCameraSide", position=[-30, 22, ARENA_Z], rotation=[38, 90, 0],
            components=[{"class": "VirtualCamera", "priority": 10, "fieldOfView": 55}]),
    ]
    return obj("attack", "AttackPhase", active=False, children=children)

# ---------------------------------------------------------------------------
# Items. A kind: mesh, material, the box or sphere the physics sees (in units,
# before nothing is scaled: the object's scale carries the size), mass,
# experience, money, soldier kind.
KINDS = {
    # melee
    "Crate":     ("Cube", "Crate", "box", (0.7, 0.7, 0.7), 1.0, 1, 2, "Melee"),
    "Box":       ("Cube", "Box", "box", (1.8, 1.8, 1.8), 2.5, 3, 5, "Melee"),
    "Container": ("Cube", "Container", "box", (2.8, 2.8, 2.8), 8.0, 8, 12, "Melee"),
    # archers: upright drums; the physics sees their bounding box, so they stand
    "Barrel":    ("Cylinder", "Barrel", "box", (0.6, 0.9, 0.6), 1.0, 1, 2, "Archer"),
    "Tank":      ("Cylinder", "Tank", "box", (1.8, 1.7, 1.8), 2.5, 3, 5, "Archer"),
    "Silo":      ("Cylinder", "Silo", "box", (2.8, 3.0, 2.8), 8.0, 8, 12, "Archer"),
    # bombers: balls roll, so they carry some drag to settle
    "Ball":      ("Sphere", "Ball", "sphere", (0.7, 0.7, 0.7), 1.0, 1, 2, "Bomber"),
    "Boulder":   ("Sphere", "Boulder", "sphere", (2.6, 2.6, 2.6), 3.0, 3, 5, "Bomber"),
    "Rock":      ("Sphere", "Rock", "sphere", (3.8, 3.8, 3.8), 9.0, 8, 12, "Bomber"),
}
SMALL = ("Crate", "Barrel", "Ball")
MEDIUM = ("Box", "Tank", "Boulder")
LARGE = ("Container", "Silo", "Rock")

def footprint(kind):
    """Radius of the circle an item covers on the ground."""
    size = KINDS[kind][3]
    return math.hypot(size[0], size[2]) / 2 if KINDS[kind][2] == "box" else size[0] / 2

def item(index, kind, x, z, yaw, lift=0.0):
    mesh_name, material, shape, size, mass, exp, money, soldier = KINDS[kind]
    pid = f"item{index}"
    if mesh_name == "Cylinder":
        scale = [size[0], size[1] / 2, size[2]]   # the cylinder mesh is 1 across and 2 high
        collider = {"class": "BoxCollider", "size": [1, 2, 1]}
    elif shape == "box":
        scale = list(size)
        collider = {"class": "BoxCollider", "size": [1, 1, 1]}
    else:
        scale = list(size)
        collider = {"class": "SphereCollider", "radius": 0.5}
    # The pull acts at the hole's centre, so it also spins what it pulls;
    # angular drag keeps a light item from tumbling off the plate.
    body = {"class": "Rigidbody", "mass": mass, "drag": 0.3, "angularDrag": 3.0}
    return obj(pid, f"{kind}{index:03d}", tag="Soldier", position=[round(x, 2), round(size[1] / 2 + lift, 3), round(z, 2)],
               rotation=[0, yaw, 0], scale=[round(v, 3) for v in scale], layer=6,
               components=mesh(mesh_name, material) + [
                   body, collider, {"class": "SleepRigidbody"},
                   {"class": "CollectableItem", "expWorth": exp, "moneyWorth": money, "weight": mass},
                   {"class": "DestroyIfNotCollected", "collectableItem": pid}],
               children=[obj(pid + "Kind", "SoldierKind", active=False, components=[
                   {"class": "Soldier", "Setup": f"Soldiers/{soldier}Setup", "Id": f"Soldiers/{soldier}"}])])

class Field:
    """Places items on a plate without overlaps, clear of the hole's start
    and of the plate's edge band."""

    def __init__(self, rnd, plate, start, clear=3.2):
        self.rnd, self.half, self.start, self.clear = rnd, plate / 2, start, clear
        self.placed = []   # (x, z, radius, kind)

    def fits(self, kind, x, z):
        r = footprint(kind)
        limit = self.half - EDGE_BAND - 0.8 - r
        if abs(x) > limit or abs(z) > limit:
            return False
        if math.hypot(x - self.start[0], z - self.start[1]) < self.clear + r:
            return False
        return all(math.hypot(x - px, z - pz) >= r + pr + 0.15 for px, pz, pr, _ in self.placed)

    def put(self, kind, x, z):
        if not self.fits(kind, x, z):
            return False
        self.placed.append((x, z, footprint(kind), kind))
        return True

    def scatter(self, kinds, count, centre, radius, tries=40):
        """`count` items of `kinds` (cycled) in a disc; crowded spots are skipped."""
        done = 0
        for i in range(count):
            kind = kinds[i % len(kinds)]
            for _ in range(tries):
                a = self.rnd.uniform(0, 2 * math.pi)
                d = radius * math.sqrt(self.rnd.uniform(0, 1))
                if self.put(kind, centre[0] + d * math.cos(a), centre[1] + d * math.sin(a)):
                    done += 1
                    break
        return done

    def line(self, kinds, start, end, count, jitter=0.2):
        for i in range(count):
            t = i / max(1, count - 1)
            x = start[0] + (end[0] - start[0]) * t + self.rnd.uniform(-jitter, jitter)
            z = start[1] + (end[1] - start[1]) * t + self.rnd.uniform(-jitter, jitter)
            self.put(kinds[i % len(kinds)], x, z)

    def ring(self, kinds, centre, radius, count):
        for i in range(count):
            a = 2 * math.pi * i / count
            self.put(kinds[i % len(kinds)], centre[0] + radius * math.cos(a), centre[1] + radius * math.sin(a))

    def block(self, kinds, centre, nx, nz, spacing):
        for i in range(nx):
            for k in range(nz):
                self.put(kinds[(i + k) % len(kinds)], centre[0] + (i - (nx - 1) / 2) * spacing,
                         centre[1] + (k - (nz - 1) / 2) * spacing)

    def grid(self, count):
        """Benchmarks: `count` items of the small kinds on a jittered grid
        (in layers once one is full), ignoring overlaps with nothing else."""
        per_side = max(2, math.ceil(math.sqrt(count * 1.15)))
        half = self.half - EDGE_BAND - 1.5
        step = 2 * half / per_side
        spots, layer = [], 0
        while len(spots) < count:
            for gx in range(per_side):
                for gz in range(per_side):
                    x = -half + step * (gx + 0.5) + self.rnd.uniform(-0.2, 0.2) * step
                    z = -half + step * (gz + 0.5) + self.rnd.uniform(-0.2, 0.2) * step
                    if math.hypot(x - self.start[0], z - self.start[1]) < self.clear:
                        continue
                    spots.append((SMALL[len(spots) % 3], x, z, layer * 1.05))
                    if len(spots) == count:
                        return spots
            layer += 1
        return spots

    def items(self):
        out = []
        for i, (x, z, _, kind) in enumerate(self.placed):
            out.append(item(i, kind, x, z, self.rnd.randint(0, 359)))
        return out

# Each level's playfield: plate size, the items' layout, the enemy army and
# the ground's colour. The hole starts in the plate's middle, where the
# plate's opening is.
def layout_yard(f):
    """Level 1, a yard: loose heaps of small things round the start, a lane
    of barrels, boxes and tanks in the middle, the big pieces at the far end."""
    for centre in ((-8, -8), (8, -8), (-9, 2), (9, 2), (0, 4), (-5, 10), (5, 10)):
        f.scatter(SMALL, 24, centre, 3.6)
    f.line(("Barrel",), (-2, -12), (-2, 12), 14)
    f.line(("Ball",), (2, -12), (2, 12), 14)
    f.scatter(MEDIUM, 18, (0, 0), 11)
    f.line(MEDIUM, (-11, 8), (11, 8), 8)
    for x in (-9, -3, 3, 9):
        f.put(LARGE[(x + 9) // 6 % 3], x, 12)
    f.scatter(LARGE, 8, (0, 6), 9)
    f.scatter(SMALL, 40, (0, 0), 14)

def layout_depot(f):
    """Level 2, a depot: blocks of crates and barrels along streets, rows of
    tanks and boxes between them, containers and silos in the corners."""
    for bx in (-10, -3.5, 3.5, 10):
        for bz in (-10, -3.5, 3.5, 10):
            if abs(bx) < 4 and abs(bz) < 4:
                continue   # the square the hole starts in
            kinds = (("Crate",), ("Barrel",), ("Ball",))[int(bx + bz) % 3]
            f.block(kinds, (bx, bz), 4, 4, 0.95)
    f.line(("Box", "Tank"), (-13, 0), (13, 0), 10)
    f.line(("Tank", "Boulder"), (0, -13), (0, 13), 10)
    for x, z in ((-12, -12), (12, -12), (-12, 12), (12, 12), (-6.5, 13), (6.5, -13), (13, 6.5), (-13, -6.5)):
        f.put(LARGE[int(x + z) % 3], x, z)
    f.scatter(MEDIUM, 24, (0, 0), 14)
    f.scatter(LARGE, 6, (0, 0), 12)
    f.scatter(SMALL, 60, (0, 0), 15)

def layout_quarry(f):
    """Level 3, a quarry: rings of balls and barrels round boulder heaps,
    crates strewn between, rocks and silos standing about."""
    for centre in ((-9, -9), (9, -9), (-9, 9), (9, 9), (0, 0)):
        f.put("Rock", *centre)
        f.ring(("Boulder", "Tank", "Box"), centre, 3.6, 7)
        f.ring(("Ball", "Barrel", "Crate"), centre, 5.4, 22)
    f.scatter(SMALL, 90, (0, 0), 16)
    f.scatter(MEDIUM, 20, (0, 0), 15)
    f.scatter(LARGE, 10, (0, 0), 15)
    f.scatter(SMALL, 45, (0, -10), 6)

LEVELS = {
    1: {"plate": 30, "start": (0, 0), "layout": layout_yard, "enemies": 40, "ground": "Ground", "seed": 1001},
    2: {"plate": 34, "start": (0, 0), "layout": layout_depot, "enemies": 55, "ground": "GroundDepot", "seed": 1002},
    3: {"plate": 36, "start": (0, 0), "layout": layout_quarry, "enemies": 62, "ground": "GroundQuarry", "seed": 1003},
}

def playfield(n, rnd, item_count=None):
    level_data = LEVELS[n]
    plate, start = level_data["plate"], level_data["start"]
    f = Field(rnd, plate, start)
    if item_count is None:
        level_data["layout"](f)
        items = f.items()
    else:
        items = [item(i, kind, x, z, rnd.randint(0, 359), lift) for i, (kind, x, z, lift) in enumerate(f.grid(item_count))]
    # Wherever the hole is on the plate, the trigger spans all of it: the hole
    # may have moved on by the time a slow item drops out of the opening, and
    # only the opening lets anything under the plate.
    swallow = 2 * plate + 2 * SWALLOW_MARGIN
    lo, hi = size_curve()
    half = plate / 2
    kerb = lambda id, x, z, w, d, out: wall(id, "Kerb", [x, 0.25, z], [w, 0.5, d], out)
    return obj("collect", "CollectPhase", children=[
        obj("apron", "Apron", position=[0, -0.05, 8], scale=[8, 1, 9], components=mesh("Plane", "Apron")),
        obj("ground", "Ground", layer=7, position=[0, 0, 0], components=[
            {"class": "MeshFilter"},
            {"class": "GroundPlateMesh", "size": plate, "openingRadius": RIM_RADIUS, "rings": 1, "segments": 48},
            {"class": "Renderer", "material": "Materials/" + level_data["ground"]},
            {"class": "MeshCollider", "id": "groundCollider"}]),
        obj("plateKerbs", "PlateKerbs", children=[
            kerb("plateKerbLeft", -half + 0.2, 0, 0.4, plate, (-1, 0)), kerb("plateKerbRight", half - 0.2, 0, 0.4, plate, (1, 0)),
            kerb("plateKerbNear", 0, -half + 0.2, plate - 0.8, 0.4, (0, -1)),
            kerb("plateKerbFar", 0, half - 0.2, plate - 0.8, 0.4, (0, 1))]),
        obj("hole", "Hole", tag="Player", position=[start[0], 0, start[1]], components=[
            {"class": "HoleMovement", "speedMultiplier": 1, "upgradeSetup": "Upgrades/HoleSpeedUpgrade", "joystick": "joystick"},
            {"class": "HoleManager", "meshFilter": "ground", "meshCollider": "groundCollider", "standardDistance": 1.05},
            {"class": "GravitySource", "power": 12, "gravityDirection": -3,
             "capsuleRadius": INITIAL_GRAVITY_RADIUS + lo, "capsuleHeight": 2,
             "forceMode": "Force", "layerMask": 64},
            {"class": "HoleLevel",
             "expRequirement": {"min": EXP_MIN, "max": EXP_MAX, "curve": EXP_CURVE},
             "maxLevel": MAX_LEVEL, "initialHoleSize": INITIAL_HOLE_SIZE, "holeSizeGain": HOLE_SIZE_GAIN,
             "holeSizeIncreasedParticle": "sizeParticle",
             "initialGravityRadius": INITIAL_GRAVITY_RADIUS, "zoomOutOnUpgrade": [0, 3, -1.5], "itemCollider": "swallowTrigger",
             "pushDownColliderOnYAxisEachUpgrade": -0.1, "holeCap": "cap", "levelProgressMaterial": "Hole/HoleProgress",
             "levelUpFloatingText": "HoleLevelUpText", "floatingTextYOffset": 2.5, "followCamera": "holeCamera",
             "holeSizeUpgradeSetup": "Upgrades/HoleSizeUpgrade", "holeSpeedUpgradeSetup": "Upgrades/HoleSpeedUpgrade",
             "collectTimeUpgradeSetup": "Upgrades/CollectPhaseTimeUpgrade"}],
            children=[
                obj("cap", "Cap", children=[
                    obj("disc", "Disc", position=[0, 0.01, 0], scale=[2.1, 0.005, 2.1],
                        components=[{"class": "MeshFilter", "mesh": "Cylinder"}, {"class": "Renderer", "material": "Hole/HoleCap"}]),
                    # The progress towards the next hole level, drawn from the shared material's "_Progress".
                    obj("progressRing", "ProgressRing", position=[0, 0.006, 0], scale=[2.4, 0.004, 2.4],
                        components=[{"class": "MeshFilter", "mesh": "Cylinder"}, {"class": "Renderer", "material": "Hole/HoleProgress"}])]),
                obj("swallower", "Swallower", position=[0, -SWALLOW_DEPTH, 0], components=[
                    {"class": "BoxCollider", "id": "swallowTrigger", "isTrigger": True,
                     "size": [round(swallow, 2), SWALLOW_HEIGHT, round(swallow, 2)]},
                    {"class": "ItemSwallower", "_collider": "swallowTrigger", "expFloatingText": "HoleExpText",
                     "floatingTextYOffset": 3.5, "feedbackPlayer": "feedback"},
                    {"class": "FeedbackPlayer", "id": "feedback",
                     "feedbacks": [{"class": "CameraShakeFeedback", "amplitude": 0.05, "duration": 0.12}]}]),
                obj("sizeParticle", "SizeParticle", position=[0, 0.2, 0], components=[
                    {"class": "ParticleEffect", "playOnCreate": False, "duration": 0.6, "color": [1, 0.9, 0.4],
                     "count": 24, "size": 0.15, "speed": 3}]),
            ]),
        obj("props", "Props", children=items),
        obj("holeCamera", "HoleCamera", position=[start[0], 18, start[1] - 12], rotation=[55, 0, 0],
            components=[{"class": "FollowCamera", "priority": 10, "fieldOfView": 60, "target": "hole",
                         "offset": [0, 18, -12], "lookAtTarget": True}]),
    ])

def level(n, seed, item_count=None, soldiers_per_side=None):
    """One level scene; `item_count` and `soldiers_per_side` scale it for benchmarks
    (items on a grid over the plate, both armies placed on their grounds)."""
    rnd = random.Random(seed)
    collect = playfield(n, rnd, item_count)
    enemy_counts = split_army(LEVELS[n]["enemies"] if soldiers_per_side is None else soldiers_per_side)
    attack = arena(enemy_counts, split_army(soldiers_per_side) if soldiers_per_side else None, rnd)
    start = LEVELS[n]["start"]
    camera = obj("camera", "Main Camera", tag="MainCamera", position=[start[0], 18, start[1] - 12], rotation=[55, 0, 0],
                 components=[{"class": "Camera", "fieldOfView": 60, "nearClip": 0.3, "farClip": 300, "blendTime": 0.8}])
    managers = obj("phases", "PhaseManagers", components=[
        {"class": "CollectPhaseManager", "collectPhaseParent": "collect"},
        {"class": "AttackPhaseManager", "attackPhaseParent": "attack"},
        {"class": "SceneCameraManager", "holeCamera": "holeCamera", "attackPhaseCameras": ["attackCamera", "attackCamera2"],
         "useCameraButton": False},
        {"class": "SoldierBag"},
        # Ground (7) for the own ground, Default (0) for placed soldiers' draw colliders: a spot
        # taken is refused.
        {"class": "SoldierCreator", "layerMask": 129, "yOffset": 0, "sphereCastRadius": 0.3},
        {"class": "BattleArena"}])
    menu = obj("menu", "MainMenu", components=[rect((0, 0), (1, 1))], children=[
        obj("levelTitle", "LevelTitle", components=[rect((0, 1), (1, 1), (0, -170), (0, 90), (0.5, 1)),
                                                   label("<b>LEVEL 1</b>", 64),
                                                   {"class": "PlayerLevelView", "levelText": "levelTitle",
                                                    "format": "<b>LEVEL {0}</b>"}]),
        obj("tap", "TapToPlay", components=[
            rect((0.5, 0.5), (0.5, 0.5), (0, -60), (440, 140)),
            {"class": "Image", "color": "#ffffff33", "raycastTarget": False},
            {"class": "Button", "interactable": True},
            {"class": "TapToPlayButton", "button": "tap"}],
            children=[obj("tapText", "Text", components=[rect((0, 0), (1, 1)), label("TAP TO PLAY", 54)])]),
        obj("upgrades", "Upgrades", components=[rect((0, 0), (1, 0), (0, 0), (0, 380), (0.5, 0))], children=[
            upgrade("speed", "Speed", "HoleSpeedUpgrade", "HoleSpeedEffect", 0.04, 0.32, "#2e86deff"),
            upgrade("size", "Size", "HoleSizeUpgrade", "HoleSizeEffect", 0.36, 0.64, "#10ac84ff"),
            upgrade("time", "Time", "CollectPhaseTimeUpgrade", "CollectPhaseTimeEffect", 0.68, 0.96, "#ee5253ff"),
        ]),
    ])
    def panel(id, name, color, extra_components=(), children=()):
        return obj(id, name, components=[rect((0, 0), (1, 1)),
                                         {"class": "View", "startHidden": True, "showTransition": "Fade",
                                          "hideTransition": "Fade", "showDuration": 0.3, "hideDuration": 0.3},
                                         {"class": "Image", "color": color, "raycastTarget": False}] + list(extra_components),
                   children=list(children))

    def big_button(id, name, text, color, component, view, y, size=(440, 130), x=0, anchor=(0.5, 0)):
        return obj(id, name, components=[rect(anchor, anchor, (x, y), size, (0.5, 0)),
                                         {"class": "Image", "color": color, "raycastTarget": False},
                                         {"class": "Button", "interactable": True},
                                         {"class": component, "view": view, "button": id}],
                   children=[obj(id + "Text", "Text", components=[rect((0, 0), (1, 1)), label(text, 50)])])

    transition = obj("transition", "Transition", components=[
        rect((0, 0), (1, 1)),
        {"class": "View", "startHidden": True, "showTransition": "Fade", "hideTransition": "Fade",
         "showDuration": 0.3, "hideDuration": 0.3, "autoHide": True, "autoHideDelay": 1.5},
        {"class": "Image", "color": "#000000aa", "raycastTarget": False},
        {"class": "TransitionView"}],
        children=[obj("transitionText", "Text", components=[rect((0, 0.5), (1, 0.5), (0, 0), (0, 120)),
                                                             label("<b>TIME'S UP!</b>", 72)])])
    def soldier_button(kind, x, color):
        # One per kind of the soldier-kind table; it hides itself when none of its kind was collected.
        p = "soldierButton" + kind
        return obj(p, kind + "Button", components=[
            # Along the bottom, below the player's ground: the enemy's ground stays in view.
            rect((0.5, 0), (0.5, 0), (x, 24), (200, 150), (0.5, 0)),
            {"class": "Image", "color": color, "raycastTarget": False},
            {"class": "Button", "interactable": True},
            {"class": "SoldierButton", "Id": "Soldiers/" + kind, "button": p, "soldierCountText": p + "Count"}],
            children=[
                obj(p + "Title", "Title", components=[rect((0, 1), (1, 1), (0, -10), (0, 40), (0.5, 1)),
                                                     label(kind.upper(), 28)]),
                obj(p + "Count", "Count", components=[rect((0, 0), (1, 0), (0, 12), (0, 64), (0.5, 0)),
                                                     label("0", 52)]),
            ])
    soldier_buttons = [soldier_button("Melee", -230, "#2e86deff"), soldier_button("Archer", 0, "#10ac84ff"),
                       soldier_button("Bomber", 230, "#ee5253ff")]
    drawing = obj("drawing", "DrawingScreen", components=[
        rect((0, 0), (1, 1)),
        {"class": "View", "startHidden": True, "showTransition": "SlideUp", "hideTransition": "SlideDown",
         "showDuration": 0.25, "hideDuration": 0.2},
        {"class": "SoldiersViewManager", "view": "drawing"}],
        children=[
            obj("drawingHint", "Hint", components=[rect((0, 0), (1, 0), (0, 300), (0, 50), (0.5, 0)),
                                                   label("Pick a soldier, tap your ground", 34)]),
            # Usable once the first soldier stands on the field.
            big_button("startBattle", "StartBattle", "FIGHT!", "#10ac84ff", "StartBattleButton", "drawing", 196,
                       (300, 96)),
        ] + soldier_buttons)
    win = panel("win", "WinScreen", "#00000088", children=[
        obj("winTitle", "Title", components=[rect((0, 0.5), (1, 0.5), (0, 160), (0, 120)), label("<b>VICTORY!</b>", 80, "#ffe066ff")]),
        big_button("nextLevel", "NextLevel", "NEXT LEVEL", "#2e86deff", "NextLevelButton", "win", 260),
    ])
    lose = panel("lose", "LoseScreen", "#00000088", children=[
        obj("loseTitle", "Title", components=[rect((0, 0.5), (1, 0.5), (0, 160), (0, 120)), label("<b>DEFEAT</b>", 80, "#ff6b6bff")]),
        big_button("retry", "Retry", "RETRY", "#ee5253ff", "RetryButton", "lose", 260),
    ])
    # The collect phase's share of items under the timer; from the attack on, the
    # player's level, the next one and the level-progress bar under the money
    # and the timer (which shows again once the battle is over).
    progress = obj("progress", "Progress", components=[
        rect((0, 0), (1, 1)),
        {"class": "ProgressView", "collectPhaseProgressBar": "collectBarFill", "collectPhaseProgressBarText": "collectBarText",
         "collectPhaseView": "collectBar", "pourPhaseProgressBar": "levelBarFill", "pourPhaseProgressBarText": "levelBarText",
         "pourPhaseView": "levelBar", "truckPathDuration": 1.5, "currentLevelText": "levelCurrentText",
         "nextLevelText": "levelNextText"}],
        children=[
            obj("collectBar", "CollectProgress", components=[
                rect((0.5, 1), (0.5, 1), (0, -124), (420, 44), (0.5, 1)),
                {"class": "View", "startHidden": True, "showTransition": "Fade", "hideTransition": "Fade",
                 "showDuration": 0.2, "hideDuration": 0.2},
                {"class": "Image", "color": "#00000066", "raycastTarget": False}],
                children=[
                    obj("collectBarFill", "Fill", components=[rect((0, 0), (1, 1), (0, 0), (-8, -8)),
                        {"class": "Image", "color": "#7ee0a0ff", "fillMethod": "Horizontal", "fillAmount": 0,
                         "raycastTarget": False}]),
                    obj("collectBarText", "Text", components=[rect((0, 0), (1, 1)), label("0%", 30)]),
                ]),
            obj("levelBar", "LevelProgress", components=[
                rect((0.5, 1), (0.5, 1), (0, -116), (440, 84), (0.5, 1)),
                {"class": "View", "startHidden": True, "showTransition": "Fade", "hideTransition": "Fade",
                 "showDuration": 0.2, "hideDuration": 0.2}],
                children=[
                    obj("levelCurrent", "Current", components=[rect((0, 0.5), (0, 0.5), (42, 0), (84, 84)),
                        {"class": "Image", "color": "#2e86deff", "raycastTarget": False}],
                        children=[obj("levelCurrentText", "Text", components=[rect((0, 0), (1, 1)), label("1", 40)])]),
                    obj("levelTrack", "Track", components=[rect((0, 0.5), (1, 0.5), (0, 0), (-200, 30)),
                        {"class": "Image", "color": "#00000066", "raycastTarget": False}],
                        children=[
                            obj("levelBarFill", "Fill", components=[rect((0, 0), (1, 1)),
                                {"class": "Image", "color": "#ffe066ff", "fillMethod": "Horizontal", "fillAmount": 0,
                                 "raycastTarget": False}]),
                            obj("levelBarText", "Text", components=[rect((0, 0), (1, 1)), label("0/0", 24)]),
                        ]),
                    obj("levelNext", "Next", components=[rect((1, 0.5), (1, 0.5), (-42, 0), (84, 84)),
                        {"class": "Image", "color": "#10ac84ff", "raycastTarget": False}],
                        children=[obj("levelNextText", "Text", components=[rect((0, 0), (1, 1)), label("2", 40)])]),
                ]),
        ])
    hud = obj("hud", "HUD", components=[rect((0, 0), (1, 1))], children=[
        obj("money", "Money", components=[
            rect((1, 1), (1, 1), (-20, -24), (196, 68), (1, 1)),
            {"class": "Image", "color": "#00000066", "raycastTarget": False},
            {"class": "MoneyView", "moneyText": "moneyText"}],
            children=[
                obj("coin", "Coin", components=[rect((0, 0.5), (0, 0.5), (36, 0), (46, 46)),
                                                {"class": "Image", "sprite": "UI/Coin", "raycastTarget": False}]),
                obj("moneyText", "Text", components=[rect((0, 0), (1, 1), (26, 0), (-60, 0)), label("0", 38, "#ffe066ff")]),
            ]),
        # The box, the number and the bar are one object: the timer's label, hidden
        # through the attack.
        obj("timerText", "Timer", components=[
            rect((0.5, 1), (0.5, 1), (0, -24), (220, 84), (0.5, 1)),
            {"class": "Image", "color": "#00000066", "raycastTarget": False},
            label("20.0", 46),
            {"class": "TimerView", "timer": "timerText", "filler": "timerFill", "tweenAnimation": "timerText",
             "upgradeSetup": "Upgrades/CollectPhaseTimeUpgrade"},
            {"class": "TweenPlayer", "property": "Scale", "from": 1, "to": 1.15, "duration": 0.25, "loops": -1,
             "loopMode": "Yoyo", "playOnStart": False}],
            children=[
                obj("timerFill", "Fill", components=[rect((0, 0), (1, 0), (0, 0), (0, 10), (0.5, 0)),
                                                     {"class": "Image", "color": "#ffe066ff", "fillMethod": "Horizontal",
                                                      "raycastTarget": False}]),
            ]),
        # Floating: the base appears wherever a finger goes down outside the other controls.
        obj("joystick", "Joystick", active=False, components=[rect((0, 0), (1, 1)),
                                                              {"class": "Joystick", "radius": 110, "floating": True}]),
        obj("tutorial", "Tutorial", components=[rect((0, 0), (1, 1)), {"class": "TutorialFinger", "frame": "tutorialHint"}],
            children=[obj("tutorialHint", "TutorialHint", active=False,
                          components=[rect((0.5, 0.3), (0.5, 0.3), (0, 0), (520, 100)),
                                      label("Drag anywhere to steer the hole", 38, "#ffffffdd")])]),
        progress,
    ])
    canvas = obj("canvas", "Canvas", layer=5, components=[{"class": "Canvas"}, {"class": "MainMenuView", "mainMenu": "menu"}],
                 children=[hud, menu, drawing, transition, win, lose])
    return {"objects": [camera, collect, attack, managers, canvas]}

def main():
    ap = argparse.ArgumentParser(description="Writes the level scenes. Without options: the shipped "
                                 "Level01..03 into assets/scenes.")
    ap.add_argument("--items", type=int, help="items per level, on a grid over the plate (benchmarks)")
    ap.add_argument("--soldiers-per-side", type=int,
                    help="soldiers on each side, both armies placed on their grounds (benchmarks)")
    ap.add_argument("--out", help="folder to write into (default: assets/scenes)")
    ap.add_argument("--levels", default="1,2,3", help="which levels, e.g. 1 or 1,3 (default 1,2,3)")
    args = ap.parse_args()
    for value, flag in ((args.items, "--items"), (args.soldiers_per_side, "--soldiers-per-side")):
        if value is not None and value < 0:
            ap.error(f"{flag} must be 0 or more, not {value}")
    try:
        levels = [int(v) for v in args.levels.split(",")]
    except ValueError:
        ap.error(f"--levels takes level numbers separated by commas, not '{args.levels}'")
    if any(n not in LEVELS for n in levels):
        ap.error(f"--levels: the levels are 1, 2 and 3, not '{args.levels}'")
    out = args.out or os.path.join(HERE, "scenes")
    os.makedirs(out, exist_ok=True)
    for n in levels:
        scene = level(n, LEVELS[n]["seed"], args.items, args.soldiers_per_side)
        with open(os.path.join(out, f"Level0{n}.json"), "w") as f:
            json.dump(scene, f, indent=1)
            f.write("\n")
        props = next(o for o in scene["objects"][1]["children"] if o["id"] == "props")["children"]
        print(f"Level0{n}: {len(props)} items")

if __name__ == "__main__":
    main()
