#include <gtest/gtest.h>

#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

#include "app/report.h"
#include "report_banner.h"

namespace {

std::string streamReport(float rate) {
    std::ostringstream out;
    printReport(out, rate);
    return out.str();
}

std::string cStreamReport(float rate) {
    std::FILE* file = std::tmpfile();
    printReport(file, rate);
    std::string text(static_cast<std::size_t>(std::ftell(file)), '\0');
    std::rewind(file);
    text.resize(std::fread(text.data(), 1, text.size(), file));
    std::fclose(file);
    return text;
}

// The report as the C++ stream has it; the C stream's (the web page's) must be the same bytes.
std::string reportFor(float rate) {
    const std::string report = streamReport(rate);
    EXPECT_EQ(cStreamReport(rate), report) << "the report written to a C stream, at rate " << rate;
    return report;
}

TEST(Report, IsTheBannerThenTheRateByteForByte) {
    EXPECT_EQ(reportFor(70.0f), std::string(kReportBanner) + "70 frames per second.\n");
}

std::vector<std::string> linesOf(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

TEST(Report, HasEightLinesAndItsBlanksInPlace) {
    const auto lines = linesOf(reportFor(12.5f));
    ASSERT_EQ(lines.size(), 8u);
    EXPECT_EQ(lines[1].back(), ' ');  // every letter of the name is followed by a blank
    EXPECT_TRUE(lines[2].empty());
    EXPECT_TRUE(lines[4].empty());
    EXPECT_TRUE(lines[6].empty());
    EXPECT_EQ(lines[7], "12.5 frames per second.");
}

struct RateCase {
    std::int64_t frames;
    std::int64_t ticks;
    const char* printed;
};

// Names each case in the test list by its figures, never by its bytes (the
// pointer among them would change the name with every build).
void PrintTo(const RateCase& c, std::ostream* out) { *out << c.frames << " frames in " << c.ticks << " ticks"; }

class RateLine : public testing::TestWithParam<RateCase> {};

TEST_P(RateLine, PrintsTheRateInTheDefaultFormat) {
    const RateCase c = GetParam();
    const std::string report = reportFor(frameRate(c.frames, c.ticks));
    const std::string lastLine = report.substr(report.rfind('\n', report.size() - 2) + 1);
    EXPECT_EQ(lastLine, std::string(c.printed) + " frames per second.\n");
}

INSTANTIATE_TEST_SUITE_P(
    Runs, RateLine,
    testing::Values(RateCase{700, 10 * 1193180, "70"},          // exactly 70
                    RateCase{0, 12, "0"},                         // key waiting at the start
                    RateCase{0, 0, "0"},                          // no time passed at all
                    RateCase{1, 1193180 * 2, "0.5"},              // trailing zeros dropped
                    RateCase{7, 1193180LL * 100000, "7e-05"},     // exponent below -4
                    RateCase{1193180, 1, "1.42368e+12"}));        // exponent of 6 or more

TEST(FrameRate, IsRoundedToFloatAndPrintedAsDouble) {
    EXPECT_EQ(reportFor(69.87654f).substr(std::string(kReportBanner).size()), "69.8765 frames per second.\n");
}

}  // namespace
