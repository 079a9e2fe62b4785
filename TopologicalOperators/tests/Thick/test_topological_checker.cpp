// The topological check of a rebuilt domain: a run that keeps every input
// face passes; an iso-topological face rep left without shell rep, or an
// iso-topological edge rep left without face rep, is the run's internal
// error 22 with its message on the error output.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "KROEdge.h"
#include "KROEdgeCurve.h"
#include "KROFace.h"
#include "KROManThick.h"
#include "KROSurface.h"
#include "KROhkDbgPilot.h"
#include "KROhkEdgeRep.h"
#include "KROhkFaceRep.h"
#include "KROhkShellRep.h"
#include "KROhkTestFaceReps.h"
#include "KROhkTestPoints.h"
#include "KROhkTopologicalChecker.h"
#include "KROhkUtilAttrib.h"
#include "KROhkUtilOffset.h"
#include "KROMathBox.h"

using kro_fixtures::CapturedStreams;
using kro_fixtures::CatchError;
using kro_fixtures::CaughtError;

namespace {

struct Checked {
  CaughtError error;
  int point = -1;
  std::string out, err;
};

Checked Check(KROhkContext& context) {
  Checked c;
  CapturedStreams streams;
  c.error = CatchError([&] { KROhkTopologicalChecker(&context).Run(); });
  streams.End();
  c.out = streams.out;
  c.err = streams.err;
  const size_t at = c.out.find("BFTIER ");
  if (at != std::string::npos) c.point = std::atoi(c.out.c_str() + at + 7);
  return c;
}

template <class T>
std::vector<T*> All(KROhkContext& context, KROhkContext::Chain chain) {
  std::vector<T*> reps;
  KROhkChainMaster* m = context.GetChain(chain);
  for (KROhkAlgoElt* e = KROhkAlgoElt::NextFromOldest(m, nullptr); e; e = KROhkAlgoElt::NextFromOldest(m, e))
    if (T* r = T::Cast(e)) reps.push_back(r);
  return reps;
}

// A face rep taken over unchanged from the bottom of the box (its own
// single ancestor, so iso-topological) with the matter side given.
KROhkFaceRep* Untouched(kro_fixtures::PlaneReps& run, int16_t matter) {
  KROFace* bottom = run.FaceAt(2, 0);
  KROhkFaceRep* rep = new KROhkFaceRep(&run.context, bottom->GetSurface(), 1);
  rep->AddInitialFace(bottom);
  rep->SetFace(bottom);
  rep->ComputeIsoTopological();
  rep->SetInitMatterRelativeOri(matter);
  return rep;
}

// Face reps: iso-topological with the input's matter side and no shell rep
// is the violation (point 10003, its message naming the ancestor face, the
// face rep and the surface); a shell rep on either side alone, the matter
// against the input face, or a face rep of two ancestors passes.
TEST(TopologicalChecker, FaceRepWithoutShellRep) {
  struct Case {
    const char* name;
    int16_t matter;
    int shellSide;  // 0: no shell rep
    bool twoAncestors;
    bool violation;
  };
  const Case cases[] = {
      {"planted", 1, 0, false, true},        {"shell on the left", 1, 1, false, false},
      {"shell on the right", 1, -1, false, false}, {"matter reversed", -1, 0, false, false},
      {"matter unknown", 0, 0, false, false}, {"two ancestors", 1, 0, true, false},
  };
  for (const Case& c : cases) {
    kro_fixtures::PlaneReps run;
    KROhkFaceRep* rep = Untouched(run, c.matter);
    if (c.twoAncestors) {
      rep->AddInitialFace(run.FaceAt(2, 30));
      rep->ComputeIsoTopological();
    }
    if (c.shellSide) {
      KROhkShellRep* shell = new KROhkShellRep(&run.context);
      const int16_t side = static_cast<int16_t>(c.shellSide);
      shell->SetFaces(&rep, &side, 1);
      ASSERT_EQ(rep->GetShellRep(c.shellSide), shell) << c.name;
      ASSERT_EQ(rep->GetShellRep(-c.shellSide), nullptr) << c.name;
    }
    const Checked r = Check(run.context);
    EXPECT_EQ(r.error.raised, c.violation) << c.name;
    if (!c.violation) {
      EXPECT_EQ(r.err, "") << c.name;
      continue;
    }
    EXPECT_EQ(r.error.className, "KROTopOpIntError") << c.name;
    EXPECT_EQ(r.error.number, 22) << c.name;
    EXPECT_EQ(r.error.key, "TopOpIntShellCurrentVersion") << c.name;
    EXPECT_EQ(r.point, 10003) << c.name;
    const std::string expected = "IsoTopological Face Without Bounded Shell In "
                                 "KROhkTopologicalChecker::CheckIsoTopologicalData\nTag(InitFace) = " +
                                 std::to_string(run.FaceAt(2, 0)->GetPersistentTag()) +
                                 " FRep->_Num = " + std::to_string(rep->GetNumber()) + " On Surface " +
                                 std::to_string(rep->GetSurface()->GetPersistentTag()) + "\n";
    EXPECT_EQ(r.err, expected) << c.name;
  }
}

// A run of the domain driver on a fixture body, each face offset by what
// the rule answers for its box, the offset-surface stage made.
struct RuledRun : kro_fixtures::ThickRun {
  KROManThick driver;
  template <class Rule>
  RuledRun(KROBody* (*make)(KROGeoFactory*), Rule rule) : ThickRun(make), driver(&context, body->GetDomain(1)) {
    KROhkUtilAttrib::CreateInitEdgeReps(&context, body);
    kro_fixtures::SetOffsetsByBox(context, body, rule);
    KROhkUtilAttrib::PropagateTouchFlagsToEdges(&context, body);
    driver.MakeOffSur();
    KROhkUtilOffset::CreateInitEdgCrvObjects(&context, body->GetDomain(1));
  }
};

// Whole runs through the driver pass the check, the checker running inside
// the driver as after it: the box by either sign, its top raised, the
// cylinder and the ball. Edge reps keep the topology of their input edge
// only where they are the input edge's own geometry: none on the box
// offset all round (its edges are intersections of the offset planes);
// with the top alone moved by 2 either way, the bottom's four edges,
// between faces that stay and vertices that stay (the upright edges
// stretch or shrink with the top's vertices), each between two face reps,
// and their chains hold (each corner ends the walk: three edges meet
// there).
TEST(TopologicalChecker, WholeRunsPass) {
  struct Case {
    const char* name;
    KROBody* (*make)(KROGeoFactory*);
    double (*rule)(const KROMathBox&);
    int faithfulEdges;  // -1: not counted
  };
  const Case cases[] = {
      {"box +2", kro_fixtures::Box, [](const KROMathBox&) { return 2.0; }, 0},
      {"box -2", kro_fixtures::Box, [](const KROMathBox&) { return -2.0; }, 0},
      {"box top +2", kro_fixtures::Box, [](const KROMathBox& b) { return b.GetMin(2) > 29 ? 2.0 : 0.0; }, 4},
      {"box top -2", kro_fixtures::Box, [](const KROMathBox& b) { return b.GetMin(2) > 29 ? -2.0 : 0.0; }, 4},
      {"cylinder +1", kro_fixtures::Cylinder, [](const KROMathBox&) { return 1.0; }, -1},
      {"ball -1", [](KROGeoFactory* f) { return kro_fixtures::MakeSphere(f, KROMathPoint(1, 2, 3), 5.0); },
       [](const KROMathBox&) { return -1.0; }, -1},
  };
  for (const Case& c : cases) {
    RuledRun run(c.make, c.rule);
    CapturedStreams quiet;
    const CaughtError e = CatchError([&] { run.driver.Run(); });
    quiet.End();
    ASSERT_FALSE(e.raised) << c.name << " " << e.key << "\n" << quiet.err;
    ASSERT_NE(run.driver.GetResult(), nullptr) << c.name;
    const Checked r = Check(run.context);
    EXPECT_FALSE(r.error.raised) << c.name << "\n" << r.err;
    if (c.faithfulEdges < 0) continue;
    KROhkTopologicalChecker checker(&run.context);
    std::vector<KROEdge*> inputs;
    for (KROhkEdgeRep* rep : All<KROhkEdgeRep>(run.context, KROhkContext::ERep)) {
      if (!checker.IsERepIsoTopological(rep)) continue;
      inputs.push_back(rep->GetInitEdge());
      EXPECT_EQ(rep->GetNbIncidentCells(), 2) << c.name;
      EXPECT_EQ(checker.CheckIsoTopologicalChain(rep), 1) << c.name;
    }
    EXPECT_EQ(static_cast<int>(inputs.size()), c.faithfulEdges) << c.name;
    std::sort(inputs.begin(), inputs.end());
    EXPECT_EQ(std::unique(inputs.begin(), inputs.end()), inputs.end()) << c.name;
  }
}

// Edge reps: after the face reps of the run on the box with its top raised
// by 2 go, the four faithful edge reps (the bottom's) bound nothing; the first (oldest) is reported (point 10002, its
// input edge, number and edge curve named). A dead edge rep, one that runs
// against its input edge, or one not flagged iso-topological is passed
// over; with every one of them so, the check passes (no face rep is left
// to check either).
TEST(TopologicalChecker, EdgeRepWithoutFaceRep) {
  enum Change { None, Dead, Reversed, NotFlagged };
  for (Change change : {None, Dead, Reversed, NotFlagged}) {
    RuledRun run(kro_fixtures::Box, [](const KROMathBox& b) { return b.GetMin(2) > 29 ? 2.0 : 0.0; });
    {
      CapturedStreams quiet;
      ASSERT_FALSE(CatchError([&] { run.driver.RunThroughFaceReps(); }).raised);
    }
    for (KROhkFaceRep* f : All<KROhkFaceRep>(run.context, KROhkContext::FRep)) delete f;
    std::vector<KROhkEdgeRep*> faithful;
    {
      KROhkTopologicalChecker checker(&run.context);
      for (KROhkEdgeRep* rep : All<KROhkEdgeRep>(run.context, KROhkContext::ERep))
        if (checker.IsERepIsoTopological(rep)) faithful.push_back(rep);
    }
    ASSERT_EQ(faithful.size(), 4u);
    for (KROhkEdgeRep* rep : faithful) {
      EXPECT_EQ(rep->GetNbIncidentCells(), 0);
      if (change == Dead) rep->SetStatus(KROhkBasicEdgeRep::Dead);
      if (change == NotFlagged) rep->SetIsoTopological(0);
    }
    if (change == Reversed) {
      // Turned against their input edges, they are no images of them.
      for (KROhkEdgeRep* rep : faithful) {
        KROhkVertexRep* ends[2] = {rep->GetEndVRep(1), rep->GetEndVRep(0)};
        KROhkEdgeRep* turned =
            new KROhkEdgeRep(&run.context, ends, rep->GetEdgeCurve(), nullptr, 1, rep->GetInitERep(), -1, nullptr);
        turned->SetStatus(KROhkBasicEdgeRep::Final);
        turned->SetIsoTopological(1);
        rep->SetStatus(KROhkBasicEdgeRep::Dead);
      }
    }
    const Checked r = Check(run.context);
    if (change != None) {
      EXPECT_FALSE(r.error.raised) << change << "\n" << r.err;
      continue;
    }
    ASSERT_TRUE(r.error.raised);
    EXPECT_EQ(r.error.number, 22);
    EXPECT_EQ(r.error.key, "TopOpIntShellCurrentVersion");
    EXPECT_EQ(r.point, 10002);
    KROhkEdgeRep* first = faithful.front();
    const std::string expected = "IsoTopological Edge Without Bounded Face In "
                                 "KROhkTopologicalChecker::CheckIsoTopological\nTag(InitEdge) = " +
                                 std::to_string(first->GetInitEdge()->GetPersistentTag()) +
                                 " ERep->_Num = " + std::to_string(first->GetNumber()) + " On EdgeCurve " +
                                 std::to_string(first->GetEdgeCurve()->GetPersistentTag()) + "\n";
    EXPECT_EQ(r.err, expected);
  }
}

// The null edge rep is no image; the checker's construction and
// destruction are traced from level 2 of its debug row.
TEST(TopologicalChecker, NullEdgeRepAndTraces) {
  kro_fixtures::PlaneReps run;
  KROhkTopologicalChecker checker(&run.context);
  EXPECT_EQ(checker.IsERepIsoTopological(nullptr), 0);
  EXPECT_EQ(checker.CheckIsoTopologicalChain(nullptr), 0);
  // An edge rep of the fixture has no input edge.
  KROhkPCurveRep* p = run.Polygon({{0, 0}, {1, 0}, {0, 1}}).front();
  p->GetOwningERep()->SetIsoTopological(1);
  EXPECT_EQ(checker.IsERepIsoTopological(p->GetOwningERep()), 0);

  KROhkDbgPilot* pilot = KROhkDbgPilot::Get();
  const int16_t former = pilot->GetDbg(100);
  for (int16_t level : {1, 2}) {
    pilot->SetDbg(100, level);
    CapturedStreams streams;
    { KROhkTopologicalChecker traced(&run.context); }
    streams.End();
    EXPECT_EQ(streams.out, level >= 2 ? "KROhkTopologicalChecker::constructeur : objet construit \n"
                                        "KROhkTopologicalChecker::destructeur - entree"
                                      : "")
        << level;
  }
  pilot->SetDbg(100, former);
}

}  // namespace
