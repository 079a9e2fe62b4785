// A track piece that only touches a flagged cutting edge of its face at
// its end is placed by the angle there: from the cutting edge's tangent to
// the piece's, about the face's outward normal. With the side to keep -1
// an angle above pi is inside, below pi outside; +1 the reverse; a piece
// leaving straight back along the edge (within epsilon of pi) is undecided.
#include <gtest/gtest.h>

#include <cmath>
#include <ostream>
#include <string>

#include "KROFace.h"
#include "KROHybridFixtures.h"
#include "KROMathConstants.h"
#include "KROPLine.h"
#include "KROSurParam.h"
#include "KROSurface.h"
#include "KROTopRibSupport.h"
#include "KROVertex.h"
#include "RibbonTestFamilies.h"
#include "RibbonTestSupport.h"

namespace {

constexpr int kBottom = 0, kTop = 5;

struct Touch {
  std::string name;
  int face;          // B's bottom (outward normal -z) or top (+z)
  double degrees;    // the piece's direction from (5, 10), about +z from +x
  double start;      // its distance from the cutting edge's start (5, 10)
  int direction;     // 1: the piece starts there; -1: it ends there
  int side;          // the side to keep
  bool decided;
  int32_t code;
};

void PrintTo(const Touch& t, std::ostream* os) { *os << t.name; }

class RibbonTouchingPiece : public ribbon_test::WithFactory<::testing::TestWithParam<Touch>> {};

TEST_P(RibbonTouchingPiece, PlacedByTheAngleAtItsEnd) {
  const Touch& c = GetParam();
  kro_test::Solid box = ribbon_test::BoxB(f);
  KROFace* face = box.faces[static_cast<size_t>(c.face)];
  const double z = c.face == kTop ? 30.0 : 0.0;
  ribbon_test::SectionStep step(f, box, c.face, KROMathPoint(0, 0, z), KROMathVector(1, 0, 0));
  KROTopRibSupport* supports[1] = {&step.support};
  KROTopRibNuplet* n = step.tool->CreateNuplet(supports, 1);
  n->SetTool(step.tool);
  KROSurface* surface = face->GetSurface();
  auto uv = [&](double x, double y) {
    KROSurParam p;
    surface->GetParamOfPoint(KROMathPoint(x, y, z), p);
    return p;
  };
  KROBody* body = step.macro->GetCreationBody();
  // The cutting edge from (5, 10) along +x, then the piece.
  KROVertex *v = nullptr, *w = nullptr;
  KROEdge* cutting = hyb_test::PCurveEdge(f, body, f->CreatePLine(uv(5, 10), uv(10, 10), surface), v, w);
  const double a = c.degrees * KROPI / 180.0;
  const double x0 = 5 + c.start * std::cos(a), y0 = 10 + c.start * std::sin(a);
  const double x1 = x0 + 3 * std::cos(a), y1 = y0 + 3 * std::sin(a);
  KROVertex* from = c.start == 0.0 ? v : nullptr;
  KROVertex* to = nullptr;
  KROEdge* piece =
      c.direction == 1
          ? hyb_test::PCurveEdge(f, body, f->CreatePLine(uv(x0, y0), uv(x1, y1), surface), from, to)
          : hyb_test::PCurveEdge(f, body, f->CreatePLine(uv(x1, y1), uv(x0, y0), surface), to, from);
  int32_t code = 0;
  EXPECT_EQ(n->PositionVsSE(c.direction, face, piece, cutting, c.side, code), c.decided);
  if (c.decided) {
    EXPECT_EQ(code, c.code);
  }
  delete n;
}

INSTANTIATE_TEST_SUITE_P(
    OnB, RibbonTouchingPiece,
    ::testing::Values(Touch{"BottomLeftKeepLeft", kBottom, 60, 0, 1, -1, true, 1},
                      Touch{"BottomLeftKeepRight", kBottom, 60, 0, 1, 1, true, 2},
                      Touch{"BottomRightKeepLeft", kBottom, 240, 0, 1, -1, true, 2},
                      Touch{"BottomRightKeepRight", kBottom, 300, 0, 1, 1, true, 1},
                      Touch{"BottomLeftEndingThere", kBottom, 60, 0, -1, -1, true, 1},
                      Touch{"TopLeftKeepLeft", kTop, 60, 0, 1, -1, true, 2},
                      Touch{"TopRightKeepLeft", kTop, 300, 0, 1, -1, true, 1},
                      Touch{"StraightBack", kBottom, 180, 0, 1, -1, false, 0},
                      Touch{"NoSideKept", kBottom, 60, 0, 1, 0, false, 0},
                      Touch{"NotTouching", kBottom, 90, 2, 1, -1, false, 0}),
    [](const ::testing::TestParamInfo<Touch>& i) { return i.param.name; });

}  // namespace
