/*
 * Rounds half away from zero to a given number of decimals; the shifted value is nudged up by one
 * part in 2^52, so a half stored slightly low in binary still rounds away from zero.
 */
#include "common/round.h"

#include <cmath>

namespace vardo {

double roundHalfAway(double value, int decimals) {
    if (value == 0.0) return 0.0;
    static const double powers[] = {1e0, 1e1, 1e2, 1e3, 1e4, 1e5, 1e6, 1e7, 1e8, 1e9};
    const double scale = decimals >= 0 && decimals <= 9 ? powers[decimals] : std::pow(10.0, decimals);
    double shifted = value * scale * 10.0;
    shifted += value < 0 ? -5.0 : 5.0;
    shifted /= 10.0;
    shifted *= 1.0 + std::ldexp(1.0, -52);
    double result = std::trunc(shifted) / scale;
    return result == 0.0 ? 0.0 : result; // no negative zero
}

} // namespace vardo
