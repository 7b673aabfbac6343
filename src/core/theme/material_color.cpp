/*
 * Converts between sRGB colours and hue, chroma and tone, where hue and chroma come from the CAM16
 * appearance model and tone is CIE L*. Measuring a colour goes from sRGB over XYZ to Cam16. The
 * way back has no closed form, so argbFromHct() searches for a chroma that fits into sRGB and, for
 * each try, findCamByJ() searches for the lightness J that yields the tone. Both directions share
 * ViewingConditions::standard() and must use the same constants, or colours would not survive a
 * round trip. TonalPalette caches the results by tone.
 */
#include "core/theme/material_color.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>
#include <optional>

namespace orv {

namespace {

using Vec3 = std::array<double, 3>;

constexpr double kPi = std::numbers::pi;
// Y is 100 for white, so XYZ and linear channels run from 0 to 100 throughout.
constexpr Vec3 kWhitePointD65{95.047, 100.0, 108.883};

double toRadians(double degrees) {
    return degrees / 180.0 * kPi;
}
double toDegrees(double radians) {
    return radians * 180.0 / kPi;
}

// fmod keeps the sign of its input, hence the correction: -30 becomes 330, and 750 becomes 30.
double sanitizeDegrees(double degrees) {
    degrees = std::fmod(degrees, 360.0);
    if (degrees < 0)
        degrees += 360.0;
    return degrees;
}

// Restores the sign after a power was taken of an absolute value; a negative base with a
// fractional exponent would give NaN.
double signum(double x) {
    return x < 0 ? -1.0 : (x > 0 ? 1.0 : 0.0);
}

// sRGB channel (0..255) to linear light (0..100) and back.
double linearized(int channel) {
    const double normalized = channel / 255.0;
    if (normalized <= 0.040449936)
        return normalized / 12.92 * 100.0;
    return std::pow((normalized + 0.055) / 1.055, 2.4) * 100.0;
}

// The clamp is where colours outside sRGB get clipped: a linear value of 120 ends at 255 and a
// negative one at 0.
int delinearized(double linear) {
    const double normalized = linear / 100.0;
    const double v =
        normalized <= 0.0031308 ? normalized * 12.92 : 1.055 * std::pow(normalized, 1.0 / 2.4) - 0.055;
    return std::clamp(int(std::lround(v * 255.0)), 0, 255);
}

// The middle row is the luminance Y; its weights add up to 1, so white gives 100. Alpha is
// ignored.
Vec3 xyzFromArgb(Argb argb) {
    const double r = linearized(argbRed(argb));
    const double g = linearized(argbGreen(argb));
    const double b = linearized(argbBlue(argb));
    return {0.41233895 * r + 0.35762064 * g + 0.18051042 * b, 0.2126 * r + 0.7152 * g + 0.0722 * b,
            0.01932141 * r + 0.11916382 * g + 0.95034478 * b};
}

// Applies the inverse of the matrix in xyzFromArgb(); the two must change together.
Argb argbFromXyz(double x, double y, double z) {
    const double r = 3.2413774792388685 * x - 1.5376652402851851 * y - 0.49885366846268053 * z;
    const double g = -0.9691452513005321 * x + 1.8758853451067872 * y + 0.04156585616912061 * z;
    const double b = 0.05562093689691305 * x - 0.20395524564742123 * y + 1.0571799111220335 * z;
    return argbFromRgb(delinearized(r), delinearized(g), delinearized(b));
}

// A cube root with a straight line near black, where the root would be too steep. An input of 1
// gives 1, which lstarFromArgb() turns into L* 100.
double labF(double t) {
    constexpr double e = 216.0 / 24389.0;
    constexpr double kappa = 24389.0 / 27.0;
    return t > e ? std::cbrt(t) : (kappa * t + 16.0) / 116.0;
}

// Tests the cube against the same limit as labF(), so both switch branches at the same point.
double labInvf(double ft) {
    constexpr double e = 216.0 / 24389.0;
    constexpr double kappa = 24389.0 / 27.0;
    const double ft3 = ft * ft * ft;
    return ft3 > e ? ft3 : (116.0 * ft - 16.0) / kappa;
}

// L* 50 gives (66 / 116)^3 * 100, about 18.4: middle lightness has less than a fifth of white's
// luminance.
double yFromLstar(double lstar) {
    return 100.0 * labInvf((lstar + 16.0) / 116.0);
}

// Three equal channels make a grey, which is the result for a tone without usable chroma. L* 50
// gives 119 in each channel.
Argb argbFromLstar(double lstar) {
    const int c = delinearized(yFromLstar(lstar));
    return argbFromRgb(c, c, c);
}

// The standard viewing conditions: D65 white, background of L* 50, an
// average surround and a light adaptation of 200/pi * Y(L* 50).
struct ViewingConditions {
    double n, aw, nbb, ncb, c, nc, fl, fLRoot, z;
    Vec3 rgbD;

    static const ViewingConditions& standard() {
        static const ViewingConditions vc = make();
        return vc;
    }

    static ViewingConditions make() {
        const Vec3& xyz = kWhitePointD65;
        // Comes to about 11.7, from 63.66 * 18.42 / 100.
        const double adaptingLuminance = (200.0 / kPi) * yFromLstar(50.0) / 100.0;
        const double surround = 2.0;
        const double rW = xyz[0] * 0.401288 + xyz[1] * 0.650173 + xyz[2] * -0.051461;
        const double gW = xyz[0] * -0.250268 + xyz[1] * 1.204414 + xyz[2] * 0.045854;
        const double bW = xyz[0] * -0.002079 + xyz[1] * 0.048952 + xyz[2] * 0.953127;
        // The surround of 2.0 gives f = 1.0 and, through the first branch below, c = 0.69.
        const double f = 0.8 + surround / 10.0;
        const double c = f >= 0.9 ? 0.59 + (0.69 - 0.59) * ((f - 0.9) * 10.0)
                                  : 0.525 + (0.59 - 0.525) * ((f - 0.8) * 10.0);
        double d = f * (1.0 - (1.0 / 3.6) * std::exp((-adaptingLuminance - 42.0) / 92.0));
        d = std::clamp(d, 0.0, 1.0);
        // Each factor blends full adaptation to the white point (100 / rW) with none (1), weighted
        // by d.
        const Vec3 rgbD{d * (100.0 / rW) + 1.0 - d, d * (100.0 / gW) + 1.0 - d, d * (100.0 / bW) + 1.0 - d};
        const double k = 1.0 / (5.0 * adaptingLuminance + 1.0);
        const double k4 = k * k * k * k;
        const double k4F = 1.0 - k4;
        const double fl = k4 * adaptingLuminance + 0.1 * k4F * k4F * std::cbrt(5.0 * adaptingLuminance);
        const double n = yFromLstar(50.0) / xyz[1];
        const double z = 1.48 + std::sqrt(n);
        const double nbb = 0.725 / std::pow(n, 0.2);
        const Vec3 factors{std::pow(fl * rgbD[0] * rW / 100.0, 0.42),
                           std::pow(fl * rgbD[1] * gW / 100.0, 0.42),
                           std::pow(fl * rgbD[2] * bW / 100.0, 0.42)};
        const Vec3 rgbA{400.0 * factors[0] / (factors[0] + 27.13), 400.0 * factors[1] / (factors[1] + 27.13),
                        400.0 * factors[2] / (factors[2] + 27.13)};
        // The response of white, by the same weights as p2 in fromArgb(). Dividing by it there
        // puts J at 100 for white.
        const double aw = (2.0 * rgbA[0] + rgbA[1] + 0.05 * rgbA[2]) * nbb;
        // Positional, in the order of the fields above: nbb fills both nbb and ncb, and f becomes
        // nc.
        return ViewingConditions{n, aw, nbb, nbb, c, f, fl, std::pow(fl, 0.25), z, rgbD};
    }
};

// A colour in CAM16 terms. hue, chroma and j describe it; the three starred values are derived
// from them in fromJch() and serve distance().
struct Cam16 {
    double hue = 0, chroma = 0, j = 0, jstar = 0, astar = 0, bstar = 0;

    static Cam16 fromArgb(Argb argb) {
        const ViewingConditions& vc = ViewingConditions::standard();
        const Vec3 xyz = xyzFromArgb(argb);
        const double rC = 0.401288 * xyz[0] + 0.650173 * xyz[1] - 0.051461 * xyz[2];
        const double gC = -0.250268 * xyz[0] + 1.204414 * xyz[1] + 0.045854 * xyz[2];
        const double bC = -0.002079 * xyz[0] + 0.048952 * xyz[1] + 0.953127 * xyz[2];
        const double rD = vc.rgbD[0] * rC;
        const double gD = vc.rgbD[1] * gC;
        const double bD = vc.rgbD[2] * bC;
        // The response is compressed by magnitude, and the sign is put back below, since a cone
        // signal can be negative.
        const double rAF = std::pow(vc.fl * std::abs(rD) / 100.0, 0.42);
        const double gAF = std::pow(vc.fl * std::abs(gD) / 100.0, 0.42);
        const double bAF = std::pow(vc.fl * std::abs(bD) / 100.0, 0.42);
        const double rA = signum(rD) * 400.0 * rAF / (rAF + 27.13);
        const double gA = signum(gD) * 400.0 * gAF / (gAF + 27.13);
        const double bA = signum(bD) * 400.0 * bAF / (bAF + 27.13);
        const double a = (11.0 * rA + -12.0 * gA + bA) / 11.0;
        const double b = (rA + gA - 2.0 * bA) / 9.0;
        const double u = (20.0 * rA + 20.0 * gA + 21.0 * bA) / 20.0;
        const double p2 = (40.0 * rA + 20.0 * gA + bA) / 20.0;
        // atan2 answers from -180 to 180 degrees; the wrap brings negative angles up by 360.
        const double hue = sanitizeDegrees(toDegrees(std::atan2(b, a)));
        const double ac = p2 * vc.nbb;
        const double j = 100.0 * std::pow(ac / vc.aw, vc.c * vc.z);
        const double huePrime = hue < 20.14 ? hue + 360.0 : hue;
        const double eHue = 0.25 * (std::cos(toRadians(huePrime) + 2.0) + 3.8);
        const double p1 = 50000.0 / 13.0 * eHue * vc.nc * vc.ncb;
        const double t = p1 * std::hypot(a, b) / (u + 0.305);
        const double alpha = std::pow(1.64 - std::pow(0.29, vc.n), 0.73) * std::pow(t, 0.9);
        const double chroma = alpha * std::sqrt(j / 100.0);
        return fromJch(j, chroma, hue);
    }

    // Does not check that sRGB can show the colour; toArgb() clips it if not.
    static Cam16 fromJch(double j, double chroma, double hue) {
        const ViewingConditions& vc = ViewingConditions::standard();
        const double m = chroma * vc.fLRoot;
        const double hueRadians = toRadians(hue);
        // Stretches the dark end so that equal steps look more even: j 50 becomes about 63, while
        // 0 and 100 stay put.
        const double jstar = (1.0 + 100.0 * 0.007) * j / (1.0 + 0.007 * j);
        const double mstar = 1.0 / 0.0228 * std::log1p(0.0228 * m);
        return Cam16{hue, chroma, j, jstar, mstar * std::cos(hueRadians), mstar * std::sin(hueRadians)};
    }

    double distance(const Cam16& o) const {
        const double dJ = jstar - o.jstar;
        const double dA = astar - o.astar;
        const double dB = bstar - o.bstar;
        return 1.41 * std::pow(std::sqrt(dJ * dJ + dA * dA + dB * dB), 0.63);
    }

    // The sRGB colour of this appearance, clipped into gamut.
    Argb toArgb() const {
        const ViewingConditions& vc = ViewingConditions::standard();
        // Grey and black take 0 here, which avoids dividing by a j of zero and makes a and b zero
        // below.
        const double alpha = (chroma == 0.0 || j == 0.0) ? 0.0 : chroma / std::sqrt(j / 100.0);
        const double t = std::pow(alpha / std::pow(1.64 - std::pow(0.29, vc.n), 0.73), 1.0 / 0.9);
        const double hRad = toRadians(hue);
        const double eHue = 0.25 * (std::cos(hRad + 2.0) + 3.8);
        const double ac = vc.aw * std::pow(j / 100.0, 1.0 / vc.c / vc.z);
        const double p1 = eHue * (50000.0 / 13.0) * vc.nc * vc.ncb;
        const double p2 = ac / vc.nbb;
        const double hSin = std::sin(hRad);
        const double hCos = std::cos(hRad);
        const double gamma = 23.0 * (p2 + 0.305) * t / (23.0 * p1 + 11.0 * t * hCos + 108.0 * t * hSin);
        const double a = gamma * hCos;
        const double b = gamma * hSin;
        const double rA = (460.0 * p2 + 451.0 * a + 288.0 * b) / 1403.0;
        const double gA = (460.0 * p2 - 891.0 * a - 261.0 * b) / 1403.0;
        const double bA = (460.0 * p2 - 220.0 * a - 6300.0 * b) / 1403.0;
        // Inverts the compression of fromArgb(): the forward step is 400 * x / (x + 27.13), solved
        // here for x. The max() keeps the base of the power from going negative when the response
        // exceeds 400.
        auto unadapt = [&](double adapted) {
            const double base = std::max(0.0, 27.13 * std::abs(adapted) / (400.0 - std::abs(adapted)));
            return signum(adapted) * (100.0 / vc.fl) * std::pow(base, 1.0 / 0.42);
        };
        // Undoes the adaptation to the white point before the inverse matrix leads back to XYZ.
        const double rF = unadapt(rA) / vc.rgbD[0];
        const double gF = unadapt(gA) / vc.rgbD[1];
        const double bF = unadapt(bA) / vc.rgbD[2];
        const double x = 1.86206786 * rF - 1.01125463 * gF + 0.14918677 * bF;
        const double y = 0.38752654 * rF + 0.62144744 * gF - 0.00897398 * bF;
        const double z = -0.01584150 * rF - 0.03412294 * gF + 1.04996444 * bF;
        return argbFromXyz(x, y, z);
    }
};

// The in-gamut colour of hue and chroma whose L* is closest to tone, found
// by bisection over CAM16 lightness J.
std::optional<Cam16> findCamByJ(double hue, double chroma, double tone) {
    double low = 0.0;
    double high = 100.0;
    double bestdL = 1000.0;
    double bestdE = 1000.0;
    std::optional<Cam16> best;
    // Each pass halves the range of J, so 100 shrinks below 0.01 after 14 passes at most.
    while (std::abs(low - high) > 0.01) {
        const double mid = low + (high - low) / 2.0;
        const Argb clipped = Cam16::fromJch(mid, chroma, hue).toArgb();
        const double clippedLstar = lstarFromArgb(clipped);
        const double dL = std::abs(tone - clippedLstar);
        // Only tries within 0.2 of the wanted tone are candidates, and of these the one with the
        // smallest dE is kept.
        if (dL < 0.2) {
            const Cam16 camClipped = Cam16::fromArgb(clipped);
            // Compares the clipped colour with one of equal lightness and chroma at the wanted
            // hue, so dE measures only how far clipping turned the hue. Above 1.0 the try is
            // rejected, and with no candidate left the caller learns that the chroma does not fit.
            const double dE = camClipped.distance(Cam16::fromJch(camClipped.j, camClipped.chroma, hue));
            if (dE <= 1.0 && dE <= bestdE) {
                bestdL = dL;
                bestdE = dE;
                best = camClipped;
            }
        }
        if (bestdL == 0.0 && bestdE == 0.0)
            break;
        // Relies on L* rising with J: a result that is too dark moves the search to the upper
        // half.
        if (clippedLstar < tone)
            low = mid;
        else
            high = mid;
    }
    return best;
}

// The colour of hue, chroma and tone; where that chroma is out of gamut,
// the greatest chroma that is in gamut (bisection over chroma).
Argb argbFromHct(double hue, double chroma, double tone) {
    // Almost no chroma, or a tone that rounds to 0 or 100, leaves no visible hue, so a grey is
    // returned without a search.
    if (chroma < 1.0 || std::round(tone) <= 0.0 || std::round(tone) >= 100.0)
        return argbFromLstar(tone);
    hue = sanitizeDegrees(hue);
    double high = chroma;
    double mid = chroma;
    double low = 0.0;
    bool firstLoop = true;
    std::optional<Cam16> answer;
    while (std::abs(low - high) >= 0.4) {
        const std::optional<Cam16> possible = findCamByJ(hue, mid, tone);
        // The first pass tries the full chroma and returns at once if it fits. Otherwise the
        // search moves to the middle, from 36 to 18, and the continue skips the narrowing below,
        // which would rule out 18 before it was tried.
        if (firstLoop) {
            if (possible)
                return possible->toArgb();
            firstLoop = false;
            mid = low + (high - low) / 2.0;
            continue;
        }
        if (!possible) {
            high = mid;
        } else {
            // This chroma fits, so it is kept while larger ones are tried: after 18 out of 36
            // comes 27. The loop ends when the range is narrower than 0.4.
            answer = possible;
            low = mid;
        }
        mid = low + (high - low) / 2.0;
    }
    // If no chroma fitted, the tone is kept and the hue given up.
    return answer ? answer->toArgb() : argbFromLstar(tone);
}

} // namespace

double lstarFromArgb(Argb argb) {
    return 116.0 * labF(xyzFromArgb(argb)[1] / 100.0) - 16.0;
}

// Measures the colour itself, so after from() the object holds the values actually reached, and
// its chroma can be lower than the one asked for.
Hct::Hct(Argb argb) : m_argb(argb) {
    const Cam16 cam = Cam16::fromArgb(argb);
    m_hue = cam.hue;
    m_chroma = cam.chroma;
    m_tone = lstarFromArgb(argb);
}

Hct Hct::fromArgb(Argb argb) {
    // Forces full opacity; the alpha of the input is dropped.
    return Hct(argb | 0xFF000000u);
}

Hct Hct::from(double hue, double chroma, double tone) {
    return Hct(argbFromHct(hue, chroma, tone));
}

// Each tone is searched for once per palette and then served from m_cache, as one conversion can
// take many CAM16 evaluations.
Argb TonalPalette::tone(int tone) const {
    auto it = m_cache.find(tone);
    if (it != m_cache.end())
        return it->second;
    const Argb argb = Hct::from(m_hue, m_chroma, tone).toArgb();
    m_cache.emplace(tone, argb);
    return argb;
}

} // namespace orv
