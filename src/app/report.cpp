#include "app/report.h"

#include <string>

float frameRate(std::int64_t frames, std::int64_t runTicks) {
    if (runTicks == 0) return 0.0f;
    const long double product = static_cast<long double>(frames) * static_cast<long double>(1193180);
    return static_cast<float>(product / static_cast<long double>(runTicks));
}

namespace {

// Line 8 without its newline. A stream's default format for a double is the
// C library's %g: six significant digits, general notation, trailing zeros
// and point dropped.
std::string rateLine(float rate) {
    char number[32];
    std::snprintf(number, sizeof number, "%g", static_cast<double>(rate));
    return std::string(number) + " frames per second.";
}

// The eight lines, each handed to `writeLine` (which ends and flushes it).
template <typename WriteLine>
void forEachReportLine(float rate, WriteLine writeLine) {
    writeLine("                             Quarvenith");
    writeLine("                         V O R M I S T A L E ");
    writeLine("");
    writeLine("                       by Teodor K. Vasselind");
    writeLine("");
    writeLine(std::string("       Go to ") + kInformationAddress + " for more information.");
    writeLine("");
    writeLine(rateLine(rate));
}

}  // namespace

void printReport(std::ostream& out, float rate) {
    forEachReportLine(rate, [&out](const std::string& line) { out << line << std::endl; });
}

void printReport(std::FILE* out, float rate) {
    forEachReportLine(rate, [out](const std::string& line) {
        std::fputs(line.c_str(), out);
        std::fputc('\n', out);
        std::fflush(out);
    });
}
