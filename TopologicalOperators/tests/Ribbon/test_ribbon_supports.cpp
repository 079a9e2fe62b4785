// Supports of nuplets, candidate sets and the data recorded between two
// consecutive nuplets.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>

#include "RibbonTestSupport.h"
#include "KROCrvLimits.h"
#include "KROCrvParam.h"
#include "KROError.h"
#include "KROPLXOutput.h"
#include "KROEdge.h"
#include "KROSolidFixtures.h"
#include "KROSupContact.h"
#include "KROSurLimits.h"
#include "KROSurParam.h"
#include "KROTopRibSupport.h"

namespace {

using ribbon_test::Raised;

// Distinct cell addresses for supports that are never dereferenced.
KROCell* FakeCell(int k) { return reinterpret_cast<KROCell*>(static_cast<intptr_t>(64 * k)); }

}  // namespace

// The cells are made-up addresses, so each call here may store or compare a cell pointer but must
// never follow it.
TEST(RibbonSupports, ConstructionCopiesAndBumpers) {
  KROTopRibSupport empty;
  EXPECT_EQ(empty.GetSolType(), 8);
  EXPECT_EQ(empty.GetSuppCell(), nullptr);
  EXPECT_TRUE(empty.IsSplitWithFaceMode());
  // The bumpers come as cell and side pairs. FakeCell(2) with side 1 becomes bumper 1; the null
  // cell is skipped along with its side -1, so the count is 1 and one place stays free.
  KROTopRibSupport edge(FakeCell(1), FakeCell(2), 1, nullptr, -1);
  EXPECT_EQ(edge.GetSupportType(), 1);
  EXPECT_EQ(edge.GetSolType(), 1);
  EXPECT_EQ(edge.GetNumberOfBumpers(), 1);  // the null bumper is skipped
  EXPECT_EQ(edge.AddBumper(FakeCell(3), -1), 2);
  EXPECT_EQ(edge.AddBumper(FakeCell(4), 1), 0);  // two at most
  int side = 0;
  // Bumper positions start at 1, in the order added, and the side comes back through the pointer.
  // Position 3 gives null here, whereas SetCoveredBumper raises an error for the same position.
  EXPECT_EQ(edge.GetBumper(2, &side), FakeCell(3));
  EXPECT_EQ(side, -1);
  EXPECT_EQ(edge.GetBumper(3), nullptr);
  EXPECT_EQ(Raised([&] { edge.SetCoveredBumper(3); }), 0x20006);
  // These three settings differ from the defaults, so the checks below can tell what each way of
  // copying carries over.
  edge.SetCoveredBumper(2);
  edge.SetExtendedLimits(KROCrvLimits(-1.0, 4.0));
  edge.UnsetSplitWithFaceMode();

  KROTopRibSupport copy(edge);
  ASSERT_NE(copy.GetExtendedCrvLimits(), nullptr);
  EXPECT_NE(copy.GetExtendedCrvLimits(), edge.GetExtendedCrvLimits());  // limits of its own
  EXPECT_EQ(copy.GetExtendedCrvLimits()->GetHighValue(), 4.0);
  EXPECT_EQ(copy.GetCoveredBumper(), 2);
  EXPECT_FALSE(copy.IsSplitWithFaceMode());
  // Building from another support with a new solution type keeps both bumpers but not the extended
  // limits, unlike the plain copy above. Clone drops the limits too, keeps the type, and leaves
  // the caller to delete the result.
  KROTopRibSupport other(edge, 2);
  EXPECT_EQ(other.GetExtendedCrvLimits(), nullptr);
  EXPECT_EQ(other.GetSolType(), 2);
  EXPECT_EQ(other.GetNumberOfBumpers(), 2);
  KROTopRibSupport* clone = edge.Clone();
  EXPECT_EQ(clone->GetExtendedCrvLimits(), nullptr);
  EXPECT_EQ(clone->GetSolType(), 1);
  delete clone;
  KROTopRibSupport assigned;
  // Starting with surface limits shows that assignment replaces the kind of limits: afterwards the
  // curve limits are there and the surface ones are gone.
  assigned.SetExtendedLimits(KROSurLimits(0, 1, 0, 1));
  assigned = edge;
  ASSERT_NE(assigned.GetExtendedCrvLimits(), nullptr);
  EXPECT_EQ(assigned.GetExtendedSurLimits(), nullptr);
  // Set keeps the bumpers and drops the limits.
  assigned.Set(FakeCell(5), -1, 3, 4);
  EXPECT_EQ(assigned.GetExtendedCrvLimits(), nullptr);
  EXPECT_EQ(assigned.GetNumberOfBumpers(), 2);
  EXPECT_TRUE(assigned.IsSplitWithFaceMode());
  assigned.SwitchOrientation();
  EXPECT_EQ(assigned.GetOrientation(), 1);
  assigned.SetSuppCell(FakeCell(6));
  EXPECT_EQ(assigned.GetSuppCell(), FakeCell(6));
}

TEST(RibbonSupports, CandidateSets) {
  KROTopRibSupCand set;
  EXPECT_EQ(set.GetNbSupportCandidates(), 0);
  EXPECT_TRUE(set.IsUpToDate(KROTopRibSupCand::Unlocked));
  EXPECT_FALSE(set.IsFrozen());
  // With false the set takes over the pointer itself, so the caller must neither delete it nor use
  // it after a refusal.
  EXPECT_TRUE(set.AddIfNew(new KROTopRibSupport(FakeCell(1), 1, 0, 1), false));
  EXPECT_TRUE(set.AddIfNew(new KROTopRibSupport(FakeCell(1), -1, 0, 1), false));  // other orientation
  // Equivalent to one held: deleted, not added.
  EXPECT_FALSE(set.AddIfNew(new KROTopRibSupport(FakeCell(1), 1, 0, 1), false));
  // This support lives on the stack, so it has to be added with true; the set may delete what it
  // holds.
  KROTopRibSupport kept(FakeCell(2), 1, 0, 2);
  EXPECT_TRUE(set.AddIfNew(&kept, true));  // a copy
  EXPECT_NE(set.ReadSupportCandidate(3), &kept);
  EXPECT_EQ(set.GetNbSupportCandidates(), 3);
  // HasNewSupport gives the position after the current one. Reading candidate 3 did not move the
  // current position, so the answer is still 1; GetSupportCandidate on 2 does move it, and the
  // answer becomes 3.
  EXPECT_EQ(set.HasNewSupport(), 1);
  EXPECT_EQ(set.GetSupportCandidate(2, 1, nullptr, 1), set.ReadSupportCandidate(2));
  EXPECT_EQ(set.GetCurrentSupportPosition(), 2);
  EXPECT_EQ(set.HasNewSupport(), 3);
  EXPECT_EQ(set.ReadSupportCandidate(4), nullptr);
  EXPECT_EQ(set.GetSupportCandidateOnly(0, 1, nullptr, 1), nullptr);
  // Freezing does not stop additions: the AddIfNew on a list further down still brings the count
  // from 3 to 4.
  set.Freeze();
  EXPECT_TRUE(set.IsFrozen());
  set.Lock(1);
  EXPECT_TRUE(set.IsUpToDate(1));
  // A list handed over: the equivalent ones are deleted, the list emptied.
  KROListPtrKROTopRibSupport more;
  more.Append(new KROTopRibSupport(FakeCell(2), 1, 0, 2));
  more.Append(new KROTopRibSupport(FakeCell(3), 1, 0, 2));
  // The support on FakeCell(2) matches the copy of kept and is dropped, while the one on
  // FakeCell(3) is new, hence a result of 1.
  EXPECT_EQ(set.AddIfNew(more, false), 1);
  EXPECT_EQ(more[1], nullptr);
  EXPECT_EQ(more[2], nullptr);
  EXPECT_EQ(set.GetNbSupportCandidates(), 4);
  // A duplicate placed by hand is removed as old.
  set.InsertSupportCandidate(1, new KROTopRibSupport(FakeCell(3), 1, 0, 2));
  // The inserted support at position 1 equals the one on FakeCell(3) at the end, so it goes and
  // the count returns from 5 to 4. Position 1 then holds FakeCell(1) with orientation 1, which
  // differs from its neighbour by orientation, so the second call removes nothing.
  EXPECT_TRUE(set.RemoveIfOld(1));
  EXPECT_FALSE(set.RemoveIfOld(1));
  set.ClearSupportCandidates(2, 9);  // beyond the count: unchanged
  EXPECT_EQ(set.GetNbSupportCandidates(), 4);
  // The bounds are first and last position, both included: 2 to 3 removes two of the four
  // candidates.
  set.ClearSupportCandidates(2, 3);
  EXPECT_EQ(set.GetNbSupportCandidates(), 2);
  set.Remove(1);
  EXPECT_EQ(set.GetNbSupportCandidates(), 1);
  set.Clear();
  EXPECT_EQ(set.GetNbSupportCandidates(), 0);
  // Clear also undoes the earlier Lock(1).
  EXPECT_TRUE(set.IsUpToDate(KROTopRibSupCand::Unlocked));
}

TEST(RibbonSupports, ConnexionsCopyTheirParameters) {
  KROTopRibSuppConnexion c;
  EXPECT_FALSE(c.HasDefGeo());
  EXPECT_EQ(c.Status(3), 1u);
  // Status returns a reference, so the bit is set in place, and a single status with it is enough
  // for HasDefGeo to turn true.
  c.Status(2) |= 2;
  EXPECT_TRUE(c.HasDefGeo());
  c.SetCell(FakeCell(1), FakeCell(2));
  c.SetParamOnCell(KROSurParam(1, 2));
  c.Gap(4) = 0.5;
  KROPLXOutput::_std_out.BeginCapture();
  c.SetDataForDeformationStart(KROCrvParam(3.0), KROSurParam(4, 5), nullptr);
  c.SetDataForDeformationEnd(KROCrvParam(6.0), KROSurParam(7, 8), nullptr);
  const KROCrvParam onEC(9.0);
  // A second call replaces the first: 6.5 takes the place of 6.0, and the edge curve parameter,
  // absent before, is now 9.0.
  c.SetDataForDeformationEnd(KROCrvParam(6.5), KROSurParam(7, 8), &onEC);
  EXPECT_EQ(KROPLXOutput::_std_out.EndCapture(), "");  // the ribbon trace is off
  EXPECT_TRUE(c.IsStartDeformationSet());
  EXPECT_EQ(c.GetStartParamOnEdgeCurve(), nullptr);
  EXPECT_EQ(c.GetEndParamOnTrack()->GetParam(), 6.5);
  EXPECT_EQ(c.GetEndParamOnEdgeCurve()->GetParam(), 9.0);
  KROTopRibSuppConnexion copy(c);
  EXPECT_NE(copy.GetEndTarget(), c.GetEndTarget());
  EXPECT_EQ(copy.GetEndTarget()->GetV(), 8.0);
  EXPECT_EQ(copy.GetSurParamOnCell()->GetU(), 1.0);
  EXPECT_EQ(copy.Gap(4), 0.5);
  EXPECT_EQ(copy.GetSecondCell(), FakeCell(2));
  c.RemoveDataForDeformationEnd();
  EXPECT_FALSE(c.IsEndDeformationSet());
  EXPECT_EQ(c.GetEndParamOnTrack(), nullptr);
  EXPECT_EQ(copy.GetEndParamOnTrack()->GetParam(), 6.5);  // the copy keeps its own
  KROTopRibSuppConnexion assigned;
  assigned = copy;
  EXPECT_EQ(assigned.GetStartTarget()->GetU(), 4.0);
  // Under the ribbon trace the deformation data are written out.
  const unsigned int trace = KROTopRibObject::_TraceOption;
  KROTopRibObject::_TraceOption = 1;
  KROPLXOutput::_std_out.BeginCapture();
  assigned.SetDataForDeformationStart(KROCrvParam(1.5), KROSurParam(2, 3), nullptr);
  const std::string text = KROPLXOutput::_std_out.EndCapture();
  KROTopRibObject::_TraceOption = trace;
  // Searching backwards from position 0 can only match at the very start, so this tests the
  // prefix.
  EXPECT_EQ(text.rfind("KROTopRibSuppConnexion::SetDataForDeformationStart\n   iParamOnTrack : 1.5\n", 0), 0u)
      << text;
  EXPECT_NE(text.find("   Pas de iParamOnEC\n"), std::string::npos);
}

TEST(RibbonSupports, GeometryOfEdgeAndFaceSupports) {
  // The inner block ends the life of the solid and the supports before the container that made
  // their geometry is closed.
  KROGeoFactory* f = PLXCreateRootContainer(nullptr, "KROGeoFactory", 0.001);
  {
    kro_test::Solid b = kro_test::BuildCuboid(f, KROMathPoint(0, 0, 0), KROMathPoint(10, 0, 0),
                                              KROMathPoint(0, 20, 0), KROMathPoint(0, 0, 30));
    KROListPtrKROCell common;
    b.faces[0]->GetCommonBorderCells(b.faces[1], common, 1);
    ASSERT_EQ(common.Size(), 1);
    KROEdge* e = static_cast<KROEdge*>(common[1]);
    KROCrvParam p0, p1;
    e->GetVerticesParamsOnEdgeCurve(&p0, &p1);
    // The vertex parameters may run either way along the curve, so they are sorted before being
    // compared with limits.
    const double lo = std::min(p0.GetParam(), p1.GetParam()), hi = std::max(p0.GetParam(), p1.GetParam());
    KROTopRibSupport edge(e, -1, 0, 1);
    KROEdge* outEdge = nullptr;
    KROEdgeCurve* curve = nullptr;
    int o = 0;
    KROCrvLimits l;
    edge.GetGeometry(outEdge, curve, o, 0.2, l);
    EXPECT_EQ(outEdge, e);
    EXPECT_EQ(curve, e->GetCurve());
    EXPECT_EQ(o, -1);
    // Within the edge curve's own limits.
    EXPECT_NEAR(l.GetLowValue(), lo, 1e-12);
    EXPECT_NEAR(l.GetHighValue(), hi, 1e-12);
    edge.SetExtendedLimits(KROCrvLimits(lo, lo + 5.0));
    edge.GetGeometry(outEdge, curve, o, 0.2, l);
    EXPECT_NEAR(l.GetLowValue(), lo, 1e-12);
    // The ratio 0.2 widens the range by a fifth of its length at each end: 5 gives 1, so the top
    // goes from lo + 5 to lo + 6. The bottom would reach lo - 1 but is held at lo by the curve.
    EXPECT_NEAR(l.GetHighValue(), lo + 6.0, 1e-12);
    // A contact at the far end widens a clone's limits to it.
    KROVertex *s = nullptr, *t = nullptr;
    e->GetVertices(&s, &t);
    // The vertices are taken to come in the same order as p0 and p1, so s is the far end when p0
    // is the larger.
    KROVertex* far = p0.GetParam() > p1.GetParam() ? s : t;
    KROTopRibSupport* clone = KROTopRibSupport::Create(edge, KROSupContact(far));
    ASSERT_NE(clone->GetExtendedCrvLimits(), nullptr);
    EXPECT_NEAR(clone->GetExtendedCrvLimits()->GetHighValue(), hi, 1e-12);
    EXPECT_EQ(clone->GetSolType(), 1);
    delete clone;

    // A face support: its surface and the orientation with the face's.
    KROTopRibSupport face(b.faces[0], 1, 0, 1);
    KROFace* outFace = nullptr;
    KROSurface* surface = nullptr;
    KROSurLimits sl;
    int16_t fo = 0;
    b.faces[0]->GetSurface(&fo);
    face.GetGeometry(outFace, surface, o, 0.0, sl);
    EXPECT_EQ(outFace, b.faces[0]);
    EXPECT_EQ(surface, b.faces[0]->GetSurface());
    // The support has orientation 1, so the result is just the face's own orientation relative to
    // its surface.
    EXPECT_EQ(o, fo);
    // Each overload serves one kind of cell; asking a face for a curve, or an edge for a surface,
    // raises the error.
    EXPECT_EQ(Raised([&] { face.GetGeometry(outEdge, curve, o, 0.2, l); }), 0x20006);
    EXPECT_EQ(Raised([&] { edge.GetGeometry(outFace, surface, o, 0.2, sl); }), 0x20006);
  }
  PLXCloseRootContainer(f);
}
