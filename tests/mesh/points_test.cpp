/*
 * Pins VectorLength with results that are exact in floating point: sqrt(9 + 16) = 5, and 0.
 */
#include "mesh/points.h"

#include <gtest/gtest.h>

TEST(VectorLength, IsEuclidean)
{
    EXPECT_EQ(VectorLength(Point3{3.0, 4.0, 0.0}), 5.0);
    EXPECT_EQ(VectorLength(Point3{0.0, 0.0, 0.0}), 0.0);
}
