#!/usr/bin/env python3
"""Writes the keyboard page layout (skin/XML/DeviceXml/keyboarddevice.xml) and
the keyboard body picture (skin/image/keyboard/keyboard_body.svg) from the key
table below: one key cap per key position of the default key-code table."""
from pathlib import Path
from xml.sax.saxutils import quoteattr

ROOT = Path(__file__).resolve().parent.parent
UNIT = 29           # pixels per key unit
GAP = 3             # between neighbouring caps
PAD_X, PAD_TOP, PAD_BOTTOM = 12, 30, 12
MAIN, NAV, PAD = 1.25, 16.5, 19.75    # left edges of the blocks, in units
ROW_Y = [0, 1.25, 2.25, 3.25, 4.25, 5.25]
WIDTH_UNITS, HEIGHT_UNITS = 23.75, 6.25

# (position, caption, x, row, width, height) with x and sizes in key units.
KEYS = []

def row(r, x, keys):
    """Keys left to right from x: (position, caption[, width])."""
    for k in keys:
        pos, cap, w = (k + (1,))[:3]
        KEYS.append((pos, cap, x, r, w, 1))
        x += w

row(0, 0, [(16, "GM")])
row(0, MAIN, [(0, "Esc")])
row(0, MAIN + 2, [(1 + i, f"F{1 + i}") for i in range(4)])
row(0, MAIN + 6.5, [(5 + i, f"F{5 + i}") for i in range(4)])
row(0, MAIN + 11, [(9 + i, f"F{9 + i}") for i in range(4)])
row(0, NAV, [(13, "PrtSc"), (14, "ScrLk"), (15, "Pause")])
row(0, PAD, [(17, "Mute"), (18, "Vol-"), (19, "Vol+"), (20, "Calc")])

row(1, 0, [(120, "M1")])
row(1, MAIN, [(21, "`")] + [(22 + i, c) for i, c in enumerate("1234567890")] +
    [(32, "-"), (33, "="), (101, "¥"), (34, "Bksp")])
row(1, NAV, [(35, "Ins"), (36, "Home"), (37, "PgUp")])
row(1, PAD, [(38, "Num"), (39, "/"), (40, "*"), (41, "-")])

row(2, 0, [(121, "M2")])
row(2, MAIN, [(42, "Tab", 1.5)] + [(43 + i, c) for i, c in enumerate("QWERTYUIOP")] +
    [(53, "["), (54, "]"), (55, "\\", 1.5)])
row(2, NAV, [(56, "Del"), (57, "End"), (58, "PgDn")])
row(2, PAD, [(59, "7"), (60, "8"), (61, "9"), (119, "+")])

row(3, 0, [(122, "M3")])
row(3, MAIN, [(63, "Caps", 1.75)] + [(64 + i, c) for i, c in enumerate("ASDFGHJKL")] +
    [(73, ";"), (74, "'"), (62, "#"), (75, "Enter", 1.25)])
row(3, NAV, [(82, "Lng2")])
row(3, NAV + 2, [(81, "Lng1")])
row(3, PAD, [(76, "4"), (77, "5"), (78, "6"), (103, ",")])

row(4, 0, [(123, "M4")])
row(4, MAIN, [(84, "Shift", 1.25), (102, "\\")] +
    [(85 + i, c) for i, c in enumerate("ZXCVBNM,./")] + [(100, "Ro"), (95, "Shift", 1.75)])
row(4, NAV + 1, [(96, "↑")])
row(4, PAD, [(97, "1"), (98, "2"), (99, "3")])
KEYS.append((118, "Ent", PAD + 3, 4, 1, 2))

row(5, 0, [(124, "M5")])
row(5, MAIN, [(105, "Ctrl", 1.25), (106, "Win", 1.25), (107, "Alt", 1.25), (80, "Muh"),
              (108, "", 3), (79, "Hen"), (83, "Kana"), (109, "Alt"), (125, "Win"), (110, "Fn"),
              (111, "Menu"), (112, "Ctrl", 1.25)])
row(5, NAV, [(113, "←"), (114, "↓"), (115, "→")])
row(5, PAD, [(116, "0", 2), (117, ".")])


def px(units):
    return round(units * UNIT)


def image(name, corner=7):
    return f"file='image/keyboard/{name}.svg' corner='{corner},{corner},{corner},{corner}'"


SMALL_FONT = 70  # captions too long for a cap; declared by the layout
BODY_W = px(WIDTH_UNITS) - GAP + 2 * PAD_X
BODY_H = px(HEIGHT_UNITS) - GAP + PAD_TOP + PAD_BOTTOM


def key_xml(pos, caption, x, r, w, h):
    left = PAD_X + px(x)
    top = PAD_TOP + px(ROW_Y[r])
    right = PAD_X + px(x + w) - GAP
    bottom = PAD_TOP + px(ROW_Y[r] + h) - GAP if h == 1 else PAD_TOP + px(ROW_Y[r + h - 1] + 1) - GAP
    attrs = {
        "name": f"key_{pos}", "userdata": f"light_{pos}", "float": "true",
        "pos": f"{left},{top},{right},{bottom}", "text": caption,
        "font": str(SMALL_FONT if len(caption) / w > 3.2 else 10),
        "align": "center", "textcolor": "#FFC9CFDA", "hottextcolor": "#FFFFFFFF",
        "disabledtextcolor": "#FF4A505C", "textpadding": "0,0,0,3",
        "normalimage": image("key_normal"), "hotimage": image("key_hot"),
        "pushedimage": image("key_pushed"), "disabledimage": image("key_disabled"),
        "lightimage": image("key_light"), "keysetimage": image("key_set", 12),
        "keyunsetimage": image("key_unset"),
    }
    return "        <DeviceKeyButton " + " ".join(f"{k}={quoteattr(v)}" for k, v in attrs.items()) + "/>"


OPTION_STYLE = (
    'font="8" textcolor="#FF8A93A6" hottextcolor="#FFFFFFFF" selectedtextcolor="#FFFFFFFF" '
    'bkcolor="#FF1B1F28" selectedbkcolor="#FF3D8BFF" borderround="6,6"'
)
CHECK_STYLE = (
    'font="8" align="left" textpadding="26,0,0,0" textcolor="#FFC9CFDA" hottextcolor="#FFFFFFFF" '
    'normalimage="file=\'image/common/check_off.svg\' dest=\'0,5,18,23\'" '
    'selectedimage="file=\'image/common/check_on.svg\' dest=\'0,5,18,23\'"'
)
REPORT_RATES = ["125Hz", "250Hz", "500Hz", "1000Hz", "2000Hz", "4000Hz", "8000Hz"]
SLEEP_TEXTS = ["system_sleep_1min", "system_sleep_3min", "system_sleep_5min",
               "system_sleep_30min", "system_sleep_never"]
DELAYS = ["250ms", "500ms", "750ms", "1000ms"]


def options(prefix, group, texts, width):
    return "\n".join(
        f'            <Option name="{prefix}{i}" group="{group}" text="{t}" width="{width}" {OPTION_STYLE}/>'
        for i, t in enumerate(texts))


def setting_row(caption, body, height=28):
    return f'''          <HorizontalLayout height="{height}" childpadding="6">
            <Label text="{caption}" width="150" font="7" textcolor="#FF8A93A6"/>
{body}
            <Control/>
          </HorizontalLayout>'''


def system_page():
    checks = "\n".join(
        f'            <CheckBox name="{n}" text="{t}" width="{w}" {CHECK_STYLE}/>'
        for n, t, w in [("winlockflag_option", "system_win_lock_text", 190),
                        ("wflag_option", "system_wflag_text", 220),
                        ("6flag_option", "system_six_key_text", 150)])
    rows = [
        setting_row("system_report_rate_text", options("polling_rate_option_", "kb_polling_rate", REPORT_RATES, 74)),
        setting_row("system_sleep_text", options("dormancy_set_option_", "kb_sleep", SLEEP_TEXTS, 96)),
        setting_row("system_repeat_rate_text",
                    '            <Slider name="repeat_rate_slider" width="300" height="20" padding="0,4,0,4" min="0" max="100" '
                    'bkcolor="#FF262A35" forecolor="#FF3D8BFF" thumbsize="14,14" thumbcolor="#FFFFFFFF" borderround="4,4"/>'),
        setting_row("system_repeat_delay_text",
                    options("repeat_delay_check_", "kb_repeat_delay", DELAYS, 74) +
                    '\n            <Label name="repeat_delay_time_label1" width="180" font="8" textcolor="#FF6F7788"/>'),
        '''          <HorizontalLayout height="30" childpadding="6">
            <Control width="156"/>
            <RichEdit name="repeat_input_richedit" width="420" font="8" tipvalue="Repeat_input_text" textcolor="#FFE6E9EF" textpadding="8,6,8,6" bkcolor="#FF1B1F28" bordercolor="#FF2D3342" bordersize="1" borderround="6,6"/>
            <Button name="reset_repeat_btn" width="70" height="30" text="system_clear_text" font="8" textcolor="#FFC9CFDA" hottextcolor="#FFFFFFFF" bkcolor="#FF1B1F28" hotbkcolor="#FF262C3A" borderround="6,6"/>
            <Control/>
          </HorizontalLayout>
          <HorizontalLayout height="20" childpadding="6">
            <Control width="156"/>
            <Label name="repeat_scope_label" font="8" textcolor="#FF6F7788"/>
          </HorizontalLayout>''',
        '''          <HorizontalLayout height="28" childpadding="12">
            <Control width="150"/>
''' + checks + '''
            <Control/>
          </HorizontalLayout>''',
        '''          <HorizontalLayout height="28" childpadding="12">
            <Control width="150"/>
            <CheckBox name="closeProgram_check" text="system_close_program_text" width="400" ''' + CHECK_STYLE + '''/>
            <Control/>
          </HorizontalLayout>''',
    ]
    return "\n".join(rows)


def layout():
    keys = "\n".join(key_xml(*k) for k in sorted(KEYS))
    return f'''<?xml version="1.0" encoding="utf-8"?>
<!-- The keyboard page. Generated by scripts/gen_keyboard_page.py: edit it there. -->
<Window>
  <Font id="{SMALL_FONT}" name="DejaVu Sans" size="8"/>
  <CorvantaKeyboardDevice name="keyboard_device" inset="16,8,16,8" bkcolor="#FF0E1015">
    <VerticalLayout name="keyboard_page_body" childpadding="6">
      <HorizontalLayout name="keyboard_header" height="34" childpadding="10">
        <Control width="6" height="24" padding="0,5,0,5" bkcolor="#FF3D8BFF" borderround="3,3"/>
        <VerticalLayout width="260">
          <Label name="keyboard_model_name" text="Marsen" font="4" height="18" textcolor="#FFF2F4F8"/>
          <Label name="keyboard_model_kind" text="keyboard_model_kind_text" font="8" height="16" textcolor="#FF6F7788"/>
        </VerticalLayout>
        <Control/>
        <Label name="keyboard_onboard_caption" text="onboard_profile_text" font="8" width="140" align="right" textcolor="#FF6F7788"/>
        <Label name="keyboard_onboard_profile" text="1" font="4" width="30" height="24" padding="0,5,0,5" align="center" textcolor="#FFF2F4F8" bkcolor="#FF1B1F28" bordercolor="#FF3D8BFF" bordersize="1" borderround="6,6"/>
      </HorizontalLayout>
      <DeviceProfileUI/>
      <TabLayout name="device_function_switch">
        <VerticalLayout name="keyboard_keys_page">
          <HorizontalLayout minheight="150">
            <SelectPanel name="keyboard_device_key_light" fitsize="{BODY_W},{BODY_H}" bkimage="image/keyboard/keyboard_body.svg">
{keys}
            </SelectPanel>
          </HorizontalLayout>
          <TabLayout name="device_key_function_switch" height="140">
            <VerticalLayout name="keyboard_light_function">
              <LightSetControlUI/>
            </VerticalLayout>
            <VerticalLayout name="keyboard_key_function">
              <KeySetControlUI/>
            </VerticalLayout>
            <VerticalLayout name="keyboard_more_function"/>
          </TabLayout>
        </VerticalLayout>
        <VerticalLayout name="keyboard_macro_page">
          <MacroSetControlUI/>
        </VerticalLayout>
        <VerticalLayout name="keyboard_cursor_page"/>
        <VerticalLayout name="keyboard_system_page" inset="8,10,8,0" childpadding="8">
{system_page()}
        </VerticalLayout>
      </TabLayout>
    </VerticalLayout>
  </CorvantaKeyboardDevice>
</Window>
'''


def body_svg():
    w, h = BODY_W, BODY_H
    leds = "".join(
        f'<circle cx="{w - 58 + 16 * i}" cy="15" r="2.6" fill="#2E3440"/>' for i in range(3))
    return f'''<svg xmlns="http://www.w3.org/2000/svg" width="{w}" height="{h}" viewBox="0 0 {w} {h}">
  <defs>
    <linearGradient id="case" x1="0" y1="0" x2="0" y2="1">
      <stop offset="0" stop-color="#22262F"/>
      <stop offset="1" stop-color="#15171D"/>
    </linearGradient>
    <linearGradient id="plate" x1="0" y1="0" x2="0" y2="1">
      <stop offset="0" stop-color="#0B0C10"/>
      <stop offset="1" stop-color="#101218"/>
    </linearGradient>
  </defs>
  <rect x="0.5" y="0.5" width="{w - 1}" height="{h - 1}" rx="14" fill="url(#case)" stroke="#2F3542"/>
  <rect x="{PAD_X - 5}" y="{PAD_TOP - 5}" width="{w - 2 * PAD_X + 10}" height="{h - PAD_TOP - PAD_BOTTOM + 10}" rx="8" fill="url(#plate)"/>
  <text x="{PAD_X + 2}" y="19" font-family="DejaVu Sans, sans-serif" font-size="10" font-weight="bold" letter-spacing="3" fill="#5B6272">KESTRELIX</text>
  {leds}
  <rect x="{w / 2 - 60}" y="{h - 3}" width="120" height="2" rx="1" fill="#3D8BFF" fill-opacity="0.6"/>
</svg>
'''


if __name__ == "__main__":
    positions = sorted(k[0] for k in KEYS)
    assert len(positions) == len(set(positions)), "a position is placed twice"
    (ROOT / "skin/XML/DeviceXml/keyboarddevice.xml").write_text(layout(), encoding="utf-8")
    (ROOT / "skin/image/keyboard/keyboard_body.svg").write_text(body_svg(), encoding="utf-8")
    print(f"{len(KEYS)} keys, body {BODY_W} x {BODY_H}")
