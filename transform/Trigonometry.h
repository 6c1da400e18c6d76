// Sine and cosine of a double, rounded to the nearest double, computed from
// plain double arithmetic only (no maths library, no long double, no fused
// multiply-add), so every target with IEEE double arithmetic gives the same
// bits. The tables of the transforms are built from these.
//
// The result is computed in double-double to a relative error below 2^-100
// before the final rounding: it is the correctly rounded value unless the
// exact one lies that close to the midpoint of two doubles.
//
// Arguments must satisfy |x| < 2^31 (the transforms pass at most about
// 1.25 * pi * N); larger arguments, infinities and NaN give NaN.
#pragma once

struct SinCos {
  double sin;
  double cos;
};

double TrigSin(double x);
double TrigCos(double x);
// Both values of one argument, from one argument reduction.
SinCos TrigSinCos(double x);
