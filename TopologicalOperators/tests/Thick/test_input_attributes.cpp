// What a thickness run writes on its input before the stages: initial edge
// reps with their sharpness, offset values propagated across smooth edges,
// and touch codes.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "KROBody.h"
#include "KROCylinder.h"
#include "KRODomain.h"
#include "KROEdge.h"
#include "KROFace.h"
#include "KROCrvParam.h"
#include "KROMathBox.h"
#include "KROKnotVector.h"
#include "KROEdgeCurve.h"
#include "KROGeoFactory.h"
#include "KROPlane.h"
#include "KROPrimitiveFixtures.h"
#include "KROSolidFixtures.h"
#include "KROVertex.h"
#include "KROSurface.h"
#include "KROhkContext.h"
#include "KROhkDbgPilot.h"
#include "KROhkInitEdgeRep.h"
#include "KROhkTestPoints.h"
#include "KROhkUtilAttrib.h"

using kro_fixtures::CapturedStreams;
using kro_fixtures::CatchError;
using kro_fixtures::CaughtError;
using kro_fixtures::FactoryScope;

namespace {

std::vector<KROCell*> Cells(KROBody* body, int16_t dim) { return kro_fixtures::CellsOf(body, dim); }

// Faces of the cylinder by kind: the planar caps and the lateral halves.
void SplitFaces(KROBody* body, std::vector<KROFace*>& caps, std::vector<KROFace*>& lateral) {
  for (KROCell* c : Cells(body, 2)) {
    KROFace* f = static_cast<KROFace*>(c);
    (f->GetSurface()->IsATypeOf(KROTypePlane) ? caps : lateral).push_back(f);
  }
}

struct ThickRun {
  KROhkDbgPilot debug{1, 0};
  KROhkContext context;
  explicit ThickRun(KROBody* body) : context(body, 1, &debug) {}
};

// Box: twelve sharp convex edges. Cylinder: the four cap arcs sharp, the
// two lateral edges smooth (the seam and the split of the closed face).
TEST(ThickInputAttributes, InitialEdgeRepsCarryTheEdgesSharpness) {
  FactoryScope f;
  {
    KROBody* box = kro_fixtures::MakeBox(f, KROMathPoint(0, 0, 0), KROMathPoint(10, 20, 30));
    ThickRun run(box);
    KROhkUtilAttrib::CreateInitEdgeReps(&run.context, box);
    const std::vector<KROCell*> edges = Cells(box, 1);
    ASSERT_EQ(edges.size(), 12u);
    for (KROCell* e : edges) {
      KROhkInitEdgeRep* rep = KROhkInitEdgeRep::Find(&run.context, static_cast<KROEdge*>(e));
      ASSERT_NE(rep, nullptr);
      EXPECT_EQ(rep->GetSharpness(), KROhkInitEdgeRep::Sharp);
      EXPECT_EQ(rep->GetConvexity(), KROhkInitEdgeRep::Convex);
      EXPECT_EQ(KROhkInitEdgeRep::IsSmoothEdge(static_cast<KROEdge*>(e), &run.context), 0);
      for (int end = 0; end < 2; ++end) EXPECT_EQ(rep->GetSmoothEnd(end), KROhkInitEdgeRep::Sharp);
    }
    EXPECT_EQ(KROhkAlgoElt::GetNbElements(run.context.GetChain(KROhkContext::IERep)), 12);
    // A second pass adds nothing.
    KROhkUtilAttrib::CreateInitEdgeReps(&run.context, box);
    EXPECT_EQ(KROhkAlgoElt::GetNbElements(run.context.GetChain(KROhkContext::IERep)), 12);
  }
  {
    KROBody* cyl = kro_fixtures::MakeCylinder(f, KROMathPoint(0, 0, 0), KROMathPoint(0, 0, 10), 5.0);
    ThickRun run(cyl);
    KROhkUtilAttrib::CreateInitEdgeReps(&run.context, cyl);
    int sharpArcs = 0, smoothLines = 0;
    for (KROCell* c : Cells(cyl, 1)) {
      KROEdge* e = static_cast<KROEdge*>(c);
      KROhkInitEdgeRep* rep = KROhkInitEdgeRep::Find(&run.context, e);
      ASSERT_NE(rep, nullptr);
      KROListPtrKROCell faces;
      e->GetBnddFaces(cyl, faces);
      ASSERT_EQ(faces.Size(), 2);
      const bool arc = static_cast<KROFace*>(faces[1])->GetSurface()->IsATypeOf(KROTypePlane) ||
                       static_cast<KROFace*>(faces[2])->GetSurface()->IsATypeOf(KROTypePlane);
      if (arc && rep->GetSharpness() == KROhkInitEdgeRep::Sharp) ++sharpArcs;
      for (int end = 0; end < 2; ++end)
        EXPECT_EQ(rep->GetSmoothEnd(end), arc ? KROhkInitEdgeRep::Sharp : KROhkInitEdgeRep::Smooth);
      if (!arc && rep->IsSmooth()) {
        ++smoothLines;
        EXPECT_EQ(rep->GetConvexity(), 0);
      }
    }
    EXPECT_EQ(sharpArcs, 4);
    EXPECT_EQ(smoothLines, 2);
  }
}

// The crease is a convex sharp edge but at its end (0, 0, 0), where its
// faces are tangent: that end is smooth, the other sharp. Every other
// edge is sharp at both ends.
TEST(ThickInputAttributes, SmoothEndWhereTheFacesOfASharpEdgeTurnTangent) {
  FactoryScope f;
  KROBody* slab = kro_fixtures::CreasedSlab(f);
  kro_fixtures::ExpectValid(slab);
  ThickRun run(slab);
  KROhkUtilAttrib::CreateInitEdgeReps(&run.context, slab);
  int creases = 0, others = 0;
  for (KROCell* c : Cells(slab, 1)) {
    KROEdge* e = static_cast<KROEdge*>(c);
    KROhkInitEdgeRep* rep = KROhkInitEdgeRep::Find(&run.context, e);
    ASSERT_NE(rep, nullptr);
    KROMathBox b;
    e->GetBoundingBox(b);
    const bool crease = std::fabs(b.GetMin(0)) < 1e-9 && std::fabs(b.GetMax(0)) < 1e-9 && b.GetMax(2) < 1e-9 &&
                        b.GetMin(2) > -1e-9;
    if (!crease) {
      ++others;
      EXPECT_EQ(rep->GetSharpness(), KROhkInitEdgeRep::Sharp);
      for (int end = 0; end < 2; ++end) EXPECT_EQ(rep->GetSmoothEnd(end), KROhkInitEdgeRep::Sharp);
      continue;
    }
    ++creases;
    KROCrvParam at[2];
    ASSERT_TRUE(e->GetVerticesParamsOnEdgeCurve(&at[0], &at[1]));
    for (int end = 0; end < 2; ++end) {
      const bool origin = e->GetCurve()->EvalPoint(at[end].GetParam()).DistanceTo(KROMathPoint(0, 0, 0)) < 1e-9;
      EXPECT_EQ(rep->GetSmoothEnd(end), origin ? KROhkInitEdgeRep::Smooth : KROhkInitEdgeRep::Sharp) << end;
    }
    EXPECT_EQ(rep->GetSharpness(), KROhkInitEdgeRep::Sharp);
    EXPECT_EQ(rep->GetConvexity(), KROhkInitEdgeRep::Convex);
  }
  EXPECT_EQ(creases, 1);
  EXPECT_EQ(others, 14);
}

// An edge of three faces and a skin's border edge (one face, razor blade).
TEST(ThickInputAttributes, NonManifoldEdgesAndBorders) {
  FactoryScope f;
  KROBody* box = kro_fixtures::MakeBox(f, KROMathPoint(0, 0, 0), KROMathPoint(10, 20, 30));
  KROEdge* edge = static_cast<KROEdge*>(Cells(box, 1)[0]);
  KROListPtrKROCell faces;
  edge->GetBnddFaces(box, faces);
  KRODomain* shell = nullptr;
  for (int32_t d = 1; d <= box->GetNbDomains() && !shell; ++d) {
    KRODomain* lump = box->GetDomain(d);
    KROCell* volume = lump->GetCell(1);
    shell = volume->GetDomain(1);
  }
  ASSERT_NE(shell, nullptr);
  box->Freeze(KROBodyFreezeOff);
  KROFace* fin = box->CreateFace();
  fin->SetSurface(static_cast<KROFace*>(faces[1])->GetSurface());
  fin->AddBoundingCell(edge, 1);
  shell->AddCell(fin, 1);
  ThickRun run(box);
  CapturedStreams quiet;
  const CaughtError e = CatchError([&] { KROhkUtilAttrib::CreateInitEdgeReps(&run.context, box); });
  quiet.End();
  EXPECT_EQ(e.key, "TopOpInNonManifold");
  EXPECT_EQ(e.number, 6);

  KROBody* skin = kro_fixtures::MakePlanarSkin(f, KROMathPoint(0, 0, 0), KROMathVector(0, 0, 1),
                                               KROMathBox(KROMathPoint(0, 0, -1), KROMathPoint(4, 3, 1)));
  ThickRun skinRun(skin);
  KROhkUtilAttrib::CreateInitEdgeReps(&skinRun.context, skin);
  for (KROCell* c : Cells(skin, 1)) {
    KROhkInitEdgeRep* rep = KROhkInitEdgeRep::Find(&skinRun.context, static_cast<KROEdge*>(c));
    ASSERT_NE(rep, nullptr);
    EXPECT_EQ(rep->GetSharpness(), KROhkInitEdgeRep::Unknown);
    EXPECT_EQ(rep->GetConvexity(), KROhkInitEdgeRep::RazorBlade);
  }
}

// An offset of 1 on one lateral half of the cylinder, propagated: both
// halves get it (touch 8), the caps are touched as neighbours (6), and the
// edges take their faces' codes. Without propagation the other half is a
// neighbour too. A zero offset writes the value and touches nothing.
TEST(ThickInputAttributes, OffsetsPropagateAcrossSmoothEdges) {
  FactoryScope f;
  KROBody* cyl = kro_fixtures::MakeCylinder(f, KROMathPoint(0, 0, 0), KROMathPoint(0, 0, 10), 5.0);
  std::vector<KROFace*> caps, lateral;
  SplitFaces(cyl, caps, lateral);
  ASSERT_EQ(caps.size(), 2u);
  ASSERT_EQ(lateral.size(), 2u);
  for (int16_t propagate : {1, 0}) {
    ThickRun run(cyl);
    KROhkContext& c = run.context;
    KROhkUtilAttrib::CreateInitEdgeReps(&c, cyl);
    const int32_t visit = KROGiveUniqueAttributeKey();
    KROListPtrKROCell given;
    KROhkUtilAttrib::SetOffset(&c, lateral[0], visit, 1.0, propagate, &given);
    EXPECT_EQ(given.Size(), propagate ? 2 : 1);
    double value = 0;
    EXPECT_EQ(lateral[0]->GetAttribute(c.GetKey(KROhkContext::FaceOffsetKey), value), 1);
    EXPECT_EQ(value, 1.0);
    EXPECT_EQ(KROhkUtilAttrib::GetTouchFlag(&c, lateral[0]), 8);
    if (propagate) {
      EXPECT_EQ(lateral[1]->GetAttribute(c.GetKey(KROhkContext::FaceOffsetKey), value), 1);
      EXPECT_EQ(value, 1.0);
      EXPECT_EQ(KROhkUtilAttrib::GetTouchFlag(&c, lateral[1]), 8);
    } else {
      EXPECT_EQ(lateral[1]->HasAttribute(c.GetKey(KROhkContext::FaceOffsetKey)), 0);
      EXPECT_EQ(KROhkUtilAttrib::GetTouchFlag(&c, lateral[1]), 6);
    }
    for (KROFace* cap : caps) {
      EXPECT_EQ(KROhkUtilAttrib::GetTouchFlag(&c, cap), 6);
      EXPECT_EQ(cap->HasAttribute(c.GetKey(KROhkContext::FaceOffsetKey)), 0);
    }
    KROhkUtilAttrib::PropagateTouchFlagsToEdges(&c, cyl);
    for (KROCell* e : Cells(cyl, 1)) EXPECT_NE(KROhkUtilAttrib::GetTouchFlag(&c, e), 0);
    KROhkUtilAttrib::RemoveKeyOnCells(cyl, 0, visit, 2);
    for (KROCell* face : Cells(cyl, 2)) EXPECT_EQ(face->HasAttribute(visit), 0);
  }
  ThickRun run(cyl);
  KROhkUtilAttrib::CreateInitEdgeReps(&run.context, cyl);
  const int32_t visit = KROGiveUniqueAttributeKey();
  KROhkUtilAttrib::SetOffset(&run.context, lateral[0], visit, 0.0, 1);
  for (KROCell* face : Cells(cyl, 2)) EXPECT_EQ(KROhkUtilAttrib::GetTouchFlag(&run.context, face), 0);
  EXPECT_EQ(lateral[1]->HasAttribute(visit), 1);
}

// Touch codes accumulate bits: 4 on 2 gives 6; 2 on 6 writes nothing new;
// 0 does nothing. Touching every cell marks edges, faces and surfaces.
TEST(ThickInputAttributes, TouchCodes) {
  EXPECT_EQ(KROhkUtilAttrib::CombineTouchCodes(2, 4), 6);
  EXPECT_EQ(KROhkUtilAttrib::CombineTouchCodes(6, 2), 6);
  EXPECT_EQ(KROhkUtilAttrib::CombineTouchCodes(16, 8), 24);
  EXPECT_EQ(KROhkUtilAttrib::CombineTouchCodes(0, 0x30), 0);
  FactoryScope f;
  KROBody* box = kro_fixtures::MakeBox(f, KROMathPoint(0, 0, 0), KROMathPoint(1, 1, 1));
  ThickRun run(box);
  KROCell* face = Cells(box, 2)[0];
  EXPECT_EQ(KROhkUtilAttrib::UpdateTouchFlag(&run.context, face, 0), face->GetPersistentTag());
  EXPECT_EQ(face->HasAttribute(run.context.GetKey(KROhkContext::TouchedKey)), 0);
  KROhkUtilAttrib::UpdateTouchFlag(&run.context, face, 2);
  KROhkUtilAttrib::UpdateTouchFlag(&run.context, face, 4);
  EXPECT_EQ(KROhkUtilAttrib::GetTouchFlag(&run.context, face), 6);
  KROhkUtilAttrib::TouchAllInputCells(&run.context);
  for (int16_t dim : {1, 2}) {
    for (KROCell* c : Cells(box, dim)) {
      EXPECT_EQ(KROhkUtilAttrib::GetTouchFlag(&run.context, c), 6);
      if (dim == 2) {
        EXPECT_EQ(KROhkUtilAttrib::GetTouchFlag(&run.context, static_cast<KROFace*>(c)->GetSurface()), 6);
      }
    }
  }
  for (KROCell* v : Cells(box, 0)) EXPECT_EQ(KROhkUtilAttrib::GetTouchFlag(&run.context, v), 0);
  CapturedStreams quiet;
  const CaughtError e = CatchError([&] { KROhkUtilAttrib::GetTouchFlag(&run.context, nullptr); });
  quiet.End();
  EXPECT_EQ(e.key, "TopOpIntShell");
}

}  // namespace

namespace {

double Extrapolation(const KROhkContext& c, const KROCell* edge, bool* has) {
  double v = 0.0;
  *has = edge->GetAttribute(c.GetKey(KROhkContext::EdgeExtrapolKey), v) != 0;
  return v;
}

// A positive value on one border edge of a square skin, with or without
// propagation (the corners are not tangent): the edge takes it, its two
// neighbours take 0 and the opposite edge nothing; the face is touched 4
// (2 for a negative value). An inner edge of a box is left alone.
TEST(ThickInputAttributes, ExtrapolationOfASquaresBorder) {
  FactoryScope f;
  for (int16_t propagate : {0, 1}) {
    for (double value : {2.0, -2.0}) {
      KROBody* skin = kro_fixtures::MakePlanarSkin(f, KROMathPoint(0, 0, 0), KROMathVector(0, 0, 1),
                                                   KROMathBox(KROMathPoint(0, 0, -1), KROMathPoint(4, 3, 1)));
      ThickRun run(skin);
      const std::vector<KROCell*> edges = Cells(skin, 1);
      ASSERT_EQ(edges.size(), 4u);
      KROEdge* first = static_cast<KROEdge*>(edges[0]);
      KROhkUtilAttrib::SetExtrapolationValue(&run.context, first, KROGiveUniqueAttributeKey(), value, propagate);
      int zeros = 0, untouched = 0;
      for (KROCell* e : edges) {
        bool has = false;
        const double v = Extrapolation(run.context, e, &has);
        if (e == first) {
          EXPECT_TRUE(has);
          EXPECT_EQ(v, value);
        } else if (has) {
          EXPECT_EQ(v, 0.0);
          ++zeros;
        } else {
          ++untouched;
        }
      }
      EXPECT_EQ(zeros, 2);
      EXPECT_EQ(untouched, 1);
      EXPECT_EQ(KROhkUtilAttrib::GetTouchFlag(&run.context, Cells(skin, 2)[0]), value > 0 ? 4 : 2);
    }
  }
  KROBody* box = kro_fixtures::MakeBox(f, KROMathPoint(0, 0, 0), KROMathPoint(1, 1, 1));
  ThickRun run(box);
  KROCell* inner = Cells(box, 1)[0];
  KROhkUtilAttrib::SetExtrapolationValue(&run.context, static_cast<KROEdge*>(inner), KROGiveUniqueAttributeKey(),
                                         1.0, 1);
  bool has = true;
  Extrapolation(run.context, inner, &has);
  EXPECT_FALSE(has);
}

// On a cylindrical skin (two halves, each rim split in two arcs) the value
// runs along the tangent rim with propagation and stops at the other arc
// without it; the faces around the inner edges at the rim are touched.
TEST(ThickInputAttributes, ExtrapolationRunsAlongTangentBorders) {
  FactoryScope f;
  for (int16_t propagate : {1, 0}) {
    KROSurface* surface = f.Get()->CreateCylinder(KROMathAxis(), 5.0, 0.0, 10.0, 0.0, 6.28318530717958647692);
    KROBody* skin = kro_fixtures::MakeSurfaceSkin(f, surface);
    ThickRun run(skin);
    std::vector<KROEdge*> top;
    for (KROCell* c : Cells(skin, 1)) {
      KROListPtrKROCell faces;
      static_cast<KROEdge*>(c)->GetBnddFaces(skin, faces);
      KROVertex *a = nullptr, *b = nullptr;
      static_cast<KROEdge*>(c)->GetVertices(&a, &b);
      if (faces.Size() == 1 && kro_fixtures::VertexPoint(a).GetZ() > 5.0 && kro_fixtures::VertexPoint(b).GetZ() > 5.0)
        top.push_back(static_cast<KROEdge*>(c));
    }
    ASSERT_EQ(top.size(), 2u);
    KROhkUtilAttrib::SetExtrapolationValue(&run.context, top[0], KROGiveUniqueAttributeKey(), 1.5, propagate);
    bool has = false;
    EXPECT_EQ(Extrapolation(run.context, top[1], &has), propagate ? 1.5 : 0.0);
    EXPECT_TRUE(has);
    for (KROCell* c : Cells(skin, 1)) {
      if (c == top[0] || c == top[1]) continue;
      Extrapolation(run.context, c, &has);
      EXPECT_FALSE(has);
    }
    for (KROCell* face : Cells(skin, 2)) EXPECT_EQ(KROhkUtilAttrib::GetTouchFlag(&run.context, face), 4);
  }
}

}  // namespace

namespace {

// One face covering the whole cylinder, its seam used on both sides: the
// seam is an inner smooth edge (not a border), an offset propagated across
// it comes back to the face and stops, and a rim's extrapolation runs
// along both arcs of the rim without taking the seam.
TEST(ThickInputAttributes, SeamOfAFaceCoveringItsSurface) {
  FactoryScope f;
  kro_test::Solid s = kro_test::BuildCylinderSkin(f, 5.0, 10.0);
  ThickRun run(s.body);
  KROhkContext& c = run.context;
  KROhkUtilAttrib::CreateInitEdgeReps(&c, s.body);
  KROhkInitEdgeRep* seam = KROhkInitEdgeRep::Find(&c, s.edges[4]);
  ASSERT_NE(seam, nullptr);
  EXPECT_TRUE(seam->IsSmooth());
  EXPECT_EQ(seam->GetConvexity(), 0);
  for (int e = 0; e < 4; ++e) EXPECT_EQ(KROhkInitEdgeRep::Find(&c, s.edges[e])->GetConvexity(), KROhkInitEdgeRep::RazorBlade);
  KROListPtrKROCell given;
  KROhkUtilAttrib::SetOffset(&c, s.faces[0], KROGiveUniqueAttributeKey(), 1.0, 1, &given);
  EXPECT_EQ(given.Size(), 1);
  EXPECT_EQ(KROhkUtilAttrib::GetTouchFlag(&c, s.faces[0]), 8);
  KROhkUtilAttrib::SetExtrapolationValue(&c, s.edges[0], KROGiveUniqueAttributeKey(), 2.0, 1);
  bool has = false;
  EXPECT_EQ(Extrapolation(c, s.edges[1], &has), 2.0);
  EXPECT_TRUE(has);
  for (int e : {2, 3, 4}) {
    Extrapolation(c, s.edges[e], &has);
    EXPECT_FALSE(has) << e;
  }
  EXPECT_EQ(KROhkUtilAttrib::GetTouchFlag(&c, s.faces[0]), 12);
}

}  // namespace

namespace {

// The dump names the rep, its edge and its sharpness and convexity words;
// the smooth-end slots take only the edge's two ends.
TEST(ThickInputAttributes, InitialEdgeRepDumpAndEnds) {
  FactoryScope f;
  KROBody* box = kro_fixtures::MakeBox(f, KROMathPoint(0, 0, 0), KROMathPoint(1, 1, 1));
  ThickRun run(box);
  KROhkUtilAttrib::CreateInitEdgeReps(&run.context, box);
  KROEdge* edge = static_cast<KROEdge*>(Cells(box, 1)[0]);
  KROhkInitEdgeRep* rep = KROhkInitEdgeRep::Find(&run.context, edge);
  ASSERT_NE(rep, nullptr);
  rep->SetSmoothEnd(1, KROhkInitEdgeRep::Smooth);
  EXPECT_EQ(rep->GetSmoothEnd(0), KROhkInitEdgeRep::Sharp);
  EXPECT_EQ(rep->GetSmoothEnd(1), KROhkInitEdgeRep::Smooth);
  KROPLXOutput out;
  KROhkAlgoElt::DumpAlgoElt(out, rep);
  const std::string text = out.GetText();
  EXPECT_NE(text.find(" IERep#"), std::string::npos);
  EXPECT_NE(text.find("_Sharpness . _GeoContinuity = SHARP  "), std::string::npos);
  EXPECT_NE(text.find(". _Convexity = CONVEX "), std::string::npos);
  EXPECT_NE(text.find("_SmoothEnd = [ 1 , 2 ] "), std::string::npos);
  CapturedStreams quiet;
  const CaughtError e = CatchError([&] { rep->GetSmoothEnd(2); });
  quiet.End();
  EXPECT_EQ(e.key, "TopOpIntShell");
  EXPECT_EQ(KROhkInitEdgeRep::Cast(nullptr), nullptr);
  EXPECT_EQ(KROhkInitEdgeRep::Cast(rep), rep);
}

// The rims of the one-face cylinder skin offset by 1: with the option
// DirSurfOnOffsetBorder 2 every touched rim arc is marked for a
// directional surface (extrapolation value 0, special case 32); with 1
// only where an inner edge triggers it (the seam between equal offsets
// does not); with 0 nothing. An arc that is untouched or already has a
// value is left alone.
TEST(ThickInputAttributes, DirectionalSurfacesOnOffsetBorders) {
  for (int mode : {0, 1, 2}) {
    FactoryScope f;
    kro_test::Solid s = kro_test::BuildCylinderSkin(f, 5.0, 10.0);
    const std::string path = ::testing::TempDir() + "/kro_thick_dirsurf_" + std::to_string(mode) + ".txt";
    std::ofstream(path) << "begin DirSurfOnOffsetBorder\n" << mode << "\nend \n";
    setenv("KROPLXDebugThickPilot", "on", 1);
    setenv("KROPLXDebugThickFile", path.c_str(), 1);
    ThickRun run(s.body);
    unsetenv("KROPLXDebugThickPilot");
    unsetenv("KROPLXDebugThickFile");
    std::remove(path.c_str());
    KROhkContext& c = run.context;
    ASSERT_EQ(c.GetPilot().GetDirSurfOnOffsetBorder(), mode);
    KROhkUtilAttrib::CreateInitEdgeReps(&c, s.body);
    KROhkUtilAttrib::SetOffset(&c, s.faces[0], KROGiveUniqueAttributeKey(), 1.0, 1);
    KROhkUtilAttrib::PropagateTouchFlagsToEdges(&c, s.body);
    // Arc 3 keeps its own value; arc 4 is not touched.
    s.edges[2]->PutAttribute(c.GetKey(KROhkContext::EdgeExtrapolKey), 0.5);
    s.edges[3]->DeleteAttribute(c.GetKey(KROhkContext::TouchedKey));
    KROhkUtilAttrib::PutDirectionalSurfacesOnOffsetBorderEdges(&c, s.shell);
    bool has = false;
    for (int e : {0, 1}) {
      EXPECT_EQ(Extrapolation(c, s.edges[e], &has), 0.0);
      EXPECT_EQ(has, mode == 2) << mode << " " << e;
    }
    EXPECT_EQ(Extrapolation(c, s.edges[2], &has), 0.5);
    Extrapolation(c, s.edges[3], &has);
    EXPECT_FALSE(has);
    Extrapolation(c, s.edges[4], &has);
    EXPECT_FALSE(has);
  }
  // A solid is left alone.
  FactoryScope f;
  KROBody* box = kro_fixtures::MakeBox(f, KROMathPoint(0, 0, 0), KROMathPoint(10, 20, 30));
  ThickRun run(box);
  KROhkUtilAttrib::PutDirectionalSurfacesOnOffsetBorderEdges(&run.context, box->GetDomain(1));
  for (KROCell* e : Cells(box, 1)) EXPECT_EQ(e->HasAttribute(run.context.GetKey(KROhkContext::EdgeExtrapolKey)), 0);
}

}  // namespace
