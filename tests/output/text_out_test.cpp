#include "output/text_out.h"

#include <cmath>
#include <cstdio>
#include <gtest/gtest.h>
#include <limits>
#include <random>
#include <vector>

namespace {
std::string Printf(const char* format, double value)
{
    char text[512];
    std::snprintf(text, sizeof text, format, value);
    return text;
}
} // namespace

// Every fixed format of the output files, against the C library on values that stress rounding:
// ties, negative zero, tiny and huge magnitudes, and round-ups across a power of ten.
TEST(AppendFixed, MatchesPrintfOnEveryFormatUsed)
{
    std::vector<double> values = {0.0,
                                  -0.0,
                                  0.5,
                                  1.5,
                                  2.5,
                                  0.000005,
                                  -0.000005,
                                  0.000015,
                                  0.0000149,
                                  9.999995,
                                  -9.999995,
                                  99.99999,
                                  999999.5,
                                  0.0005,
                                  0.0015,
                                  -0.0005,
                                  1e-300,
                                  -1e-300,
                                  1e15,
                                  1e22,
                                  1e300,
                                  -1.79e308,
                                  123.456789,
                                  -123.456789,
                                  0.1,
                                  0.2,
                                  0.3,
                                  1e6,
                                  -1e6,
                                  3.4641016,
                                  1.0 / 3.0,
                                  -2.0 / 3.0,
                                  0.125,
                                  0.0625,
                                  1e-5,
                                  std::numeric_limits<double>::denorm_min(),
                                  std::numeric_limits<double>::max()};
    std::mt19937_64 random(42);
    std::uniform_real_distribution<double> unit(-1.0, 1.0);
    for (int i = 0; i < 20000; ++i) values.push_back(unit(random) * std::pow(10.0, i % 12 - 4));
    for (int i = 0; i < 2000; ++i) values.push_back((i - 1000) / 100000.0 + 0.000005); // near ties
    struct Format {
        const char* printf;
        int width;
        int precision;
    };
    const Format formats[] = {{"%8.5f", 8, 5}, {"%-10.5f", -10, 5}, {"%10.5f", 10, 5},
                              {"%6.3f", 6, 3}, {"%8.3f", 8, 3},     {"%4.0f", 4, 0}};
    for (const Format& f : formats) {
        for (const double value : values) {
            std::string ours;
            AppendFixed(ours, value, f.width, f.precision);
            ASSERT_EQ(ours, Printf(f.printf, value)) << f.printf << " of " << value;
        }
    }
}

TEST(AppendInt, MatchesPrintf)
{
    for (const std::int64_t value : {0LL, 7LL, -1LL, 2147483647LL, -2147483648LL, 9007199254740993LL}) {
        std::string ours;
        AppendInt(ours, value);
        char text[32];
        std::snprintf(text, sizeof text, "%lld", static_cast<long long>(value));
        EXPECT_EQ(ours, text);
    }
}
