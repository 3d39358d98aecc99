#include "engine/actions/easing.h"

#include <cmath>

namespace vexa::easing {

namespace {
constexpr float kBackOvershoot = 1.70158f;
constexpr float kPi = 3.14159265358979f;
}  // namespace

float easeIn(float t, float rate) { return std::pow(t, rate); }

float easeOut(float t, float rate) { return std::pow(t, 1.0f / rate); }

float easeInOut(float t, float rate) {
    t *= 2;
    if (t < 1) return 0.5f * std::pow(t, rate);
    return 1.0f - 0.5f * std::pow(2 - t, rate);
}

float backOut(float t) {
    t -= 1;
    return t * t * ((kBackOvershoot + 1) * t + kBackOvershoot) + 1;
}

float backIn(float t) { return t * t * ((kBackOvershoot + 1) * t - kBackOvershoot); }

float sineOut(float t) { return std::sin(t * kPi / 2); }

float exponentialOut(float t) { return t >= 1 ? 1 : 1 - std::pow(2.0f, -10 * t); }

}  // namespace vexa::easing
