#!/usr/bin/env python3
# Writes scenes/Level01.json .. Level03.json: the three level scenes share one
# layout (menu, HUD, screens, hole playfield, items, battle arena) and differ
# in their level number and the scatter of items. Edit here, run, commit the
# JSON: the JSON is what the game reads.
import json, os, random

HERE = os.path.dirname(os.path.abspath(__file__))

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

def embed(template, prefix, position):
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
    tree["rotation"] = [0, 180, 0]
    for c in tree.get("components", []):
        if "isEnemy" in c: c["isEnemy"] = True
    return tree

def enemies(n, rnd):
    army = []
    kinds = ["SoldierMelee", "SoldierArcher", "SoldierMelee", "SoldierBomber", "SoldierArcher"][: 2 + n]
    for i, kind in enumerate(kinds):
        x = -6 + i * (12 / max(1, len(kinds) - 1))
        army.append(embed(kind, f"enemy{i}_", [round(x, 2), 0.02, round(48 + rnd.uniform(-1.5, 1.5), 2)]))
    return army

def level(n, seed):
    rnd = random.Random(seed)
    props = []
    kinds = [("Cube", "Crate", 0.7), ("Cylinder", "Barrel", 0.5), ("Sphere", "Tree", 0.9)]
    soldier_of = {"Crate": "Melee", "Barrel": "Archer", "Tree": "Bomber"}
    HOLE = (0.0, 0.0)
    i = 0
    while len(props) < 14:
        mesh_name, mat, s = kinds[len(props) % 3]
        x = round(rnd.uniform(-11, 11), 2); z = round(rnd.uniform(-8, 14), 2)
        i += 1
        if (x - HOLE[0]) ** 2 + (z - HOLE[1]) ** 2 < 5.0 ** 2:
            continue  # out of the pull's reach at the start
        y = s / 2 if mesh_name != "Cylinder" else s
        pid = f"prop{len(props)}"
        if mesh_name == "Cube":
            collider = {"class": "BoxCollider", "size": [1, 1, 1]}
        elif mesh_name == "Sphere":
            collider = {"class": "SphereCollider", "radius": 0.5}
        else:
            collider = {"class": "CapsuleCollider", "radius": 0.5, "height": 2, "direction": 1}
        props.append(obj(pid, f"{mat}{len(props):02d}", tag="Soldier", position=[x, y, z],
                         rotation=[0, rnd.randint(0, 359), 0], scale=[s, s, s], layer=6,
                         components=mesh(mesh_name, mat) + [
                             {"class": "Rigidbody", "mass": round(s, 2)}, collider,
                             {"class": "CollectableItem", "expWorth": 1, "moneyWorth": 5, "weight": round(s, 2)},
                             {"class": "DestroyIfNotCollected", "collectableItem": pid}],
                         children=[obj(pid + "Kind", "SoldierKind", active=False, components=[
                             {"class": "Soldier", "Setup": f"Soldiers/{soldier_of[mat]}Setup",
                              "Id": f"Soldiers/{soldier_of[mat]}"}])]))
    ground_color = ["Ground", "Ground", "Ground"][n - 1]
    collect = obj("collect", "CollectPhase", children=[
        obj("apron", "Apron", position=[0, -0.05, 8], scale=[6, 1, 7], components=mesh("Plane", ground_color)),
        obj("ground", "Ground", layer=7, position=[0, 0, 0], components=[
            {"class": "MeshFilter"},
            {"class": "GroundPlateMesh", "size": 30, "openingRadius": 1, "rings": 1, "segments": 40},
            {"class": "Renderer", "material": "Materials/" + ground_color},
            {"class": "MeshCollider", "id": "groundCollider"}]),
        obj("path", "Path", position=[0, 0.005, 8], scale=[0.4, 1, 5], components=mesh("Plane", "Path")),
        obj("hole", "Hole", tag="Player", position=[0, 0, 0], components=[
            {"class": "HoleMovement", "speedMultiplier": 1, "upgradeSetup": "Upgrades/HoleSpeedUpgrade", "joystick": "joystick"},
            {"class": "HoleManager", "meshFilter": "ground", "meshCollider": "groundCollider", "standardDistance": 1.05},
            {"class": "GravitySource", "power": 12, "gravityDirection": -3, "capsuleRadius": 1.6, "capsuleHeight": 2,
             "forceMode": "Force", "layerMask": 64},
            {"class": "HoleLevel",
             "expRequirement": {"min": 4, "max": 120, "curve": [[0, 0, 1, 1], [1, 1, 1, 1]]},
             "maxLevel": 8, "initialHoleSize": 1, "holeSizeGain": 0.15, "holeSizeIncreasedParticle": "sizeParticle",
             "initialGravityRadius": 1.6, "zoomOutOnUpgrade": [0, 3, -1.5], "itemCollider": "swallowTrigger",
             "pushDownColliderOnYAxisEachUpgrade": -0.1, "holeCap": "cap", "levelProgressMaterial": "Hole/HoleProgress",
             "levelUpFloatingText": "HoleLevelUpText", "floatingTextYOffset": 2.5, "followCamera": "holeCamera",
             "holeSizeUpgradeSetup": "Upgrades/HoleSizeUpgrade", "holeSpeedUpgradeSetup": "Upgrades/HoleSpeedUpgrade",
             "collectTimeUpgradeSetup": "Upgrades/CollectPhaseTimeUpgrade"}],
            children=[
                obj("cap", "Cap", children=[
                    obj("disc", "Disc", position=[0, 0.01, 0], scale=[2.1, 0.005, 2.1],
                        components=[{"class": "MeshFilter", "mesh": "Cylinder"}, {"class": "Renderer", "material": "Hole/HoleCap"}])]),
                obj("swallower", "Swallower", position=[0, -2.5, 0], components=[
                    {"class": "BoxCollider", "id": "swallowTrigger", "isTrigger": True, "size": [3, 1, 3]},
                    {"class": "ItemSwallower", "_collider": "swallowTrigger", "expFloatingText": "HoleExpText",
                     "floatingTextYOffset": 3, "feedbackPlayer": "feedback"},
                    {"class": "FeedbackPlayer", "id": "feedback",
                     "feedbacks": [{"class": "CameraShakeFeedback", "amplitude": 0.05, "duration": 0.12}]}]),
                obj("sizeParticle", "SizeParticle", position=[0, 0.2, 0], components=[
                    {"class": "ParticleEffect", "playOnCreate": False, "duration": 0.6, "color": [1, 0.9, 0.4],
                     "count": 24, "size": 0.15, "speed": 3}]),
            ]),
        obj("props", "Props", children=props),
        obj("holeCamera", "HoleCamera", position=[0, 20, -12], rotation=[55, 0, 0],
            components=[{"class": "FollowCamera", "priority": 10, "fieldOfView": 60, "target": "hole",
                         "offset": [0, 18, -12], "lookAtTarget": True}]),
    ])
    attack = obj("attack", "AttackPhase", active=False, children=[
        obj("arena", "Arena", layer=7, position=[0, 0, 40], scale=[2.2, 1, 3.2],
            components=mesh("Plane", "Arena") + [{"class": "BoxCollider", "size": [10, 0.2, 10], "center": [0, -0.1, 0]}]),
        obj("playerGround", "PlayerGround", tag="Territory", layer=7, position=[0, 0.02, 31], scale=[2, 1, 1.2],
            components=mesh("Plane", "PlayerGround") + [
                {"class": "BoxCollider", "size": [10, 0.2, 10], "center": [0, -0.1, 0]},
                {"class": "Territory", "isEnemy": False}]),
        obj("enemyGround", "EnemyGround", tag="Territory", layer=7, position=[0, 0.02, 49], scale=[2, 1, 1.2],
            components=mesh("Plane", "EnemyGround") + [
                {"class": "BoxCollider", "size": [10, 0.2, 10], "center": [0, -0.1, 0]},
                {"class": "Territory", "isEnemy": True}]),
        obj("enemies", "Enemies", children=enemies(n, rnd)),
        obj("attackCamera", "AttackCamera", position=[0, 26, 18], rotation=[50, 0, 0],
            components=[{"class": "VirtualCamera", "priority": 10, "fieldOfView": 55}]),
        obj("attackCamera2", "AttackCameraSide", position=[-24, 18, 40], rotation=[35, 90, 0],
            components=[{"class": "VirtualCamera", "priority": 10, "fieldOfView": 55}]),
    ])
    camera = obj("camera", "Main Camera", tag="MainCamera", position=[0, 20, -12], rotation=[55, 0, 0],
                 components=[{"class": "Camera", "fieldOfView": 60, "nearClip": 0.3, "farClip": 300, "blendTime": 0.8}])
    managers = obj("phases", "PhaseManagers", components=[
        {"class": "CollectPhaseManager", "collectPhaseParent": "collect"},
        {"class": "AttackPhaseManager", "attackPhaseParent": "attack"},
        {"class": "SceneCameraManager", "holeCamera": "holeCamera", "attackPhaseCameras": ["attackCamera", "attackCamera2"],
         "useCameraButton": False},
        {"class": "SoldierBag"},
        {"class": "SoldierCreator", "layerMask": 128, "yOffset": 0, "sphereCastRadius": 0.3},
        {"class": "BattleArena"}])
    menu = obj("menu", "MainMenu", components=[rect((0, 0), (1, 1))], children=[
        obj("levelTitle", "LevelTitle", components=[rect((0, 1), (1, 1), (0, -140), (0, 90), (0.5, 1)),
                                                   label(f"<b>LEVEL {n}</b>", 64)]),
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

    def big_button(id, name, text, color, component, view, y):
        return obj(id, name, components=[rect((0.5, 0), (0.5, 0), (0, y), (440, 130), (0.5, 0)),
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
            # Along the top: the battle camera shows the player's ground on the lower half.
            rect((0.5, 1), (0.5, 1), (x, -240), (200, 170), (0.5, 1)),
            {"class": "Image", "color": color, "raycastTarget": False},
            {"class": "Button", "interactable": True},
            {"class": "SoldierButton", "Id": "Soldiers/" + kind, "button": p, "soldierCountText": p + "Count"}],
            children=[
                obj(p + "Title", "Title", components=[rect((0, 1), (1, 1), (0, -12), (0, 44), (0.5, 1)),
                                                     label(kind.upper(), 30)]),
                obj(p + "Count", "Count", components=[rect((0, 0), (1, 0), (0, 16), (0, 70), (0.5, 0)),
                                                     label("0", 56)]),
            ])
    soldier_buttons = [soldier_button("Melee", -230, "#2e86deff"), soldier_button("Archer", 0, "#10ac84ff"),
                       soldier_button("Bomber", 230, "#ee5253ff")]
    drawing = obj("drawing", "DrawingScreen", components=[
        rect((0, 0), (1, 1)),
        {"class": "View", "startHidden": True, "showTransition": "SlideUp", "hideTransition": "SlideDown",
         "showDuration": 0.25, "hideDuration": 0.2},
        {"class": "SoldiersViewManager", "view": "drawing"}],
        children=[
            obj("drawingHint", "Hint", components=[rect((0, 1), (1, 1), (0, -140), (0, 80), (0.5, 1)),
                                                   label("Place your soldiers", 44)]),
            big_button("startAttack", "StartAttack", "FIGHT!", "#10ac84ff", "StartAttackButton", "drawing", 110),
        ] + soldier_buttons)
    win = panel("win", "WinScreen", "#00000088", children=[
        obj("winTitle", "Title", components=[rect((0, 0.5), (1, 0.5), (0, 160), (0, 120)), label("<b>VICTORY!</b>", 80, "#ffe066ff")]),
        big_button("nextLevel", "NextLevel", "NEXT LEVEL", "#2e86deff", "NextLevelButton", "win", 260),
    ])
    lose = panel("lose", "LoseScreen", "#00000088", children=[
        obj("loseTitle", "Title", components=[rect((0, 0.5), (1, 0.5), (0, 160), (0, 120)), label("<b>DEFEAT</b>", 80, "#ff6b6bff")]),
        big_button("retry", "Retry", "RETRY", "#ee5253ff", "RetryButton", "lose", 260),
    ])
    hud = obj("hud", "HUD", components=[rect((0, 0), (1, 1))], children=[
        obj("money", "Money", components=[
            rect((1, 1), (1, 1), (-24, -24), (230, 72), (1, 1)),
            {"class": "Image", "color": "#00000066", "raycastTarget": False},
            {"class": "MoneyView", "moneyText": "moneyText"}],
            children=[
                obj("coin", "Coin", components=[rect((0, 0.5), (0, 0.5), (40, 0), (48, 48)),
                                                {"class": "Image", "sprite": "UI/Coin", "raycastTarget": False}]),
                obj("moneyText", "Text", components=[rect((0, 0), (1, 1), (30, 0), (-60, 0)), label("0", 40, "#ffe066ff")]),
            ]),
        obj("timer", "Timer", components=[
            rect((0.5, 1), (0.5, 1), (0, -40), (300, 90), (0.5, 1)),
            {"class": "Image", "color": "#00000066", "raycastTarget": False},
            {"class": "TimerView", "timer": "timerText", "filler": "timerFill", "tweenAnimation": "timer",
             "upgradeSetup": "Upgrades/CollectPhaseTimeUpgrade"},
            {"class": "TweenPlayer", "property": "Scale", "from": 1, "to": 1.15, "duration": 0.25, "loops": -1,
             "loopMode": "Yoyo", "playOnStart": False}],
            children=[
                obj("timerFill", "Fill", components=[rect((0, 0), (1, 0), (0, 0), (0, 10), (0.5, 0)),
                                                     {"class": "Image", "color": "#ffe066ff", "fillMethod": "Horizontal",
                                                      "raycastTarget": False}]),
                obj("timerText", "Text", components=[rect((0, 0), (1, 1)), label("20.0", 48)]),
            ]),
        # Floating: the base appears wherever a finger goes down outside the other controls.
        obj("joystick", "Joystick", active=False, components=[rect((0, 0), (1, 1)),
                                                              {"class": "Joystick", "radius": 110, "floating": True}]),
        obj("tutorial", "Tutorial", components=[rect((0, 0), (1, 1)), {"class": "TutorialFinger", "frame": "tutorialHint"}],
            children=[obj("tutorialHint", "TutorialHint", active=False,
                          components=[rect((0.5, 0.3), (0.5, 0.3), (0, 0), (520, 100)),
                                      label("Drag anywhere to steer the hole", 38, "#ffffffdd")])]),
    ])
    canvas = obj("canvas", "Canvas", layer=5, components=[{"class": "Canvas"}, {"class": "MainMenuView", "mainMenu": "menu"}],
                 children=[hud, menu, drawing, transition, win, lose])
    return {"objects": [camera, collect, attack, managers, canvas]}

for n in (1, 2, 3):
    with open(os.path.join(HERE, "scenes", f"Level0{n}.json"), "w") as f:
        json.dump(level(n, 1000 + n), f, indent=1)
        f.write("\n")
