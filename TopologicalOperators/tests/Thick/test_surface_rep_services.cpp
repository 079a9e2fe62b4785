// Services of the surface reps and their attributes after a run: the face
// reps a rep holds, the deletion of the reps that are not final, the seam
// side of the ends of the edge reps laid on the cylinder's lateral offset
// (against the parameters of their p-curves), and the untouched faces an
// attribute lists.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "KROBody.h"
#include "KROCrvParam.h"
#include "KROEdgeCurve.h"
#include "KROFace.h"
#include "KROGeoFactory.h"
#include "KROManThick.h"
#include "KROMathConstants.h"
#include "KROOffSurAtt.h"
#include "KROPCurve.h"
#include "KROPointOnEdgeCurve.h"
#include "KROSurLimits.h"
#include "KROSurface.h"
#include "KROhkAccuPt.h"
#include "KROhkContext.h"
#include "KROhkEdgeRep.h"
#include "KROhkGEdge.h"
#include "KROhkHomEdgGen.h"
#include "KROhkHomotp.h"
#include "KROhkSurfRep.h"
#include "KROhkTestPoints.h"
#include "KROhkUtilAttrib.h"
#include "KROhkUtilOffset.h"

using kro_fixtures::CapturedStreams;
using kro_fixtures::CatchError;

namespace {

// A run through the vertex homotopy and the two-surface edge generation,
// every face offset by d along its outward normal.
struct GeneratedRun : kro_fixtures::OffsetFacesRun {
  int32_t edgeReps = 0;
  GeneratedRun(KROBody* (*make)(KROGeoFactory*), double d) : OffsetFacesRun(make, d) {
    KROhkHomotp homotopy(&driver, body->GetDomain(1), nullptr);
    homotopy.Init();
    homotopy.Run();
    edgeReps = KROhkHomEdgGen2Sur::GenerateAllCouples(&context);
  }
  std::vector<KROhkSurfRep*> SurfReps() {
    std::vector<KROhkSurfRep*> reps;
    KROhkChainMaster* chain = context.GetChain(KROhkContext::SRep);
    for (KROhkAlgoElt* e = KROhkAlgoElt::NextFromOldest(chain, nullptr); e; e = KROhkAlgoElt::NextFromOldest(chain, e))
      reps.push_back(KROhkSurfRep::Cast(e));
    return reps;
  }
  int32_t Count(KROhkContext::Chain chain) { return KROhkAlgoElt::GetNbElements(context.GetChain(chain)); }
};

// Cylinder r = 5, h = 10, every face by d (+1, -1), edges generated. On the
// lateral offset the points of the seam have a twin on each closing border
// (u = 0 and u = 10 pi): every end of a p-curve rep lying in the surface's
// limits has the point where its p-curve ends, the one its edge rep was
// given and the one found again from the end's vertex rep. The arcs the
// intersection lays at u in [-5 pi, 0] and [10 pi, 15 pi] are moved into
// the limits first, so their ends on the seam need the twin of the other
// border (an end still a period away would have the point of the same
// place within the limits).
TEST(SurfaceRepSeams, EachEndOnTheTwinWhereItsPCurveEnds) {
  for (double d : {1.0, -1.0}) {
    GeneratedRun run(kro_fixtures::Cylinder, d);
    ASSERT_EQ(run.edgeReps, 6);
    int checked = 0, onSeam = 0;
    for (KROhkSurfRep* rep : run.SurfReps()) {
      if (rep->GetClosedDirection(0) < 0) continue;
      KROSurLimits limits;
      rep->GetImage()->GetLimits(limits);
      const double period = limits.GetUMax() - limits.GetUMin();
      for (int i = 0; i < rep->GetNbEReps(); ++i)
        for (int k = 0; k < rep->GetNbPCRepsOfERep(i); ++k) {
          KROhkPCurveRep* pc = rep->GetPCRepOfERep(i, k);
          for (int end = 0; end < 2; ++end) {
            KROSurParam uv = pc->GetPCurve()->EvalSurParam(pc->GetEndCrvParm(end));
            if (uv.GetU() < limits.GetUMin() - 1e-6) uv.SetU(uv.GetU() + period);
            if (uv.GetU() > limits.GetUMax() + 1e-6) uv.SetU(uv.GetU() - period);
            KROhkAccuPt* given = pc->GetEndAccuPt(end);
            ASSERT_NE(given, nullptr);
            onSeam += !given->IsAlone();
            SCOPED_TRACE(testing::Message() << "d " << d << " entry " << i << " end " << end << " u " << uv.GetU());
            EXPECT_NEAR(given->GetSurParam().GetU(), uv.GetU(), 1e-6);
            EXPECT_NEAR(given->GetSurParam().GetV(), uv.GetV(), 1e-6);
            pc->SetEndAccuPt(end, nullptr);
            pc->ComputeEndAccuPts(0);
            EXPECT_EQ(pc->GetEndAccuPt(end), given);
            ++checked;
          }
        }
    }
    // Two ends of each of the six p-curve reps on the lateral.
    EXPECT_EQ(checked, 14);
    EXPECT_GT(onSeam, 0);
  }
}

// The face reps come from the rebuild, which the surface rep never reads:
// any distinct addresses stand for them here.
TEST(SurfaceRepFaceReps, AddedOnceRemovedKeepingTheOrder) {
  kro_fixtures::OffsetFacesRun run(kro_fixtures::Box, 2.0);
  KROOffSurAtt* att = KROOffSurAtt::Find(&run.context, run.FaceAt(2, 30.0)->GetSurface());
  ASSERT_NE(att, nullptr);
  ASSERT_EQ(att->GetNbSurfReps(), 1);
  KROhkSurfRep* rep = att->GetSurfRepAt(0);
  int storage[3] = {0, 0, 0};
  KROhkFaceRep* f[3];
  for (int i = 0; i < 3; ++i) f[i] = reinterpret_cast<KROhkFaceRep*>(&storage[i]);
  for (KROhkFaceRep* r : {f[0], f[1], f[0], f[2], f[1]}) rep->AddFaceRep(r);
  rep->AddFaceRep(nullptr);
  ASSERT_EQ(rep->GetNbFaceReps(), 3);
  EXPECT_EQ(rep->RemoveFaceRep(f[1]), 1);
  EXPECT_EQ(rep->RemoveFaceRep(f[1]), 0);
  ASSERT_EQ(rep->GetNbFaceReps(), 2);
  EXPECT_EQ(rep->GetFaceRep(0), f[0]);
  EXPECT_EQ(rep->GetFaceRep(1), f[2]);
  EXPECT_EQ(rep->RemoveFaceRep(f[0]), 1);
  EXPECT_EQ(rep->RemoveFaceRep(f[2]), 1);
  EXPECT_EQ(rep->GetNbFaceReps(), 0);
  EXPECT_EQ(rep->RemoveFaceRep(f[2]), 0);
  rep->AddFaceRep(f[2]);
  rep->FreeTables();
  EXPECT_EQ(rep->GetNbFaceReps(), 0);
}

// The generated box (+2 and -2) with a waiting rep (offset 5, holding an
// accumulation point of its own) and a degenerate one (offset 7) beside the
// six final reps: the two go with their own point; the final reps stay,
// their tables freed while their points and edge reps stay in their
// chains.
TEST(SurfaceRepDeleteNonFinal, OnlyTheFinalRepsStayWithoutTables) {
  for (double d : {2.0, -2.0}) {
    GeneratedRun run(kro_fixtures::Box, d);
    ASSERT_EQ(run.edgeReps, 12);
    KROOffSurAtt* att = KROOffSurAtt::Find(&run.context, run.FaceAt(2, 30.0)->GetSurface());
    ASSERT_NE(att, nullptr);
    KROhkSurfRep* waiting = att->GetSurfRep(5.0, 1);
    ASSERT_EQ(waiting->GetStatus(), KROhkSurfRep::Waiting);
    new KROhkAccuPt(&run.context, waiting, 1);
    ASSERT_EQ(waiting->GetNbAccuPts(), 1);
    KROhkSurfRep* degenerate = att->GetSurfRep(7.0, 1);
    degenerate->SetStatus(KROhkSurfRep::Degener);
    const std::vector<KROhkSurfRep*> before = run.SurfReps();
    ASSERT_EQ(before.size(), 8u);
    const int32_t points = run.Count(KROhkContext::AcPt);
    const int32_t edges = run.Count(KROhkContext::ERep);

    KROhkSurfRep::DeleteNonFinal(run.context.GetChain(KROhkContext::SRep));
    const std::vector<KROhkSurfRep*> after = run.SurfReps();
    ASSERT_EQ(after.size(), 6u);
    for (KROhkSurfRep* rep : after) {
      EXPECT_EQ(rep->GetStatus(), KROhkSurfRep::Final);
      EXPECT_NE(rep, waiting);
      EXPECT_NE(rep, degenerate);
      EXPECT_EQ(rep->GetNbAccuPts(), 0);
      EXPECT_EQ(rep->GetNbEReps(), 0);
      EXPECT_EQ(rep->GetNbFaceReps(), 0);
    }
    EXPECT_EQ(att->GetSurfRep(5.0, 0), nullptr);
    EXPECT_EQ(att->GetSurfRep(7.0, 0), nullptr);
    EXPECT_EQ(run.Count(KROhkContext::AcPt), points - 1);
    EXPECT_EQ(run.Count(KROhkContext::ERep), edges);
    // A second pass finds nothing to delete.
    KROhkSurfRep::DeleteNonFinal(run.context.GetChain(KROhkContext::SRep));
    EXPECT_EQ(run.SurfReps().size(), 6u);
  }
}

// The height of an edge rep's end point.
double EndPointZ(const KROhkEdgeRep* e, int end) {
  KROCrvParam t;
  EXPECT_TRUE(e->GetEndPOEC(end)->GetParamOnCurve(e->GetEdgeCurve(), t));
  return e->GetEdgeCurve()->EvalPoint(t).GetZ();
}

// The u of the end of a p-curve rep at an end of its edge rep, from its
// p-curve.
double EndU(const KROhkPCurveRep* pc, int end) {
  const int pcEnd = pc->GetOriVsERep() < 0 ? 1 - end : end;
  return pc->GetPCurve()->EvalSurParam(pc->GetEndCrvParm(pcEnd)).GetU();
}

// Cylinder r = 5, h = 10, every face by d (+1, -1), edges generated. On the
// lateral offset (closed in u): the seam line x = 5 + d has two p-curve
// reps, one at each border of the seam at both ends; the line x = -(5 + d)
// (u = pi) touches neither; each of the four arcs has its end at x > 0 on
// the seam, two on its low border and two on its high one, the other end
// on neither. Each answer agrees with the u of the p-curve there. The caps
// (planes) have no seam.
TEST(SurfaceRepSeams, SideOfEachEndAgainstTheLateralSeam) {
  for (double d : {1.0, -1.0}) {
    GeneratedRun run(kro_fixtures::Cylinder, d);
    ASSERT_EQ(run.edgeReps, 6);
    int lateral = 0, caps = 0, seamLines = 0, otherLines = 0, lowArcs = 0, highArcs = 0;
    for (KROhkSurfRep* rep : run.SurfReps()) {
      if (rep->GetClosedDirection(0) < 0) {
        ++caps;
        ASSERT_GT(rep->GetNbEReps(), 0);
        int16_t side = 5;
        EXPECT_EQ(rep->GetSeamSide(0, 0, 0, side), -1);
        EXPECT_EQ(side, -1);
        KROhkPCurveRep *low = nullptr, *high = nullptr;
        EXPECT_EQ(rep->GetSeamPCurves(0, 1, low, high), 0);
        continue;
      }
      ++lateral;
      EXPECT_EQ(rep->GetClosedDirection(0), 0);
      const KROSurLimits& ref = rep->GetOffSurAtt()->GetReferenceLimits();
      // u runs along the base circle r = 5: its period is 10 pi.
      ASSERT_NEAR(ref.GetUMax() - ref.GetUMin(), 10 * KROPI, 1e-9);
      ASSERT_EQ(rep->GetNbEReps(), 6);
      for (int i = 0; i < rep->GetNbEReps(); ++i) {
        KROhkEdgeRep* e = rep->GetERep(i);
        const int n = rep->GetNbPCRepsOfERep(i);
        int sides[2][2] = {{-1, -1}, {-1, -1}};
        for (int end = 0; end < 2; ++end)
          for (int k = 0; k < n; ++k) {
            int16_t side = 5;
            EXPECT_EQ(rep->GetSeamSide(i, end, k, side), 0);
            const double u = EndU(rep->GetPCRepOfERep(i, k), end);
            const int truth = std::fabs(u - ref.GetUMin()) < 1e-6 ? 0 : std::fabs(u - ref.GetUMax()) < 1e-6 ? 1 : -1;
            EXPECT_EQ(side, truth) << "entry " << i << " end " << end << " u " << u;
            sides[k][end] = side;
          }
        const bool straight = std::fabs(EndPointZ(e, 0) - EndPointZ(e, 1)) > 1.0;
        if (straight && n == 2) {
          ++seamLines;
          for (int end = 0; end < 2; ++end) {
            EXPECT_EQ(sides[0][end] + sides[1][end], 1) << end;
            KROhkPCurveRep *low = nullptr, *high = nullptr;
            EXPECT_EQ(rep->GetSeamPCurves(i, end, low, high), 2);
            EXPECT_EQ(low, rep->GetPCRepOfERep(i, sides[0][end] == 0 ? 0 : 1));
            EXPECT_EQ(high, rep->GetPCRepOfERep(i, sides[0][end] == 0 ? 1 : 0));
          }
        } else if (straight) {
          ++otherLines;
          EXPECT_EQ(sides[0][0], -1);
          EXPECT_EQ(sides[0][1], -1);
        } else {
          ASSERT_EQ(n, 1);
          // One end on the seam, the other at u = pi.
          EXPECT_EQ((sides[0][0] == -1) + (sides[0][1] == -1), 1);
          const int onSeam = sides[0][0] == -1 ? sides[0][1] : sides[0][0];
          (onSeam == 0 ? lowArcs : highArcs)++;
          KROhkPCurveRep *low = nullptr, *high = nullptr;
          const int seamEnd = sides[0][0] == -1 ? 1 : 0;
          EXPECT_EQ(rep->GetSeamPCurves(i, seamEnd, low, high), 1);
          EXPECT_EQ(onSeam == 0 ? low : high, rep->GetPCRepOfERep(i, 0));
          EXPECT_EQ(rep->GetSeamPCurves(i, 1 - seamEnd, low, high), 0);
        }
      }
      CapturedStreams quiet;
      int16_t side = 0;
      EXPECT_EQ(CatchError([&] { rep->GetSeamSide(rep->GetNbEReps(), 0, 0, side); }).key, "TopOpIntShell");
      EXPECT_EQ(CatchError([&] { rep->GetSeamSide(-1, 0, 0, side); }).key, "TopOpIntShell");
      EXPECT_EQ(CatchError([&] { rep->GetSeamSide(0, 2, 0, side); }).key, "TopOpIntShell");
      EXPECT_EQ(CatchError([&] { rep->GetSeamSide(0, 0, rep->GetNbPCRepsOfERep(0), side); }).key, "TopOpIntShell");
      KROhkPCurveRep *low = nullptr, *high = nullptr;
      EXPECT_EQ(CatchError([&] { rep->GetSeamPCurves(6, 0, low, high); }).key, "TopOpIntShell");
    }
    EXPECT_EQ(lateral, 1);
    EXPECT_EQ(caps, 2);
    EXPECT_EQ(seamLines, 1);
    EXPECT_EQ(otherLines, 1);
    EXPECT_EQ(lowArcs, 2);
    EXPECT_EQ(highArcs, 2);
  }
}

// A face of offset exactly 0 without touch code is untouched: the list the
// attribute gives is a copy in order, the count alone on request; a
// touched face's attribute lists none (the caller's list is emptied).
TEST(OffSurAttUntouched, ListOfTheUntouchedFaces) {
  kro_fixtures::ThickRun run(kro_fixtures::Box);
  const std::vector<KROFace*> faces = kro_fixtures::FacesOf(run.body);
  const int32_t offsetKey = run.context.GetKey(KROhkContext::FaceOffsetKey);
  for (KROFace* face : faces) face->PutAttribute(offsetKey, 0.0);
  KROOffSurAtt* att = KROhkUtilOffset::CreateOffsetSurface(&run.context, faces[0], 0.0, 1);
  att->AppendUntouchedFace(faces[3]);
  std::vector<KROFace*> listed;
  EXPECT_EQ(att->GetUntouchedFaces(nullptr), 2);
  EXPECT_EQ(att->GetUntouchedFaces(&listed), 2);
  EXPECT_EQ(listed, (std::vector<KROFace*>{faces[0], faces[3]}));
  listed.push_back(nullptr);
  EXPECT_EQ(att->GetNbUntouchedFaces(), 2);
  att->RemoveUntouchedFace(faces[0]);
  EXPECT_EQ(att->GetUntouchedFaces(&listed), 1);
  EXPECT_EQ(listed, (std::vector<KROFace*>{faces[3]}));

  KROhkUtilAttrib::UpdateTouchFlag(&run.context, faces[2], 8);
  KROOffSurAtt* touched = KROhkUtilOffset::CreateOffsetSurface(&run.context, faces[2], 0.0, 1);
  EXPECT_EQ(touched->GetUntouchedFaces(&listed), 0);
  EXPECT_TRUE(listed.empty());
}

}  // namespace
