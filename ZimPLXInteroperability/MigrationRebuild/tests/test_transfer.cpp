// The intermediate model's transfer through the driver this library
// registers: the box 10 x 20 x 30 as intermediate objects (a body of one
// volume of one shell of six faces on planes) becomes one newer solid; a
// face whose loop cannot close is recorded on its intermediate face and the
// other faces stay; null and objects without geometry give nothing.
#include <gtest/gtest.h>

#include <memory>
#include <utility>
#include <vector>

#include "KROBody.h"
#include "KROCell.h"
#include "KRODynMassPropertiesCreate.h"
#include "KROEdge.h"
#include "KROError.h"
#include "KROFace.h"
#include "KROGeoFactory.h"
#include "KROM2PyxEngine.h"
#include "KROM2PyxTrace.h"
#include "KROMMMEngine.h"
#include "KROTrace.h"
#include "KROMMMObject.h"
#include "KROMathPoint.h"
#include "KROMathVector.h"
#include "KROPLine.h"
#include "KROPlane.h"
#include "KROSurLimits.h"
#include "KROSurParam.h"

namespace {

constexpr double kResolution = 0.001;
// Measures agree with their closed forms to this share.
constexpr double kShare = 1.0e-6;

// Plane patches in one row (split along v) or one column (along u).
class PlaneSurface : public KROMMMSurface {
 public:
  PlaneSurface(KROMMMEngine* engine, std::vector<KROSurface*> patches, bool inU)
      : KROMMMSurface(engine, 0), _patches(std::move(patches)), _inU(inU) {}
  void MakeC2(KROListPtrKROSurface& surfaces, int& u, int& v, int16_t& orientation) override {
    for (KROSurface* p : _patches) surfaces.Append(p);
    u = _inU ? static_cast<int>(_patches.size()) : 1;
    v = _inU ? 1 : static_cast<int>(_patches.size());
    orientation = 1;
  }

 private:
  std::vector<KROSurface*> _patches;
  bool _inU;
};

class LinePCurve : public KROMMMPCurve {
 public:
  LinePCurve(KROMMMEngine* engine, std::vector<KROPCurve*> pieces) : KROMMMPCurve(engine, 0), _pieces(std::move(pieces)) {}
  void MakeC2(KROListPtrKROPCurve& list, int& orientation) override {
    for (KROPCurve* p : _pieces) list.Append(p);
    orientation = 1;
  }

 private:
  std::vector<KROPCurve*> _pieces;
};

class M2PyxTransfer : public ::testing::Test {
 protected:
  void SetUp() override {
    factory = PLXCreateRootContainer(nullptr, "KROGeoFactory", kResolution);
    mmm = std::make_unique<KROMMMEngine>(factory, kResolution, 100 * kResolution);
  }
  void TearDown() override {
    objects.clear();
    mmm.reset();
    PLXCloseRootContainer(factory);
  }
  template <class T, class... A>
  T* Make(A... args) {
    auto* object = new T(mmm.get(), args...);
    objects.emplace_back(object);
    return object;
  }
  // The faces of [0,10] x [0,20] x [0,30] into the shell, the one at
  // broken (if any) with an edge without geometry in place of its third.
  // split: the z-low face in two patches at x = a / 2 (a degree-one plane
  // with one knot there); reversed: that face on a plane facing in (along
  // x, y), the face against it, its loop counterclockwise about the face's
  // normal (clockwise in the plane's parameters).
  void Box(KROMMMShell* shell, int broken = -1, double a = 10, double b = 20, double c = 30, bool split = false,
           bool reversed = false) {
    const KROMathVector x = _x, y = _y, z = _x ^ _y;
    const KROMathPoint o = _o;
    edges.clear();
    struct F {
      KROMathPoint origin;
      KROMathVector d1, d2;
      double l1, l2;
    };
    const F bottom = reversed ? F{o, x, y, a, b} : F{o, y, x, b, a};
    const F faces[6] = {{o, z, y, c, b}, {o + a * x, y, z, b, c}, {o, x, z, a, c},
                        {o + b * y, z, x, c, a}, bottom, {o + c * z, x, y, a, b}};
    for (int f = 0; f < 6; ++f) {
      const F& d = faces[f];
      // The z-low face split across x: along v (u along y), or along u when
      // reversed (u along x).
      const bool halves = split && f == 4;
      const int axis = reversed && f == 4 ? 0 : 1;
      const double knot = (axis ? d.l2 : d.l1) / 2;
      std::vector<KROSurface*> patches;
      for (int h = 0; h < (halves ? 2 : 1); ++h) {
        KROPlane* patch = factory->CreatePlane(d.origin, d.d1, d.d2);
        const double t0 = halves ? h * knot : 0, t1 = halves ? (h + 1) * knot : (axis ? d.l2 : d.l1);
        if (axis)
          patch->SetLimits(KROSurLimits(0, d.l1, t0, t1, patch));
        else
          patch->SetLimits(KROSurLimits(t0, t1, 0, d.l2, patch));
        patches.push_back(patch);
      }
      KROMMMFace* face = Make<KROMMMFace>(0u);
      face->SetSurface(Make<PlaneSurface>(patches, axis == 0), reversed && f == 4 ? -1 : 1);
      KROMMMLoop* loop = Make<KROMMMLoop>(face, 0u);
      face->AddLoop(loop);
      const bool against = reversed && f == 4;
      const double ccw[4][2] = {{0, 0}, {d.l1, 0}, {d.l1, d.l2}, {0, d.l2}};
      const double cw[4][2] = {{0, 0}, {0, d.l2}, {d.l1, d.l2}, {d.l1, 0}};
      const double (*corners)[2] = against ? cw : ccw;
      for (int k = 0; k < 4; ++k) {
        if (f == broken && k == 2) {
          // An edge without geometry: it cannot be made.
          loop->AddEdge(Make<KROMMMEdge>(0u), 1);
          continue;
        }
        const double* s = corners[k];
        const double* e = corners[(k + 1) % 4];
        const KROMathPoint p = d.origin + s[0] * d.d1 + s[1] * d.d2;
        const KROMathPoint q = d.origin + e[0] * d.d1 + e[1] * d.d2;
        int side = 1;
        KROMMMEdge* edge = EdgeBetween(p, q, side);
        // Pieces on the patches the segment runs over.
        std::vector<KROPCurve*> pieces;
        const auto on = [&](double w) { return patches[halves && w > knot ? 1 : 0]; };
        if (halves && (s[axis] - knot) * (e[axis] - knot) < 0) {
          const double t = (knot - s[axis]) / (e[axis] - s[axis]);
          const double other = s[1 - axis] + t * (e[1 - axis] - s[1 - axis]);
          const KROSurParam m = axis ? KROSurParam(other, knot) : KROSurParam(knot, other);
          pieces.push_back(factory->CreatePLine(KROSurParam(s[0], s[1]), m, on(s[axis])));
          pieces.push_back(factory->CreatePLine(m, KROSurParam(e[0], e[1]), on(e[axis])));
        } else {
          pieces.push_back(
              factory->CreatePLine(KROSurParam(s[0], s[1]), KROSurParam(e[0], e[1]), on((s[axis] + e[axis]) / 2)));
        }
        edge->AddPCurve(Make<LinePCurve>(pieces), side);
        loop->AddEdge(edge, static_cast<int16_t>(side));
      }
      // Normals out of the material: side -1 in the shell.
      shell->AddFace(face, -1);
    }
  }
  KROMMMEdge* EdgeBetween(const KROMathPoint& p, const KROMathPoint& q, int& side) {
    for (auto& e : edges) {
      side = (e.p - p).Norm() < kResolution && (e.q - q).Norm() < kResolution   ? 1
             : (e.p - q).Norm() < kResolution && (e.q - p).Norm() < kResolution ? -1
                                                                                 : 0;
      if (side) return e.edge;
    }
    side = 1;
    edges.push_back({p, q, Make<KROMMMEdge>(0u)});
    return edges.back().edge;
  }
  int Count(KROBody* body, int dim) {
    KROListPtrKROCell cells;
    for (int d = 1; d <= body->GetNbDomains(); ++d) body->GetDomain(d)->GetAllCells(cells, static_cast<int16_t>(dim));
    cells.RemoveDuplicates();
    return cells.Size();
  }
  void ExpectBox(bool traced);
  void ExpectSplitBox(bool reversed);
  // The box's placement: its corner and first two axes.
  void Turn() {
    _o = KROMathPoint(-4, 7, 2);
    _x = KROMathVector(2, -1, 2) * (1.0 / 3.0);
    _y = KROMathVector(2, 2, -1) * (1.0 / 3.0);
  }
  KROMathPoint _o{0, 0, 0};
  KROMathVector _x{1, 0, 0}, _y{0, 1, 0};
  struct Edge {
    KROMathPoint p, q;
    KROMMMEdge* edge;
  };
  KROGeoFactory* factory = nullptr;
  std::unique_ptr<KROMMMEngine> mmm;
  std::vector<std::unique_ptr<KROMMMObject>> objects;
  std::vector<Edge> edges;
};

// The box with the migration traces off, then on: the same solid.
void M2PyxTransfer::ExpectBox(bool traced) {
  KROM2PyxObject::GetTrace()->GetSysTrace()->SetActivation(traced ? 2 : 0);
  KROM2PyxObject::GetErrorTrace()->GetSysTrace()->SetActivation(traced ? 2 : 0);
  KROMMMBody* body = Make<KROMMMBody>(0u);
  KROMMMVolume* volume = Make<KROMMMVolume>(0u);
  KROMMMShell* shell = Make<KROMMMShell>(0u);
  Box(shell);
  volume->AddShell(shell);
  body->AddShell(volume);
  KROBody* made = mmm->Transfer(body);
  ASSERT_NE(made, nullptr);
  KROMMMObjects failed;
  KROListPtrKROError errors;
  KROListPtrKROGeometry geometries;
  EXPECT_EQ(mmm->GetUnsuccessfullObjects(failed, errors, geometries), 0);
  EXPECT_EQ(made->GetNbDomains(), 1);
  EXPECT_EQ(Count(made, 2), 6);
  EXPECT_EQ(Count(made, 1), 12);
  EXPECT_EQ(Count(made, 0), 8);
  made->Check();
  std::unique_ptr<KRODynMassProperties3D> mass(KRODynCreateMassProperties3D(made));
  EXPECT_NEAR(mass->GetVolume(), 6000, 6000 * kShare);
  EXPECT_LT((mass->GetCenterOfGravity() - KROMathPoint(5, 10, 15)).Norm(), 1.0e-6);
  // Each intermediate edge knows the edge made of it.
  KROListPtrKROCell cells;
  for (auto& e : edges) EXPECT_EQ(e.edge->GetResultingCells(cells), 1);
  KROM2PyxObject::GetTrace()->GetSysTrace()->SetActivation(0);
  KROM2PyxObject::GetErrorTrace()->GetSysTrace()->SetActivation(0);
}

TEST_F(M2PyxTransfer, TheBoxBecomesOneSolid) {
  ASSERT_NE(KROMMMGetTransfer(), nullptr);
  ExpectBox(false);
}

TEST_F(M2PyxTransfer, TheBoxWithTracesOn) { ExpectBox(true); }

TEST_F(M2PyxTransfer, AFaceThatCannotCloseIsRecorded) {
  KROMMMShell* shell = Make<KROMMMShell>(0u);
  Box(shell, 3);
  KROBody* made = mmm->Transfer(shell);
  ASSERT_NE(made, nullptr);
  KROMMMObjects failed;
  KROListPtrKROError errors;
  KROListPtrKROGeometry geometries;
  ASSERT_EQ(mmm->GetUnsuccessfullObjects(failed, errors, geometries), 1);
  EXPECT_EQ(failed[1]->GetType(), KROMMMFaceType);
  ASSERT_NE(errors[1], nullptr);
  EXPECT_EQ(errors[1]->GetNumber(), 0x20002u);
  // The five other faces, connected.
  EXPECT_EQ(made->GetNbDomains(), 1);
  EXPECT_EQ(Count(made, 2), 5);
}

TEST_F(M2PyxTransfer, ABoxOnATwoPatchBottom) { ExpectSplitBox(false); }
TEST_F(M2PyxTransfer, ABoxOnATwoPatchBottomFacingIn) { ExpectSplitBox(true); }
TEST_F(M2PyxTransfer, ABoxOnATwoPatchBottomTurned) {
  Turn();
  ExpectSplitBox(false);
  ExpectSplitBox(true);
}

// The box 20 x 10 x 10 whose bottom is two C2 patches (in a row, or in a
// column of a plane facing in): the bottom is two faces, the sides along
// the cut get five edges.
void M2PyxTransfer::ExpectSplitBox(bool reversed) {
  KROMMMBody* body = Make<KROMMMBody>(0u);
  KROMMMVolume* volume = Make<KROMMMVolume>(0u);
  KROMMMShell* shell = Make<KROMMMShell>(0u);
  Box(shell, -1, 20, 10, 10, true, reversed);
  volume->AddShell(shell);
  body->AddShell(volume);
  KROBody* made = mmm->Transfer(body);
  ASSERT_NE(made, nullptr);
  KROMMMObjects failed;
  KROListPtrKROError errors;
  KROListPtrKROGeometry geometries;
  EXPECT_EQ(mmm->GetUnsuccessfullObjects(failed, errors, geometries), 0);
  EXPECT_EQ(Count(made, 2), 7);
  EXPECT_EQ(Count(made, 1), 15);
  EXPECT_EQ(Count(made, 0), 10);
  made->Check();
  std::unique_ptr<KRODynMassProperties3D> mass(KRODynCreateMassProperties3D(made));
  EXPECT_NEAR(mass->GetVolume(), 2000, 2000 * kShare);
  EXPECT_LT((mass->GetCenterOfGravity() - (_o + 10 * _x + 5 * _y + 5 * (_x ^ _y))).Norm(), 1.0e-6);
  KROListPtrKROCell faces;
  made->GetDomain(1)->GetAllCells(faces, 2);
  faces.RemoveDuplicates();
  KROListPtrKROFace asFaces;
  int fiveEdged = 0;
  for (int k = 1; k <= faces.Size(); ++k) {
    auto* face = static_cast<KROFace*>(faces[k]);
    asFaces.Append(face);
    KROListPtrKROCell bounding;
    for (int d = 1; d <= face->GetNbDomains(); ++d) face->GetDomain(d)->GetAllCells(bounding, 1);
    bounding.RemoveDuplicates();
    fiveEdged += bounding.Size() == 5;
  }
  EXPECT_EQ(fiveEdged, 2);
  std::unique_ptr<KRODynMassProperties2D> area(KRODynCreateMassProperties2D(asFaces));
  EXPECT_NEAR(area->GetArea(), 1000, 1000 * kShare);
}

TEST_F(M2PyxTransfer, NothingToMake) {
  EXPECT_EQ(mmm->Transfer(nullptr), nullptr);
  const int before = factory->GetNbObjects();
  KROMMMBody* body = Make<KROMMMBody>(0u);
  EXPECT_EQ(mmm->Transfer(body), nullptr);
  EXPECT_EQ(factory->GetNbObjects(), before);
}

}  // namespace
