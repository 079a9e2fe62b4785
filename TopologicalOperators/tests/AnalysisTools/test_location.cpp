// Location of vertices and wires on shells and wires, and the search of a
// vertex on faces, on the cuboid 10 x 20 x 30.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

#include "KROSolidFixtures.h"
#include "KROCartesianPoint.h"
#include "KROError.h"
#include "KROLine.h"
#include "KROLocationTopology.h"
#include "KROLocationWireOnShell.h"
#include "KROPLXOutput.h"
#include "KROPointOnSurface.h"
#include "KROSearchPointOnFaces.h"
#include "KROVertexInVolume.h"
#include "KROTestRaised.h"

namespace {

class LocationTest : public ::testing::Test {
 protected:
  void SetUp() override {
    f = PLXCreateRootContainer(nullptr, "KROGeoFactory", 0.001);
    cube = kro_test::BuildCuboid(f, KROMathPoint(0, 0, 0), KROMathPoint(10, 0, 0), KROMathPoint(0, 20, 0),
                                 KROMathPoint(0, 0, 30));
    back = cube.faces[4];  // the face y = 20
  }
  void TearDown() override { PLXCloseRootContainer(f); }

  static std::string Raised(const std::function<void()>& fn) { return kro_test_support::RaisedError(fn); }
  KROSurParam ParamOn(KROFace* face, const KROMathPoint& p) {
    KROSurParam uv;
    face->GetSurface()->GetParamOfPoint(p, uv, nullptr);
    return uv;
  }
  // A body holding one vertex (in a vertex domain) whose macro point holds
  // the given point.
  KROVertexInVolume* VertexBody(KROPoint* point, KROBody** body, KROVertex** vertex = nullptr) {
    *body = f->CreateBody();
    KROVertex* v = (*body)->CreateVertex();
    v->SetPoint(f->CreateMacroPoint(point));
    KROVertexInVolume* d = (*body)->CreateVertexInVolume();
    d->AddCell(v, 1);
    (*body)->AddDomain(d);
    if (vertex) *vertex = v;
    return d;
  }
  KROEdge* EdgeAt(const KROMathPoint& a, const KROMathPoint& b) {
    for (KROEdge* e : cube.edges) {
      KROVertex *v0 = nullptr, *v1 = nullptr;
      e->GetVertices(&v0, &v1);
      const KROMathPoint p = v0->GetPoint()->GetMathPoint(), q = v1->GetPoint()->GetMathPoint();
      if ((p.DistanceTo(a) < 1e-9 && q.DistanceTo(b) < 1e-9) || (p.DistanceTo(b) < 1e-9 && q.DistanceTo(a) < 1e-9))
        return e;
    }
    return nullptr;
  }
  KROGeoFactory* f = nullptr;
  kro_test::Solid cube;
  KROFace* back = nullptr;
};

TEST_F(LocationTest, VertexOnShell) {
  KROEdge* right = EdgeAt(KROMathPoint(10, 20, 0), KROMathPoint(10, 20, 30));
  ASSERT_NE(right, nullptr);
  struct Case {
    KROMathPoint p;
    KROCell* expected;
  } cases[] = {{KROMathPoint(5, 20, 15), back},
               {KROMathPoint(10, 20, 15), right},
               {KROMathPoint(10, 20, 29.9995), cube.vertices[7]},
               {KROMathPoint(5, 20, 15.5), back}};
  for (const Case& k : cases) {
    KROBody* b = nullptr;
    KROVertexInVolume* d = VertexBody(f->CreatePointOnSurface(back->GetSurface(), ParamOn(back, k.p)), &b);
    const int before = f->GetNbObjects();
    KROLocationVertexOnShell loc(f, b, d, cube.body, cube.shell);
    ASSERT_EQ(loc.Run(), 1) << k.p.GetX() << " " << k.p.GetZ();
    KROCell* result = nullptr;
    loc.GetResult(&result);
    EXPECT_EQ(result, k.expected);
    EXPECT_EQ(loc.Run(), 0);  // a second run changes nothing
    loc.GetResult(&result);
    EXPECT_EQ(result, k.expected);
    EXPECT_EQ(f->GetNbObjects(), before);
  }
  // A vertex of the shell is its own support, without geometry.
  KROBody* own = f->CreateBody();
  KROVertexInVolume* od = own->CreateVertexInVolume();
  od->AddCell(cube.vertices[3], 1);
  own->AddDomain(od);
  KROLocationVertexOnShell self(f, own, od, cube.body, cube.shell);
  EXPECT_EQ(self.Run(), 1);
  KROCell* r = nullptr;
  self.GetResult(&r);
  EXPECT_EQ(r, cube.vertices[3]);
  // A vertex with only a plain point is not located; one off the faces neither.
  KROBody* plain = nullptr;
  KROVertexInVolume* pd = VertexBody(f->CreateCartesianPoint(KROMathPoint(5, 20, 15)), &plain);
  KROLocationVertexOnShell none(f, plain, pd, cube.body, cube.shell);
  EXPECT_EQ(none.Run(), 0);
  KROBody* off = nullptr;
  KROVertexInVolume* offd =
      VertexBody(f->CreatePointOnSurface(back->GetSurface(), ParamOn(back, KROMathPoint(12, 20, 5))), &off);
  KROLocationVertexOnShell outside(f, off, offd, cube.body, cube.shell);
  EXPECT_EQ(outside.Run(), 0);
}

TEST_F(LocationTest, InputChecks) {
  KROBody* b = nullptr;
  KROVertexInVolume* d = VertexBody(f->CreateCartesianPoint(KROMathPoint(0, 0, 0)), &b);
  EXPECT_EQ(Raised([&] { KROLocationVertexOnShell l(f, nullptr, d, cube.body, cube.shell); }),
            "KROTopOpInError:TopOpInNullProfileBody");
  EXPECT_EQ(Raised([&] { KROLocationVertexOnShell l(f, b, d, cube.body, nullptr); }),
            "KROTopOpInError:TopOpInNullProfileBody");
  // A domain of another body.
  KROPLXOutput::_std_out.BeginCapture();
  EXPECT_EQ(Raised([&] { KROLocationVertexOnShell l(f, cube.body, d, cube.body, cube.shell); }),
            "KROTopOpInError:TopOpInInvalidProfileBody");
  const std::string text = KROPLXOutput::_std_out.EndCapture();
  EXPECT_NE(text.find("(Topology):: "), std::string::npos);
  EXPECT_NE(text.find(" is not in KROBody"), std::string::npos);
  // A located wire with an edge shorter than the resolution.
  KROBody* wb = f->CreateBody();
  KROWire* w = wb->CreateWire();
  wb->AddDomain(w);
  const KROCrvLimits shortRange(0.0, 0.0005);
  KROEdge* e = wb->CreateEdge();
  kro_test::BindEdge(
      e,
      kro_test::MakeEdgeGeometry(
          f, {static_cast<KROCurve*>(f->CreateLine(KROMathPoint(1, 20, 1), KROMathVector(1, 0, 0), &shortRange))}),
      kro_test::NewVertex(f, wb), kro_test::NewVertex(f, wb));
  w->AddCell(e, 1);
  KROPLXOutput::_std_out.BeginCapture();
  EXPECT_EQ(Raised([&] { KROLocationWireOnShell l(f, wb, w, cube.body, cube.shell, 0); }),
            "KROTopOpInError:TopOpInInvalidProfileBody");
  EXPECT_NE(KROPLXOutput::_std_out.EndCapture().find("'s length is 0."), std::string::npos);
  EXPECT_EQ(Raised([&] { KROLocationWireOnShell l(f, wb, w, cube.body, cube.shell, 1); }), "");
}

TEST_F(LocationTest, VertexOnWire) {
  // A wire of two segments along x: (0,0,0)-(4,0,0)-(10,0,0).
  KROBody* wb = f->CreateBody();
  KROWire* w = wb->CreateWire();
  wb->AddDomain(w);
  KROVertex* v[3] = {kro_test::NewVertex(f, wb), kro_test::NewVertex(f, wb), kro_test::NewVertex(f, wb)};
  const KROMathPoint p[3] = {KROMathPoint(0, 0, 0), KROMathPoint(4, 0, 0), KROMathPoint(10, 0, 0)};
  KROEdge* e[2];
  for (int k = 0; k < 2; ++k) {
    e[k] = wb->CreateEdge();
    kro_test::BindEdge(e[k], kro_test::MakeEdgeGeometry(f, {static_cast<KROCurve*>(f->CreateLine(p[k], p[k + 1]))}),
                       v[k], v[k + 1]);
    w->AddCell(e[k], 1);
  }
  struct Case {
    int edge;
    double t;  // on the edge's curve (distance from its start)
    KROCell* expected;
  } cases[] = {{0, 2.0, e[0]}, {1, 3.0, e[1]}, {1, 0.0004, v[1]}, {1, 5.9996, v[2]}};
  for (const Case& k : cases) {
    KROBody* b = nullptr;
    KROVertexInVolume* d = VertexBody(f->CreatePointOnCurve(e[k.edge]->GetCurve(), KROCrvParam(k.t)), &b);
    KROLocationVertexOnWire loc(f, b, d, wb, w);
    ASSERT_EQ(loc.Run(), 1) << k.t;
    KROCell* r = nullptr;
    loc.GetResult(&r);
    EXPECT_EQ(r, k.expected) << k.t;
  }
  // A point beyond the wire's end on the same curve is on no edge.
  KROBody* b = nullptr;
  KROVertexInVolume* d = VertexBody(f->CreatePointOnCurve(e[1]->GetCurve(), KROCrvParam(7.0)), &b);
  KROLocationVertexOnWire beyond(f, b, d, wb, w);
  EXPECT_EQ(beyond.Run(), 0);
}

TEST_F(LocationTest, SearchOfAVertexOnFaces) {
  KROListPtrKROFace faces;
  for (KROFace* face : cube.faces) faces.Append(face);
  const long backIndex = 5;
  auto search = [&](KROPoint* pt, long& index, KROSurParam& uv, KROEdge*& edge, KROCrvParam& t) {
    KROBody* b = nullptr;
    KROVertex* v = nullptr;
    VertexBody(pt, &b, &v);
    index = -1;
    edge = nullptr;
    const int before = f->GetNbObjects();
    KROSearchPointOnFaces(f, &faces, v, &uv, &index, &t, &edge);
    EXPECT_EQ(f->GetNbObjects(), before);
  };
  long index;
  KROSurParam uv;
  KROEdge* edge;
  KROCrvParam t;
  // A plain point: found through the inclusion, on the face y = 20.
  search(f->CreateCartesianPoint(KROMathPoint(5, 20, 15)), index, uv, edge, t);
  EXPECT_EQ(index, backIndex);
  EXPECT_EQ(edge, nullptr);
  EXPECT_LT(back->GetSurface()->EvalPoint(uv).DistanceTo(KROMathPoint(5, 20, 15)), 1e-6);
  // Far from every face.
  search(f->CreateCartesianPoint(KROMathPoint(50, 50, 50)), index, uv, edge, t);
  EXPECT_EQ(index, 0);
  // A point on the face's surface: its own parameter.
  const KROSurParam own = ParamOn(back, KROMathPoint(3, 20, 4));
  search(f->CreatePointOnSurface(back->GetSurface(), own), index, uv, edge, t);
  EXPECT_EQ(index, backIndex);
  EXPECT_EQ(uv, own);
  // A point on the pcurve of a boundary edge of the face y = 20: that edge.
  KROEdge* right = EdgeAt(KROMathPoint(10, 20, 0), KROMathPoint(10, 20, 30));
  KROPCurve* pc = right->GetGeometryOnFace(back);
  ASSERT_NE(pc, nullptr);
  KROCrvParam a, b;
  right->GetGeometryOnFace(back, 0, nullptr, &a, &b);
  search(f->CreatePointOnCurve(pc, KROCrvParam(0.5 * (a.GetParam() + b.GetParam()))), index, uv, edge, t);
  EXPECT_NE(index, 0);
  EXPECT_EQ(edge, right);
  EXPECT_LT(right->GetCurve()->EvalPoint(t).DistanceTo(KROMathPoint(10, 20, 15)), 1e-6);
  // Without a factory nothing is searched.
  index = 7;
  KROSearchPointOnFaces(nullptr, &faces, cube.vertices[0], &uv, &index, &t, &edge);
  EXPECT_EQ(index, 0);
}

TEST_F(LocationTest, WireOnShell) {
  KROSurface* plane = back->GetSurface();
  // A wire on the face y = 20: inside the face, then to the edge x = 10,
  // then along that edge, then off the shell.
  const KROMathPoint pts[5] = {KROMathPoint(2, 20, 5), KROMathPoint(8, 20, 25), KROMathPoint(10, 20, 25),
                               KROMathPoint(10, 20, 10), KROMathPoint(14, 20, 10)};
  KROBody* wb = f->CreateBody();
  KROWire* w = wb->CreateWire();
  wb->AddDomain(w);
  std::vector<KROVertex*> v;
  for (int k = 0; k < 5; ++k) v.push_back(kro_test::NewVertex(f, wb));
  std::vector<KROEdge*> edges;
  for (int k = 0; k < 4; ++k) {
    KROPLine* pl = f->CreatePLine(ParamOn(back, pts[k]), ParamOn(back, pts[k + 1]), plane);
    KROEdge* e = wb->CreateEdge();
    kro_test::BindEdge(e, kro_test::MakeEdgeGeometry(f, {pl}), v[k], v[k + 1]);
    w->AddCell(e, 1);
    edges.push_back(e);
  }
  KROEdge* right = EdgeAt(KROMathPoint(10, 20, 0), KROMathPoint(10, 20, 30));
  const int before = f->GetNbObjects();
  KROLocationWireOnShell loc(f, wb, w, cube.body, cube.shell, 0);
  // The fourth edge leaves the shell: Run stops there.
  EXPECT_EQ(loc.Run(), 0);
  EXPECT_EQ(f->GetNbObjects(), before);
  KROCell *es = nullptr, *s0 = nullptr, *s1 = nullptr;
  KROVertex *a = nullptr, *b = nullptr;
  // Before any Next, nothing is written.
  loc.GetResult(&es, &a, &s0, &b, &s1);
  EXPECT_EQ(es, nullptr);
  short o = 0;
  KROEdge* e = loc.Next(nullptr, &o);
  ASSERT_EQ(e, edges[0]);
  EXPECT_EQ(o, 1);
  loc.GetResult(&es, &a, &s0, &b, &s1);
  EXPECT_EQ(es, back);
  EXPECT_EQ(a, v[0]);
  EXPECT_EQ(s0, back);
  EXPECT_EQ(s1, back);
  e = loc.Next(e, &o);
  loc.GetResult(&es, &a, &s0, &b, &s1);
  EXPECT_EQ(es, back);
  EXPECT_EQ(s0, back);  // carried over from the first edge's end
  EXPECT_EQ(s1, right);
  e = loc.Next(e, &o);
  loc.GetResult(&es, &a, &s0, &b, &s1);
  EXPECT_EQ(es, right);  // along the boundary edge
  EXPECT_EQ(s0, right);
  EXPECT_EQ(s1, right);
  e = loc.Next(e, &o);
  ASSERT_EQ(e, edges[3]);
  es = nullptr;
  loc.GetResult(&es, &a, &s0, &b, &s1);
  EXPECT_EQ(es, nullptr);  // not reached
  EXPECT_EQ(loc.Next(e, &o), nullptr);
  EXPECT_EQ(loc.Run(), 0);
  // A wire made of edges of the shell: located at once.
  KROBody* sb = f->CreateBody();
  KROWire* sw = sb->CreateWire();
  sb->AddDomain(sw);
  sw->AddCell(right, 1);
  KROLocationWireOnShell self(f, sb, sw, cube.body, cube.shell, 0);
  EXPECT_EQ(self.Run(), 1);
  loc.Next(nullptr, &o);
  self.Next(nullptr, &o);
  self.GetResult(&es, &a, &s0, &b, &s1);
  EXPECT_EQ(es, right);
  EXPECT_EQ(s0, a);
  EXPECT_EQ(s1, b);
}

}  // namespace
