#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "world/dists.h"
#include "world/rotations.h"
#include "world/turns.h"

TEST(Dists, SegmentCases) {
  struct Case {
    const char* name;
    double a[8];       // A, B, C, D
    double dist2ss;
    bool cross;
    double near;
  };
  const Case cases[] = {
      {"an X", {0, 0, 10, 10, 0, 10, 10, 0}, 0, true, 0},
      {"touching at an end", {0, 0, 10, 0, 10, 0, 20, 5}, 0, false, 0},
      {"a T: one end on the other segment", {0, 0, 10, 0, 5, 0, 5, 5}, 0, false, 0},
      {"parallel 3 apart", {0, 0, 10, 0, 0, 3, 10, 3}, 9, false, 9},
      {"collinear with a gap of 2", {0, 0, 10, 0, 12, 0, 20, 0}, 4, false, 4},
      {"nearly collinear, crossing by less than 0.1", {0, 0, 100, 0.0004, 0, 0.0004, 100, 0}, 0, false, 0},
      {"11 apart along x", {0, 0, 10, 10, 21, 0, 31, 10}, 221, false, 100},
      {"12 apart along y", {0, 0, 10, 0, 0, 12, 10, 12}, 144, false, 100},
      {"10 apart along x", {0, 0, 0, 10, 10, 0, 10, 10}, 100, false, 100},
  };
  for (const auto& c : cases) {
    const double* p = c.a;
    EXPECT_DOUBLE_EQ(Dist2SS(p[0], p[1], p[2], p[3], p[4], p[5], p[6], p[7]), c.dist2ss) << c.name;
    EXPECT_EQ(SegmentsCross(p[0], p[1], p[2], p[3], p[4], p[5], p[6], p[7]), c.cross) << c.name;
    EXPECT_EQ(SegmentsCross(p[4], p[5], p[6], p[7], p[0], p[1], p[2], p[3]), c.cross) << c.name << " swapped";
    EXPECT_DOUBLE_EQ(Dist2SSNear(p[0], p[1], p[2], p[3], p[4], p[5], p[6], p[7]), c.near) << c.name;
  }
}

TEST(Dists, PointToSegment) {
  struct Case { double p[2]; double seg[4]; double d2; };
  const Case cases[] = {
      {{-3, 4}, {0, 0, 10, 0}, 25},    // beyond A: to A
      {{13, -4}, {0, 0, 10, 0}, 25},   // beyond B: to B
      {{5, 3}, {0, 0, 10, 0}, 9},      // beside: perpendicular
      {{0, 0}, {0, 0, 10, 0}, 0},      // on an end
      {{3, 4}, {1, 1, 1, 1}, 13},      // a segment of no length is its point
  };
  for (const auto& c : cases)
    EXPECT_DOUBLE_EQ(Dist2PS(c.p[0], c.p[1], c.seg[0], c.seg[1], c.seg[2], c.seg[3]), c.d2);
  EXPECT_DOUBLE_EQ(Dist2PP(1, 2, 4, 6), 25);
  EXPECT_DOUBLE_EQ(MinDouble(3, -2), -2);
}

TEST(Turn, QueuesInOrderAndHoldsAWholeMap) {
  auto q = std::make_unique<TTurn>();
  q->Init();
  EXPECT_TRUE(q->Empty());
  int32_t item = -7;
  EXPECT_FALSE(q->Get(item));
  EXPECT_EQ(item, -7);  // an empty queue leaves it
  for (int32_t i = 0; i < MaxRails; ++i) ASSERT_TRUE(q->Put(i)) << i;
  EXPECT_FALSE(q->Put(-1)) << "a full queue says so";
  for (int32_t i = 0; i < 1000; ++i) {
    ASSERT_TRUE(q->Get(item));
    ASSERT_EQ(item, i);
  }
  // Wrapping round the ring keeps the order.
  for (int32_t i = 0; i < 1000; ++i) ASSERT_TRUE(q->Put(MaxRails + i));
  EXPECT_FALSE(q->Put(0));
  int32_t expected = 1000, count = 0;
  while (q->Get(item)) {
    ASSERT_EQ(item, expected++);
    ++count;
  }
  EXPECT_EQ(count, MaxRails);
  EXPECT_TRUE(q->Empty());
}

TEST(Rotations, EulerAnglesAndPoints) {
  TMatrix3 m;
  EulerToMatrix(m, 0, 0, 0);
  EXPECT_EQ(m, (TMatrix3{1, 0, 0, 0, 1, 0, 0, 0, 1}));
  std::array<float, 3> out;
  TransformPoint(m, {1, 2, 3}, out, {10, 20, 30});
  EXPECT_EQ(out, (std::array<float, 3>{11, 22, 33}));

  // The turns act on the matrix columns, so a quarter turn about z takes the point x to -y.
  EulerToMatrix(m, M_PI / 2, 0, 0);
  TransformPoint(m, {1, 0, 0}, out, {0, 0, 0});
  EXPECT_NEAR(out[0], 0, 1e-6);
  EXPECT_NEAR(out[1], -1, 1e-6);
  EXPECT_NEAR(out[2], 0, 1e-6);
  // The angles apply about z, then y, then x.
  const double a1 = 0.3, a2 = -1.1, a3 = 2.0;
  TMatrix3 stepwise{1, 0, 0, 0, 1, 0, 0, 0, 1};
  RotateZ(stepwise, stepwise, std::sin(a1), std::cos(a1));
  RotateY(stepwise, stepwise, std::sin(a2), std::cos(a2));
  RotateX(stepwise, stepwise, std::sin(a3), std::cos(a3));
  EulerToMatrix(m, a1, a2, a3);
  for (int i = 0; i < 9; ++i) EXPECT_FLOAT_EQ(m[i], stepwise[i]) << i;
  EulerToMatrix(m, a3, a2, a1);
  EXPECT_GT(std::fabs(m[1] - stepwise[1]), 0.1) << "the order matters";

  // Each rotation turns only its two columns, row by row.
  const TMatrix3 src{1, 2, 3, 4, 5, 6, 7, 8, 9};
  TMatrix3 dst;
  RotateX(src, dst, 1, 0);  // s = 1, c = 0: (m1, m2) := (-m2, m1)
  EXPECT_EQ(dst, (TMatrix3{1, -3, 2, 4, -6, 5, 7, -9, 8}));
  RotateY(src, dst, 1, 0);
  EXPECT_EQ(dst, (TMatrix3{-3, 2, 1, -6, 5, 4, -9, 8, 7}));
  RotateZ(src, dst, 1, 0);
  EXPECT_EQ(dst, (TMatrix3{-2, 1, 3, -5, 4, 6, -8, 7, 9}));
  TMatrix3 same = src;
  RotateZ(same, same, 1, 0);  // in place
  EXPECT_EQ(same, dst);
}
