#!/usr/bin/env python3
"""Writes the mouse picture: the body (skin/image/mouse/mouse_body.svg), the
shaped left and right buttons and the wheel in their three looks, and the
picture panel of the mouse page (the block between the SelectPanel tags of
skin/XML/DeviceXml/mousedevice.xml): eleven buttons, the fifteen lights of the
ring (0 to 6 up the left side, 14 at the tip, 7 to 13 down the right side;
light i and light 13 - i face each other) and the logo."""
import math
import re
from pathlib import Path

ROOT = Path(__file__).resolve().parent.parent
IMAGES = ROOT / "skin" / "image" / "mouse"
LAYOUT = ROOT / "skin" / "XML" / "DeviceXml" / "mousedevice.xml"
W, H = 240, 300
CX = W // 2
X_SCALE = 1.1
# The right half of the outline, tip to tail, as cubic Bezier segments.
RIGHT = [((120, 10), (152, 10), (178, 20), (186, 56)),
         ((186, 56), (192, 86), (198, 130), (202, 178)),
         ((202, 178), (206, 240), (176, 292), (120, 292))]
LED_INSET, LED_SIZE = 9, 12
BUTTON_INSET = 18          # buttons keep clear of the light ring, at any zoom
CHANNEL = 9                # half width of the channel between the main buttons
MAIN_TOP, MAIN_BOTTOM = 24, 126
LOOKS = {  # face top, face bottom, rim
    "normal": ("#2B2F39", "#1F222A", "#2A2F3A"),
    "hot": ("#363B48", "#272B35", "#4A5366"),
    "pushed": ("#1A1D24", "#15171D", "#3D8BFF"),
}


def widen(p):
    return (CX + (p[0] - CX) * X_SCALE, p[1])


def bezier(seg, t):
    p0, p1, p2, p3 = seg
    u = 1 - t
    return tuple(u ** 3 * a + 3 * u * u * t * b + 3 * u * t * t * c + t ** 3 * d
                 for a, b, c, d in zip(p0, p1, p2, p3))


def outline():
    pts = [bezier(seg, i / 300) for seg in RIGHT for i in range(300)] + [RIGHT[-1][3]]
    return [widen(p) for p in pts]


def inset(points, d):
    """The right half moved inward by d (its inward normal points left)."""
    out = []
    for i, p in enumerate(points):
        a, b = points[max(i - 1, 0)], points[min(i + 1, len(points) - 1)]
        tx, ty = b[0] - a[0], b[1] - a[1]
        n = math.hypot(tx, ty) or 1
        out.append((p[0] - ty / n * d, p[1] + tx / n * d))
    return out


def arc_point(points, fraction):
    lengths = [0.0]
    for a, b in zip(points, points[1:]):
        lengths.append(lengths[-1] + math.dist(a, b))
    target = fraction * lengths[-1]
    for i in range(1, len(points)):
        if lengths[i] >= target:
            f = (target - lengths[i - 1]) / ((lengths[i] - lengths[i - 1]) or 1)
            a, b = points[i - 1], points[i]
            return (a[0] + f * (b[0] - a[0]), a[1] + f * (b[1] - a[1]))
    return points[-1]


def mirror(p):
    return (W - p[0], p[1])


def path_of(points, close=True):
    d = "M" + " L".join(f"{x:.1f} {y:.1f}" for x, y in points)
    return d + (" Z" if close else "")


def body_svg(edge, groove):
    whole = edge + [mirror(p) for p in reversed(edge)]
    ring = groove + [mirror(p) for p in reversed(groove)]
    seam = f"M{CX} {MAIN_TOP - 4} L{CX} {MAIN_BOTTOM + 2}"
    return f"""<svg xmlns="http://www.w3.org/2000/svg" width="{W}" height="{H}" viewBox="0 0 {W} {H}">
  <defs>
    <linearGradient id="shell" x1="0" y1="0" x2="0" y2="1">
      <stop offset="0" stop-color="#262A34"/>
      <stop offset="0.55" stop-color="#1D2028"/>
      <stop offset="1" stop-color="#15171D"/>
    </linearGradient>
    <radialGradient id="palm" cx="0.5" cy="0.72" r="0.45">
      <stop offset="0" stop-color="#FFFFFF" stop-opacity="0.05"/>
      <stop offset="1" stop-color="#FFFFFF" stop-opacity="0"/>
    </radialGradient>
  </defs>
  <path d="{path_of(whole)}" fill="url(#shell)" stroke="#3A4150" stroke-width="1.5"/>
  <path d="{path_of(whole)}" fill="url(#palm)"/>
  <path d="{path_of(ring, close=False)}" fill="none" stroke="#0B0C10" stroke-width="{LED_SIZE + 2}" stroke-linecap="round" stroke-linejoin="round"/>
  <path d="{path_of(ring, close=False)}" fill="none" stroke="#2A2F3A" stroke-width="1" stroke-dasharray="2 3"/>
  <path d="{seam}" stroke="#0B0C10" stroke-width="3" stroke-linecap="round"/>
  <rect x="{CX - CHANNEL + 1}" y="{MAIN_TOP + 14}" width="{2 * CHANNEL - 2}" height="88" rx="8" fill="#0B0C10"/>
  <path d="M{CX - 46} {MAIN_BOTTOM + 3} Q{CX} {MAIN_BOTTOM + 14} {CX + 46} {MAIN_BOTTOM + 3}" fill="none" stroke="#0B0C10" stroke-width="2"/>
  <text x="{CX}" y="{H - 30}" text-anchor="middle" font-family="DejaVu Sans, sans-serif" font-size="8" font-weight="bold" letter-spacing="2.5" fill="#4A5262">KESTRELIX</text>
</svg>
"""


def main_button(edge_inner, left):
    """The shape of the left (or right) main button, in page coordinates."""
    inner_x = CX + CHANNEL
    side = [p for p in edge_inner
            if MAIN_TOP <= p[1] <= MAIN_BOTTOM and p[0] >= inner_x + 4]
    top_y = side[0][1]
    pts = [(inner_x, top_y)] + side + [(inner_x, MAIN_BOTTOM)]
    if left:
        pts = [mirror(p) for p in reversed(pts)]
    xs = [p[0] for p in pts]
    box = (math.floor(min(xs)), math.floor(top_y), math.ceil(max(xs)), MAIN_BOTTOM)
    return pts, box


def button_svg(pts, box, look):
    top, bottom, rim = LOOKS[look]
    x0, y0, x1, y1 = box
    local = [(x - x0, y - y0) for x, y in pts]
    w, h = x1 - x0, y1 - y0
    return f"""<svg xmlns="http://www.w3.org/2000/svg" width="{w}" height="{h}" viewBox="0 0 {w} {h}">
  <defs>
    <linearGradient id="face" x1="0" y1="0" x2="0" y2="1">
      <stop offset="0" stop-color="{top}"/>
      <stop offset="1" stop-color="{bottom}"/>
    </linearGradient>
  </defs>
  <path d="{path_of(local)}" fill="url(#face)" stroke="{rim}" stroke-width="1.2" stroke-linejoin="round"/>
</svg>
"""


def wheel_svg(look):
    top, bottom, rim = LOOKS[look]
    ribs = "".join(f'<rect x="3" y="{y}" width="8" height="1.4" rx="0.7" fill="#0E1014"/>'
                   for y in range(6, 34, 4))
    return f"""<svg xmlns="http://www.w3.org/2000/svg" width="14" height="40" viewBox="0 0 14 40">
  <defs>
    <linearGradient id="face" x1="0" y1="0" x2="1" y2="0">
      <stop offset="0" stop-color="{bottom}"/>
      <stop offset="0.5" stop-color="{top}"/>
      <stop offset="1" stop-color="{bottom}"/>
    </linearGradient>
  </defs>
  <rect x="0.6" y="0.6" width="12.8" height="38.8" rx="6.4" fill="url(#face)" stroke="{rim}" stroke-width="1.2"/>
  {ribs}
</svg>
"""


LED_SVG = """<svg xmlns="http://www.w3.org/2000/svg" width="12" height="12" viewBox="0 0 12 12">
  <circle cx="6" cy="6" r="4.6" fill="#1A1D24" stroke="#3A4150" stroke-width="1"/>
  <circle cx="6" cy="6" r="2" fill="#2A2F3A"/>
</svg>
"""
LED_LIGHT_SVG = """<svg xmlns="http://www.w3.org/2000/svg" width="12" height="12" viewBox="0 0 12 12">
  <defs>
    <radialGradient id="glow" cx="0.5" cy="0.5" r="0.5">
      <stop offset="0" stop-color="#FFFFFF"/>
      <stop offset="0.45" stop-color="#FFFFFF" stop-opacity="0.95"/>
      <stop offset="1" stop-color="#FFFFFF" stop-opacity="0"/>
    </radialGradient>
  </defs>
  <circle cx="6" cy="6" r="6" fill="url(#glow)"/>
</svg>
"""
LOGO_SVG = """<svg xmlns="http://www.w3.org/2000/svg" width="32" height="32" viewBox="0 0 32 32">
  <path d="M16 5 L27 25 L16 19.5 L5 25 Z" fill="#1A1D24" stroke="#4A5262" stroke-width="1.2" stroke-linejoin="round"/>
</svg>
"""
LOGO_LIGHT_SVG = """<svg xmlns="http://www.w3.org/2000/svg" width="32" height="32" viewBox="0 0 32 32">
  <path d="M16 5 L27 25 L16 19.5 L5 25 Z" fill="#FFFFFF" fill-opacity="0.85" stroke="#FFFFFF" stroke-width="1.2" stroke-linejoin="round"/>
</svg>
"""

KEY = ("font=\"10\" align=\"center\" textcolor=\"#FFC9CFDA\" hottextcolor=\"#FFFFFFFF\" "
       "normalimage=\"file='image/keyboard/key_normal.svg' corner='6,6,6,6'\" "
       "hotimage=\"file='image/keyboard/key_hot.svg' corner='6,6,6,6'\" "
       "pushedimage=\"file='image/keyboard/key_pushed.svg' corner='6,6,6,6'\"")
MARKS = ("keysetimage=\"file='image/keyboard/key_set.svg' corner='6,6,6,6'\" "
         "keyunsetimage=\"file='image/keyboard/key_unset.svg' corner='6,6,6,6'\"")


def shaped(name, looks):
    return " ".join(f"{look}image=\"file='image/mouse/{name}_{look}.svg'\"" for look in looks)


def small_keys(edge_inner):
    """(position, caption, x0, y0, x1, y1) of the buttons with key caps."""
    def side_x(y):
        return min(p[0] for p in edge_inner if abs(p[1] - y) < 1)
    right_edge = math.floor(min(side_x(y) for y in range(140, 208)))
    side_w = 20
    return [
        (5, "+", CX - 8, 84, CX + 8, 100),
        (6, "-", CX - 8, 104, CX + 8, 120),
        (7, "DPI", CX - 17, 140, CX + 17, 158),
        (8, "GM", CX - 17, 164, CX + 17, 182),
        (3, "F", W - right_edge, 140, W - right_edge + side_w, 170),
        (4, "B", W - right_edge, 176, W - right_edge + side_w, 206),
        (9, "M8", right_edge - side_w, 140, right_edge, 170),
        (10, "Fi", right_edge - side_w, 176, right_edge, 206),
    ]


def panel(edge_inner, leds):
    lines = []
    (_, lbox), (_, rbox) = main_button(edge_inner, True), main_button(edge_inner, False)
    for pos, cap, box, name in ((0, "L", lbox, "button_left"), (1, "R", rbox, "button_right")):
        x0, y0, x1, y1 = box
        # The shape's box reaches over the ring's lights: the button answers
        # only inside its shape.
        lines.append(f'<DeviceKeyButton name="key_{pos}" float="true" pos="{x0},{y0},{x1},{y1}" '
                     f'hitshape="true" text="{cap}" font="10" align="center" textpadding="0,0,0,24" '
                     f'textcolor="#FFC9CFDA" hottextcolor="#FFFFFFFF" '
                     f'{shaped(name, LOOKS)} {MARKS}/>')
    lines.append(f'<DeviceKeyButton name="key_2" float="true" pos="{CX - 7},{MAIN_TOP + 16},'
                 f'{CX + 7},{MAIN_TOP + 56}" {shaped("wheel", LOOKS)} {MARKS}/>')
    for pos, cap, x0, y0, x1, y1 in small_keys(edge_inner):
        lines.append(f'<DeviceKeyButton name="key_{pos}" float="true" '
                     f'pos="{x0:.0f},{y0},{x1:.0f},{y1}" text="{cap}" {KEY} {MARKS}/>')
    half = LED_SIZE // 2
    for i, (x, y) in enumerate(leds):
        x0, y0 = round(x) - half, round(y) - half
        lines.append(f'<DeviceKeyButton name="light_0_{i}" userdata="light_{i}" float="true" '
                     f'pos="{x0},{y0},{x0 + LED_SIZE},{y0 + LED_SIZE}" hitshape="true" '
                     f"lightimage=\"file='image/mouse/led_light.svg'\" "
                     f"normalimage=\"file='image/mouse/led.svg'\"/>")
    lines.append(f'<DeviceKeyButton name="mouse_logo" tooltip="logo" float="true" '
                 f'pos="{CX - 14:.0f},220,{CX + 14:.0f},248" '
                 f"lightimage=\"file='image/mouse/logo_light.svg'\" "
                 f"normalimage=\"file='image/mouse/logo.svg'\"/>")
    return "\n".join("            " + line for line in lines)


def main():
    edge = outline()
    groove = inset(edge, LED_INSET)
    inner = inset(edge, BUTTON_INSET)
    # Right side, tip to tail: lights 7 to 13; the left side mirrors them as 6 to 0.
    right = [arc_point(groove, 0.13 + 0.73 * k / 6) for k in range(7)]
    leds = [None] * 15
    for k, p in enumerate(right):
        leds[7 + k] = p
        leds[6 - k] = mirror(p)
    leds[14] = (CX, groove[0][1])

    IMAGES.mkdir(parents=True, exist_ok=True)
    (IMAGES / "mouse_body.svg").write_text(body_svg(edge, groove))
    for name, left in (("button_left", True), ("button_right", False)):
        pts, box = main_button(inner, left)
        for look in LOOKS:
            (IMAGES / f"{name}_{look}.svg").write_text(button_svg(pts, box, look))
    for look in LOOKS:
        (IMAGES / f"wheel_{look}.svg").write_text(wheel_svg(look))
    for name, text in (("led", LED_SVG), ("led_light", LED_LIGHT_SVG), ("logo", LOGO_SVG),
                       ("logo_light", LOGO_LIGHT_SVG)):
        (IMAGES / f"{name}.svg").write_text(text)

    layout = LAYOUT.read_text()
    block = re.compile(r'(<SelectPanel name="mouse_device_key_light"[^>]*>\n)(.*?)(\n\s*</SelectPanel>)',
                       re.S)
    LAYOUT.write_text(block.sub(lambda m: m.group(1) + panel(inner, leds) + m.group(3), layout,
                                count=1))


if __name__ == "__main__":
    main()
