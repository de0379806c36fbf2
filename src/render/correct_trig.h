#pragma once
// Sine and cosine correctly rounded: the double nearest the true value, so
// that every build, whatever its mathematics library, gets the same bits.
//
// The argument is reduced exactly against 2/pi and the functions are summed
// in fixed point far beyond double precision; a result that falls too close
// to halfway between two doubles is worked out again with twice the bits.
double correctlyRoundedSin(double x);
double correctlyRoundedCos(double x);

// The same from the wider pass alone, which the functions above need only
// for arguments too close to call; for the tests of that pass.
double correctlyRoundedSinWide(double x);
double correctlyRoundedCosWide(double x);
