#pragma once
// The few transcendental functions the synthesiser needs, written with nothing but + - * / and
// exact scaling. The C library picks different code for them on different CPUs (with or without
// FMA), which could change a last bit and so the MP3 bytes; these give the same bits everywhere.
// Accuracy is about 1e-9 relative, far below what 16-bit audio can show.

#include <cmath>

namespace kbsound::dsp {

/// sin(2π · turns), any turns.
inline double sinTurns(double turns) {
    double x = turns - std::floor(turns);  // [0, 1)
    if (x >= 0.5) return -sinTurns(x - 0.5);
    if (x > 0.25) x = 0.5 - x;               // [0, 0.25]: sin is symmetric about a quarter turn
    const double a = 6.283185307179586 * x;  // [0, π/2]
    const double a2 = a * a;
    // Taylor series to a^15 in Horner form; the first dropped term is below 1e-10 at π/2.
    return a * (1.0 +
                a2 * (-1.0 / 6.0 +
                      a2 * (1.0 / 120.0 + a2 * (-1.0 / 5040.0 +
                                                a2 * (1.0 / 362880.0 + a2 * (-1.0 / 39916800.0 +
                                                                             a2 * (1.0 / 6227020800.0 +
                                                                                   a2 * (-1.0 / 1307674368000.0))))))));
}

/// cos(2π · turns).
inline double cosTurns(double turns) { return sinTurns(turns + 0.25); }

/// 2^x.
inline double exp2(double x) {
    if (x > 1000.0) return HUGE_VAL;
    if (x < -1000.0) return 0.0;
    const double n = std::floor(x);
    const double y = (x - n) * 0.6931471805599453;  // e^y with y in [0, ln 2)
    double term = 1.0, sum = 1.0;
    for (int k = 1; k <= 14; ++k) {
        term *= y / k;
        sum += term;
    }
    return std::ldexp(sum, static_cast<int>(n));
}

/// log2(x) for x > 0.
inline double log2(double x) {
    if (!(x > 0.0)) return -HUGE_VAL;
    int exponent = 0;
    double m = std::frexp(x, &exponent);  // [0.5, 1)
    if (m < 0.7071067811865476) {
        m *= 2.0;
        --exponent;
    }
    // ln m = 2 atanh(t), t = (m - 1) / (m + 1), |t| < 0.172.
    const double t = (m - 1.0) / (m + 1.0);
    const double t2 = t * t;
    double power = t, sum = 0.0;
    for (int k = 1; k <= 25; k += 2) {
        sum += power / k;
        power *= t2;
    }
    return exponent + 2.0 * sum * 1.4426950408889634;
}

/// a^x for a > 0.
inline double pow(double a, double x) { return exp2(x * log2(a)); }

inline double tanh(double x) {
    if (x > 20.0) return 1.0;
    if (x < -20.0) return -1.0;
    return 1.0 - 2.0 / (exp2(2.0 * x * 1.4426950408889634) + 1.0);
}

/// tan(π · x) for x in [0, 0.5).
inline double tanHalfTurns(double x) { return sinTurns(x * 0.5) / cosTurns(x * 0.5); }

}  // namespace kbsound::dsp
