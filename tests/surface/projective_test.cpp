/*
 * Checks ProjectiveTransformation, which maps SrcRect onto a quad given by four corners after
 * PrepareTransform. The tests cover the identity case, a general quad mapped there and back with
 * Invert, the affine case of a parallelogram, and the fallbacks for a collapsed quad and a zero
 * divisor.
 */
#include "surface/projective.h"

#include <gtest/gtest.h>

namespace plumavo {
namespace {

TEST(Projective, QuadEqualToSourceRectIsIdentity) {
  ProjectiveTransformation t;
  t.SrcRect = {0, 0, 480, 360};
  // The corners are given in the same order as the source corners in the next test: top-left,
  // top-right, bottom-right, bottom-left.
  t.SetCorners(0, 0, 480, 0, 480, 360, 0, 360);
  t.PrepareTransform();
  for (float x : {0.0f, 13.5f, 240.0f, 479.0f})
    for (float y : {0.0f, 7.25f, 359.0f}) {
      float ox = -1, oy = -1;
      ASSERT_TRUE(t.Transform(x, y, ox, oy));
      EXPECT_NEAR(ox, x, 1e-3f);
      EXPECT_NEAR(oy, y, 1e-3f);
    }
}

TEST(Projective, CornersMapOntoTheQuadAndBack) {
  ProjectiveTransformation t;
  t.SrcRect = {0, 0, 100, 50};
  t.SetCorners(10, 20, 90, 5, 120, 80, 0, 60);  // not a parallelogram
  t.PrepareTransform();
  const float src[4][2] = {{0, 0}, {100, 0}, {100, 50}, {0, 50}};
  const float dst[4][2] = {{10, 20}, {90, 5}, {120, 80}, {0, 60}};
  // A copy is inverted, so t keeps the forward mapping for the first half of each check.
  ProjectiveTransformation inv = t;
  inv.Invert();
  for (int i = 0; i < 4; ++i) {
    float ox, oy;
    ASSERT_TRUE(t.Transform(src[i][0], src[i][1], ox, oy));
    EXPECT_NEAR(ox, dst[i][0], 1e-3f) << i;
    EXPECT_NEAR(oy, dst[i][1], 1e-3f) << i;
    ASSERT_TRUE(inv.Transform(dst[i][0], dst[i][1], ox, oy));
    // The round trip through the inverse allows a looser 1e-2, since float error builds up through
    // two transformations.
    EXPECT_NEAR(ox, src[i][0], 1e-2f) << i;
    EXPECT_NEAR(oy, src[i][1], 1e-2f) << i;
  }
}

TEST(Projective, ParallelogramIsAffine) {
  ProjectiveTransformation t;
  t.SrcRect = {0, 0, 10, 10};
  t.SetCorners(0, 0, 20, 0, 30, 10, 10, 10);
  t.PrepareTransform();
  EXPECT_EQ(t.Matrix.m[0][2], 0.0f);
  EXPECT_EQ(t.Matrix.m[1][2], 0.0f);
  float ox, oy;
  ASSERT_TRUE(t.Transform(5, 5, ox, oy));
  // (5, 5) is the centre of the 10x10 source. Halfway along both edges of the quad gives x =
  // 20*0.5 + 10*0.5 = 15 and y = 10*0.5 = 5.
  EXPECT_FLOAT_EQ(ox, 15.0f);
  EXPECT_FLOAT_EQ(oy, 5.0f);
}

TEST(Projective, NearlySingularInvertsToIdentityAndZeroDivisorLeavesOutputs) {
  ProjectiveTransformation t;
  t.SrcRect = {0, 0, 10, 10};
  t.SetCorners(0, 0, 0, 0, 0, 0, 0, 0);  // everything collapses to one point
  t.PrepareTransform();
  // The collapsed quad cannot be inverted, and Invert leaves the identity, so (7, 8) comes back
  // unchanged.
  t.Invert();
  float ox = 3, oy = 4;
  ASSERT_TRUE(t.Transform(7, 8, ox, oy));
  EXPECT_EQ(ox, 7.0f);
  EXPECT_EQ(oy, 8.0f);

  FloatMatrix zero;
  zero.m[2][2] = 0;
  ox = 3;
  oy = 4;
  // With m[2][2] set to 0, the point (0, 0) has a zero divisor. TransformPoint returns false and
  // leaves the outputs as they were.
  EXPECT_FALSE(ProjectiveTransformation::TransformPoint(zero, 0, 0, ox, oy));
  EXPECT_EQ(ox, 3.0f);
  EXPECT_EQ(oy, 4.0f);
}

}  // namespace
}  // namespace plumavo
