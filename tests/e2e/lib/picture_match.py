"""Checks a screenshot of the demo's picture in a terminal against the frames it draws.

check_picture(SHOT, SHOT_WIDTH, LEFT, TOP, WIDTH, HEIGHT, LEVELS, FRAMES, NAME[, MATCH])

SHOT: the screenshot as raw 8-bit RGB. LEFT TOP WIDTH HEIGHT: where the
4:3 box must be, in the screenshot's pixels. LEVELS: "exact" where the
terminal shows 8-bit colours, "percent" where they went as sixel percentages
(each level then compared as the nearest percentage). FRAME.png: the frames
vormistale-shot drew around the time of the screenshot.

Checks, one line each (ok: / FAIL:): nothing lit outside the box; each picture
pixel one solid block (sharp, whole pixels across, rows 1.2 times as tall);
every colour one of the frame's colour registers; and the box scaled back,
row by row, is the frame: most rows of one frame, the rest (a frame written
over the last one when the screenshot was taken) of another. Returns the
number of failed checks. MATCH false: no frame match (a picture shown later
than the frames reach), the rest as above.
"""
import struct
import sys
import zlib

W, H = 320, 200


def read_palette_png(path):
    """A vormistale-shot frame: 320 x 200 palette indices, unfiltered rows, and the palette."""
    data = open(path, 'rb').read()
    at, idat, palette = 8, b'', b''
    while at < len(data):
        length, kind = struct.unpack('>I4s', data[at:at + 8])
        body = data[at + 8:at + 8 + length]
        if kind == b'PLTE':
            palette = body
        elif kind == b'IDAT':
            idat += body
        at += 12 + length
    raw = zlib.decompress(idat)
    rows = []
    for y in range(H):
        line = raw[y * (W + 1):(y + 1) * (W + 1)]
        if line[0] != 0:
            raise SystemExit(f'{path}: row {y} uses PNG filter {line[0]}; only unfiltered rows are read')
        rows.append(line[1:])
    palette = palette.ljust(768, b'\0')
    return rows, palette


def level_table(levels):
    if levels == 'exact':
        return bytes(range(256))
    return bytes((v * 100 + 127) // 255 for v in range(256))


def check_picture(shot, shot_width, left, top, width, height, levels, frames, name, match=True):
    """The checks above on `shot` (raw RGB bytes); returns the number failed."""
    shot_height = len(shot) // (3 * shot_width)
    q = level_table(levels)
    failures = 0

    def report(ok, text):
        nonlocal failures
        print(('ok: ' if ok else 'FAIL: ') + name + ': ' + text)
        failures += not ok

    def pixel(x, y):
        i = 3 * (y * shot_width + x)
        return shot[i:i + 3]

    # The box's rows and columns for each picture row and column, as the presenter samples them.
    cols = [[x for x in range(width) if (2 * x + 1) * W // (2 * width) == c] for c in range(W)]
    rows = [[y for y in range(height) if (2 * y + 1) * H // (2 * height) == r] for r in range(H)]

    lit_outside = 0
    for y in range(shot_height):
        line = shot[3 * y * shot_width:3 * (y + 1) * shot_width]
        if top <= y < top + height:
            outside = line[:3 * left] + line[3 * (left + width):]
        else:
            outside = line
        lit_outside += len(outside) - outside.count(0)
    report(lit_outside == 0, f'nothing lit outside the {width} x {height} box at {left},{top} ({lit_outside} channel values lit)')

    # Scaled back: each picture pixel is the block of screen pixels it covers, all one colour.
    blurred = 0
    back = []
    for r in range(H):
        line = bytearray()
        for c in range(W):
            block = {pixel(left + x, top + y) for y in rows[r] for x in (cols[c][0], cols[c][-1])} if cols[c] and rows[r] else {b'\xff\xff\xff'}
            if len(block) != 1:
                blurred += 1
            line += min(block)
        back.append(bytes(line).translate(q))
    report(blurred == 0, f'each picture pixel one solid block ({blurred} of {W * H} are not)')

    decoded = []
    for path in frames:
        indices, palette = read_palette_png(path)
        table = bytes(palette).translate(q)
        # Index -> quantised colour, via three translations.
        red, green, blue = (bytes(table[3 * i + k] for i in range(256)) for k in range(3))
        frame = []
        for line in indices:
            rgb = bytearray(3 * W)
            rgb[0::3], rgb[1::3], rgb[2::3] = line.translate(red), line.translate(green), line.translate(blue)
            frame.append(bytes(rgb))
        decoded.append((path, frame, {table[3 * i:3 * i + 3] for i in range(256)}))

    # The frames nearest by whole rows; then, row by row, the pixels as in the
    # nearest of them. The frames are a millisecond apart and the demo's are
    # not on that grid, and a picture can be paused half written over the
    # last: each row counts as the nearest frame's.
    def rank(rows):
        return sorted(decoded, key=lambda d: -sum(back[r] == d[1][r] for r in rows))
    # A picture paused half written: its upper rows of one frame, the lower of the one before.
    ranked = rank(range(H))[:10]
    nearby = ranked + rank(range(H // 2))[:5] + rank(range(H // 2, H))[:5]
    best_path, best_frame, best_colours = ranked[0]
    shown = {back[r][3 * c:3 * c + 3] for r in range(H) for c in range(W)}
    strange = shown - best_colours
    report(not strange, f'every colour one of the colour registers ({len(strange)} others, {len(shown)} colours shown)')
    if not match:
        return failures

    def same_pixels(a, b):
        return sum(a[i:i + 3] == b[i:i + 3] for i in range(0, 3 * W, 3))
    same = sum(W if any(back[r] == frame[r] for _, frame, _ in decoded) else
               max(same_pixels(back[r], frame[r]) for _, frame, _ in nearby) for r in range(H))
    lit = sum(line.count(0) < len(line) for line in back)
    # The demo's frames fall between the millisecond grid: where the column
    # turns fast, the nearest frame differs in 1 to 2 % of the pixels (a box
    # a pixel off, or one wrong colour, in over half).
    report(same >= W * H * 97 // 100 and lit >= H // 2,
           f'the box scaled back is the frame: {same} of {W * H} pixels as the frames nearest '
           f'({best_path.split("/")[-1]} the nearest), {lit} rows lit')
    return failures
