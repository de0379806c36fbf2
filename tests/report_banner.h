#pragma once
// The seven lines every report starts with, ahead of the frame rate, as the
// report tests and the whole-run tests expect them byte for byte.

inline constexpr char kReportBanner[] =
    "                             Quarvenith\n"
    "                         V O R M I S T A L E \n"
    "\n"
    "                       by Teodor K. Vasselind\n"
    "\n"
    "       Go to https://vormistale.example.org/ for more information.\n"
    "\n";
