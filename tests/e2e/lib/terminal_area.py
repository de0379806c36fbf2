#!/usr/bin/env python3
"""terminal_area.py SHOT.png SIZE MODE LEVELS AFTER.png NAME FRAMES_DIR [EXTENT [REPORT [later]]]

Finds the terminal's text area in SHOT.png (the black the picture screen is
cleared to, on the terminal's white), checks it is the size the terminal
gives (SIZE: rows, columns, x pixels, y pixels), and checks the picture in
it for MODE (sixel or kitty: picture_match's checks on the pixel box; cells:
the picture lit only inside the 4:3 box of cells, from its top to its
bottom). AFTER.png (or - for none), taken after the run: no picture left (only greys: text), and
where REPORT (the demo's report as text) is given, the report alone on the
main screen: text in its rows only, each line starting where its own text
does (nothing the run left before it, no report starting mid-screen).
"later": the shot comes later than the frames reach (after a resize): no
frame match.
For cells, LEVELS exact or 256: the colours the cells show are the
picture's own, or xterm's 256. Prints ok:/FAIL: lines.
"""
import os
import subprocess
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from picture_match import check_picture, read_palette_png  # noqa: E402


def rgb(path):
    width, height = map(int, subprocess.check_output(['identify', '-format', '%w %h', path]).split())
    return subprocess.check_output(['convert', path, '-depth', '8', 'rgb:-']), width, height


def crop(data, width, left, top, w, h):
    return b''.join(data[3 * ((top + y) * width + left):3 * ((top + y) * width + left + w)] for y in range(h))


def main():
    shot_path, size_path, mode, levels, after_path, name, frames_dir = sys.argv[1:8]
    # The largest image the terminal shows, from the window's corner (xterm's 1000 x 1000), or 0.
    extent = int(sys.argv[8]) if len(sys.argv) > 8 else 0
    failures = 0

    def report(ok, text):
        nonlocal failures
        print(('ok: ' if ok else 'FAIL: ') + name + ': ' + text)
        failures += not ok

    rows, columns, xpixels, ypixels = map(int, open(size_path).read().split())
    cell_w, cell_h = xpixels // columns, ypixels // rows
    area_w, area_h = columns * cell_w, rows * cell_h
    shot, width, height = rgb(shot_path)
    def longest_black(y):  # the longest run of black in row y: (start, end)
        line = shot[3 * y * width:3 * (y + 1) * width]
        best, x = (0, 0), 0
        while x < width:
            if line[3 * x:3 * x + 3] != b'\0\0\0':
                x += 1
                continue
            run = x
            while x < width and line[3 * x:3 * x + 3] == b'\0\0\0':
                x += 1
            if x - run > best[1] - best[0]:
                best = (run, x)
        return best

    if mode == 'cells':  # every cell is drawn: the text area is what is not the terminal's white
        not_white = [y for y in range(height) if shot[3 * y * width:3 * (y + 1) * width].count(b'\xff') < 3 * width]
        line = shot[3 * not_white[0] * width:3 * (not_white[0] + 1) * width]
        xs = [x for x in range(width) if line[3 * x:3 * x + 3] != b'\xff\xff\xff']
        left, right, top, bottom = xs[0], xs[-1] + 1, not_white[0], not_white[-1] + 1
    else:  # the rows above the picture are black across the text area; a scroll bar's edge is not
        runs = {y: longest_black(y) for y in range(height)}
        wide = [y for y in range(height) if runs[y][1] - runs[y][0] >= area_w * 9 // 10]
        top = wide[0] if wide else 0
        left, right = runs[top]
        bottom = max((y for y in range(height) if shot[3 * (y * width + left):3 * (y * width + left) + 3] == b'\0\0\0'),
                     default=top) + 1
    report((right - left, bottom - top) == (area_w, area_h),
           f'text area {right - left} x {bottom - top} at {left},{top}, the terminal says {area_w} x {area_h} '
           f'({columns} x {rows} cells of {cell_w} x {cell_h})')
    area = crop(shot, width, left, top, area_w, area_h)

    if mode in ('sixel', 'kitty'):
        # A centred box of w ends at (area + w) / 2: within the extent.
        # xterm (the one with an extent) leaves the last text row out of an image that reaches it.
        extent_h = min(extent, (rows - 1) * cell_h)
        room_w = min(area_w, 2 * extent - area_w) if extent else area_w
        room_h = min(area_h, 2 * extent_h - area_h) if extent else area_h
        scale = min(room_w // 320, room_h // 240)
        box_w, box_h = 320 * scale, 240 * scale
        box_l, box_t = (area_w - box_w) // 2, (area_h - box_h) // 2
        frames = sorted(os.path.join(frames_dir, f) for f in os.listdir(frames_dir))[500:]
        # A look after a resize comes later than the frames reach: no frame match there.
        later = len(sys.argv) > 10 and sys.argv[10] == 'later'
        failures += check_picture(area, area_w, box_l, box_t, box_w, box_h, levels, frames, name, not later)
    else:
        # The 4:3 box in cells: width w cells, height h half-rows, w * cell_w * 3 == h * cell_h / 2 * 4.
        half_rows = 2 * rows
        if columns * 3 * cell_w <= half_rows * 2 * cell_h:
            w = columns
            h = min(half_rows, round(w * 3 * cell_w / (2 * cell_h)))
        else:
            h = half_rows
            w = min(columns, round(h * 2 * cell_h / (3 * cell_w)))
        # Half rows of an odd cell height end within a pixel row: that row counts to the box.
        top_half = (half_rows - h) // 2
        bl, bt = (columns - w) // 2 * cell_w, top_half * cell_h // 2
        bw, bh = w * cell_w, -(-(top_half + h) * cell_h // 2) - bt
        lit_x = [x for y in range(area_h) for x in range(area_w) if area[3 * (y * area_w + x):3 * (y * area_w + x) + 3] != b'\0\0\0']
        lit_y = [y for y in range(area_h) if area[3 * y * area_w:3 * (y + 1) * area_w].strip(b'\0')]
        # Down to whole cells: where the box ends half way down a cell, a block glyph that falls
        # short of the cell's edge shows the other half's colour in its last pixel row.
        cells_top, cells_bottom = bt // cell_h * cell_h, -(-(bt + bh) // cell_h) * cell_h
        report(min(lit_x) >= bl and max(lit_x) < bl + bw and lit_y[0] >= cells_top and lit_y[-1] < cells_bottom,
               f'picture lit only inside the 4:3 box of {bw} x {bh} pixels at {bl},{bt} '
               f'(lit: {min(lit_x)}..{max(lit_x)} x {lit_y[0]}..{lit_y[-1]})')
        report(lit_y[0] - bt < cell_h and bt + bh - 1 - lit_y[-1] < cell_h,
               'the picture reaches the top and bottom of the box within a cell')
        report(abs(bw * 3 - bh * 4) <= 4 * cell_w, f'the box {bw} x {bh} is 4:3 within a cell')
        # A seam: a cell of one colour (the same a quarter and three quarters down) with an edge
        # row of another: its block glyph falls short of the cell's edge, and a background
        # other than its colour shows there. (Where a cell's halves differ, a glyph that falls
        # short shows the other half's colour at the edge: that is the font's.)
        def at(x, y):
            return area[3 * (y * area_w + x):3 * (y * area_w + x) + 3]
        # The cells wholly inside the box.
        whole = [(row, column) for row in range(-(-bt // cell_h), (bt + bh) // cell_h)
                 for column in range(bl // cell_w, (bl + bw) // cell_w)]
        seams = sum(1 for row, column in whole for x, y in [(column * cell_w + cell_w // 2, row * cell_h)]
                    if at(x, y + cell_h // 4) == at(x, y + 3 * cell_h // 4) and
                    {at(x, y), at(x, y + cell_h - 1)} != {at(x, y + cell_h // 4)})
        report(seams == 0, f'no seams between the cell rows ({seams} cells with an edge row of another colour)')
        # The colours at the middle of each half cell: LEVELS exact, the picture's own (24-bit
        # cells); 256, xterm's cube and greys.
        if levels in ('exact', '256'):
            if levels == 'exact':
                _, palette = read_palette_png(os.path.join(frames_dir, sorted(os.listdir(frames_dir))[0]))
                allowed = {palette[3 * i:3 * i + 3] for i in range(256)}
            else:
                steps = [0, 95, 135, 175, 215, 255]
                allowed = {bytes((r, g, b)) for r in steps for g in steps for b in steps}
                allowed |= {bytes((8 + 10 * i,) * 3) for i in range(24)}
            halves = [at(column * cell_w + cell_w // 2, row * cell_h + half * cell_h // 2 + cell_h // 4)
                      for row, column in whole for half in (0, 1)]
            others = sum(1 for c in halves if c not in allowed)
            kind = "the picture's own 24-bit colours" if levels == 'exact' else "xterm's 256 colours"
            report(others == 0, f'cells in {kind} ({others} of {len(halves)} half cells in others, {len(set(halves))} colours)')

    if after_path == '-':
        return failures
    after, aw, ah = rgb(after_path)
    after = crop(after, aw, left, top, area_w, area_h)
    coloured = sum(1 for i in range(0, len(after), 3) if not (after[i] == after[i + 1] == after[i + 2]))
    report(coloured == 0, f'after the run: no picture left on the screen ({coloured} coloured pixels)')
    if len(sys.argv) > 9 and sys.argv[9]:
        # The rows of text cells and where each starts; the terminal's background is the commonest pixel.
        pixels = [after[i:i + 3] for i in range(0, len(after), 3)]
        background = max(set(pixels), key=pixels.count)
        starts = {}
        for row in range(rows):
            # The middle of the row: descenders from the row above and accents from below stay out.
            lit = [x for y in range(row * cell_h + cell_h // 4, row * cell_h + 3 * cell_h // 4) for x in range(area_w)
                   if pixels[y * area_w + x] != background]
            if lit:
                starts[row] = (min(lit) // cell_w, max(lit) // cell_w)
        lines = open(sys.argv[9]).read().split('\n')
        want = {row: len(line) - len(line.lstrip(' ')) for row, line in enumerate(lines) if line.strip()}
        # A cell alone (its outline may touch the next) where the report ends may be the cursor.
        cursor = [row for row, (first, last) in starts.items() if row not in want and last - first <= 1]
        shown = {row: first for row, (first, _) in starts.items() if row not in cursor}
        report(shown == want, f'after the run: the report alone on the main screen, each line where it starts '
               f'(text rows and first columns {shown}, the report {want})')
    return failures


if __name__ == '__main__':
    sys.exit(main())
