// Sets and grids of points: 1-based positions, the storage order of a grid
// (rows of constant u), range errors.
#include <gtest/gtest.h>

#include "KROError.h"
#include "KROMathSetOfPoints.h"

TEST(MathSetOfPoints, PositionsFromOne) {
  const double xyz[6] = {1, 2, 3, 4, 5, 6};
  KROMathSetOfPoints set(2, xyz);
  set.AddPoint(KROMathPoint(7, 8, 9));
  ASSERT_EQ(set.GetNumberOfPoints(), 3);
  EXPECT_EQ(set.GetPoint(2).GetY(), 5);
  set.SetPoint(1, KROMathPoint(0, 0, 0));
  EXPECT_EQ(set.GetPoints()[0].GetX(), 0);
  EXPECT_THROW(set.GetPoint(0), KROErrorThrow);
  EXPECT_THROW(set.GetPoint(4), KROErrorThrow);
}

TEST(MathGridOfPoints, RowsOfConstantU) {
  KROMathGridOfPoints grid(2, 3);
  for (int i = 1; i <= 2; ++i)
    for (int j = 1; j <= 3; ++j) grid.SetPoint(i, j, KROMathPoint(i, j, 0));
  // (i, j) at (i - 1) nV + j - 1.
  EXPECT_EQ(grid.GetPoints()[4].GetX(), 2);
  EXPECT_EQ(grid.GetPoints()[4].GetY(), 2);
  EXPECT_EQ(grid.GetPoint(1, 3).GetY(), 3);
  EXPECT_THROW(grid.GetPoint(3, 1), KROErrorThrow);
  EXPECT_THROW(grid.SetPoint(1, 0, KROMathPoint()), KROErrorThrow);
}
