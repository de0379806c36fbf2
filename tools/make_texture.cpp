// make-texture OUT.png: writes the project's default texture.
//
// The image is a harlequin of bevelled glass diamonds set in grey lead:
// warm faceted gems on one lattice, cool inlaid ones on the other, their hues
// stepping along the diagonals. Around the column the texture repeats twice
// and its rows scroll along it, so the lattice shows the spin, the twist and
// the scroll at once. Everything repeats every 256 texels both ways.
//
// The palette is a grey ramp of 32 levels and eight hue ramps of 28, because
// the renderer lights every texel by nearest-colour search in this same
// palette: it darkens to a third of a colour and brightens up to half-way to
// white, and each colour the image uses needs close neighbours of its own hue
// along both ways, or the column shows bands and patches of a foreign hue.
#include <png.h>

#include <cmath>
#include <csetjmp>
#include <cstdint>
#include <cstdio>
#include <vector>

namespace {

constexpr int size = 256;

// Palette layout: a grey ramp for the lead, then eight hue ramps.
constexpr int greyLevels = 32;    // entries 0 to 31, black (the cleared screen) to light grey
constexpr int hues = 8;
constexpr int hueLevels = 28;     // entries 32 + 28 x hue onward
constexpr int darkLevels = 16;    // levels 0 to 15: from dark up to the full colour
constexpr int paleSteps = 6;      // then two lines of six toward white
constexpr double darkest = 0.18;  // level 0: below a third of the darkest glass (level 8)
constexpr double paleShade = 0.65;  // the second pale line starts from this shade of the hue
constexpr double palest = 0.45;   // how far toward white the pale lines reach, like the highlight

struct Rgb {
    double r, g, b;
};

// Warm hues first (the gem lattice), then the cool ones (the inlaid lattice).
constexpr Rgb hueColours[hues] = {
    {214, 34, 52},   // crimson
    {238, 136, 26},  // amber
    {226, 70, 156},  // rose
    {226, 196, 58},  // gold
    {34, 176, 92},   // emerald
    {22, 156, 178},  // teal
    {52, 92, 224},   // azure
    {138, 66, 210},  // violet
};

Rgb scaled(const Rgb& c, double by) { return {c.r * by, c.g * by, c.b * by}; }

Rgb towardWhite(const Rgb& c, double by) {
    return {c.r + (255 - c.r) * by, c.g + (255 - c.g) * by, c.b + (255 - c.b) * by};
}

// The renderer darkens a texel along the line to black and lights it along
// the line to white; a hue's ramp holds the first line in fine steps, and the
// second from the full colour and from a lower shade, where the glass's own
// shades lie.
Rgb levelColour(int hue, int level) {
    const Rgb& c = hueColours[hue];
    if (level < darkLevels) return scaled(c, darkest + (1.0 - darkest) * level / (darkLevels - 1));
    int pale = level - darkLevels;
    double by = palest * (pale % paleSteps + 1) / paleSteps;
    return towardWhite(pale < paleSteps ? c : scaled(c, paleShade), by);
}

int hueIndex(int hue, int level) { return greyLevels + hue * hueLevels + level; }

std::uint8_t channel(double value) { return static_cast<std::uint8_t>(std::lround(value)); }

std::vector<png_color> makePalette() {
    std::vector<png_color> palette;
    for (int level = 0; level < greyLevels; ++level) {
        std::uint8_t grey = channel(200.0 * level / (greyLevels - 1));
        palette.push_back({grey, grey, grey});
    }
    for (int hue = 0; hue < hues; ++hue) {
        for (int level = 0; level < hueLevels; ++level) {
            Rgb c = levelColour(hue, level);
            palette.push_back({channel(c.r), channel(c.g), channel(c.b)});
        }
    }
    return palette;
}

// Where a texel lies in its diamond. Turned by 45 degrees the diamonds are
// unit squares: p runs toward the lower right, q toward the upper right.
struct Cell {
    bool gem;       // the warm gem lattice, else the cool inlaid one
    int hue;
    double dp, dq;  // offset from the diamond's centre, -0.5 to 0.5
    double edge;    // 0 at the centre, 1 on the diamond's outline
};

Cell cellAt(int x, int y) {
    // Pixel centres; a diamond is 64 texels wide and 64 rows tall.
    double u = (x + 0.5) / 64.0, v = (y + 0.5) / 64.0;
    double p = u + v, q = u - v;
    double cp = std::floor(p + 0.5), cq = std::floor(q + 0.5);
    int sp = static_cast<int>(cp), sq = static_cast<int>(cq);
    Cell cell;
    cell.dp = p - cp;
    cell.dq = q - cq;
    cell.edge = 2.0 * std::fmax(std::fabs(cell.dp), std::fabs(cell.dq));
    cell.gem = ((sp + sq) & 1) == 0;
    // The hues step along the diagonals and repeat every 4 diamonds, as the texture does.
    int step = ((cell.gem ? sp : sq) % 4 + 4) % 4;
    cell.hue = (cell.gem ? 0 : 4) + step;
    return cell;
}

int clampLevel(double level, int top) {
    int l = static_cast<int>(std::lround(level));
    return l < 0 ? 0 : (l > top ? top : l);
}

// Glass uses the upper shades of its hue only (levels 8 to 15), so that the
// renderer's highlight stays close to one of the pale lines.
constexpr int fullLevel = darkLevels - 1;

// Light from the upper left: the facet toward it brightest, the one facing
// away darkest.
int facetLevel(const Cell& c) {
    bool alongP = std::fabs(c.dp) >= std::fabs(c.dq);
    if (alongP) return c.dp < 0 ? fullLevel : 8;
    return 11;
}

// The lead between the diamonds: rounded, brightest along its middle.
constexpr double leadStart = 0.86;

int leadIndex(const Cell& c) {
    double across = (c.edge - leadStart) / (1.0 - leadStart);  // 0 at the glass, 1 mid-lead
    return clampLevel(5.0 + 5.0 * across, greyLevels - 1);
}

int gemIndex(const Cell& c) {
    if (c.edge >= 0.5) return hueIndex(c.hue, facetLevel(c));
    // The table: lit across from upper left to lower right, with a glint.
    double gx = c.dp + 0.1, gy = c.dq;
    if (gx * gx + gy * gy < 0.06 * 0.06) return hueIndex(c.hue, darkLevels + 2);
    return hueIndex(c.hue, clampLevel(12.5 - 7.0 * c.dp, fullLevel));
}

int inlaidIndex(const Cell& c) {
    if (c.edge >= 0.62) return hueIndex(c.hue, facetLevel(c));
    // A bright ring set into the glass, and a soft dome inside it.
    if (c.edge >= 0.44) return hueIndex(c.hue, c.edge < 0.53 ? fullLevel : 8);
    return hueIndex(c.hue, clampLevel(14.0 - 6.0 * c.edge - 5.0 * c.dp, fullLevel));
}

int indexAt(const Cell& c) {
    if (c.edge >= leadStart) return leadIndex(c);
    return c.gem ? gemIndex(c) : inlaidIndex(c);
}

std::vector<std::uint8_t> makeImage() {
    std::vector<std::uint8_t> pixels(size * size);
    for (int y = 0; y < size; ++y) {
        for (int x = 0; x < size; ++x) {
            pixels[y * size + x] = static_cast<std::uint8_t>(indexAt(cellAt(x, y)));
        }
    }
    return pixels;
}

bool writePng(const char* path, const std::vector<std::uint8_t>& pixels,
              const std::vector<png_color>& palette) {
    std::FILE* file = std::fopen(path, "wb");
    if (file == nullptr) {
        std::perror(path);
        return false;
    }
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        std::fclose(file);
        return false;
    }
    png_init_io(png, file);
    // Fixed settings, so that the same image always gives the same bytes.
    png_set_compression_level(png, 9);
    png_set_filter(png, PNG_FILTER_TYPE_BASE, PNG_FILTER_NONE);
    png_set_IHDR(png, info, size, size, 8, PNG_COLOR_TYPE_PALETTE, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_set_PLTE(png, info, palette.data(), static_cast<int>(palette.size()));
    png_write_info(png, info);
    for (int y = 0; y < size; ++y) png_write_row(png, &pixels[y * size]);
    png_write_end(png, info);
    png_destroy_write_struct(&png, &info);
    return std::fclose(file) == 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: make-texture OUT.png\n");
        return 2;
    }
    return writePng(argv[1], makeImage(), makePalette()) ? 0 : 1;
}
