// Cubic splines with prescribed end slopes, the base of the skin-tone membership curves and of the enhancement
// stage's colour-tone curves. Arrays are 0-based here (x[0..n-1]); the arithmetic is double precision in a fixed
// order, because the results are truncated to integers and the order changes them.
#pragma once

namespace VLAPIEX {

class CGenericSpline {
 public:
  // Second derivatives d[0..n-1] of the spline through (x[i], y[i]) with the given first derivatives at both
  // ends, by one tridiagonal sweep. x must increase strictly; n >= 2.
  static void SolveSecondDerivatives(const double* x, const double* y, int n, double startSlope, double endSlope,
                                     double* d);
  // The spline's value at v, found by bisection over x.
  static double Interpolate(const double* x, const double* y, const double* d, int n, double v);
};

}  // namespace VLAPIEX
