#pragma once
// The column as first written, kept plain and apart from the program's own:
// long double for every extended step and the C library's sine, cosine and
// square root. It is exact where long double is the x87's 64-bit format, so
// the tests that compare against it run only there.
#include <cfloat>
#include <cstdint>

#define VORMISTALE_X87_LONG_DOUBLE (LDBL_MANT_DIG == 64)

namespace reference {

struct Tables {
    float profile[32][2];   // the same for every row
    float tangents[32][2];
    long double rowTwist[200];  // cos(-y / 193)
    long double rowSway[200];   // sin(y / 59)
};
const Tables& tables();

struct Motion {
    long double spin, twistA, twistB, swayTime;
};
Motion motion(std::int64_t t);

struct Pose {
    float theta, ca, sa;
    std::int32_t centre;
};
Pose pose(const Motion& motion, int y);

struct Points {
    std::int32_t x[32], depth[32], light[32];
};
Points points(const Pose& pose);

}  // namespace reference
