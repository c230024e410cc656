#!/usr/bin/env python3
"""Writes the menu scenes (Title, MainMenu, VehicleSelection, LevelSelection) and the UI prefabs
they and the gameplay scene share (the settings panel, the radar) as scene files under
assets/. Layouts are in canvas pixels of a 1920 x 1080 reference screen.

    tools/menu_scenes.py          # rewrites the files
    tools/menu_scenes.py --check  # fails when a file differs from what this script writes
"""
import json
import pathlib
import sys

ROOT = pathlib.Path(__file__).resolve().parent.parent / "assets"

# Colours of the game's palette (game/art/palette.h).
PANEL = [0.05, 0.09, 0.16, 0.92]
SOLID_PANEL = [0.05, 0.09, 0.16, 1]
SHADOW = [0.0, 0.05, 0.12, 0.55]
BACKDROP = [0.0, 0.02, 0.05, 0.7]
TEXT = [0.96, 0.97, 0.98, 1]
DARK_TEXT = [0.05, 0.09, 0.16, 1]
BLUE = [0.0, 0.40, 0.66, 1]
SKY = [0.45, 0.78, 0.96, 1]
GOLD = [0.93, 0.66, 0.05, 1]
RED = [0.70, 0.30, 0.0, 1]
GREY = [0.28, 0.30, 0.33, 1]
BAR_BACK = [0.0, 0.0, 0.0, 0.45]
BOLD = "DejaVuSans-Bold"



def level_count():
    """The number of levels the gameplay scene's LevelManager lists: one button each."""
    scene = json.loads((ROOT / "scenes/Gameplay.json").read_text())
    todo = list(scene["objects"])
    while todo:
        o = todo.pop()
        for c in o.get("components", []):
            if c.get("type") == "LevelManager":
                return len(c["fields"]["Levels"])
        todo.extend(o.get("children", []))
    raise SystemExit("menu_scenes: the gameplay scene has no LevelManager")


LEVEL_COUNT = level_count()
VEHICLES = [
    # name, kit hull, price, speed, armour, guns (0 to 1), display scale
    ("Sea Hawk", "Patrol", 0, 0.95, 0.30, 0.25, 0.7),
    ("Storm Petrel", "Frigate", 100, 0.80, 0.50, 0.50, 0.55),
    ("Iron Tide", "Destroyer", 300, 0.65, 0.70, 0.75, 0.46),
    ("Leviathan", "Battleship", 600, 0.45, 0.95, 1.00, 0.38),
]
DAY_REWARDS = [100, 150, 200, 250, 300, 400, 500]


def rect(anchor=(0.5, 0.5), pos=(0, 0), size=(100, 100), anchor_max=None, pivot=(0.5, 0.5)):
    return {"type": "UIRect", "fields": {
        "anchorMin": list(anchor), "anchorMax": list(anchor_max or anchor), "pivot": list(pivot),
        "anchoredPosition": list(pos), "sizeDelta": list(size)}}


def stretch(inset=(0, 0), pos=(0, 0)):
    return rect((0, 0), pos, (-2 * inset[0], -2 * inset[1]), anchor_max=(1, 1))


def image(color, catches=True, **extra):
    fields = {"color": color}
    if not catches:
        fields["raycastTarget"] = False
    fields.update(extra)
    return {"type": "Image", "fields": fields}


def text(line, size, color=TEXT, align="MiddleCenter", font=None):
    fields = {"text": line, "fontSize": size, "color": color, "alignment": align,
              "raycastTarget": False}
    if font:
        fields["font"] = font
    return {"type": "Text", "fields": fields}


def obj(name, components=(), children=(), active=True, **extra):
    o = {"name": name}
    if not active:
        o["active"] = False
    o.update(extra)
    if components:
        o["components"] = list(components)
    if children:
        o["children"] = list(children)
    return o


def label(name, line, size, placement=None, color=TEXT, align="MiddleCenter", font=None):
    return obj(name, [placement or stretch(), text(line, size, color, align, font)])


def call(target, method, argument=None, component=None):
    c = {"target": target, "method": method}
    if component:
        c["component"] = component
    if isinstance(argument, bool):
        c.update({"argument": "Bool", "boolValue": argument})
    elif isinstance(argument, int):
        c.update({"argument": "Int", "intValue": argument})
    elif isinstance(argument, str):
        c.update({"argument": "String", "stringValue": argument})
    return c


def show(target, on=True):
    return call(target, "SetActive", on)


def button(name, caption, placement, calls, color=BLUE, caption_color=TEXT, size=40,
           interactable=True, active=True, click="Audio/Click:AudioSource", children=()):
    fields = {"onClick": calls}
    if not interactable:
        fields["interactable"] = False
    look = {"type": "ButtonLook"}
    if click:
        look["fields"] = {"clickSound": click}
    kids = [label("Label", caption, size, color=caption_color, font=BOLD)] if caption else []
    return obj(name, [placement, image(color), {"type": "Button", "fields": fields}, look],
               kids + list(children), active=active)


def canvas(children):
    return obj("Canvas", [
        {"type": "Canvas", "fields": {"referenceResolution": [1920, 1080], "matchWidthOrHeight": 0.5}},
        rect((0, 0), (960, 540), (1920, 1080))], children, layer="UI")


def dialog(name, panel_size, children, active=False):
    """A panel over a dim backdrop that catches every touch meant for what lies below."""
    return obj(name, [stretch(), image(BACKDROP)],
               [obj("Panel", [rect(size=panel_size), image(SOLID_PANEL)], children)], active=active)


def slider(name, placement, value=0, low=0, high=1, interactable=False, fill=SKY):
    return obj(name, [placement, image(BAR_BACK),
                      {"type": "Slider", "fields": {
                          "interactable": interactable, "minValue": low, "maxValue": high,
                          "value": value}}],
               [obj("Fill", [stretch((6, 6)), image(fill, catches=False)])])


def world_objects(camera_pos, camera_rot, music, extra=()):
    return [
        obj("Main Camera", [{"type": "Camera", "fields": {"fieldOfView": 60, "farClipPlane": 2000}},
                            {"type": "AudioListener"}],
            tag="MainCamera", transform={"position": camera_pos, "rotation": camera_rot}),
        obj("Sun", [{"type": "Light", "fields": {"type": "Directional", "intensity": 1.1}}],
            transform={"rotation": [50, -30, 0]}),
        obj("Atmosphere", [{"type": "SceneRenderSettings", "fields": {"settings": {
            "fog": True, "fogDensity": 0.004, "fogColor": [0.72, 0.82, 0.9, 1]}}}]),
        obj("Audio", children=[
            obj("Music", [{"type": "AudioSource", "fields": {
                "clip": "generated/" + music, "loop": True, "volume": 0.5,
                "ignoreListenerPause": True}}]),
            obj("Click", [{"type": "AudioSource", "fields": {
                "clip": "generated/ui_click", "playOnAwake": False, "volume": 0.6,
                "ignoreListenerPause": True}}]),
        ]),
    ] + list(extra)


def kit(name, mesh, position, rotation=(0, 0, 0), scale=None, children=()):
    t = {"position": list(position), "rotation": list(rotation)}
    if scale:
        t["scale"] = [scale] * 3
    return obj(name, [{"type": "MeshFilter"},
                      {"type": "MeshRenderer", "fields": {"materials": ["materials/vertex_colour.json"]}},
                      {"type": "KitMesh", "fields": {"mesh": mesh}}], children, transform=t)


def scene(objects):
    for o in objects:
        fix_sliders(o)
    return {"objects": objects}


def fix_sliders(node, path=""):
    """Points each slider at its own fill, by the path from the file's roots."""
    here = f"{path}/{node['name']}" if path else node["name"]
    for c in node.get("components", []):
        if c["type"] == "Slider":
            c["fields"]["fillRect"] = here + "/Fill:UIRect"
    for k in node.get("children", []):
        fix_sliders(k, here)


# ---- The title -------------------------------------------------------------------------------

def title_scene():
    root = obj("Title", [{"type": "taptoplay"}, {"type": "PlayerSettings", "fields": {
        "music": ["Audio/Music:AudioSource"]}}])
    # A searchlight on the flagship's bridge, its beam drawn as a volumetric cone.
    searchlight = obj("Searchlight", [
        {"type": "Light", "fields": {"type": "Spot", "spotAngle": 10, "range": 45,
                                     "color": [1, 0.95, 0.8, 1], "intensity": 0.6}},
        {"type": "MeshFilter"},
        {"type": "MeshRenderer", "fields": {"materials": ["materials/light_cone.json"]}},
        {"type": "VolumtericLightMesh", "fields": {"maxOpacity": 0.3}}],
        transform={"position": [1, 7.5, 2], "rotation": [6, 35, 0]})
    ships = [kit("Flagship", "Warship/Battleship/Friend", [0, 0, 0], [0, 200, 0]),
             kit("Escort", "Warship/Frigate/Friend", [-34, 0, 26], [0, 205, 0]), searchlight]
    ui = canvas([
        label("Shadow", "IRONWAKE", 150, rect((0.5, 1), (6, -206), (1400, 200)), SHADOW, font=BOLD),
        label("Name", "IRONWAKE", 150, rect((0.5, 1), (0, -200), (1400, 200)), font=BOLD),
        label("TaglineShadow", "Naval warfare on the open sea", 44, rect((0.5, 1), (3, -323), (1400, 70)), SHADOW),
        label("Tagline", "Naval warfare on the open sea", 44, rect((0.5, 1), (0, -320), (1400, 70))),
        obj("TapToPlay", [stretch(), image([0, 0, 0, 0]),
                          {"type": "Button", "fields": {"onClick": [call("Title", "tap")]}}],
            [obj("Hint", [rect((0.5, 0), (0, 170), (760, 110)), image([0.0, 0.0, 0.0, 0.4], catches=False)],
                 [label("Text", "Tap to play", 64, font=BOLD)])]),
    ])
    return scene([root] + world_objects([22, 9, -40], [8, -28, 0], "menu_theme", ships) + [ui])


# ---- The main menu ---------------------------------------------------------------------------

def settings_panel():
    """The settings panel prefab: sliders, switches and a close button, for menu and pause."""
    def row(name, caption, y, slider_name, low, high, value_name):
        return [label(name + "Label", caption, 38, rect((0.5, 1), (-295, y), (330, 70)), align="MiddleLeft"),
                slider(slider_name, rect((0.5, 1), (95, y), (400, 44)), low, low, high, True),
                label(value_name, "", 36, rect((0.5, 1), (385, y), (130, 70)), align="MiddleRight")]

    def switch(name, y):
        return button(name, "", rect((0.5, 1), (0, y), (760, 80)), [], children=[
            obj("Label", [stretch(), text("", 38, font=BOLD)])])

    panel = obj("SettingsPanel", [stretch(), image(BACKDROP), {"type": "SettingsPanel", "fields": {
        "musicSlider": "SettingsPanel/Panel/Music:Slider",
        "effectsSlider": "SettingsPanel/Panel/Effects:Slider",
        "sensitivitySlider": "SettingsPanel/Panel/Look:Slider",
        "musicValue": "SettingsPanel/Panel/MusicValue:Text",
        "effectsValue": "SettingsPanel/Panel/EffectsValue:Text",
        "sensitivityValue": "SettingsPanel/Panel/LookValue:Text",
        "muteLabel": "SettingsPanel/Panel/Mute/Label:Text",
        "handLabel": "SettingsPanel/Panel/Hand/Label:Text",
        "qualityLabel": "SettingsPanel/Panel/Quality/Label:Text"}}],
        [obj("Panel", [rect(size=(1000, 860)), image(SOLID_PANEL)],
             [label("Title", "Settings", 60, rect((0.5, 1), (0, -70), (900, 90)), font=BOLD)]
             + row("Music", "Music", -180, "Music", 0, 100, "MusicValue")
             + row("Effects", "Effects", -270, "Effects", 0, 100, "EffectsValue")
             + row("Look", "Look speed", -360, "Look", 20, 300, "LookValue")
             + [switch("Mute", -470), switch("Hand", -570), switch("Quality", -670),
                button("Close", "Close", rect((0.5, 0), (0, 70), (320, 90)), [], color=GOLD,
                       caption_color=DARK_TEXT)])], active=False)
    panel["children"][0]["children"][-4]["components"][2]["fields"]["onClick"] = [
        call("SettingsPanel", "ToggleMute", component="SettingsPanel")]
    panel["children"][0]["children"][-3]["components"][2]["fields"]["onClick"] = [
        call("SettingsPanel", "ToggleLeftHanded", component="SettingsPanel")]
    panel["children"][0]["children"][-2]["components"][2]["fields"]["onClick"] = [
        call("SettingsPanel", "NextQuality", component="SettingsPanel")]
    panel["children"][0]["children"][-1]["components"][2]["fields"]["onClick"] = [
        call("SettingsPanel", "Close", component="SettingsPanel")]
    # Inside a prefab the click sound is the scene's: the instance points at it.
    for b in panel["children"][0]["children"]:
        for c in b.get("components", []):
            if c["type"] == "ButtonLook":
                c.pop("fields", None)
    return scene([panel])


def settings_instance(parent_path):
    looks = ["Panel/Mute", "Panel/Hand", "Panel/Quality", "Panel/Close"]
    return {"prefab": "prefabs/ui/settings_panel.json", "name": "SettingsPanel",
            "overrides": [{"path": p, "component": "ButtonLook",
                           "fields": {"clickSound": "Audio/Click:AudioSource"}} for p in looks]}


def main_menu_scene():
    root = obj("MainMenu", [
        {"type": "MainMenu", "fields": {
            "RateUs": "Canvas/RateUs", "ExitDialog": "Canvas/ExitDialog",
            "appPageUrl": "https://play.example.com/store/apps/details?id=com.ironwake.game",
            "moreGamesUrl": "https://play.example.com/store/apps/developer?id=Ironwake+Studio",
            "privacyUrl": "https://ironwake.example.com/privacy"}},
        {"type": "RatingDialog", "fields": {
            "RateUsDilog": "Canvas/RatingDialog",
            "appPageUrl": "https://play.example.com/store/apps/details?id=com.ironwake.game"}},
        {"type": "DailyReward", "fields": {
            "DailyRewardDilog": "Canvas/DailyReward",
            "DaysButton": [f"Canvas/DailyReward/Panel/Day{i + 1}:Button" for i in range(len(DAY_REWARDS))],
            "DayReward": DAY_REWARDS}},
        {"type": "PlayerSettings", "fields": {"music": ["Audio/Music:AudioSource"]}},
        {"type": "CoinBalance", "fields": {"label": "Canvas/Coins/Text:Text", "prefix": "Coins: "}},
    ])
    ships = [kit("Flagship", "Warship/Destroyer/Friend", [8, 0, 6], [0, 140, 0]),
             kit("Escort", "Warship/Patrol/Friend", [-14, 0, 30], [0, 150, 0])]
    menu = [("Play", "Play", [call("MainMenu", "PlayBtn")], GOLD, DARK_TEXT),
            ("Settings", "Settings", [show("Canvas/SettingsPanel")], BLUE, TEXT),
            ("Rate", "Rate the game", [show("Canvas/RateUs")], BLUE, TEXT),
            ("MoreGames", "More games", [call("MainMenu", "MoreFunBtn")], BLUE, TEXT),
            ("Privacy", "Privacy", [call("MainMenu", "OpenPrivacyPolicy")], BLUE, TEXT)]
    buttons = []
    for i, (name, caption, calls, color, caption_color) in enumerate(menu):
        tall = 120 if i == 0 else 96
        y = 120 - i * 118 - (12 if i else 0)
        buttons.append(button(name, caption, rect((0.5, 0.5), (-520, y), (560, tall)), calls,
                              color, caption_color, 52 if i == 0 else 40))
    days = []
    for i, coins in enumerate(DAY_REWARDS):
        x = -390 + (i % 4) * 260 + (130 if i >= 4 else 0)
        y = 40 if i < 4 else -170
        days.append(button(f"Day{i + 1}", f"Day {i + 1}\n{coins} coins", rect(pos=(x, y), size=(230, 180)),
                           [call("MainMenu", "GetReward", component="DailyReward")], color=BLUE,
                           size=34, interactable=False))
    ui = canvas(buttons + [
        label("Name", "IRONWAKE", 120, rect((0.5, 1), (-520, -150), (900, 160)), font=BOLD),
        obj("Coins", [rect((0.5, 1), (560, -150), (520, 100)), image(PANEL)],
            [label("Text", "Coins: 0", 46, font=BOLD, color=GOLD)]),
        settings_instance("Canvas"),
        dialog("RateUs", (1000, 520), [
            label("Title", "Enjoying Ironwake?", 56, rect((0.5, 1), (0, -80), (900, 90)), font=BOLD),
            label("Text", "A rating in the store helps us build more battles.", 38,
                  rect((0.5, 0.5), (0, 20), (880, 120))),
            button("RateNow", "Rate now", rect((0.5, 0), (-220, 90), (380, 100)),
                   [call("MainMenu", "RateUsBtn"), show("Canvas/RateUs", False)], GOLD, DARK_TEXT),
            button("Later", "Later", rect((0.5, 0), (220, 90), (380, 100)),
                   [call("MainMenu", "RateLater"), show("Canvas/RateUs", False)]),
        ]),
        dialog("RatingDialog", (1100, 520), [
            label("Title", "Rate Ironwake", 56, rect((0.5, 1), (0, -80), (900, 90)), font=BOLD),
            label("Text", "Would you rate the game in the store?", 38, rect((0.5, 0.5), (0, 20), (980, 120))),
            button("Yes", "Yes", rect((0.5, 0), (-340, 90), (300, 100)),
                   [call("MainMenu", "eventHandler", "yes", "RatingDialog")], GOLD, DARK_TEXT),
            button("Later", "Later", rect((0.5, 0), (0, 90), (300, 100)),
                   [call("MainMenu", "eventHandler", "later", "RatingDialog")]),
            button("No", "No", rect((0.5, 0), (340, 90), (300, 100)),
                   [call("MainMenu", "eventHandler", "no", "RatingDialog")], GREY),
        ]),
        dialog("DailyReward", (1180, 640), [
            label("Title", "Daily reward", 60, rect((0.5, 1), (0, -70), (1000, 90)), font=BOLD),
            label("Text", "Come back every day for bigger rewards.", 34, rect((0.5, 1), (0, -140), (1000, 60))),
        ] + days),
        dialog("ExitDialog", (1100, 640), [
            label("Title", "Leave the game?", 60, rect((0.5, 1), (0, -80), (900, 90)), font=BOLD),
            obj("Promotion", [rect((0.5, 0.5), (0, 40), (900, 200)), image(BLUE), {"type": "Button", "fields": {
                "onClick": [call("Canvas/ExitDialog", "OnAdsButtonClick", component="ExitDialog")]}},
                {"type": "ButtonLook", "fields": {"clickSound": "Audio/Click:AudioSource"}}],
                [label("Label", "More naval battles from our harbour", 36, font=BOLD)]),
            button("Quit", "Quit", rect((0.5, 0), (-220, 90), (380, 100)), [call("MainMenu", "Exit")], GREY),
            button("Stay", "Keep playing", rect((0.5, 0), (220, 90), (380, 100)),
                   [show("Canvas/ExitDialog", False)], GOLD, DARK_TEXT),
        ]),
    ])
    exit_dialog = ui["children"][-1]
    exit_dialog["components"].append({"type": "ExitDialog", "fields": {
        "adsArray": [{"_url": "https://play.example.com/store/apps/developer?id=Ironwake+Studio",
                      "BundleId": "com.ironwake.harbour"}],
        "_adsImage": "Canvas/ExitDialog/Panel/Promotion:Image"}})
    return scene([root] + world_objects([0, 8, -34], [8, 10, 0], "menu_theme", ships) + [ui])


# ---- The vehicle shop ------------------------------------------------------------------------

def vehicle_scene():
    stands, panels = [], []
    for i, (name, hull, price, speed, armour, guns, scale) in enumerate(VEHICLES):
        # The camera looks the way a stand faces, from behind it: each ship turns its bow
        # toward the camera's left, three quarters on.
        stands.append(obj(f"Stand{i + 1}", children=[
            kit("Ship", f"Warship/{hull}/Friend", [0, 0, 0], [0, 215, 0], scale)],
            transform={"position": [i * 60, 0, 0], "rotation": [12, 0, 0]}))
        rows = []
        for j, (caption, value) in enumerate([("Speed", speed), ("Armour", armour), ("Guns", guns)]):
            y = -190 - j * 90
            rows += [label(caption + "Label", caption, 36, rect((0, 1), (150, y), (220, 60)), align="MiddleLeft"),
                     obj(caption + "Bar", [rect((0, 1), (395, y), (250, 30)), image(BAR_BACK, catches=False)],
                         [obj("Fill", [stretch((4, 4)), image(SKY, catches=False, type="Filled",
                                                               fillAmount=value)])])]
        panels.append(obj(f"StatsPanel{i + 1}", [rect((1, 0.5), (-330, 70), (560, 460)), image(PANEL)],
                         [label("Name", name, 52, rect((0.5, 1), (0, -70), (520, 80)), font=BOLD),
                          label("Class", hull, 34, rect((0.5, 1), (0, -125), (520, 50)), color=SKY)] + rows,
                         active=i == 0))
    root = obj("VehicleSelection", [
        {"type": "BusSelection", "fields": {
            "buses": [f"Stands/Stand{i + 1}" for i in range(len(VEHICLES))],
            "specs": [f"Canvas/StatsPanel{i + 1}" for i in range(len(VEHICLES))],
            "prices": [v[2] for v in VEHICLES],
            "lockImage": "Canvas/Locked", "buyButton": "Canvas/Buy",
            "totalEarning": "Canvas/Coins/Text:Text", "price": "Canvas/Price/Text:Text",
            "cameraOffset": [4.7, 2, 0], "PlayBtn": "Canvas/Play",
            "FillBar": "Canvas/LoadingScreen/Bar:Slider"}},
        {"type": "PlayerSettings", "fields": {"music": ["Audio/Music:AudioSource"]}},
    ])
    ui = canvas([
        label("Title", "Choose your warship", 70, rect((0.5, 1), (-320, -100), (1100, 100)), font=BOLD),
        obj("Coins", [rect((1, 1), (-330, -100), (560, 90)), image(PANEL)],
            [label("Caption", "Coins", 40, stretch((30, 0)), align="MiddleLeft"),
             obj("Text", [stretch((30, 0)), text("0", 44, GOLD, "MiddleRight", BOLD)])]),
        button("Left", "<", rect((0, 0.5), (130, 40), (130, 170)), [call("VehicleSelection", "LeftFun")], size=90),
        button("Right", ">", rect((0.5, 0.5), (250, 40), (130, 170)), [call("VehicleSelection", "RightFun")], size=90),
        obj("Locked", [rect((0.5, 0.5), (-300, 300), (400, 80)), image(RED, catches=False)],
            [label("Text", "LOCKED", 46, font=BOLD)], active=False),
    ] + panels + [
        obj("Price", [rect((1, 0), (-330, 290), (560, 90)), image(PANEL)],
            [obj("Text", [stretch(), text("", 46, GOLD, font=BOLD)])]),
        button("Buy", "Buy", rect((1, 0), (-330, 170), (560, 110)),
               [call("VehicleSelection", "BuyButton")], GOLD, DARK_TEXT, 52, active=False),
        button("Play", "Play", rect((1, 0), (-330, 170), (560, 110)),
               [call("VehicleSelection", "SelectVehicle"), show("Canvas/LoadingScreen")], GOLD, DARK_TEXT, 52),
        button("Back", "Back", rect((0.5, 0), (-320, 110), (280, 100)), [call("VehicleSelection", "BackButton")], GREY),
        loading_screen(),
    ])
    world = world_objects([4.7, 5.1, -14.7], [12, 0, 0], "menu_theme",
                          [obj("Stands", children=stands)])
    return scene([root] + world + [ui])


def loading_screen():
    return obj("LoadingScreen", [stretch(), image([0.02, 0.05, 0.09, 1])], [
        label("Text", "Loading...", 64, rect((0.5, 0.5), (0, 80), (900, 100)), font=BOLD),
        slider("Bar", rect((0.5, 0.5), (0, -40), (900, 44)), fill=GOLD),
    ], active=False)


# ---- Level select ----------------------------------------------------------------------------

def level_scene():
    columns = 8
    buttons = []
    for i in range(LEVEL_COUNT):
        col, line = i % columns, i // columns
        x = (col - (columns - 1) / 2) * 210
        y = 105 - line * 210
        buttons.append(button(f"Level{i + 1}", str(i + 1), rect(pos=(x, y), size=(180, 180)),
                              [call("LevelSelection", "PlayLevel", i + 1), call("LevelSelection", "StartGame")],
                              size=64))
    root = obj("LevelSelection", [
        {"type": "LevelSelect", "fields": {
            "Load_Screen": "Canvas/LoadingScreen", "Locked": True,
            "LevelButtons": [f"Canvas/Levels/Level{i + 1}:Button" for i in range(LEVEL_COUNT)],
            "FillBar": "Canvas/LoadingScreen/Bar:Slider"}},
        {"type": "PlayerSettings", "fields": {"music": ["Audio/Music:AudioSource"]}},
    ])
    ui = canvas([
        label("Title", "Select a level", 76, rect((0.5, 1), (0, -120), (1200, 110)), font=BOLD),
        obj("Levels", [rect(pos=(0, 0), size=(1760, 480)), image(PANEL)], buttons),
        button("Back", "Back", rect((0.5, 0), (0, 130), (320, 100)), [call("LevelSelection", "BackBtn")], GREY),
        loading_screen(),
    ])
    ships = [kit("Patrol", "Warship/Frigate/Friend", [10, 0, 40], [0, 120, 0])]
    return scene([root] + world_objects([0, 10, -30], [10, 0, 0], "menu_theme", ships) + [ui])


# ---- The gameplay scene's additions ----------------------------------------------------------

RADAR_LAYER = 12
# The radar's viewport, as fractions of the screen: below the hull bar, in from the left edge
# as far as the bar, so it keeps clear of the corner.
RADAR_VIEW = [0.052, 0.6, 0.155, 0.275]


def gameplay_hud():
    """The radar, the pause rules and the settings of the pause panel, as one prefab the
    gameplay scene instances; its references into the scene are given by the instance."""
    x, y, w, h = RADAR_VIEW
    centre = ((x + w / 2) * 1920, (y + h / 2) * 1080)
    size = (w * 1920, h * 1080)
    edge = 6

    def bar(name, pos, bar_size):
        return obj(name, [rect((0, 0), pos, bar_size), image(SKY, catches=False)])

    # A canvas of its own, so a scripted intro can hide the radar alone (the submarine's).
    frame = obj("RadarFrame", [{"type": "Canvas"},
                               rect((0, 0), centre, (size[0] + 2 * edge, size[1] + 2 * edge))], [
        bar("Top", (size[0] / 2 + edge, size[1] + 1.5 * edge), (size[0] + 2 * edge, edge)),
        bar("Bottom", (size[0] / 2 + edge, edge / 2), (size[0] + 2 * edge, edge)),
        bar("Left", (edge / 2, size[1] / 2 + edge), (edge, size[1] + 2 * edge)),
        bar("Right", (size[0] + 1.5 * edge, size[1] / 2 + edge), (edge, size[1] + 2 * edge)),
        obj("Player", [rect((0.5, 0.5), (0, 0), (18, 18)), image(GOLD, catches=False)]),
        label("Label", "RADAR", 26, rect((0.5, 0), (0, -24), (size[0], 36)), font=BOLD),
    ])
    overlay = obj("Overlay", [
        {"type": "Canvas", "fields": {"sortOrder": 10, "referenceResolution": [1920, 1080],
                                      "matchWidthOrHeight": 0.5}},
        rect((0, 0), (960, 540), (1920, 1080))], [
        frame,
        button("SettingsButton", "Settings", rect((0.5, 0.5), (0, 20), (560, 90)),
               [show("GameplayHud/Overlay/SettingsPanel")], click="GameplayHud/Click:AudioSource",
               active=False),
        {"prefab": "prefabs/ui/settings_panel.json", "name": "SettingsPanel",
         "overrides": [{"path": p, "component": "ButtonLook",
                        "fields": {"clickSound": "GameplayHud/Click:AudioSource"}}
                       for p in ["Panel/Mute", "Panel/Hand", "Panel/Quality", "Panel/Close"]]},
    ], layer="UI")
    icon = kit("FoeIcon", "Marker/Foe", [0, 0, 0], scale=5)
    icon["active"] = False
    icon["layer"] = RADAR_LAYER
    # What a level sends the player to find (pick-ups, places, things to look at) is tagged
    # "Goal" in the level's data and shows on the radar in its own colour.
    goal_icon = kit("GoalIcon", "Marker/Neutral", [0, 0, 0], scale=5)
    goal_icon["active"] = False
    goal_icon["layer"] = RADAR_LAYER
    radar = obj("Radar", [{"type": "Radar"}], [
        obj("RadarCamera", [
            {"type": "Camera", "fields": {
                "orthographic": True, "orthographicSize": 32, "depth": 1, "rect": RADAR_VIEW, "fog": False,
                "clearFlags": "SolidColor", "backgroundColor": [0.03, 0.08, 0.12, 1],
                "nearClipPlane": 1, "farClipPlane": 400}},
            {"type": "RadarView", "fields": {"iconLayer": RADAR_LAYER}}],
            transform={"rotation": [90, 0, 0]})])
    root = obj("GameplayHud", [
        {"type": "PlayerSettings"},
        {"type": "PauseControl", "fields": {"settingsButton": "GameplayHud/Overlay/SettingsButton"}},
        {"type": "RadarTagTracker", "fields": {"tag": "Enemy", "icon": "GameplayHud/FoeIcon"}},
        {"type": "RadarTagTracker", "fields": {"tag": "Goal", "icon": "GameplayHud/GoalIcon"}},
    ], [
        radar, icon, goal_icon,
        obj("Click", [{"type": "AudioSource", "fields": {
            "clip": "generated/ui_click", "playOnAwake": False, "volume": 0.6,
            "ignoreListenerPause": True}}]),
        overlay,
    ])
    return scene([root])


def runner_hud():
    """The runner's on-screen controls and the breath bar of swimming, shown by the form
    switcher of the runner's template; the gameplay scene instances it inside its canvas."""
    root_path = "RunnerControls"

    def pressed(name, caption, button_name, pos, color):
        return obj(name, [rect((1, 0), pos, (170, 170)), image(color),
                          {"type": "InputButton", "fields": {"buttonName": button_name}},
                          {"type": "PressedLook", "fields": {"buttonName": button_name}}],
                   [label("Label", caption, 30, font=BOLD)])

    stick = obj("Stick", [rect((0, 0), (250, 250), (300, 300)), image([1, 1, 1, 0.18]),
                          {"type": "Joystick", "fields": {
                              "movementRange": 110, "handle": root_path + "/Stick/Knob:UIRect"}}],
                [obj("Knob", [rect(size=(130, 130)), image([1, 1, 1, 0.55])])])
    # Under the countdown, clear of the health bar and the corner radar.
    breath = obj("BreathBar", [rect((0.5, 1), (0, -150), (460, 30)), image(BAR_BACK, catches=False),
                               {"type": "BreathBar", "fields": {
                                   "fill": root_path + "/BreathBar/Fill:Image", "normalColor": SKY,
                                   "warningColor": [0.95, 0.25, 0.15, 1]}}], [
        obj("Fill", [stretch((4, 4)), image(SKY, catches=False, type="Filled",
                                            fillMethod="Horizontal", fillAmount=1)]),
        label("Label", "BREATH", 22, font=BOLD),
    ])
    warning = obj("LowBreath", [rect((0.5, 1), (0, -215), (900, 60)), image(SHADOW, catches=False)],
                  [label("Text", "Low on breath! Float still or get out of the water", 32,
                         color=GOLD, font=BOLD)], active=False)
    # Switched on by the shooting range's notice zone for five seconds.
    notice_image = image(SHADOW, catches=False)
    notice_image["enabled"] = False
    notice = obj("RangeNotice", [rect((0.5, 1), (0, -320), (1100, 70)), notice_image],
                 [obj("Text", [stretch(), text("Shooting range: shoot the three targets to open the gate",
                                               32, GOLD, font=BOLD), {"type": "ImageCaption"}])])
    root = obj(root_path, [stretch(), {"type": "CanvasGroup", "fields": {
        "alpha": 0, "interactable": False, "blocksTouches": False}}], [
        obj("LookPad", [rect((0.5, 0.15), anchor_max=(1, 0.85), size=(0, 0)), image([1, 1, 1, 0]),
                        {"type": "TouchPad"}]),
        stick,
        pressed("Jump", "JUMP", "Jump", (-200, 170), [0.0, 0.40, 0.66, 0.9]),
        pressed("Shoot", "SHOOT", "Shoot", (-420, 170), [0.70, 0.30, 0.0, 0.9]),
        obj("Crosshair", [rect(size=(16, 16)), image(GOLD, catches=False)]),
        breath, warning, notice,
    ])
    return scene([root])


FILES = {
    "scenes/Title.json": title_scene,
    "scenes/MainMenu.json": main_menu_scene,
    "scenes/VehicleSelection.json": vehicle_scene,
    "scenes/LevelSelection.json": level_scene,
    "prefabs/ui/settings_panel.json": settings_panel,
    "prefabs/hud/gameplay_hud.json": gameplay_hud,
    "prefabs/hud/runner_hud.json": runner_hud,
}


def main():
    check = "--check" in sys.argv[1:]
    stale = []
    for path, make in FILES.items():
        out = json.dumps(make(), indent=1) + "\n"
        target = ROOT / path
        if check:
            if not target.exists() or target.read_text() != out:
                stale.append(path)
            continue
        target.parent.mkdir(parents=True, exist_ok=True)
        target.write_text(out)
    if stale:
        print("menu_scenes: out of date: " + ", ".join(stale) + " (run tools/menu_scenes.py)")
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
