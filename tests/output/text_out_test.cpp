#include "output/text_out.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <gtest/gtest.h>
#include <limits>
#include <random>
#include <vector>

#include "test_support.h"

namespace {
// The vector as the writers put it in a list.
void AppendVector(std::string& out, double x, double y, double z)
{
    char text[VectorBufferSize];
    out.append(text, FormatVector8_5(text, x, y, z));
}

std::string Printf(const char* format, double value)
{
    char text[512];
    std::snprintf(text, sizeof text, format, value);
    return text;
}

// Coordinates as models hold them, and the values where the vector and column writers change how
// they work: a whole part of one, two and three digits, rounding up into the next (9.999995,
// 99.999995, 999.999995), 1000 and beyond, ties and near-ties in the fifth decimal, negative zero
// and tiny negatives.
std::vector<double> CoordinateValues()
{
    std::vector<double> values = {0.0,        -0.0,       0.000004,  -0.000004, 0.000005,   -0.000005,
                                  0.000015,   9.999995,   -9.999995, 99.999995, -99.99999,  999.999995,
                                  -999.99999, 999.999994, 1000.0,    -1000.0,   12345.678,  -123456.7,
                                  1e12,       -3e13,      1e20,      1.0 / 3.0, -2.0 / 3.0, 0.5};
    std::mt19937_64 random(11);
    std::uniform_real_distribution<double> unit(-1.0, 1.0);
    for (int i = 0; i < 60000; ++i) values.push_back(unit(random) * std::pow(10.0, i % 9 - 5));
    for (int i = 0; i < 60000; ++i) // as read from text of six decimals
        values.push_back(std::round(unit(random) * std::pow(10.0, i % 10)) / 1e6);
    std::uniform_int_distribution<std::int64_t> halves(-100000000, 100000000);
    for (int i = 0; i < 20000; ++i) {
        double value = (static_cast<double>(halves(random) >> (i % 27)) + 0.5) / 1e5;
        for (int step = 0; step < 2; ++step) value = std::nextafter(value, -HUGE_VAL);
        for (int step = 0; step < 5; ++step, value = std::nextafter(value, HUGE_VAL)) values.push_back(value);
    }
    return values;
}
} // namespace

// Every fixed format of the output files, against the C library on values that stress rounding:
// ties, negative zero, tiny and huge magnitudes, and round-ups across a power of ten. From 1e50 on
// the text is "%.5e" in the same field width, which POV-Ray reads in far fewer characters.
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
                                  9.99999e49,
                                  1e50,
                                  -1e50,
                                  1e160,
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
    for (int n = 1; n <= 24;
         ++n) // exact binary fractions: true ties in the decimal just past the last one kept
        for (int k = -300; k <= 300; ++k) values.push_back(std::ldexp(k, -n) + (k % 7));
    // a few units in the last place either side of a half in the last decimal kept, for the
    // precisions used, from small to large magnitudes
    std::uniform_int_distribution<std::int64_t> halves(-2000000000, 2000000000);
    for (int i = 0; i < 3000; ++i) {
        const std::int64_t k = halves(random) >> (i % 31);
        for (const double scale : {1e5, 1e3, 1e0}) {
            double value = (static_cast<double>(k) + 0.5) / scale;
            for (int step = 0; step < 3; ++step) value = std::nextafter(value, -HUGE_VAL);
            for (int step = 0; step < 7; ++step, value = std::nextafter(value, HUGE_VAL))
                values.push_back(value);
        }
    }
    std::uniform_int_distribution<std::uint64_t> anyBits;
    while (values.size() < 200000) { // any bit pattern at all: every exponent, subnormals included
        const std::uint64_t bits = anyBits(random);
        double value = 0.0;
        std::memcpy(&value, &bits, sizeof value);
        if (std::isfinite(value) && std::fabs(value) < 1e20) values.push_back(value);
    }
    struct Format {
        const char* printf;
        const char* exponent;
        int width;
        int precision;
    };
    const Format formats[] = {{"%8.5f", "%8.5e", 8, 5},    {"%-10.5f", "%-10.5e", -10, 5},
                              {"%10.5f", "%10.5e", 10, 5}, {"%6.3f", "%6.5e", 6, 3},
                              {"%8.3f", "%8.5e", 8, 3},    {"%4.0f", "%4.5e", 4, 0}};
    for (const Format& f : formats) {
        for (const double value : values) {
            std::string ours;
            AppendFixed(ours, value, f.width, f.precision);
            ASSERT_EQ(ours, Printf(std::fabs(value) >= 1e50 ? f.exponent : f.printf, value))
                << f.printf << " of " << value;
        }
    }
}

TEST(AppendFixed, NeverWritesInfOrNan)
{
    struct Case {
        double value;
        const char* text;
    };
    const Case cases[] = {{std::numeric_limits<double>::infinity(), "1.79769e+308"},
                          {-std::numeric_limits<double>::infinity(), "-1.79769e+308"},
                          {std::numeric_limits<double>::quiet_NaN(), " 0.00000"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        std::string ours;
        AppendFixed(ours, c.value, 8, 5);
        EXPECT_EQ(ours, c.text);
        ours.clear();
        AppendVector(ours, c.value, 0.0, 0.0);
        EXPECT_EQ(ours, std::string("<") + c.text + ",  0.00000,  0.00000>");
        EXPECT_EQ(FixedValueAsRead(c.value, 5), std::isnan(c.value) ? 0.0 : std::stod(c.text));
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

// Each coordinate in each place of the vector and of the columns, against the C library.
TEST(CoordinateWriters, MatchPrintfOnTheValuesOfModels)
{
    const std::vector<double> values = CoordinateValues();
    for (std::size_t k = 0; k < values.size(); ++k) {
        const double x = values[k];
        const double y = values[(k * 7 + 1) % values.size()];
        const double z = values[(k * 13 + 2) % values.size()];
        char text[512];
        std::string ours;
        AppendVector(ours, x, y, z);
        std::snprintf(text, sizeof text, "<%8.5f, %8.5f, %8.5f>", x, y, z);
        ASSERT_EQ(ours, text) << x << " " << y << " " << z;
        char line[ColumnsBufferSize];
        const std::string columns(line, FormatColumns10_5(line, x, y, z));
        std::snprintf(text, sizeof text, "%-10.5f %10.5f %10.5f\n", x, y, z);
        ASSERT_EQ(columns, text) << x << " " << y << " " << z;
    }
}

TEST(FormatVector8_5, MatchesPrintf)
{
    const double values[] = {0.0,  -0.0,  1.5,  -123.456785, 99999.999995,
                             1e12, -3e13, 1e20, 0.000005,    -0.000004};
    for (const double x : values) {
        for (const double y : {0.25, -7.0}) {
            std::string ours;
            AppendVector(ours, x, y, -x);
            char text[512];
            std::snprintf(text, sizeof text, "<%8.5f, %8.5f, %8.5f>", x, y, -x);
            EXPECT_EQ(ours, text);
        }
    }
}

TEST(FormatColumns10_5, MatchesPrintf)
{
    const double values[] = {0.0,  -0.0,  1.5,  -123.456785, 99999.999995, 12345.678901,
                             1e12, -3e13, 1e20, 0.000005,    -0.000004,    -1234.5};
    for (const double x : values) {
        for (const double y : {0.25, -7.0, -98765.4321}) {
            char line[ColumnsBufferSize];
            const std::string ours(line, FormatColumns10_5(line, x, y, -x));
            char text[512];
            std::snprintf(text, sizeof text, "%-10.5f %10.5f %10.5f\n", x, y, -x);
            EXPECT_EQ(ours, text);
        }
    }
}

TEST(CopyShortText, CopiesEveryLengthExactly)
{
    std::string from;
    for (int k = 0; k < 100; ++k) from += static_cast<char>('!' + k % 90);
    for (std::size_t n = 0; n <= 90; ++n) {
        std::string to(100, '.');
        CopyShortText(to.data() + 3, from.data(), n);
        EXPECT_EQ(to, std::string(3, '.') + from.substr(0, n) + std::string(97 - n, '.')) << n;
    }
}

// What POV-Ray reads back from the written text must be what strtod makes of it.
TEST(FixedValueAsRead, EqualsReadingTheText)
{
    std::mt19937_64 random(7);
    std::uniform_real_distribution<double> unit(-1.0, 1.0);
    for (int i = 0; i < 100000; ++i) {
        const double value = unit(random) * std::pow(10.0, i % 16 - 5);
        for (const int precision : {3, 5}) {
            const std::string text = Printf(precision == 3 ? "%.3f" : "%.5f", value);
            ASSERT_EQ(FixedValueAsRead(value, precision), std::strtod(text.c_str(), nullptr)) << text;
        }
    }
}
