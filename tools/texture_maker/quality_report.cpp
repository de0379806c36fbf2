#include "quality_report.h"

#include <cmath>
#include <cstdio>

namespace {

long percent(double ratio) { return std::lround(100 * ratio); }

std::string format(const char* pattern, double a, double b, long c) {
    char line[160];
    std::snprintf(line, sizeof line, pattern, a, b, c);
    return line;
}

}  // namespace

// A picture that is empty or exact the plain way has no error to compare
// with: its ratios are left out.
std::string qualityReport(const TextureFigures& f) {
    const bool shadeRatio = f.plainShadeError > 0, imageRatio = f.plainImageError > 0;
    std::string report =
        shadeRatio ? format("shade error %.2f (plain %.2f: %ld %%)\n", f.shadeError, f.plainShadeError,
                            percent(f.shadeError / f.plainShadeError))
                   : format("shade error %.2f (plain %.2f)\n", f.shadeError, f.plainShadeError, 0);
    report += imageRatio ? format("image error %.2f (plain %.2f: %ld %%)\n", f.imageError, f.plainImageError,
                                  percent(f.imageError / f.plainImageError))
                         : format("image error %.2f (plain %.2f)\n", f.imageError, f.plainImageError, 0);
    if (!shadeRatio || !imageRatio || f.shadeError <= kShadeGoal * f.plainShadeError) return report;

    const long goal = percent(kShadeGoal), bound = percent(kImageBound);
    char line[240];
    if (f.refusedShadeError >= 0) {
        std::snprintf(line, sizeof line,
                      "the image bound held (%ld %% of the plain way's): the shade error stays %ld points above its "
                      "goal of %ld %%, as the next lower one found, %ld %%, took the image error to %ld %%\n",
                      bound, percent(f.shadeError / f.plainShadeError) - goal, goal,
                      percent(f.refusedShadeError / f.plainShadeError), percent(f.refusedImageError / f.plainImageError));
    } else {
        std::snprintf(line, sizeof line,
                      "the shade error stays %ld points above its goal of %ld %% with the shades weighed most; the image "
                      "error is %ld points within its bound of %ld %%\n",
                      percent(f.shadeError / f.plainShadeError) - goal, goal,
                      bound - percent(f.imageError / f.plainImageError), bound);
    }
    return report + line;
}
