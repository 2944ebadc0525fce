#!/usr/bin/env python3
"""Writes the headset picture (skin/image/headset/headset_body.svg) and the
lamp buttons of the headset page (the block between the SelectPanel tags of
skin/XML/DeviceXml/di6533device.xml): thirteen lamps, 0 to 5 round the left
ear cup, 6 to 11 round the right one, 12 at the tip of the microphone boom."""
import math
import re
from pathlib import Path

ROOT = Path(__file__).resolve().parent.parent
IMAGE = ROOT / "skin" / "image" / "headset" / "headset_body.svg"
LAYOUT = ROOT / "skin" / "XML" / "DeviceXml" / "di6533device.xml"
W, H = 300, 260
CUPS = ((62, 160), (238, 160))  # ear cup centres
CUP_R = 50
RING_R = 38                     # the lamps' circle on each cup
LAMP = 12
MIC_TIP = (118, 236)


def svg():
    (lx, ly), (rx, ry) = CUPS
    parts = [
        f'<svg xmlns="http://www.w3.org/2000/svg" width="{W}" height="{H}" viewBox="0 0 {W} {H}">',
        '<defs><linearGradient id="cup" x1="0" y1="0" x2="0" y2="1">'
        '<stop offset="0" stop-color="#2E333F"/><stop offset="1" stop-color="#1A1D24"/>'
        '</linearGradient></defs>',
        # headband
        f'<path d="M {lx-30} {ly-40} C {lx-40} 10, {rx+40} 10, {rx+30} {ry-40}" fill="none" '
        'stroke="#262A34" stroke-width="20" stroke-linecap="round"/>',
        f'<path d="M {lx-30} {ly-40} C {lx-40} 10, {rx+40} 10, {rx+30} {ry-40}" fill="none" '
        'stroke="#3A4150" stroke-width="3" stroke-linecap="round"/>',
        # microphone boom from the left cup
        f'<path d="M {lx+18} {ly+40} Q {lx+30} {MIC_TIP[1]} {MIC_TIP[0]-8} {MIC_TIP[1]}" '
        'fill="none" stroke="#2A2F3A" stroke-width="7" stroke-linecap="round"/>',
        f'<circle cx="{MIC_TIP[0]}" cy="{MIC_TIP[1]}" r="10" fill="#1F222A" stroke="#3A4150"/>',
    ]
    for cx, cy in CUPS:
        parts += [
            f'<ellipse cx="{cx}" cy="{cy}" rx="{CUP_R}" ry="{CUP_R+6}" fill="url(#cup)" '
            'stroke="#3A4150" stroke-width="2"/>',
            f'<ellipse cx="{cx}" cy="{cy}" rx="{CUP_R-22}" ry="{CUP_R-18}" fill="#15171D" '
            'stroke="#2A2F3A"/>',
            f'<text x="{cx}" y="{cy+5}" font-family="sans-serif" font-size="13" '
            'text-anchor="middle" fill="#3D8BFF">K</text>',
        ]
    parts.append('</svg>')
    return "\n".join(parts) + "\n"


def lamps():
    spots = []
    for cup, (cx, cy) in enumerate(CUPS):
        for k in range(6):
            a = math.radians(90 + 60 * k + (0 if cup == 0 else 30))
            spots.append((cx + RING_R * math.cos(a), cy + (RING_R + 4) * math.sin(a)))
    spots.append(MIC_TIP)
    tips = ["light_area_left_ear"] * 6 + ["light_area_right_ear"] * 6 + ["light_area_microphone"]
    lines = []
    for i, ((x, y), tip) in enumerate(zip(spots, tips)):
        l, t = round(x - LAMP / 2), round(y - LAMP / 2)
        lines.append(
            f'          <DeviceKeyButton name="light_{i}" userdata="light_{i}" tooltip="{tip}" '
            f'float="true" pos="{l},{t},{l + LAMP},{t + LAMP}" '
            "lightimage=\"file='image/keyboard/key_light.svg' corner='5,5,5,5'\" "
            "normalimage=\"file='image/mousepad/lamp.svg'\"/>")
    return "\n".join(lines)


def main():
    IMAGE.write_text(svg())
    text = LAYOUT.read_text()
    text = re.sub(r'(<SelectPanel name="di6533_device_key_light"[^>]*>).*?(\n\s*</SelectPanel>)',
                  lambda m: m.group(1) + "\n" + lamps() + m.group(2), text, flags=re.S)
    LAYOUT.write_text(text)


if __name__ == "__main__":
    main()
