#!/usr/bin/env python3
"""Reads the launcher's window off the X display (DISPLAY) and answers what a driven test waits
for, as the Linux window tests read their windows: window_probe.py WINDOW_ID QUERY [ARGS]

  drawn             exit 0 once the window holds a drawn frame (more than its clear colour)
  layout            the install panel's four BROWSE buttons ("browse X0 Y0 X1 Y1" each) and its
                    green action button ("start X0 Y0 X1 Y1 BRIGHT", BRIGHT: bright pixels of its
                    top border, many when it is enabled); on the update panel the "start" line
                    is its download button
  text-end Y X0 X1  the right end of bright text on the row band around Y between X0 and X1
                    (0 when there is none)
  heading-amber     how many pixels of the install panel's heading are amber text (a warning)
  footer-green      how many pixels of the footer's install line are green text
  slot TOP          "FILL GREEN" of the deck slot whose top is at TOP: the brightness of its fill
                    left of its text, and the green pixels of its top edge (the active slot's)
  focus-frames      the amber frames that keys and the gamepad draw around the focused item
                    ("frame X0 Y0 X1 Y1" each)

Exits 2 when the window cannot be read (not shown yet, or gone). The coordinates are those of the
window at 1040x660 and scale 1."""
import ctypes
import ctypes.util
import sys

# The panel host's child: right of the deck's column, above the console band.
PANEL = (390, 74, 1004, 478)


class XImage(ctypes.Structure):
    _fields_ = [('width', ctypes.c_int), ('height', ctypes.c_int), ('xoffset', ctypes.c_int),
                ('format', ctypes.c_int), ('data', ctypes.POINTER(ctypes.c_ubyte)),
                ('byte_order', ctypes.c_int), ('bitmap_unit', ctypes.c_int),
                ('bitmap_bit_order', ctypes.c_int), ('bitmap_pad', ctypes.c_int),
                ('depth', ctypes.c_int), ('bytes_per_line', ctypes.c_int),
                ('bits_per_pixel', ctypes.c_int), ('red_mask', ctypes.c_ulong),
                ('green_mask', ctypes.c_ulong), ('blue_mask', ctypes.c_ulong)]


class XWindowAttributes(ctypes.Structure):
    # Only the leading fields are read; the rest is room for what Xlib writes.
    _fields_ = [('x', ctypes.c_int), ('y', ctypes.c_int), ('width', ctypes.c_int),
                ('height', ctypes.c_int), ('border_width', ctypes.c_int), ('depth', ctypes.c_int),
                ('visual', ctypes.c_void_p), ('root', ctypes.c_ulong), ('class_', ctypes.c_int),
                ('bit_gravity', ctypes.c_int), ('win_gravity', ctypes.c_int),
                ('backing_store', ctypes.c_int), ('backing_planes', ctypes.c_ulong),
                ('backing_pixel', ctypes.c_ulong), ('save_under', ctypes.c_int),
                ('colormap', ctypes.c_ulong), ('map_installed', ctypes.c_int),
                ('map_state', ctypes.c_int), ('rest', ctypes.c_byte * 128)]


IS_VIEWABLE = 2
Z_PIXMAP = 2
ERROR_HANDLER = ctypes.CFUNCTYPE(ctypes.c_int, ctypes.c_void_p, ctypes.c_void_p)


class Picture:
    """The window's pixels as (r, g, b) rows."""

    def __init__(self, width, height, rows):
        self.width, self.height, self.rows = width, height, rows

    def at(self, x, y):
        return self.rows[y][x]

    def count(self, x0, y0, x1, y1, accept):
        return sum(1 for y in range(max(0, y0), min(self.height, y1))
                   for x in range(max(0, x0), min(self.width, x1)) if accept(self.rows[y][x]))


def channel_shift(mask):
    shift = 0
    while mask and not (mask >> shift) & 1:
        shift += 1
    return shift


def grab(window, area=None):
    """The window's pixels, or only those of area (X0, Y0, X1, Y1), its top-left then at 0, 0."""
    x11 = ctypes.CDLL(ctypes.util.find_library('X11') or 'libX11.so.6')
    x11.XOpenDisplay.restype = ctypes.c_void_p
    x11.XOpenDisplay.argtypes = [ctypes.c_char_p]
    x11.XGetWindowAttributes.argtypes = [ctypes.c_void_p, ctypes.c_ulong,
                                         ctypes.POINTER(XWindowAttributes)]
    x11.XGetImage.restype = ctypes.POINTER(XImage)
    x11.XGetImage.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_int,
                              ctypes.c_uint, ctypes.c_uint, ctypes.c_ulong, ctypes.c_int]
    x11.XSetErrorHandler.argtypes = [ERROR_HANDLER]
    # A window that goes away between the lookup and the read is an answer, not a crash.
    handler = ERROR_HANDLER(lambda display, event: 0)
    x11.XSetErrorHandler(handler)
    display = x11.XOpenDisplay(None)
    if not display:
        return None
    attributes = XWindowAttributes()
    if not x11.XGetWindowAttributes(display, window, ctypes.byref(attributes)) or \
            attributes.map_state != IS_VIEWABLE:
        return None
    left, top, width, height = 0, 0, attributes.width, attributes.height
    if area:
        left, top, width, height = area[0], area[1], area[2] - area[0], area[3] - area[1]
    image = x11.XGetImage(display, window, left, top, width, height, 0xFFFFFFFF, Z_PIXMAP)
    if not image or image.contents.bits_per_pixel != 32:
        return None
    img = image.contents
    data = ctypes.string_at(img.data, img.bytes_per_line * height)
    shifts = [channel_shift(m) for m in (img.red_mask, img.green_mask, img.blue_mask)]
    rows = []
    for y in range(height):
        line = data[y * img.bytes_per_line:y * img.bytes_per_line + width * 4]
        words = memoryview(line).cast('I')
        rows.append([((p >> shifts[0]) & 255, (p >> shifts[1]) & 255, (p >> shifts[2]) & 255)
                     for p in words])
    return Picture(width, height, rows)


# The colours the Linux window tests tell apart, the same on both builds' windows.
def neutral_button_border(c):  # "BROWSE"
    return c[0] < 40 and 110 < c[1] < 200 and 125 < c[2] < 215


def green_border(c):
    return c[0] < 80 and c[1] > 120 and c[1] > c[2] + 50


def bright_green(c):
    return c[0] < 80 and c[1] > 220 and c[2] < 160


def green_text(c):
    return c[0] < 80 and c[1] > 150 and c[1] > c[2] + 60


def bright_text(c):
    return c[0] > 150 and c[1] > 150 and c[2] > 150


def outlined_boxes(picture, area, accept, min_width, min_height=10, max_height=60):
    """Rectangles outlined inside area: a run of at least min_width accepted pixels on one row,
    closed by a run with the same ends between min_height and max_height rows below. A run
    bridges a few other pixels (the faded globe crossing a border)."""
    max_gap = 6
    ax0, ay0, ax1, ay1 = area
    runs = []
    for y in range(ay0, ay1):
        row = picture.rows[y]
        start = end = -1
        for x in range(ax0, ax1 + 1):
            on = x < ax1 and accept(row[x])
            if on:
                if start < 0:
                    start = x
                end = x + 1
            elif start >= 0 and (x - end >= max_gap or x == ax1):
                if end - start >= min_width:
                    runs.append((start, end, y))
                start = -1
    boxes, used = [], [False] * len(runs)
    for i, (x0, x1, y) in enumerate(runs):
        if used[i]:
            continue
        for j in range(i + 1, len(runs)):
            height = runs[j][2] - y
            if height > max_height:
                break
            if used[j] or height < min_height or abs(runs[j][0] - x0) > 1 or \
                    abs(runs[j][1] - x1) > 1:
                continue
            boxes.append((x0, y, x1, runs[j][2]))
            used[j] = True
            break
    return boxes


def amber(c):
    return c[0] > 200 and 140 < c[1] < 210 and c[2] < 60


def focus_frames(picture):
    """The navigation cursor's frames: 2 pixels thick, so each is outlined twice, a pixel apart."""
    frames = []
    for box in outlined_boxes(picture, (0, 0, picture.width, picture.height), amber, 40, 10, 80):
        if not any(all(abs(a - b) <= 2 for a, b in zip(box, seen)) for seen in frames):
            frames.append(box)
    return frames


def drawn(picture):
    colours = set()
    flat = [p for row in picture.rows for p in row]
    for p in flat[::97]:
        colours.add(p)
        if len(colours) >= 8:
            return True
    return False


# A deck slot at 1040x660 whose top is at y: how bright its fill is at its left end, left of its
# text (brighter while it is pressed), and how many pixels of its top edge are green (the active
# slot's outline). Read from the slot's rows alone, fast enough to catch a press that lasts a
# moment.
def slot_state(window, top):
    picture = grab(window, (0, top - 1, 300, top + 52))
    if picture is None:
        return 2
    fill = [sum(picture.rows[y][x]) for y in range(7, 47) for x in range(36, 44)]
    green = picture.count(60, 0, 260, 3, lambda c: c[0] < 80 and c[1] > 180 and c[2] < 160)
    print(sum(fill) // len(fill), green)
    return 0


def main():
    window, query, args = int(sys.argv[1]), sys.argv[2], [int(a) for a in sys.argv[3:]]
    if query == 'slot':
        return slot_state(window, *args)
    picture = grab(window)
    if picture is None or picture.width < PANEL[2] or picture.height < 660:
        return 2
    if query == 'drawn':
        return 0 if drawn(picture) else 1
    if query == 'layout':
        for box in outlined_boxes(picture, PANEL, neutral_button_border, 40):
            print('browse', *box)
        # 40 wide at least: REPAIR is the narrowest of the button's labels.
        for box in outlined_boxes(picture, PANEL, green_border, 40):
            x0, y0, x1, _ = box
            print('start', *box, picture.count(x0, y0, x1, y0 + 1, bright_green))
        return 0
    if query == 'text-end':
        y, x0, x1 = args
        end = 0
        for x in range(x0, x1):
            if any(bright_text(picture.at(x, row)) for row in range(y - 7, y + 7)):
                end = x
        print(end)
        return 0
    if query == 'heading-amber':
        # The install panel's heading: from the panel's top down to the first row's BROWSE.
        browse = outlined_boxes(picture, PANEL, neutral_button_border, 40)
        if not browse:
            return 1
        print(picture.count(PANEL[0], PANEL[1], PANEL[2], browse[0][1], amber))
        return 0
    if query == 'focus-frames':
        for box in focus_frames(picture):
            print('frame', *box)
        return 0
    if query == 'footer-green':
        print(picture.count(405, 630, 900, 656, green_text))
        return 0
    print(f'unknown query {query}', file=sys.stderr)
    return 1


if __name__ == '__main__':
    sys.exit(main())
