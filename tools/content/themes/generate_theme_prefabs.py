#!/usr/bin/env python3
"""Writes the animated theme of every sample template (content/templates/<id>/theme), of every
magic effect (content/magic/<id>) and of every lyrics theme (content/lyrics_themes/<id>).

Each theme is described by one row of THEMES, MAGIC or LYRICS_THEMES below; this script turns the row into the theme's
prefab.json, its timeline clip, the lyrics clips and the two animator controllers. Edit the row
(or the motions) and run the script again; the files it writes are the sources the content build
packs. Pictures (backdrop, decorations, photo frame, placeholder) are drawn by the build from the
"art" list of template.json; the frame windows here match tools/content/FramePainter.cpp.

Usage: tools/content/themes/generate_theme_prefabs.py [CONTENT_DIR]
"""

import json
import pathlib
import sys

CANVAS_W, CANVAS_H = 720, 1280
FRAME_W, FRAME_H = 600, 800
FRAME_Y = 60  # the photo frame sits a little above the middle; lyrics go below it
PHOTO_GROUPS = 6

# Photo window of each frame style: left, top, right, bottom (pixels of the 600 x 800 frame).
FRAME_WINDOWS = {
    "rounded": (32, 32, 32, 32),
    "polaroid": (36, 36, 36, 130),
    "film_strip": (64, 28, 64, 28),
    "neon": (30, 30, 30, 30),
    "gilded": (40, 40, 40, 40),
}

# id: frame style, photo motion, lyric looks (one per entrance clip), theme clip length
# (None = the song's length), overlay beat colours (None = no overlay component), per-character
# text effect (None = whole-line animation only), lyric text colour, lyric shadow colour.
THEMES = {
    "city_lights": dict(frame="rounded", motion="zoom", lyrics=["Rise", "Pop", "Glide"],
                        length=30.0, overlay=["#FFD20040", "#F7971E40"], text_effect="Fade",
                        ink="#FFFFFF", shade="#7A3E00A0"),
    "disco_fever": dict(frame="neon", motion="spin", lyrics=["Pop", "Glide", "Rise", "Swing"],
                        length=None, overlay=["#FF6FD850", "#8E2DE250", "#FFFFFF30"],
                        text_effect="ScaleIn", ink="#FFFFFF", shade="#3A0A6AB0"),
    "first_dance": dict(frame="rounded", motion="float", lyrics=["Rise", "Glide", "Bloom"],
                        length=None, overlay=None, text_effect="Fade", ink="#FFFFFF",
                        shade="#7A1F52A0"),
    "golden_hour": dict(frame="polaroid", motion="toss", lyrics=["Glide", "Rise", "Bloom"],
                        length=None, overlay=None, text_effect="SlideUp", ink="#FFFFFF",
                        shade="#8A2E1AA0"),
    "neon_nights": dict(frame="neon", motion="slide", lyrics=["Pop", "Swing", "Glide"],
                        length=None, overlay=["#FF00A850", "#5A00FF50"], text_effect="Typewriter",
                        ink="#FFE9FB", shade="#2A0060C0"),
    "ocean_drift": dict(frame="rounded", motion="float", lyrics=["Rise", "Glide", "Bloom"],
                        length=None, overlay=None, text_effect="SlideUp", ink="#FFFFFF",
                        shade="#0B2A5CA0"),
    "paper_hearts": dict(frame="polaroid", motion="toss", lyrics=["Bloom", "Pop", "Rise"],
                         length=None, overlay=["#FF9A9E40", "#FFFFFF30"], text_effect="ScaleIn",
                         ink="#FFFFFF", shade="#B0445090"),
    "rainy_window": dict(frame="film_strip", motion="slide", lyrics=["Rise", "Glide", "Bloom"],
                         length=None, overlay=None, text_effect="Fade", ink="#EAF4FF",
                         shade="#10244AB0"),
    "slow_morning": dict(frame="film_strip", motion="zoom", lyrics=["Glide", "Bloom", "Rise"],
                         length=None, overlay=None, text_effect="Typewriter", ink="#FFFFFF",
                         shade="#8A4A20A0"),
    "starlit_road": dict(frame="film_strip", motion="slide", lyrics=["Rise", "Glide", "Pop"],
                         length=None, overlay=["#5C6BC050", "#FFFFFF30"], text_effect="Fade",
                         ink="#FFFFFF", shade="#05091AC0"),
    "summer_confetti": dict(frame="polaroid", motion="toss", lyrics=["Pop", "Swing", "Rise"],
                            length=None, overlay=["#FDC83050", "#F3733550", "#43D9C040"],
                            text_effect="ScaleIn", ink="#FFFFFF", shade="#9A3A0AA0"),
    "velvet_sky": dict(frame="gilded", motion="zoom", lyrics=["Bloom", "Rise", "Glide"],
                       length=16.0, overlay=None, text_effect="SlideUp", ink="#FFF3DC",
                       shade="#2A0828C0"),
}


# Magic effects take the place of a template's theme, so each is a whole theme like the rows
# above: photos in turn in a frame, decorations, the lyrics and (with "caption") the name caption.
# Their timeline has no song of its own; the editor stretches it over the song that plays.
MAGIC_LENGTH = 24.0
MAGIC = {
    "stardust": dict(frame="rounded", motion="float", lyrics=["Rise", "Glide", "Bloom"],
                     length=MAGIC_LENGTH, overlay=["#A18CD140", "#FFFFFF30"], text_effect="Fade",
                     ink="#FFFFFF", shade="#1A1440C0", caption=True),
    "glitter_rain": dict(frame="polaroid", motion="toss", lyrics=["Pop", "Rise", "Swing"],
                         length=MAGIC_LENGTH, overlay=None, text_effect="ScaleIn", ink="#FFFFFF",
                         shade="#4A0A30C0", caption=True, confetti=True),
    "starlight": dict(frame="gilded", motion="zoom", lyrics=["Bloom", "Glide", "Rise"],
                      length=MAGIC_LENGTH, overlay=None, text_effect="SlideUp", ink="#FFF3DC",
                      shade="#05091AC0", caption=False),
    "sunset_grid": dict(frame="film_strip", motion="slide", lyrics=["Glide", "Rise", "Pop"],
                        length=MAGIC_LENGTH, overlay=["#F8360040", "#9D50BB40"],
                        text_effect="Typewriter", ink="#FFFFFF", shade="#3A0A40C0",
                        caption=True),
    "vhs_glow": dict(frame="neon", motion="spin", lyrics=["Pop", "Swing", "Glide"],
                     length=MAGIC_LENGTH, overlay=["#00B4DB50", "#FF4E5050"],
                     text_effect="Typewriter", ink="#E9FBFF", shade="#20003AC0", caption=False),
    "cloud_nine": dict(frame="rounded", motion="float", lyrics=["Rise", "Bloom", "Glide"],
                       length=MAGIC_LENGTH, overlay=None, text_effect="Fade", ink="#FFFFFF",
                       shade="#1F4E9CB0", caption=True, calm=True),
    "pastel_hearts": dict(frame="polaroid", motion="toss", lyrics=["Bloom", "Pop", "Rise"],
                          length=MAGIC_LENGTH, overlay=["#FBC2EB40", "#FFFFFF30"],
                          text_effect="ScaleIn", ink="#FFFFFF", shade="#8A3A6AB0",
                          caption=False, confetti=True, calm=True),
    "moon_drift": dict(frame="gilded", motion="slide", lyrics=["Glide", "Rise", "Bloom"],
                       length=MAGIC_LENGTH, overlay=None, text_effect="SlideUp", ink="#EAF4FF",
                       shade="#05091AC0", caption=False, calm=True),
    "confetti_pop": dict(frame="polaroid", motion="toss", lyrics=["Pop", "Swing", "Rise"],
                         length=MAGIC_LENGTH, overlay=["#FDC83050", "#F857A650"],
                         text_effect="ScaleIn", ink="#FFFFFF", shade="#9A3A0AB0", caption=True,
                         confetti=True),
    "neon_pulse": dict(frame="neon", motion="zoom", lyrics=["Pop", "Glide", "Swing"],
                       length=MAGIC_LENGTH, overlay=["#FF00A850", "#00DBDE50", "#FFFFFF30"],
                       text_effect="Fade", ink="#FFE9FB", shade="#2A0060C0", caption=False),
}

# Lyrics themes show the lyrics in a layer over any theme, so each must read over every backdrop:
# bold text with a dark shadow offset down and to the right, on a band of its own. "band" is the
# band's anchors (bottom and top, share of the picture's height), "plate" its colour; the text box
# is the band, well taller than two lines, so no descender is cut.
LYRICS_THEMES = {
    "typewriter": dict(lyrics=["Glide", "Rise", "Glide"], text_effect="Typewriter",
                       ink="#FFFFFF", shade="#000000D0", plate="#00000099", band=(0.05, 0.20),
                       size=28, style="Bold"),
    "bubble_pop": dict(lyrics=["Pop", "Bloom", "Pop"], text_effect="ScaleIn", ink="#FFFFFF",
                       shade="#0A4A3AD0", plate="#0F6A4ACC", band=(0.40, 0.56), size=30,
                       style="Bold"),
    "neon_sign": dict(lyrics=["Pop", "Swing", "Glide"], text_effect="Fade", ink="#FFE9FB",
                      shade="#FC00FFC0", plate="#14002AB0", band=(0.70, 0.86), size=30,
                      style="Bold"),
    "karaoke_bar": dict(lyrics=["Glide", "Glide", "Glide"], text_effect="SlideUp",
                        ink="#FFF6A8", shade="#000000E0", plate="#1D2B64C0", band=(0.03, 0.18),
                        size=26, style="Bold"),
    "soft_focus": dict(lyrics=["Bloom", "Rise", "Bloom"], text_effect="Fade", ink="#FFFFFF",
                       shade="#3A2A6AD0", plate="#3A2A6A99", band=(0.42, 0.58), size=28,
                       style="BoldAndItalic"),
    "bold_poster": dict(lyrics=["Pop", "Pop", "Swing"], text_effect="ScaleIn", ink="#FFFFFF",
                        shade="#7A1000E0", plate="#B81A0ACC", band=(0.60, 0.80), size=34,
                        style="Bold"),
    "golden_caption": dict(lyrics=["Rise", "Glide", "Bloom"], text_effect="SlideUp",
                           ink="#FFD98A", shade="#1A0830E0", plate="#3A1C71CC",
                           band=(0.06, 0.22), size=28, style="BoldAndItalic"),
    "night_subtitle": dict(lyrics=["Rise", "Rise", "Rise"], text_effect="Fade", ink="#FFFFFF",
                           shade="#000000F0", plate="#000000B0", band=(0.08, 0.22), size=24,
                           style="Bold"),
}


def stretch(anchor_min=(0, 0), anchor_max=(1, 1)):
    return {"anchorMin": list(anchor_min), "anchorMax": list(anchor_max), "sizeDelta": [0, 0]}


# Decoration layers drift up and down; they are drawn 40 px taller than the picture (720 x 1320)
# so the drift never shows their edge.
DECORATION_BLEED = 40


def bleeding():
    return {"anchorMin": [0, 0], "anchorMax": [1, 1], "sizeDelta": [0, DECORATION_BLEED]}


def image(sprite, **fields):
    return {"type": "Image", "fields": {"sprite": sprite, **fields}}


def canvas_group(alpha, blocks_raycasts=False):
    return {"type": "CanvasGroup", "fields": {"alpha": alpha, "blocksRaycasts": blocks_raycasts}}


def curve(path, type_, prop, keys, interpolation=None):
    c = {"path": path, "type": type_, "property": prop, "keys": keys}
    if interpolation:
        c["interpolation"] = interpolation
    return c


def ease(t, v):
    """A cubic key with flat tangents: motions ease in and out."""
    return [round(t, 3), v, 0, 0]


# Photo motions: entrance (0..1 of ENTER seconds) and exit (0..1 of EXIT seconds) as curves on the
# photo object. Odd groups mirror the horizontal ones so the photos alternate sides.
ENTER, EXIT = 0.9, 0.7


def photo_curves(path, motion, index, t_in, t_out, hold_until):
    side = 1 if index % 2 == 0 else -1
    a0, a1 = t_in, t_in + ENTER
    b0, b1 = t_out, t_out + EXIT
    curves = [
        curve(path, "GameObject", "active",
              [[0, 0], [round(a0, 3), 1], [round(b1 + 0.05, 3), 0]], "constant"),
        curve(path, "CanvasGroup", "alpha",
              [[round(a0, 3), 0], [round(a0 + ENTER * 0.6, 3), 1], [round(b0, 3), 1],
               [round(b1, 3), 0]]),
    ]
    if index == 0 and a0 <= 0:
        curves[0]["keys"] = [[0, 1], [round(b1 + 0.05, 3), 0]]
    x = "anchoredPosition.x"
    y = "anchoredPosition.y"
    rect = "RectTransform"
    if motion == "zoom":
        for axis in ("localScale.x", "localScale.y"):
            curves.append(curve(path, rect, axis, [ease(a0, 0.82), ease(a1, 1.0),
                                                   ease(hold_until, 1.04), ease(b1, 1.12)],
                                "cubic"))
    elif motion == "slide":
        curves.append(curve(path, rect, x, [ease(a0, side * 760), ease(a1, 0),
                                            ease(b0, 0), ease(b1, -side * 760)], "cubic"))
        curves.append(curve(path, rect, "localEulerAngles.z",
                            [ease(a0, -side * 4), ease(a1, 0), ease(b0, 0),
                             ease(b1, side * 4)], "cubic"))
    elif motion == "toss":
        tilt = 5 * side
        curves.append(curve(path, rect, y, [ease(a0, FRAME_Y + 900), ease(a1, FRAME_Y),
                                            ease(b0, FRAME_Y), ease(b1, FRAME_Y - 1100)],
                            "cubic"))
        curves.append(curve(path, rect, "localEulerAngles.z",
                            [ease(a0, -tilt * 3), ease(a1, -tilt * 0.4),
                             ease(hold_until, tilt * 0.4), ease(b1, tilt * 3)], "cubic"))
    elif motion == "spin":
        for axis in ("localScale.x", "localScale.y"):
            curves.append(curve(path, rect, axis, [ease(a0, 0.3), ease(a1, 1.0), ease(b0, 1.0),
                                                   ease(b1, 0.3)], "cubic"))
        curves.append(curve(path, rect, "localEulerAngles.z",
                            [ease(a0, side * 180), ease(a1, 0), ease(b0, 0),
                             ease(b1, -side * 120)], "cubic"))
    elif motion == "float":
        curves.append(curve(path, rect, y, [ease(a0, FRAME_Y - 140), ease(a1, FRAME_Y),
                                            ease(hold_until, FRAME_Y + 16),
                                            ease(b1, FRAME_Y + 180)], "cubic"))
        for axis in ("localScale.x", "localScale.y"):
            curves.append(curve(path, rect, axis, [ease(a0, 0.94), ease(a1, 1.0),
                                                   ease(b1, 1.03)], "cubic"))
    else:
        raise ValueError(f"unknown photo motion {motion}")
    return curves


def timeline_clip(theme_id, row, length, has_front):
    """The theme's own animation: the six photo groups in turn, the decorations breathing, the
    caption fading in. It spans `length` seconds; the app stretches it to the song."""
    segment = length / PHOTO_GROUPS
    curves = []
    events = []
    for i in range(PHOTO_GROUPS):
        start = i * segment
        t_in = 0.0 if i == 0 else start - 0.35
        t_out = (start + segment - EXIT) if i < PHOTO_GROUPS - 1 else length - EXIT
        hold_until = t_out
        curves += photo_curves(f"Photos/Photo{i + 1}", row["motion"], i, max(0.0, t_in), t_out,
                               hold_until)
        # Once a group has left the screen its photo is not needed by a recording any more.
        events.append({"time": round(t_out + EXIT + 0.1, 3) if i < PHOTO_GROUPS - 1
                       else round(length - 0.05, 3), "method": "removeTexture"})
    # The back layer drifts instead of scaling: a moved picture is copied, a scaled one resampled.
    drift = []
    steps = max(2, int(length // 4))
    for k in range(steps + 1):
        drift.append(ease(length * k / steps, 0 if k % 2 == 0 else -12))
    curves.append(curve("DecorationBack", "RectTransform", "anchoredPosition.y", drift, "cubic"))
    if has_front:
        twinkle = []
        for k in range(steps * 2 + 1):
            twinkle.append(ease(length * k / (steps * 2), 1.0 if k % 2 == 0 else 0.55))
        curves.append(curve("DecorationFront", "Image", "color.a", twinkle, "cubic"))
        curves.append(curve("DecorationFront", "RectTransform", "anchoredPosition.y",
                            [ease(0, 0), ease(length / 2, -14), ease(length, 0)], "cubic"))
    if row.get("caption", True):
        curves.append(curve("captionText", "CanvasGroup", "alpha",
                            [[0, 0], [0.4, 0], [1.4, 1]]))
        curves.append(curve("captionText", "RectTransform", "anchoredPosition.y",
                            [ease(0.4, 24), ease(1.4, 0)], "cubic"))
    return {"name": "ThemeTimeline", "length": round(length, 3), "wrapMode": "once",
            "curves": curves, "events": events}


# Lyric entrance looks. Each clip lasts one second at speed 1: the lyrics player plays it at
# 1 / the line's duration, so it spans the line. Group k comes in; the other groups are hidden.
def lyric_clip(name, look, group, groups):
    path = f"Group{group + 1}"
    curves = [curve(path, "CanvasGroup", "alpha", [[0, 0], [0.16, 1], [1, 1]])]
    for other in range(groups):
        if other != group:
            curves.append(curve(f"Group{other + 1}", "CanvasGroup", "alpha", [[0, 0]],
                                "constant"))
    rect = "RectTransform"
    if look == "Rise":
        curves.append(curve(path, rect, "anchoredPosition.y",
                            [ease(0, -40), ease(0.22, 0), [1, 6]], "cubic"))
    elif look == "Pop":
        for axis in ("localScale.x", "localScale.y"):
            curves.append(curve(path, rect, axis,
                                [ease(0, 0.6), ease(0.14, 1.08), ease(0.24, 1.0), [1, 1.02]],
                                "cubic"))
    elif look == "Glide":
        curves.append(curve(path, rect, "anchoredPosition.x",
                            [ease(0, 120), ease(0.22, 0), [1, -8]], "cubic"))
    elif look == "Bloom":
        for axis in ("localScale.x", "localScale.y"):
            curves.append(curve(path, rect, axis, [ease(0, 1.18), ease(0.3, 1.0), [1, 0.98]],
                                "cubic"))
    elif look == "Swing":
        curves.append(curve(path, rect, "localEulerAngles.z",
                            [ease(0, -8), ease(0.12, 3), ease(0.26, 0), [1, 0]], "cubic"))
    else:
        raise ValueError(f"unknown lyric look {look}")
    return {"name": name, "length": 1.0, "wrapMode": "once", "curves": curves}


def final_out_clip(groups):
    curves = [curve(f"Group{g + 1}", "CanvasGroup", "alpha", [[0, 0]], "constant")
              for g in range(groups)]
    return {"name": "FinalOut", "length": 0.25, "wrapMode": "once", "curves": curves}


def lyric_clip_names(row):
    return [f"Lyric{k + 1}{look}" for k, look in enumerate(row["lyrics"])]


def lyrics_controller(row):
    names = lyric_clip_names(row)
    states = [{"name": "FinalOut", "clip": "FinalOut"}]
    states += [{"name": n, "clip": n} for n in names]
    transitions = [{"from": "any", "to": n, "conditions": [{"parameter": n}], "duration": 0,
                    "canTransitionToSelf": True} for n in names]
    return {
        "name": "LyricsController",
        "parameters": [{"name": n, "type": "trigger"} for n in names],
        # Entrance clips first: the lyrics player takes the first clips with "Lyric" in their
        # names as its entrance animations, in this order.
        "clips": [f"{n}.anim.json" for n in names] + ["FinalOut.anim.json"],
        "layers": [{"name": "Lyrics", "defaultState": "FinalOut", "states": states,
                    "transitions": transitions}],
    }


def theme_controller():
    return {
        "name": "ThemeController",
        "parameters": [],
        "clips": ["ThemeTimeline.anim.json"],
        "layers": [{"name": "Base", "defaultState": "ThemeTimeline",
                    "states": [{"name": "ThemeTimeline", "clip": "ThemeTimeline"}], "transitions": []}],
    }


def photo_object(index, frame_style):
    left, top, right, bottom = FRAME_WINDOWS[frame_style]
    return {
        "name": f"Photo{index + 1}",
        "active": index == 0,
        "rect": {"anchorMin": [0.5, 0.5], "anchorMax": [0.5, 0.5],
                 "anchoredPosition": [0, FRAME_Y], "sizeDelta": [FRAME_W, FRAME_H]},
        "components": [canvas_group(1 if index == 0 else 0)],
        "children": [
            {"name": "Picture",
             "rect": {"anchorMin": [0, 0], "anchorMax": [1, 1],
                      "offsetMin": [left, bottom], "offsetMax": [-right, -top]},
             "components": [image("photo_placeholder.png", cropToFill=True)]},
            {"name": "Frame", "rect": stretch(),
             "components": [image("photo_frame.png", raycastTarget=False)]},
        ],
    }


# Lyrics outline width in canvas units: wide enough that the letters read over any photo or
# decoration, whatever lies under the line.
LYRIC_OUTLINE = 3


def lyric_group(index, row, root):
    base = f"@/{root}/Lyrics/Group{index + 1}"
    def text(color, outline=None):
        fields = {"text": "", "fontSize": 40, "fontStyle": "Bold", "alignment": "MiddleCenter",
                  "color": color, "raycastTarget": False}
        if outline:
            fields.update({"outlineColor": outline, "outlineWidth": LYRIC_OUTLINE})
        components = [{"type": "Text", "fields": fields}]
        # The shadow appears with its line, letter by letter alike.
        if row["text_effect"]:
            components.append({"type": "TextAnimation", "fields": {
                "effect": row["text_effect"], "duration": 0.28, "stagger": 0.03,
                "slideDistance": 18, "playOnEnable": False}})
        return components

    return {
        "name": f"Group{index + 1}",
        "rect": stretch(),
        "components": [canvas_group(0)],
        "children": [
            {"name": "Shadow",
             "rect": {"anchorMin": [0, 0], "anchorMax": [1, 1], "offsetMin": [3, -4],
                      "offsetMax": [3, -4]},
             "components": text(row["shade"])},
            # The line is outlined in its shadow's colour, opaque.
            {"name": "Line", "rect": stretch(),
             "components": text(row["ink"], outline=row["shade"][:7])},
        ],
    }, [f"{base}/Shadow#Text", f"{base}/Line#Text"]


def background_video(bundle, video):
    """The theme's own video: the build makes it on the key colour, the chroma
    key turns that colour transparent, and MediaPlayerControler starts and stops it with the
    template (its end ends a recording that is still running)."""
    path = f"@/{bundle}/BackgroundVideo"
    return {"name": "BackgroundVideo", "rect": stretch(), "components": [
        {"type": "MediaPlayer"},
        {"type": "RawImage", "fields": {"raycastTarget": False}},
        {"type": "ChromaKeyBridge", "fields": {"keyController": f"{path}#RawImage",
                                               "mediaPlayer": f"{path}#MediaPlayer"}},
        {"type": "MediaPlayerControler", "fields": {"mediaPlayer": f"{path}#MediaPlayer",
                                                    "video": video["file"]}},
    ]}


def prefab(theme_id, row, bundle, has_front, video=None):
    groups = len(row["lyrics"])
    children = [
        {"name": "Backdrop", "rect": stretch(),
         "components": [image("backdrop.png", raycastTarget=False)]},
        {"name": "DecorationBack", "rect": bleeding(),
         "components": [image("decoration_back.png", raycastTarget=False)]},
        {"name": "Photos", "rect": stretch(),
         "children": [photo_object(i, row["frame"]) for i in range(PHOTO_GROUPS)]},
    ]
    # The photos fill most of the picture most of the time, so the video runs over them: keyed,
    # only its streaks show, sweeping across the photos like light through a window.
    if video:
        children.append(background_video(bundle, video))
    if has_front:
        children.append({"name": "DecorationFront", "rect": bleeding(),
                         "components": [image("decoration_front.png", raycastTarget=False)]})
    lyric_children, lyric_lists = [], []
    for g in range(groups):
        child, texts = lyric_group(g, row, bundle)
        lyric_children.append(child)
        lyric_lists.append({"texts": texts})
    children.append({
        "name": "Lyrics",
        # Tall enough for two lines of lyrics, descenders included.
        "rect": {"anchorMin": [0.05, 0.025], "anchorMax": [0.95, 0.195], "sizeDelta": [0, 0]},
        "components": [{"type": "Animator", "fields": {"controller": "lyrics.controller.json"}}],
        "children": lyric_children,
    })
    # The name caption sits at the top of the picture, clear of the photos and the lyrics; its
    # own button makes only the caption the tap target, not the whole preview.
    caption = row.get("caption", True)
    if caption:
        children.append({
            "name": "captionText",
            "rect": {"anchorMin": [0.12, 0.885], "anchorMax": [0.88, 0.955], "sizeDelta": [0, 0]},
            "components": [
                {"type": "Text", "fields": {"text": "Name", "fontSize": 34, "fontStyle": "BoldAndItalic",
                                            "alignment": "MiddleCenter", "color": row["ink"],
                                            "raycastTarget": True}},
                canvas_group(0, blocks_raycasts=True),
                {"type": "Button", "fields": {"transition": "None"}},
            ],
        })
    # The components the editor looks for sit on the theme's root object, which the editor
    # creates from the bundle; they reach the objects they drive by reference.
    components = [
        {"type": "Animator", "fields": {"controller": "theme.controller.json"}},
        {"type": "LyricalSync", "fields": {"lyricsTxt": lyric_lists,
                                           "anim": f"@/{bundle}/Lyrics#Animator"}},
        {"type": "ThemeBundleData", "fields": {
            "selectImgsList": [{"selectedImgs": [f"@/{bundle}/Photos/Photo{i + 1}/Picture#Image"]}
                               for i in range(PHOTO_GROUPS)],
            "counter": 0}},
    ]
    if caption:
        components.insert(2, {"type": "AddingText", "fields": {
            "text": f"@/{bundle}/captionText#Text", "button": f"@/{bundle}/captionText#Button"}})
    if row["overlay"]:
        components.append({"type": "OverlayColorSet", "fields": {
            "beatColors": row["overlay"], "restColor": "#00000000", "animators": []}})
    return {"name": bundle, "rect": stretch(), "components": components, "children": children}


# ---- Beat members ------------------------------------------------------------------------------
# Every theme pulses its photos with the beat (an AudioSyncScale on "Photos", whose scale no clip
# animates; the photo groups' own motions run underneath). Themes with confetti get an emitter
# whose particles hurry on each beat (PartileSync). The overlay colours are the rows' "overlay".
#
# bias and timeStep are on the song analysis's scale (docs/content-authoring.md: a beat's strength
# is its onset over the song's own adaptive threshold, 1 = the beats a listener taps, whatever
# the song's level). `bench_beat_onsets --sweep` shows every bias from 0.5 to 4 catching the
# beats of every sample song at 30 and 60 fps, since the beats of a song with a steady grid are
# far stronger than its threshold. Lively themes take 1 (every beat); calm ones 1.5 (the same on
# these songs, but on a user's song with soft beats only the clearer ones). timeStep 0.25 s lets
# songs up to 240 BPM pulse on every beat. The two ballads (76 and 72 BPM) have a bass and hats on
# every eighth that the analysis may take for beats; 0.5 s, above their eighth and below their
# beat, keeps their pulse on the beat.
BEAT_TUNING = {
    "city_lights": dict(bias=1.0, time_step=0.25),
    "disco_fever": dict(bias=1.0, time_step=0.25, confetti=True),
    "first_dance": dict(bias=1.0, time_step=0.5),
    "golden_hour": dict(bias=1.0, time_step=0.25),
    "neon_nights": dict(bias=1.0, time_step=0.25),
    "ocean_drift": dict(bias=1.5, time_step=0.25),
    "paper_hearts": dict(bias=1.0, time_step=0.25, confetti=True),
    "rainy_window": dict(bias=1.0, time_step=0.5),
    "slow_morning": dict(bias=1.5, time_step=0.25),
    "starlit_road": dict(bias=1.5, time_step=0.25),
    "summer_confetti": dict(bias=1.0, time_step=0.25, confetti=True),
    "velvet_sky": dict(bias=1.5, time_step=0.25),
}

# A gentle pulse: the photos are large, so 4 % reads as a beat without hiding the frame's edge.
PULSE_SCALE = 1.04


def detector_fields(tuning):
    return {"bias": tuning["bias"], "timeStep": tuning["time_step"], "timeToBeat": 0.05,
            "restSmoothTime": 4.0}


def photo_pulse(tuning):
    return {"type": "AudioSyncScale", "fields": {
        **detector_fields(tuning), "beatScale": [PULSE_SCALE, PULSE_SCALE, 1],
        "restScale": [1, 1, 1]}}


def confetti_emitter(tuning, colors):
    """Confetti drifting down over the picture; each beat doubles its speed for a moment (rest 1
    and beat 2 keep the speed motion exact, see PartileSync)."""
    return {
        "name": "Confetti",
        "rect": {"anchorMin": [0.5, 1], "anchorMax": [0.5, 1], "anchoredPosition": [0, 40],
                 "sizeDelta": [0, 0]},
        "components": [
            {"type": "ParticleSystem", "fields": {
                "raycastTarget": False, "duration": 5, "looping": True, "playOnAwake": True,
                "startLifetime": [6, 8], "startSpeed": [40, 90], "startSize": [10, 18],
                "startRotation": [0, 360], "rotationSpeed": [-120, 120],
                "startColor": [colors[0], colors[1]], "gravity": 12, "randomSeed": 7,
                "maxParticles": 120, "rateOverTime": 12, "shapeSize": [720, 10],
                "emitAngle": 270, "spreadAngle": 30}},
            {"type": "PartileSync", "fields": {
                **detector_fields(tuning), "beatScale": 2.0, "restScale": 1.0}},
        ],
    }


# Magic effects play with any song, on the scale of the templates above: the lively ones on every
# beat a listener taps (bias 1), the calm ones (rows with "calm") on the clearer beats only (1.5).
MAGIC_TUNING = dict(bias=1.0, time_step=0.25)
MAGIC_CALM_TUNING = dict(bias=1.5, time_step=0.25)


def add_beat_members(theme_id, value, template, tuning=None):
    """Puts the beat members of BEAT_TUNING into a theme prefab written by prefab()."""
    tuning = tuning or BEAT_TUNING[theme_id]
    children = {child["name"]: child for child in value["children"]}
    children["Photos"].setdefault("components", []).append(photo_pulse(tuning))
    if tuning.get("confetti"):
        # Above the photos, below the lyrics and the caption.
        at = value["children"].index(children["Photos"]) + 1
        value["children"].insert(at, confetti_emitter(tuning, template["colors"]))
    return value


# ---- Spectrum visualisers ----------------------------------------------------------------------
# Bars each stretched by its band of the music (bar i shows band i of the output's 1024: 23.4 Hz
# each, so 64 bars cover 0 to 1.5 kHz), coloured along the template's two colours: a ring around
# the middle of the picture, or a line standing on the lyrics band. A loud band of a mix reads
# only 0.005-0.02 (docs/content-authoring.md, "Visualiser bars"), so with sclaingY 2.5 a silent
# band rests at twice the bar's height and a loud one reaches 2.6 to 4.4 times it.
VISUALISERS = {
    "city_lights": dict(layout="ring", radius=120, bars=64, height=12),
    # 5 units apart, centred over the lyrics band.
    "disco_fever": dict(layout="line", at=[0.5, 0.17], bars=64, spacing_scale=0.05, height=8),
}


def bar_template(width, height):
    """One bar: it grows from its foot (outwards from a ring, upwards in a line); a bright cap on
    its tip."""
    return {"name": "Bar", "active": False,
            "rect": {"pivot": [0.5, 0], "sizeDelta": [width, height]},
            "components": [{"type": "Image", "fields": {"raycastTarget": False}}],
            "children": [{"name": "Cap",
                          "rect": {"anchorMin": [0, 1], "anchorMax": [1, 1], "pivot": [0.5, 1],
                                   "sizeDelta": [0, 2]},
                          "components": [{"type": "Image", "fields": {"raycastTarget": False}}]}]}


def visualiser(settings, colors):
    bars = settings["bars"]
    fields = {"amnVisual": bars, "bar": "@/{bundle}/Visualiser/Bar",
              "barParent": "@/{bundle}/Visualiser/Bars", "sclaingY": 2.5, "isGradient": True,
              "gradient": [{"time": 0, "color": colors[0]}, {"time": 1, "color": colors[1]}],
              "soundBarsQuantity": bars}
    if settings["layout"] == "ring":
        rect = {"sizeDelta": [0, 0]}
        fields.update(isLine=False, defaultScale=0.2, radius=settings["radius"])
        bar = bar_template(24, settings["height"])
    else:
        rect = {"anchorMin": settings["at"], "anchorMax": settings["at"], "sizeDelta": [0, 0]}
        fields.update(isLine=True, defaultScale=settings["spacing_scale"], transPosY=0)
        # Four fifths of the spacing wide, so neighbours stay apart.
        bar = bar_template(80, settings["height"])
    # A line starts at its parent's origin: move the parent back by half the line's length.
    start = 0 if settings["layout"] == "ring" else -(bars - 1) * settings["spacing_scale"] * 50
    return {"name": "Visualiser", "rect": rect,
            "components": [{"type": "logoVisual", "fields": fields}],
            "children": [bar, {"name": "Bars",
                               "rect": {"anchoredPosition": [start, 0], "sizeDelta": [0, 0]}}]}


def add_visualiser(theme_id, value, template):
    """Puts the theme's spectrum visualiser (if VISUALISERS has one) just above its photos."""
    settings = VISUALISERS.get(theme_id)
    if settings is None:
        return value
    names = [child["name"] for child in value["children"]]
    made = json.loads(json.dumps(visualiser(settings, template["colors"]))
                      .replace("{bundle}", value["name"]))
    value["children"].insert(names.index("Photos") + 1, made)
    return value


def lyrics_theme_prefab(row, bundle):
    """A lyrics theme: the lyric groups on a band of their own, played by its LyricalSync."""
    groups = len(row["lyrics"])
    low, high = row["band"]
    band = {"anchorMin": [0.04, low], "anchorMax": [0.96, high], "sizeDelta": [0, 0]}
    lyric_children, lyric_lists = [], []
    for g in range(groups):
        child, texts = lyric_group(g, row, bundle)
        for part in child["children"]:
            part["components"][0]["fields"].update(
                {"fontSize": row["size"], "fontStyle": row["style"]})
        lyric_children.append(child)
        lyric_lists.append({"texts": texts})
    return {
        "name": bundle, "rect": stretch(),
        "components": [{"type": "LyricalSync", "fields": {
            "lyricsTxt": lyric_lists, "anim": f"@/{bundle}/Lyrics#Animator"}}],
        "children": [
            {"name": "Plate", "rect": band, "components": [
                {"type": "Image", "fields": {"color": row["plate"], "raycastTarget": False,
                                             "cornerRadius": 28}}]},
            {"name": "Lyrics", "rect": {**band, "anchorMin": [0.07, low], "anchorMax": [0.93, high]},
             "components": [{"type": "Animator",
                             "fields": {"controller": "lyrics.controller.json"}}],
             "children": lyric_children},
        ],
    }


def write_lyrics_clips(folder, row):
    write_json(folder / "lyrics.controller.json", lyrics_controller(row))
    groups = len(row["lyrics"])
    for k, (name, look) in enumerate(zip(lyric_clip_names(row), row["lyrics"])):
        write_json(folder / f"{name}.anim.json", lyric_clip(name, look, k, groups))
    write_json(folder / "FinalOut.anim.json", final_out_clip(groups))


def write_magic(content):
    effects = {e["bundle"]: e for e in json.loads((content / "magic.json").read_text())["effects"]}
    for effect_id, row in MAGIC.items():
        bundle = f"{effect_id}_magic"
        effect = effects[bundle]
        folder = content / "magic" / effect_id
        folder.mkdir(parents=True, exist_ok=True)
        for old in folder.glob("*.json"):
            old.unlink()
        has_front = any(a["file"] == "decoration_front.png" for a in effect["theme"]["art"])
        tuning = dict(MAGIC_CALM_TUNING if row.get("calm") else MAGIC_TUNING,
                      confetti=row.get("confetti", False))
        write_json(folder / "prefab.json",
                   add_beat_members(effect_id, prefab(effect_id, row, bundle, has_front), effect,
                                    tuning))
        write_json(folder / "theme.controller.json", theme_controller())
        write_json(folder / "ThemeTimeline.anim.json",
                   timeline_clip(effect_id, row, row["length"], has_front))
        write_lyrics_clips(folder, row)


def write_lyrics_themes(content):
    for theme_id, row in LYRICS_THEMES.items():
        folder = content / "lyrics_themes" / theme_id
        folder.mkdir(parents=True, exist_ok=True)
        for old in folder.glob("*.json"):
            old.unlink()
        write_json(folder / "prefab.json", lyrics_theme_prefab(row, f"{theme_id}_lyrics"))
        write_lyrics_clips(folder, row)


def song_length(song):
    return song["bars"] * 4 * 60.0 / song["bpm"]


def write_json(path, value):
    path.write_text(json.dumps(value, indent=2) + "\n")


def main():
    content = pathlib.Path(sys.argv[1] if len(sys.argv) > 1 else
                           pathlib.Path(__file__).resolve().parents[3] / "content")
    for theme_id, row in THEMES.items():
        folder = content / "templates" / theme_id
        template = json.loads((folder / "template.json").read_text())
        bundle = template["bundle"]
        has_front = any(a["file"] == "decoration_front.png" for a in template["theme"]["art"])
        length = row["length"] or song_length(template["song"])
        theme = folder / "theme"
        for old in theme.glob("*.json"):
            old.unlink()
        value = add_beat_members(theme_id, prefab(theme_id, row, bundle, has_front,
                                                  template["theme"].get("video")), template)
        write_json(theme / "prefab.json", add_visualiser(theme_id, value, template))
        write_json(theme / "theme.controller.json", theme_controller())
        write_json(theme / "ThemeTimeline.anim.json",
                   timeline_clip(theme_id, row, length, has_front))
        write_json(theme / "lyrics.controller.json", lyrics_controller(row))
        groups = len(row["lyrics"])
        for k, (name, look) in enumerate(zip(lyric_clip_names(row), row["lyrics"])):
            write_json(theme / f"{name}.anim.json", lyric_clip(name, look, k, groups))
        write_json(theme / "FinalOut.anim.json", final_out_clip(groups))
    write_magic(content)
    write_lyrics_themes(content)


if __name__ == "__main__":
    main()
