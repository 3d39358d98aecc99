#include "platform/fft.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <random>
#include <vector>

namespace vexatune {
namespace {
using vexa::RefPtr;

std::vector<std::complex<double>> twiceNaiveDft(const std::vector<float>& x) {
    const int n = static_cast<int>(x.size());
    std::vector<std::complex<double>> bins(n / 2 + 1);
    for (int k = 0; k <= n / 2; ++k) {
        std::complex<double> sum;
        for (int j = 0; j < n; ++j) sum += double(x[j]) * std::polar(1.0, -2 * M_PI * k * j / n);
        bins[k] = 2.0 * sum;
    }
    return bins;
}

TEST(Fft, CosineAtABinGivesItsAmplitudeTimesN) {
    const int n = 512, bin = 37;
    const float amplitude = 0.5f;
    std::vector<float> x(n);
    for (int j = 0; j < n; ++j) x[j] = amplitude * std::cos(2 * M_PI * bin * j / n);
    RefPtr<Fft> fft = Fft::create(n);
    ASSERT_TRUE(fft);
    std::vector<std::complex<float>> out(n / 2 + 1);
    fft->forward(x.data(), out.data());
    // Unnormalised DFT of A cos gives A*N/2 at the bin; the analysis wants twice that.
    EXPECT_NEAR(out[bin].real(), amplitude * n, 1e-2) << "expected 2 x A x N/2 at the tone's bin";
    EXPECT_NEAR(out[bin].imag(), 0.0, 1e-2);
    for (int k = 0; k <= n / 2; ++k)
        if (k != bin) {
            EXPECT_LT(std::abs(out[k]), 1e-2) << "leakage at bin " << k;
        }
}

TEST(Fft, MatchesTwiceTheNaiveDftForEveryAnalysisLength) {
    std::mt19937 rng(7);
    std::uniform_real_distribution<float> sample(-1.0f, 1.0f);
    for (int n : {512, 1024, 2048}) {
        std::vector<float> x(n);
        for (float& v : x) v = sample(rng);
        RefPtr<Fft> fft = Fft::create(n);
        ASSERT_TRUE(fft) << "n = " << n;
        std::vector<std::complex<float>> out(n / 2 + 1);
        fft->forward(x.data() , out.data());
        const auto expected = twiceNaiveDft(x);
        for (int k = 0; k <= n / 2; ++k) {
            ASSERT_NEAR(out[k].real(), expected[k].real(), 2e-2) << "n = " << n << ", bin " << k;
            ASSERT_NEAR(out[k].imag(), expected[k].imag(), 2e-2) << "n = " << n << ", bin " << k;
        }
    }
}

TEST(Fft, RefusesLengthsThatAreNotPowersOfTwo) {
    for (int n : {0, 1, 3, 1000, -512}) EXPECT_FALSE(Fft::create(n)) << "n = " << n;
}

}  // namespace
}  // namespace vexatune
