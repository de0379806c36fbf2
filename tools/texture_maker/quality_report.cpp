#include "quality_report.h"

#include <cmath>
#include <cstdio>

namespace {

long percent(double ratio) { return std::lround(100 * ratio); }

std::string figureLine(const char* name, double error, double plain) {
    char line[120];
    if (plain > 0) std::snprintf(line, sizeof line, "%s %.2f, plain %.2f (%ld %%)\n", name, error, plain, percent(error / plain));
    else std::snprintf(line, sizeof line, "%s %.2f, plain %.2f\n", name, error, plain);
    return line;
}

// The image bound as a share of the plain way's image error, and where the
// floor set it, so.
std::string boundWords(const TextureFigures& f) {
    char words[80];
    if (f.imageBound > kImageBound * f.plainImageError * (1 + 1e-9)) {
        std::snprintf(words, sizeof words, "%ld %% (the plain way's plus %.1f)", percent(f.imageBound / f.plainImageError),
                      kImageBoundFloor);
    } else {
        std::snprintf(words, sizeof words, "%ld %%", percent(f.imageBound / f.plainImageError));
    }
    return words;
}

// Why the shade error stays above its goal: either the image bound refused
// the palette that came nearer, or no palette tried came nearer at all.
std::string missedGoalLine(const TextureFigures& f) {
    const long goal = percent(kShadeGoal), missedBy = percent(f.shadeError / f.plainShadeError) - goal;
    char line[240];
    if (f.refusedShadeError >= 0) {
        std::snprintf(line, sizeof line,
                      "the image bound held, the shade goal of %ld %% missed by %ld points: the palette nearer it "
                      "(%ld %%) took the image error to %ld %%, over its bound of %s\n",
                      goal, missedBy, percent(f.refusedShadeError / f.plainShadeError),
                      percent(f.refusedImageError / f.plainImageError), boundWords(f).c_str());
    } else {
        std::snprintf(line, sizeof line,
                      "the shade goal of %ld %% missed by %ld points, the image error %ld points within its bound of "
                      "%s: no palette tried came nearer\n",
                      goal, missedBy, percent((f.imageBound - f.imageError) / f.plainImageError),
                      boundWords(f).c_str());
    }
    return line;
}

}  // namespace

// A picture that is empty, or exact the plain way, has no ratio to give.
std::string qualityReport(const TextureFigures& f) {
    std::string report = figureLine("shade error", f.shadeError, f.plainShadeError);
    report += figureLine("image error", f.imageError, f.plainImageError);
    if (!f.plainWay && f.plainShadeError > 0 && f.plainImageError > 0 && f.shadeError > kShadeGoal * f.plainShadeError)
        report += missedGoalLine(f);
    return report;
}
