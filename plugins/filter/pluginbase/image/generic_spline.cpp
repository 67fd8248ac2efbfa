// Spline solving and evaluation, kept in the operation order that the stored tables depend on.
#include "image/generic_spline.h"

#include <cstddef>
#include <vector>

namespace VLAPIEX {

// Solves the clamped-spline tridiagonal system: a forward elimination keeps each row's reduced
// coefficient in d and its transformed right side in u, then a back substitution in place turns d
// into the second derivatives.
void CGenericSpline::SolveSecondDerivatives(const double* x, const double* y, int n, double startSlope,
                                            double endSlope, double* d) {
  std::vector<double> u(static_cast<size_t>(n));
  // The first row carries the start slope condition; the last row, set after the loop, carries the
  // end slope.
  d[0] = -0.5;
  u[0] = (3.0 / (x[1] - x[0])) * ((y[1] - y[0]) / (x[1] - x[0]) - startSlope);
  for (int k = 1; k < n - 1; ++k) {
    const double sigma = (x[k] - x[k - 1]) / (x[k + 1] - x[k - 1]);
    const double p = sigma * d[k - 1] + 2.0;
    d[k] = (sigma - 1.0) / p;
    u[k] = (y[k + 1] - y[k]) / (x[k + 1] - x[k]) - (y[k] - y[k - 1]) / (x[k] - x[k - 1]);
    u[k] = (6.0 * u[k] / (x[k + 1] - x[k - 1]) - sigma * u[k - 1]) / p;
  }
  const double q = 0.5;
  const double r = (3.0 / (x[n - 1] - x[n - 2])) * (endSlope - (y[n - 1] - y[n - 2]) / (x[n - 1] - x[n - 2]));
  d[n - 1] = (r - q * u[n - 2]) / (q * d[n - 2] + 1.0);
  // Back substitution runs from the end because each d[k] needs d[k + 1] already solved.
  for (int k = n - 2; k >= 0; --k) d[k] = d[k] * d[k + 1] + u[k];
}

double CGenericSpline::Interpolate(const double* x, const double* y, const double* d, int n, double v) {
  int lo = 0, hi = n - 1;
  // Bisection ends with x[lo] <= v < x[hi] inside the range. Outside it, the first or last
  // interval is extended instead.
  while (hi - lo > 1) {
    const int m = (hi + lo) / 2;
    if (x[m] > v) {
      hi = m;
    } else {
      lo = m;
    }
  }
  // Coinciding x give h = 0 here, so strictly increasing x is required.
  const double h = x[hi] - x[lo];
  const double a = (x[hi] - v) / h;
  const double b = (v - x[lo]) / h;
  return a * y[lo] + b * y[hi] + ((a * a * a - a) * d[lo] + (b * b * b - b) * d[hi]) * (h * h) / 6.0;
}

}  // namespace VLAPIEX
