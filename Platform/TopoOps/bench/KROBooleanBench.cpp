// Timings of the kernel booleans, each beside the peer modeler's boolean of
// the same two solids in the same binary: union, intersection and difference
// of a box with a box in general position, a cylinder through it, a sphere
// on its corner, a torus, a cone and a spline solid; of two overlapping
// spheres, a sphere and a cylinder, a torus and a cylinder. Beside them,
// faces coinciding on a curved surface (a box's hole refilled by its own
// cylinder, coaxial cylinders and frustums of one cone sharing part of
// their side, a spherical cap on its own ball, a torus with a piece of
// itself), boxes touching at a vertex and along an edge, and a cone with a
// sphere on its axis, upright and tilted.
//
// Boolean/<case>/<operation> times our boolean. Each iteration builds the
// operands in a new factory (not timed) and runs one boolean. Its counters:
//   ours_ms  our mean processor time;
//   peer_ms  the peer's mean processor time for the same boolean on the
//            same solids (operands built once, not timed);
//   ratio    ours_ms over peer_ms (target: at most 1).
// Peer/<case>/<operation> times the peer alone, for reference. A case
// whose operands have no builder on our side yet is skipped with its reason.
#include <benchmark/benchmark.h>

#include <BRepAlgoAPI_Common.hxx>
#include <BRepAlgoAPI_Cut.hxx>
#include <BRepAlgoAPI_Fuse.hxx>
#include <BRepBuilderAPI_MakeFace.hxx>
#include <BRepBuilderAPI_MakePolygon.hxx>
#include <BRepBuilderAPI_MakeSolid.hxx>
#include <BRepBuilderAPI_Sewing.hxx>
#include <BRepLib.hxx>
#include <BRepPrimAPI_MakeBox.hxx>
#include <BRepPrimAPI_MakeCone.hxx>
#include <BRepPrimAPI_MakeCylinder.hxx>
#include <BRepPrimAPI_MakeSphere.hxx>
#include <BRepPrimAPI_MakeTorus.hxx>
#include <Geom_BezierSurface.hxx>
#include <TColgp_Array2OfPnt.hxx>
#include <TopoDS.hxx>
#include <TopoDS_Shape.hxx>
#include <TopoDS_Solid.hxx>
#include <gp_Ax2.hxx>
#include <gp_Dir.hxx>
#include <gp_Pnt.hxx>
#include <gp_Vec.hxx>

#include <time.h>

#include <cmath>
#include <string>
#include <vector>

#include "KROError.h"
#include "KROGeoFactory.h"
#include "KROSolidFixtures.h"
#include "KROTopEngineRegistry.h"
#include "KROTopologicalOperator.h"

namespace {

// The cases: the operand pair of each.
enum Case {
  kBoxBox,         // a box and a box turned about two axes, its corner inside
  kBoxCylinder,    // a box and a cylinder through it
  kBoxSphere,      // a box and a sphere centred on its far corner
  kSphereSphere,   // two overlapping spheres
  kSphereCylinder, // a sphere pierced off-centre by a cylinder
  kBoxTorus,       // a box and a torus across its top face
  kBoxCone,        // a box and a cone through its top face
  kBoxSpline,      // a box and a box whose top face is a bicubic patch
  kTorusCylinder,  // a torus and a cylinder through its tube
  kHoleRefilled,   // a box with a round hole through it and the hole's cylinder
  kCoaxialCylinders,  // two cylinders on one surface, overlapping along the axis
  kCoaxialCones,   // two frustums of one cone, overlapping along the axis
  kCapOnBall,      // a ball and the cap a plane cuts off it
  kTorusPiece,     // a torus and the piece of it a box cuts off
  kVertexContact,  // two boxes touching at a corner
  kEdgeContact,    // two boxes touching along an edge
  kConeSphere,     // a cone and a sphere centred on its axis
  kConeSphereTilted,  // the same pair turned about two axes
  kCaseCount
};
enum Operation { kUnion, kInter, kDiff, kOperationCount };

// The turned box: its edges u, v, w (a direct frame, length 10), corner at
// (6, 5, 4).
struct Frame {
  KROMathVector u, v, w;
};
Frame TurnedFrame() {
  const double a1 = 0.3, a2 = 0.2;
  Frame fr;
  fr.u = KROMathVector(std::cos(a1) * 10, std::sin(a1) * 10, 0);
  fr.v = KROMathVector(-std::sin(a1) * std::cos(a2) * 10, std::cos(a1) * std::cos(a2) * 10, std::sin(a2) * 10);
  fr.w = (fr.u ^ fr.v) * (10.0 / (fr.u ^ fr.v).Norm());
  return fr;
}

// Dimensions shared by both sides.
constexpr double kBoxSide = 10.0;
constexpr double kCylRadius = 2.0;
constexpr double kCornerSphereRadius = 6.0;
constexpr double kSphereRadius = 5.0;
constexpr double kSecondSphereX = 4.0;
constexpr double kPiercingX = 2.0;
constexpr double kPiercingHalfLength = 8.0;

// The coincident cases: the hole and the coaxial cylinders (radius 2 about
// x = y = 5), the frustums of the cone of radius 4 at z = 0 and 1 at z = 12
// (the first from z = 0 to 8, the second from z = 4 to 12), the ball of
// radius 5 at the origin with the cap above z = 2, the torus (radii 6 and
// 2) with the piece in the box x, y in [0, 10], z in [-3, 3].
constexpr double kConeBase = 4.0, kConeTop = 1.0, kConeHeight = 12.0;
constexpr double kCapHeight = 2.0;
constexpr double kTorusMajor = 6.0, kTorusMinor = 2.0;
// The cone with a sphere: base radius 4 at the origin, apex at height 8
// on the axis, the sphere of radius 3 centred at height 3.
constexpr double kApexHeight = 8.0, kConeSphereRadius = 3.0, kConeSphereHeight = 3.0;

// The radius of the cone between kConeBase at z = 0 and kConeTop at
// kConeHeight, at height z.
double ConeRadius(double z) { return kConeBase + (kConeTop - kConeBase) * z / kConeHeight; }

// The tilted frame of the cone and sphere: the world frame turned by 0.4
// about x then 0.7 about z, at (1, 2, 3).
KROMathAxis TiltedAxis() {
  const double a = 0.4, b = 0.7;
  const KROMathVector x(std::cos(b), std::sin(b), 0);
  const KROMathVector y(-std::sin(b) * std::cos(a), std::cos(b) * std::cos(a), std::sin(a));
  const KROMathVector z = x ^ y;
  return KROMathAxis(KROMathPoint(1, 2, 3), KROMathDirection(x), KROMathDirection(y), KROMathDirection(z));
}

// A point given in an axis system's coordinates.
KROMathPoint At(const KROMathAxis& ax, double x, double y, double z) {
  return ax.GetOrigin() + KROMathVector(ax.GetFirstDirection()) * x + KROMathVector(ax.GetSecondDirection()) * y +
         KROMathVector(ax.GetThirdDirection()) * z;
}

// The first operand of a case that is made by a boolean (the holed box, the
// cap, the torus piece) on our side.
KROBody* OurBooleanOperand(KROGeoFactory* f, KROBody* a, KROBody* b, int operation) {
  KROTopologicalOperator op(f);
  return operation == 0 ? op.Diff(a, b) : op.Inter(a, b);
}

// The spline-top box: corner, edges along x, y, z, and the rise of the
// patch's four inner poles.
const KROMathPoint kSplineCorner(2, 2, -4);
constexpr double kSplineSide = 6.0, kSplineHeight = 12.0, kSplineBulge = 2.0;

// The poles of the spline-top box's patch, row by row (4 x 4): the grid
// over the top face, its inner four raised by the bulge.
std::vector<KROMathPoint> SplinePoles() {
  std::vector<KROMathPoint> poles;
  for (int i = 0; i < 4; ++i)
    for (int j = 0; j < 4; ++j) {
      const bool inner = i > 0 && i < 3 && j > 0 && j < 3;
      poles.push_back(kSplineCorner + KROMathVector(kSplineSide * i / 3.0, kSplineSide * j / 3.0,
                                                    kSplineHeight + (inner ? kSplineBulge : 0.0)));
    }
  return poles;
}

// Our operands of a case in a new factory; false (with the reason) when
// our side has no builder for them yet.
bool OurOperands(KROGeoFactory* f, int which, KROBody*& a, KROBody*& b, std::string& reason) {
  const KROMathPoint o(0, 0, 0);
  const KROMathVector x(kBoxSide, 0, 0), y(0, kBoxSide, 0), z(0, 0, kBoxSide);
  switch (which) {
    case kBoxBox: {
      const Frame fr = TurnedFrame();
      const KROMathPoint c(6, 5, 4);
      a = kro_test::BuildCuboid(f, o, o + x, o + y, o + z).body;
      b = kro_test::BuildCuboid(f, c, c + fr.u, c + fr.v, c + fr.w).body;
      return true;
    }
    case kBoxCylinder:
      a = kro_test::BuildCuboid(f, o, o + x, o + y, o + z).body;
      b = kro_test::BuildCylinder(f, KROMathPoint(5, 5, -1), KROMathPoint(5, 5, 11), kCylRadius).body;
      return true;
    case kBoxSphere:
      a = kro_test::BuildCuboid(f, o, o + x, o + y, o + z).body;
      b = kro_test::BuildSphere(f, KROMathPoint(kBoxSide, kBoxSide, kBoxSide), kCornerSphereRadius).body;
      return true;
    case kSphereSphere:
      a = kro_test::BuildSphere(f, KROMathPoint(0, 0, 0), kSphereRadius).body;
      b = kro_test::BuildSphere(f, KROMathPoint(kSecondSphereX, 0, 0), kSphereRadius).body;
      return true;
    case kSphereCylinder:
      a = kro_test::BuildSphere(f, KROMathPoint(0, 0, 0), kSphereRadius).body;
      b = kro_test::BuildCylinder(f, KROMathPoint(kPiercingX, 0, -kPiercingHalfLength),
                                  KROMathPoint(kPiercingX, 0, kPiercingHalfLength), kCylRadius)
              .body;
      return true;
    case kBoxTorus:
      a = kro_test::BuildCuboid(f, o, o + x, o + y, o + z).body;
      b = kro_test::BuildTorus(f, KROMathAxis(KROMathPoint(5, 5, kBoxSide)), 4.0, 1.5).body;
      return true;
    case kTorusCylinder:
      a = kro_test::BuildTorus(f, KROMathAxis(), 6.0, 2.0).body;
      b = kro_test::BuildCylinder(f, KROMathPoint(6, 0, -4), KROMathPoint(6, 0, 4), 1.0).body;
      return true;
    case kBoxCone:
      // The frustum of base radius 4 at z = 4 and top radius 1 at z = 14.
      a = kro_test::BuildCuboid(f, o, o + x, o + y, o + z).body;
      b = kro_test::BuildCylinder(f, KROMathPoint(5, 5, 4), KROMathPoint(5, 5, 14), 4.0, 1, 1.0).body;
      return true;
    case kBoxSpline:
      a = kro_test::BuildCuboid(f, o, o + x, o + y, o + z).body;
      b = kro_test::BuildSplineTopBox(f, kSplineCorner, KROMathVector(kSplineSide, 0, 0),
                                      KROMathVector(0, kSplineSide, 0), KROMathVector(0, 0, kSplineHeight),
                                      kSplineBulge)
              .body;
      return true;
    case kHoleRefilled: {
      KROBody* box = kro_test::BuildCuboid(f, o, o + x, o + y, o + z).body;
      b = kro_test::BuildCylinder(f, KROMathPoint(5, 5, -1), KROMathPoint(5, 5, 11), kCylRadius).body;
      KROBody* tool = kro_test::BuildCylinder(f, KROMathPoint(5, 5, -1), KROMathPoint(5, 5, 11), kCylRadius).body;
      a = OurBooleanOperand(f, box, tool, 0);
      return true;
    }
    case kCoaxialCylinders:
      a = kro_test::BuildCylinder(f, KROMathPoint(5, 5, 0), KROMathPoint(5, 5, 8), kCylRadius).body;
      b = kro_test::BuildCylinder(f, KROMathPoint(5, 5, 4), KROMathPoint(5, 5, 12), kCylRadius).body;
      return true;
    case kCoaxialCones:
      a = kro_test::BuildCylinder(f, KROMathPoint(0, 0, 0), KROMathPoint(0, 0, 8), kConeBase, 1, ConeRadius(8)).body;
      b = kro_test::BuildCylinder(f, KROMathPoint(0, 0, 4), KROMathPoint(0, 0, kConeHeight), ConeRadius(4), 1,
                                  kConeTop)
              .body;
      return true;
    case kCapOnBall: {
      a = kro_test::BuildSphere(f, KROMathPoint(0, 0, 0), kSphereRadius).body;
      KROBody* ball = kro_test::BuildSphere(f, KROMathPoint(0, 0, 0), kSphereRadius).body;
      const KROMathPoint c(-8, -8, kCapHeight);
      KROBody* slab = kro_test::BuildCuboid(f, c, c + KROMathVector(16, 0, 0), c + KROMathVector(0, 16, 0),
                                            c + KROMathVector(0, 0, 8))
                          .body;
      b = OurBooleanOperand(f, ball, slab, 1);
      return true;
    }
    case kTorusPiece: {
      a = kro_test::BuildTorus(f, KROMathAxis(), kTorusMajor, kTorusMinor).body;
      KROBody* torus = kro_test::BuildTorus(f, KROMathAxis(), kTorusMajor, kTorusMinor).body;
      const KROMathPoint c(0, 0, -3);
      KROBody* box = kro_test::BuildCuboid(f, c, c + x, c + y, c + KROMathVector(0, 0, 6)).body;
      b = OurBooleanOperand(f, torus, box, 1);
      return true;
    }
    case kVertexContact: {
      const KROMathPoint c(kBoxSide, kBoxSide, kBoxSide);
      a = kro_test::BuildCuboid(f, o, o + x, o + y, o + z).body;
      b = kro_test::BuildCuboid(f, c, c + x, c + y, c + z).body;
      return true;
    }
    case kEdgeContact: {
      const KROMathPoint c(kBoxSide, kBoxSide, 0);
      a = kro_test::BuildCuboid(f, o, o + x, o + y, o + z).body;
      b = kro_test::BuildCuboid(f, c, c + x, c + y, c + z).body;
      return true;
    }
    case kConeSphere:
    case kConeSphereTilted: {
      const KROMathAxis ax = which == kConeSphere ? KROMathAxis() : TiltedAxis();
      a = kro_test::BuildCone(f, At(ax, 0, 0, 0), At(ax, 0, 0, kApexHeight), kConeBase).body;
      b = kro_test::BuildSphere(f, At(ax, 0, 0, kConeSphereHeight), kConeSphereRadius).body;
      return true;
    }
    default:
      reason = "no builder for this case";
      return false;
  }
}

// The peer's spline-top box from the same poles: the patch's face, five
// planar faces on its border's corners and the bottom, sewn and closed.
TopoDS_Shape PeerSplineTopBox() {
  const std::vector<KROMathPoint> poles = SplinePoles();
  TColgp_Array2OfPnt grid(1, 4, 1, 4);
  for (int i = 0; i < 4; ++i)
    for (int j = 0; j < 4; ++j) {
      const KROMathPoint& p = poles[static_cast<size_t>(4 * i + j)];
      grid.SetValue(i + 1, j + 1, gp_Pnt(p.GetX(), p.GetY(), p.GetZ()));
    }
  const double precision = 1e-7;
  BRepBuilderAPI_Sewing sewing(precision);
  sewing.Add(BRepBuilderAPI_MakeFace(new Geom_BezierSurface(grid), precision).Face());
  // Corners: bottom k = 0, top k = 1, counter-clockwise from the corner.
  auto corner = [](int i, int j, int k) {
    return gp_Pnt(kSplineCorner.GetX() + kSplineSide * i, kSplineCorner.GetY() + kSplineSide * j,
                  kSplineCorner.GetZ() + kSplineHeight * k);
  };
  const int square[4][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
  BRepBuilderAPI_MakePolygon bottom;
  for (const auto& c : square) bottom.Add(corner(c[0], c[1], 0));
  bottom.Close();
  sewing.Add(BRepBuilderAPI_MakeFace(bottom.Wire(), true).Face());
  for (int s = 0; s < 4; ++s) {
    const int* c0 = square[s];
    const int* c1 = square[(s + 1) % 4];
    BRepBuilderAPI_MakePolygon side(corner(c0[0], c0[1], 0), corner(c1[0], c1[1], 0), corner(c1[0], c1[1], 1),
                                    corner(c0[0], c0[1], 1), true);
    sewing.Add(BRepBuilderAPI_MakeFace(side.Wire(), true).Face());
  }
  sewing.Perform();
  TopoDS_Solid solid = BRepBuilderAPI_MakeSolid(TopoDS::Shell(sewing.SewedShape())).Solid();
  BRepLib::OrientClosedSolid(solid);
  return solid;
}

// The peer's operands of a case.
void PeerOperands(int which, TopoDS_Shape& a, TopoDS_Shape& b) {
  const gp_Pnt o(0, 0, 0);
  const TopoDS_Shape box = BRepPrimAPI_MakeBox(o, kBoxSide, kBoxSide, kBoxSide).Shape();
  const gp_Ax2 zAxisAtOrigin(o, gp_Dir(0, 0, 1));
  switch (which) {
    case kBoxBox: {
      const Frame fr = TurnedFrame();
      const gp_Ax2 frame(gp_Pnt(6, 5, 4), gp_Dir(fr.w.GetX(), fr.w.GetY(), fr.w.GetZ()), gp_Dir(fr.u.GetX(), fr.u.GetY(), fr.u.GetZ()));
      a = box;
      b = BRepPrimAPI_MakeBox(frame, kBoxSide, kBoxSide, kBoxSide).Shape();
      break;
    }
    case kBoxCylinder:
      a = box;
      b = BRepPrimAPI_MakeCylinder(gp_Ax2(gp_Pnt(5, 5, -1), gp_Dir(0, 0, 1)), kCylRadius, 12.0).Shape();
      break;
    case kBoxSphere:
      a = box;
      b = BRepPrimAPI_MakeSphere(gp_Pnt(kBoxSide, kBoxSide, kBoxSide), kCornerSphereRadius).Shape();
      break;
    case kSphereSphere:
      a = BRepPrimAPI_MakeSphere(o, kSphereRadius).Shape();
      b = BRepPrimAPI_MakeSphere(gp_Pnt(kSecondSphereX, 0, 0), kSphereRadius).Shape();
      break;
    case kSphereCylinder:
      a = BRepPrimAPI_MakeSphere(o, kSphereRadius).Shape();
      b = BRepPrimAPI_MakeCylinder(gp_Ax2(gp_Pnt(kPiercingX, 0, -kPiercingHalfLength), gp_Dir(0, 0, 1)), kCylRadius,
                                   2.0 * kPiercingHalfLength)
              .Shape();
      break;
    case kBoxTorus:
      a = box;
      b = BRepPrimAPI_MakeTorus(gp_Ax2(gp_Pnt(5, 5, kBoxSide), gp_Dir(0, 0, 1)), 4.0, 1.5).Shape();
      break;
    case kBoxCone:
      a = box;
      b = BRepPrimAPI_MakeCone(gp_Ax2(gp_Pnt(5, 5, 4), gp_Dir(0, 0, 1)), 4.0, 1.0, 10.0).Shape();
      break;
    case kBoxSpline:
      a = box;
      b = PeerSplineTopBox();
      break;
    case kHoleRefilled: {
      const TopoDS_Shape tool =
          BRepPrimAPI_MakeCylinder(gp_Ax2(gp_Pnt(5, 5, -1), gp_Dir(0, 0, 1)), kCylRadius, 12.0).Shape();
      a = BRepAlgoAPI_Cut(box, tool).Shape();
      b = tool;
      break;
    }
    case kCoaxialCylinders:
      a = BRepPrimAPI_MakeCylinder(gp_Ax2(gp_Pnt(5, 5, 0), gp_Dir(0, 0, 1)), kCylRadius, 8.0).Shape();
      b = BRepPrimAPI_MakeCylinder(gp_Ax2(gp_Pnt(5, 5, 4), gp_Dir(0, 0, 1)), kCylRadius, 8.0).Shape();
      break;
    case kCoaxialCones:
      a = BRepPrimAPI_MakeCone(zAxisAtOrigin, kConeBase, ConeRadius(8), 8.0).Shape();
      b = BRepPrimAPI_MakeCone(gp_Ax2(gp_Pnt(0, 0, 4), gp_Dir(0, 0, 1)), ConeRadius(4), kConeTop, 8.0).Shape();
      break;
    case kCapOnBall:
      a = BRepPrimAPI_MakeSphere(o, kSphereRadius).Shape();
      b = BRepAlgoAPI_Common(BRepPrimAPI_MakeSphere(o, kSphereRadius).Shape(),
                             BRepPrimAPI_MakeBox(gp_Pnt(-8, -8, kCapHeight), 16, 16, 8).Shape())
              .Shape();
      break;
    case kTorusPiece:
      a = BRepPrimAPI_MakeTorus(zAxisAtOrigin, kTorusMajor, kTorusMinor).Shape();
      b = BRepAlgoAPI_Common(BRepPrimAPI_MakeTorus(zAxisAtOrigin, kTorusMajor, kTorusMinor).Shape(),
                             BRepPrimAPI_MakeBox(gp_Pnt(0, 0, -3), kBoxSide, kBoxSide, 6).Shape())
              .Shape();
      break;
    case kVertexContact:
      a = box;
      b = BRepPrimAPI_MakeBox(gp_Pnt(kBoxSide, kBoxSide, kBoxSide), kBoxSide, kBoxSide, kBoxSide).Shape();
      break;
    case kEdgeContact:
      a = box;
      b = BRepPrimAPI_MakeBox(gp_Pnt(kBoxSide, kBoxSide, 0), kBoxSide, kBoxSide, kBoxSide).Shape();
      break;
    case kConeSphere:
    case kConeSphereTilted: {
      const KROMathAxis ax = which == kConeSphere ? KROMathAxis() : TiltedAxis();
      const auto pnt = [&](double z) {
        const KROMathPoint p = At(ax, 0, 0, z);
        return gp_Pnt(p.GetX(), p.GetY(), p.GetZ());
      };
      const KROMathDirection& d = ax.GetThirdDirection();
      const KROMathDirection& d1 = ax.GetFirstDirection();
      const gp_Ax2 frame(pnt(0), gp_Dir(d.GetX(), d.GetY(), d.GetZ()), gp_Dir(d1.GetX(), d1.GetY(), d1.GetZ()));
      a = BRepPrimAPI_MakeCone(frame, kConeBase, 0.0, kApexHeight).Shape();
      b = BRepPrimAPI_MakeSphere(pnt(kConeSphereHeight), kConeSphereRadius).Shape();
      break;
    }
    default:
      a = BRepPrimAPI_MakeTorus(zAxisAtOrigin, 6.0, 2.0).Shape();
      b = BRepPrimAPI_MakeCylinder(gp_Ax2(gp_Pnt(6, 0, -4), gp_Dir(0, 0, 1)), 1.0, 8.0).Shape();
      break;
  }
}

// One boolean of the peer; the result, kept from being optimised away.
void PeerBoolean(int operation, const TopoDS_Shape& a, const TopoDS_Shape& b) {
  if (operation == kUnion) {
    BRepAlgoAPI_Fuse op(a, b);
    benchmark::DoNotOptimize(op.Shape());
  } else if (operation == kInter) {
    BRepAlgoAPI_Common op(a, b);
    benchmark::DoNotOptimize(op.Shape());
  } else {
    BRepAlgoAPI_Cut op(a, b);
    benchmark::DoNotOptimize(op.Shape());
  }
}

// The thread's processor time in milliseconds: both sides are compared on
// it, steady on a loaded machine where the wall clock is not.
double ThreadMilliseconds() {
  timespec t;
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return 1e3 * static_cast<double>(t.tv_sec) + 1e-6 * static_cast<double>(t.tv_nsec);
}

// The peer's mean processor time in milliseconds: at least three runs,
// until a fifth of a second has passed.
double PeerMilliseconds(int which, int operation) {
  TopoDS_Shape a, b;
  PeerOperands(which, a, b);
  const double start = ThreadMilliseconds(), budget = 200.0;
  int runs = 0;
  while (runs < 3 || ThreadMilliseconds() - start < budget) {
    PeerBoolean(operation, a, b);
    ++runs;
  }
  return (ThreadMilliseconds() - start) / runs;
}

void BM_Boolean(benchmark::State& state) {
  const int which = static_cast<int>(state.range(0));
  const int operation = static_cast<int>(state.range(1));
  if (!KROTopEngineRegistry::Find()) {
    state.SkipWithError("no intersection engine");
    return;
  }
  {
    KROGeoFactory* f = PLXCreateRootContainer(nullptr, "KROGeoFactory", 0.001);
    KROBody *a = nullptr, *b = nullptr;
    std::string reason;
    const bool ours = OurOperands(f, which, a, b, reason);
    PLXCloseRootContainer(f);
    if (!ours) {
      state.SkipWithError(reason.c_str());
      return;
    }
  }
  double total = 0.0;
  for (auto _ : state) {
    state.PauseTiming();
    KROGeoFactory* f = PLXCreateRootContainer(nullptr, "KROGeoFactory", 0.001);
    KROBody *a = nullptr, *b = nullptr;
    std::string reason;
    OurOperands(f, which, a, b, reason);
    KROTopologicalOperator op(f);
    std::string failure;
    state.ResumeTiming();
    const double start = ThreadMilliseconds();
    try {
      KROBody* r = operation == kUnion ? op.Union(a, b) : operation == kInter ? op.Inter(a, b) : op.Diff(a, b);
      benchmark::DoNotOptimize(r);
    } catch (KROErrorThrow& e) {
      failure = std::string(e.Get()->GetMsgId()) + ": " + e.Get()->GetMessageText();
    }
    total += ThreadMilliseconds() - start;
    state.PauseTiming();
    PLXCloseRootContainer(f);
    state.ResumeTiming();
    if (!failure.empty()) {
      state.SkipWithError(failure.c_str());
      return;
    }
  }
  const double peer = PeerMilliseconds(which, operation);
  const double ours = total / static_cast<double>(state.iterations());
  state.counters["ours_ms"] = ours;
  state.counters["peer_ms"] = peer;
  state.counters["ratio"] = ours / peer;
}

void BM_Peer(benchmark::State& state) {
  const int which = static_cast<int>(state.range(0));
  const int operation = static_cast<int>(state.range(1));
  TopoDS_Shape a, b;
  PeerOperands(which, a, b);
  for (auto _ : state) PeerBoolean(operation, a, b);
}

const char* const kCaseNames[kCaseCount] = {"box_box",   "box_cylinder", "box_sphere", "sphere_sphere", "sphere_cylinder",
                                            "box_torus", "box_cone",     "box_spline", "torus_cylinder",
                                            "hole_refilled", "coaxial_cylinders", "coaxial_cones", "cap_on_ball",
                                            "torus_piece", "vertex_contact", "edge_contact", "cone_sphere",
                                            "cone_sphere_tilted"};
const char* const kOperationNames[kOperationCount] = {"union", "inter", "diff"};

}  // namespace

// Boolean/<case>/<operation> then Peer/<case>/<operation>, every case with
// each operation.
int main(int argc, char** argv) {
  for (const char* family : {"Boolean", "Peer"}) {
    for (int c = 0; c < kCaseCount; ++c) {
      for (int op = 0; op < kOperationCount; ++op) {
        const std::string name = std::string(family) + "/" + kCaseNames[c] + "/" + kOperationNames[op];
        auto* bench = family[0] == 'B' ? benchmark::RegisterBenchmark(name.c_str(), BM_Boolean)
                                       : benchmark::RegisterBenchmark(name.c_str(), BM_Peer);
        bench->Args({c, op})->Unit(benchmark::kMillisecond);
      }
    }
  }
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
