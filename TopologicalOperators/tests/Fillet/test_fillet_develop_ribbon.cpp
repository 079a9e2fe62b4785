// The develop ribbon's classes: the macro tool's positions and support
// kinds, its one tool, the pcurve search on the source shell, the seed's
// first-face flag and the ribbon operator without a ribbon.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "KROBody.h"
#include "KROCylinder.h"
#include "KRODevelopRibbon.h"
#include "KRODomain.h"
#include "KROEdge.h"
#include "KROEdgeCurve.h"
#include "KROFace.h"
#include "KROGeoFactory.h"
#include "KROLine.h"
#include "KROCrvLimits.h"
#include "KROMathAxis.h"
#include "KROMathConstants.h"
#include "KROPCurve.h"
#include "KROPLine.h"
#include "KROPlane.h"
#include "KROPrimitiveFixtures.h"
#include "KROShell.h"
#include "KROSurLimits.h"
#include "KROSurParam.h"
#include "KROSurTo2DMapping.h"
#include "KROTestRaised.h"
#include "KROWireOperator.h"

using kro_fixtures::FactoryScope;
using kro_test_support::RaisedError;

namespace {

KROSurface* Plane(KROGeoFactory* f, double z, double low, double high) {
  KROSurface* s = f->CreatePlane(KROMathPoint(0, 0, z), KROMathVector(1, 0, 0), KROMathVector(0, 1, 0));
  s->SetLimits(KROSurLimits(low, high, low, high));
  return s;
}

KROBody* WireOf(KROGeoFactory* f, KROCurve* curve) {
  KROCrvLimits limits;
  curve->GetLimits(limits);
  const int16_t orientation = 1;
  KROWireOperator op(f, 1, &curve, &limits, &orientation, nullptr, KROBodyFreezeOff, nullptr);
  op.Run();
  return op.GetResult();
}

struct Setting {
  KROBody* floorSkin;
  KROBody* wire;
  KROBody* cylinder;
};

Setting Make(KROGeoFactory* f) {
  Setting s;
  KROSurface* floor = Plane(f, 0.0, -30.0, 40.0);
  s.floorSkin = kro_fixtures::MakeSurfaceSkin(f, floor);
  s.wire = WireOf(f, f->CreatePLine(KROSurParam(1, 1), KROSurParam(6, 3), floor));
  s.cylinder = kro_fixtures::MakeSurfaceSkin(f, f->CreateCylinder(KROMathAxis(), 5.0, -1.0, 20.0, 0.0, KRO2PI));
  return s;
}

// Guide position 1 of two supports: the rolling positions skip it, the
// guide is of kind 2 and the target of kind 1; free borders stop nothing;
// a macro tool without guide position refuses to answer one; its tool is
// made once and cleared on each later call.
TEST(DevelopMacroTool, PositionsKindsAndItsOneTool) {
  FactoryScope f;
  const Setting s = Make(f);
  KROSurTo2DGlobalMapping in(f), out(f);
  KROBody* creation = f.Get()->CreateBody();
  KROListPtrKROBody bodies;
  bodies.Append(s.wire);
  bodies.Append(s.cylinder);
  KROListPtrKRODomain domains;
  domains.Append(s.wire->GetDomain(1));
  domains.Append(s.cylinder->GetDomain(1));
  KRORawCollint orientations;
  orientations.Append(1);
  orientations.Append(1);
  KRODevelopMacroTool macro(creation, 2, bodies, domains, 1, s.floorSkin->GetDomain(1), &in, &out, orientations);
  const struct {
    int32_t index, rolling;
  } rolling[] = {{0, 0}, {1, 2}, {2, 3}};
  for (const auto& r : rolling) EXPECT_EQ(macro.GetPosRolling(r.index), r.rolling) << r.index;
  EXPECT_EQ(macro.GetSupportType(1), 2);
  EXPECT_EQ(macro.GetSupportType(2), 1);
  EXPECT_EQ(macro.GetNbRollingSupp(), 1);
  EXPECT_EQ(macro.GetNbGuideSupp(), 1);
  EXPECT_EQ(macro.GetPosGuide(), 1);
  EXPECT_FALSE(macro.IsStoppedByFreeEdge(1));
  EXPECT_FALSE(macro.IsStoppedByFreeEdge(2));
  EXPECT_EQ(macro.GetMappingIn(), &in);
  EXPECT_EQ(macro.GetMappingOut(), &out);
  EXPECT_EQ(macro.GetGuideSupport(), s.floorSkin->GetDomain(1));
  // The wire was copied into the creation body: the copy's edge leads back
  // to the caller's edge.
  KROCell* edge = s.wire->GetDomain(1)->GetCell(1);
  EXPECT_EQ(macro.GetSourceEdge(macro.GetSupportImage(edge)), edge);
  EXPECT_EQ(macro.GetSourceEdge(nullptr), nullptr);
  KROTopRibTool* first = macro.GetTool(nullptr, 0);
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(macro.GetTool(nullptr, 0), first);
  auto* tool = dynamic_cast<KRODevelopTool*>(first);
  ASSERT_NE(tool, nullptr);
  EXPECT_EQ(tool->GetConnectTool(), nullptr);
  EXPECT_EQ(tool->GetNbConnectTools(), 0);
  std::unique_ptr<KROTopRibNuplet> nuplet(tool->CreateNuplet());
  EXPECT_NE(dynamic_cast<KRODevelopNuplet*>(nuplet.get()), nullptr);
  macro.SetPosGuide(0);
  const kro_fixtures::CaughtError e = kro_fixtures::CatchError([&] { macro.GetPosGuide(); });
  EXPECT_TRUE(e.raised);
  EXPECT_EQ(e.className, "TopologicalOperatorsInternalError");
  EXPECT_EQ(static_cast<unsigned int>(e.number), 0x20003u);
}

// The source face of a guide curve: the first face of the shell whose
// surface carries a pcurve of the curve; a curve in space has none.
TEST(DevelopNuplet, FindFaceInShell) {
  FactoryScope f;
  KROSurface* low = Plane(f, 0.0, 0.0, 10.0);
  KROSurface* high = Plane(f, 5.0, 0.0, 10.0);
  KROBody* skin = kro_fixtures::MakeSurfaceSkin(f, low);
  kro_fixtures::MakeSurfaceSkin(f, high);
  KROBody* upper = kro_fixtures::MakeSurfaceSkin(f, high);
  KROPCurve* onHigh = f.Get()->CreatePLine(KROSurParam(1, 1), KROSurParam(2, 2), high);
  KROBody* wire = WireOf(f, onHigh);
  KROEdgeCurve* curve = static_cast<KROEdge*>(wire->GetDomain(1)->GetCell(1))->GetCurve();
  KROFace* face = nullptr;
  // The pcurve on the upper plane: none on the lower skin, found on the
  // upper one.
  EXPECT_EQ(KRODevelopNuplet::FindFaceInShell(curve, skin->GetDomain(1), face), nullptr);
  EXPECT_EQ(face, nullptr);
  KROPCurve* found = KRODevelopNuplet::FindFaceInShell(curve, upper->GetDomain(1), face);
  ASSERT_NE(found, nullptr);
  EXPECT_EQ(found->GetSurface(), high);
  EXPECT_EQ(face, upper->GetDomain(1)->GetCell(1));
  KROLine* line = f.Get()->CreateLine(KROMathPoint(1, 1, 5), KROMathPoint(2, 2, 5));
  EXPECT_EQ(KRODevelopNuplet::FindFaceInShell(line, upper->GetDomain(1), face), nullptr);
  EXPECT_EQ(face, nullptr);
}

// The seed: found by the first face's search on the start face carrying
// the image (flag set); the operator run without initialisation has no
// ribbon.
TEST(DevelopInit, FirstFaceFlagAndNoRibbon) {
  FactoryScope f;
  const Setting s = Make(f);
  KROSurTo2DGlobalMapping in(f), out(f);
  KRODomain* shell = s.cylinder->GetDomain(1);
  KROBody* result = f.Get()->CreateBody();
  KRODevelopInit init(nullptr, result, s.wire, s.wire->GetDomain(1), s.floorSkin,
                      static_cast<KROShell*>(s.floorSkin->GetDomain(1)), s.cylinder, static_cast<KROShell*>(shell),
                      static_cast<KROFace*>(shell->GetCell(1)), &in, &out);
  init.Run();
  EXPECT_TRUE(init.GetFirstFaceFlag());
  EXPECT_EQ(init.GetRibs().size(), 1u);
  EXPECT_NE(dynamic_cast<KRODevelopRib*>(init.GetNextRib()), nullptr);
  init.CleanUp();

  KROBody* empty = f.Get()->CreateBody();
  std::unique_ptr<KRODevelopTopOp> op(new KRODevelopTopOp(nullptr, empty));
  EXPECT_EQ(RaisedError([&] { op->Run(1); }), "KROTopOpIntError:TopOpInInitialization_ERR_5004");
}

}  // namespace
