#include "app/report.h"

float frameRate(std::int64_t frames, std::int64_t runTicks) {
    if (runTicks == 0) return 0.0f;
    const long double product = static_cast<long double>(frames) * static_cast<long double>(1193180);
    return static_cast<float>(product / static_cast<long double>(runTicks));
}

void printReport(std::ostream& out, float rate) {
    out << "                             Quarvenith" << std::endl;
    out << "                         V O R M I S T A L E " << std::endl;
    out << std::endl;
    out << "                       by Teodor K. Vasselind" << std::endl;
    out << std::endl;
    out << "       Go to " << kInformationAddress << " for more information." << std::endl;
    out << std::endl;
    out << static_cast<double>(rate) << " frames per second." << std::endl;
}
