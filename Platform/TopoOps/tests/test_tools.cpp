// Shells from connected faces and tangency between edges.
#include <gtest/gtest.h>

#include <cmath>

#include "KROCubeFixture.h"
#include "KROCircle.h"
#include "KROLine.h"
#include "KROError.h"
#include "KROMathAxis.h"
#include "KROTopTools.h"

namespace {

struct Factory {
  Factory() : f(PLXCreateRootContainer(nullptr, "KROGeoFactory", 0.001)) {}
  ~Factory() { PLXCloseRootContainer(f); }
  KROGeoFactory* f;
};

// An edge of `body` on the curve between two parameters, with new vertices
// unless given.
KROEdge* CurveEdge(KROGeoFactory* f, KROBody* body, KROCurve* c, double t0, double t1, KROVertex*& a, KROVertex*& b) {
  KROEdgeCurve* ec = f->CreateEdgeCurve(c);
  KROEdge* e = body->CreateEdge();
  e->SetCurve(ec, 1);
  for (KROVertex** v : {&a, &b})
    if (!*v) {
      *v = body->CreateVertex();
      (*v)->SetPoint(f->CreateMacroPoint());
    }
  KROPointOnEdgeCurve* s = f->CreatePointOnEdgeCurve(ec, KROCrvParam(t0, ec), ec);
  KROPointOnEdgeCurve* t = f->CreatePointOnEdgeCurve(ec, KROCrvParam(t1, ec), ec);
  static_cast<KROMacroPoint*>(a->GetPoint())->AddPoint(s);
  static_cast<KROMacroPoint*>(b->GetPoint())->AddPoint(t);
  e->AddBoundingCell(a, 1, nullptr, s);
  e->AddBoundingCell(b, -1, nullptr, t);
  return e;
}

}  // namespace

TEST(TopTools, ShellFromConnectedFaces) {
  Factory g;
  kro_fixtures::Cube cube = kro_fixtures::BuildCube(g.f, KROMathPoint(0, 0, 0), KROMathPoint(1, 0, 0),
                                                    KROMathPoint(0, 1, 0), KROMathPoint(0, 0, 1), false);
  KROBody* body = g.f->CreateBody();
  // Five faces, and the sixth as the first one of the list: all connected.
  KROListPtrKROCell faces;
  for (int i = 5; i >= 0; --i) faces.Append(cube.faces[i]);
  KROShell* shell = KROTopTools::MakeShellFromFaces(body, faces, nullptr, -1);
  EXPECT_EQ(faces.Size(), 0);
  ASSERT_EQ(shell->GetNbCellUses(), 6);
  // Every face gets the orientation of the first: each edge is used with
  // opposite sides by its two faces.
  for (int i = 1; i <= 6; ++i) {
    int16_t o = 0;
    shell->GetCell(i, &o);
    EXPECT_EQ(o, -1);
  }
  EXPECT_EQ(shell->GetLocation(), 3);
  // Two opposite faces share nothing: two shells.
  KROListPtrKROCell apart;
  apart.Append(cube.faces[0]);
  apart.Append(cube.faces[5]);
  KROShell* one = KROTopTools::MakeShellFromFaces(body, apart);
  EXPECT_EQ(one->GetNbCellUses(), 1);
  EXPECT_EQ(apart.Size(), 1);
  KROListPtrKROCell none;
  try {
    KROTopTools::MakeShellFromFaces(body, none);
    ADD_FAILURE() << "no face";
  } catch (KROErrorThrow& t) {
    EXPECT_STREQ(t.Get()->GetMsgId(), "TopObInNull");
  }
}

TEST(TopTools, TangencyContinuity) {
  Factory g;
  KROBody* body = g.f->CreateBody();
  KROLine* x = g.f->CreateLine(KROMathPoint(0, 0, 0), KROMathVector(1, 0, 0));
  KROLine* y = g.f->CreateLine(KROMathPoint(0, 0, 0), KROMathVector(0, 1, 0));
  // The circle of radius 1 about (1, 1) starting at (1, 0) tangent to x.
  KROCircle* arc = g.f->CreateCircle(KROMathAxis(KROMathPoint(1, 1, 0), KROMathDirection(0, -1, 0),
                                                 KROMathDirection(1, 0, 0), KROMathDirection(0, 0, 1)),
                                     1.0, 0.0, M_PI);
  KROVertex *a = nullptr, *o = nullptr, *b = nullptr, *c = nullptr, *d = nullptr;
  KROEdge* left = CurveEdge(g.f, body, x, -1.0, 0.0, a, o);    // along x to the origin
  KROEdge* up = CurveEdge(g.f, body, y, 0.0, 1.0, o, b);       // leaves it along y
  KROVertex* o2 = o;
  KROEdge* right = CurveEdge(g.f, body, x, 0.0, 1.0, o2, c);  // goes on along x
  KROVertex* c2 = c;
  KROEdge* bend = CurveEdge(g.f, body, arc, 0.0, M_PI / 2, c2, d);
  struct Case {
    KROEdge* e1;
    KROEdge* e2;
    KROVertex* v;
    int answer;
    double angle;
  };
  for (const Case& k : {Case{left, right, o, 2, 0.0}, Case{left, up, o, 1, M_PI / 2}, Case{right, bend, c, 2, 0.0},
                        Case{right, left, o, 2, 0.0}, Case{up, right, o, 1, M_PI / 2}}) {
    double angle = -1.0;
    EXPECT_EQ(KROTopTools::CheckTangencyContinuity(k.e1, k.e2, k.v, &angle), k.answer);
    EXPECT_NEAR(angle, k.angle, 1e-9);
  }
  try {
    KROTopTools::CheckTangencyContinuity(left, bend, o);
    ADD_FAILURE() << "the vertex does not bound the arc";
  } catch (KROErrorThrow& t) {
    EXPECT_STREQ(t.Get()->GetMsgId(), "TopObInNotBounding");
  }
}
