// What a sweep refuses and what it leaves behind: the errors of bad
// profiles, centers, axes and limits with the factory holding only the
// empty result; wire profiles that must bound faces; the limits' bodies
// and skins after a run; the traces at the default level; relimitations
// among many pieces; the boolean result's error and the profile's ends.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "KROBody.h"
#include "KROBodyChecker.h"
#include "KROCylinder.h"
#include "KRODomain.h"
#include "KRODynMassProperties3DPLX.h"
#include "KROEdge.h"
#include "KROEdgeCurve.h"
#include "KROError.h"
#include "KROExtruder.h"
#include "KROFace.h"
#include "KROMacroPoint.h"
#include "KROMathConstants.h"
#include "KROOperatorTestSupport.h"
#include "KROPLXDebug.h"
#include "KROPLXJournalList.h"
#include "KROPLXOutput.h"
#include "KROPLine.h"
#include "KROPlane.h"
#include "KROPointOnEdgeCurve.h"
#include "KROPolygon.h"
#include "KROSolidFixtures.h"
#include "KROSweep.h"
#include "KROSweepLimit.h"
#include "KROTestRaised.h"
#include "KROTypeCodes.h"
#include "KROTopCheckJournal.h"
#include "KROTopologicalOperator.h"
#include "KROVertex.h"
#include "KROWire.h"
#include "KROSweepTestSupport.h"

namespace {

using namespace kro_sweep_test;

using SweepChecks = OperatorTest;

const KROMathDirection kUp(KROMathVector(0, 0, 1));

// "<class>:<key>" and the number of what a step raises.
struct Raised {
  std::string error;
  int number = -1;
};
Raised RaisedBy(const std::function<void()>& step) {
  Raised r;
  try {
    step();
  } catch (KROErrorThrow& t) {
    r.error = std::string(t.Get()->IsA()) + ":" + t.Get()->GetMsgId();
    r.number = t.Get()->GetNumber();
  }
  return r;
}

// A body of wires on the plane z = 0, one per chain of (u, v) points; a
// chain whose last point is its first closes on its first vertex. The
// edges' curves are their line pcurves on the plane.
struct PlaneWires {
  KROBody* body;
  KROPlane* plane;
};
PlaneWires Wires(KROGeoFactory* f, const std::vector<std::vector<KROSurParam>>& chains) {
  PlaneWires w;
  w.plane = f->CreatePlane(KROMathPoint(0, 0, 0), KROMathVector(1, 0, 0), KROMathVector(0, 1, 0));
  w.body = f->CreateBody();
  for (const std::vector<KROSurParam>& chain : chains) {
    KROWire* wire = w.body->CreateWire();
    w.body->AddDomain(wire);
    const size_t n = chain.size();
    const bool closed =
        n > 2 && chain.front().GetU() == chain.back().GetU() && chain.front().GetV() == chain.back().GetV();
    std::vector<KROVertex*> v;
    for (size_t i = 0; i < (closed ? n - 1 : n); ++i) v.push_back(kro_test::NewVertex(f, w.body));
    for (size_t i = 0; i + 1 < n; ++i) {
      KROPLine* line = f->CreatePLine(chain[i], chain[i + 1], w.plane);
      KROEdge* e = w.body->CreateEdge();
      kro_test::BindEdge(e, kro_test::MakeEdgeGeometry(f, {static_cast<KROCurve*>(line)}), v[i],
                         v[closed && i + 2 == n ? 0 : i + 1]);
      wire->AddCell(e, 1);
    }
  }
  w.body->Completed(1, "plane wires");
  return w;
}

std::vector<KROSurParam> Square(double u0, double v0, double a) {
  return {KROSurParam(u0, v0), KROSurParam(u0 + a, v0), KROSurParam(u0 + a, v0 + a), KROSurParam(u0, v0 + a),
          KROSurParam(u0, v0)};
}

// ---------------------------------------------------------------- faces from wires

// With the closure on, wires that are not one open wire must bound faces:
// two nested squares bound the square [0,10]^2 less [3,7]^2, swept up by 5:
// 5 (100 - 16) = 420, a tube of 10 faces. The wires stay as they were.
TEST_F(SweepChecks, ClosedWiresBoundTheirFaces) {
  PlaneWires w = Wires(factory, {Square(0, 0, 10), Square(3, 3, 4)});
  KROBody* sketch = Rectangle(factory, 10, 10);
  KROPLXJournalList journal;
  {
    KROPrism prism(factory, w.body, kUp, 0.0, 5.0, &journal);
    prism.SetProfileClosure(1, sketch);
    prism.Run();
    KROBody* result = prism.GetResult();
    KROBodyChecker checker(result);
    EXPECT_EQ(checker.Run(), 0) << checker.GetKey();
    EXPECT_EQ(Count(result, 2), 10);
    EXPECT_EQ(Count(result, 1), 24);
    EXPECT_EQ(Count(result, 0), 16);
    EXPECT_NEAR(Volume(result), 420.0, 420.0 * 1e-7);
    EXPECT_EQ(result->GetNbDomains(), 1);
    // The walls come from the wires' edges; the closure's sketch is a tool of
    // the cut.
    KROTopCheckJournal check(&journal, result, w.body, 0);
    check.AddInputBody(sketch, 0);
    EXPECT_EQ(kro_test_support::RaisedError([&] { check.Check(); }), "");
  }
  EXPECT_EQ(w.body->GetNbDomains(), 2);
  EXPECT_EQ(Count(w.body, 1), 8);
  EXPECT_EQ(Count(w.body, 0), 8);
  KROBodyChecker wires(w.body);
  EXPECT_EQ(wires.Run(), 0) << wires.GetKey();
}

// Wire profiles that bound no face: the profile checker's errors (an empty
// wire, an open wire beside a closed one, two wires that meet) and a wire
// crossing itself. Each is refused before anything is swept: the factory
// gains only the empty result, the wires are unchanged.
struct WireCase {
  const char* name;
  std::vector<std::vector<KROSurParam>> chains;
  const char* error;
  int number;
};

class WireProfiles : public OperatorTest, public ::testing::WithParamInterface<WireCase> {};

TEST_P(WireProfiles, BoundNoFace) {
  const WireCase& c = GetParam();
  PlaneWires w = Wires(factory, c.chains);
  KROBody* sketch = Rectangle(factory, 10, 10);
  const int edges = Count(w.body, 1), vertices = Count(w.body, 0), domains = w.body->GetNbDomains();
  for (int kind = 0; kind < 2; ++kind) {
    const int bodies = Bodies(factory);
    KROPLXJournalList journal;
    std::unique_ptr<KROSweep> sweep;
    if (kind == 0)
      sweep.reset(new KROPrism(factory, w.body, kUp, 0.0, 5.0, &journal));
    else
      sweep.reset(new KRORevol(factory, w.body,
                               KROMathAxis(KROMathPoint(-20, 0, 0), KROMathDirection(KROMathVector(0, 0, 1)),
                                           KROMathDirection(KROMathVector(1, 0, 0)),
                                           KROMathDirection(KROMathVector(0, 1, 0))),
                               0.0, KROPI / 2.0, &journal));
    sweep->SetProfileClosure(1, sketch);
    const Raised r = RaisedBy([&] { sweep->Run(); });
    EXPECT_EQ(r.error, c.error) << kind;
    EXPECT_EQ(r.number, c.number) << kind;
    EXPECT_EQ(Bodies(factory), bodies + 1) << kind;
    EXPECT_EQ(kro_test_support::RaisedError([&] { sweep->GetResult(); }), "KROTopOpInError:TopOpInInvalidGeometry");
  }
  EXPECT_EQ(w.body->GetNbDomains(), domains);
  EXPECT_EQ(Count(w.body, 1), edges);
  EXPECT_EQ(Count(w.body, 0), vertices);
}

INSTANTIATE_TEST_SUITE_P(
    Refused, WireProfiles,
    ::testing::Values(
        WireCase{"EmptyWire", {{}}, "KROTopOpIntError:TopOpIntExtrudeEmptyWire", 42},
        WireCase{"EmptyBesideASquare", {Square(0, 0, 4), {}}, "KROTopOpIntError:TopOpIntExtrudeEmptyWire", 42},
        WireCase{"OpenBesideASquare",
                 {Square(0, 0, 4), {KROSurParam(6, 0), KROSurParam(8, 0), KROSurParam(8, 2)}},
                 "KROTopOpInError:TopOpInExtrudeOpenProfile",
                 30},
        WireCase{"SquaresThatOverlap", {Square(0, 0, 4), Square(2, 2, 4)},
                 "KROTopOpInError:TopOpInExtrudeOverlappingProfiles", 28},
        WireCase{"BowTie",
                 {{KROSurParam(0, 0), KROSurParam(4, 4), KROSurParam(4, 0), KROSurParam(0, 4), KROSurParam(0, 0)}},
                 "KROTopOpInError:TopOpInInvalidProfileBody",
                 2}),
    [](const ::testing::TestParamInfo<WireCase>& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------- refusals

// Each refusal leaves the factory with its former bodies and the empty
// result, and the scratch factory with none of the sweep's temporaries.
struct Refusal {
  const char* name;
  // The sweep; an extruder it needs goes to `extruder`.
  std::function<KROSweep*(KROGeoFactory*, std::unique_ptr<KROExtruder>& extruder)> make;
  const char* error;
  int number;
};

class Refusals : public OperatorTest, public ::testing::WithParamInterface<Refusal> {};

TEST_P(Refusals, LeaveOnlyTheEmptyResult) {
  const Refusal& c = GetParam();
  KROGeoFactory* scratch = factory->GetImplicitFactory();
  const int scratchBefore = Bodies(scratch);
  std::unique_ptr<KROExtruder> extruder;
  std::unique_ptr<KROSweep> sweep(c.make(factory, extruder));
  const int made = Bodies(factory);
  const Raised r = RaisedBy([&] { sweep->Run(); });
  EXPECT_EQ(r.error, c.error);
  EXPECT_EQ(r.number, c.number);
  EXPECT_EQ(Bodies(factory), made);
  EXPECT_EQ(Bodies(scratch), scratchBefore);
  EXPECT_EQ(kro_test_support::RaisedError([&] { sweep->GetResult(); }), "KROTopOpInError:TopOpInInvalidGeometry");
}

KROSweep* Prism(KROGeoFactory* f, KROBody* profile, double start, double end) {
  return new KROPrism(f, profile, kUp, start, end, nullptr);
}

KROSweep* Turn(KROGeoFactory* f, KROBody* profile, double start, double end) {
  return new KRORevol(f, profile, KROMathAxis(), start, end, nullptr);
}

// A patch of the cylinder of radius 3 about x, its corner (0, 0, 3) on z.
KROBody* CylinderPatchOnZ(KROGeoFactory* f) {
  KROCylinder* cylinder = f->CreateCylinder(
      KROMathAxis(KROMathPoint(0, 0, 0), KROMathDirection(KROMathVector(0, 1, 0)),
                  KROMathDirection(KROMathVector(0, 0, 1)), KROMathDirection(KROMathVector(1, 0, 0))),
      3.0, -10.0, 10.0, 0.0, KROPI);
  const double u0 = 3.0 * KROPI / 4.0, u1 = 3.0 * KROPI / 2.0;
  const KROSurParam corners[4] = {KROSurParam(u0, 0), KROSurParam(u1, 0), KROSurParam(u1, 2), KROSurParam(u0, 2)};
  return KROPolygon(f, cylinder, corners, 4, nullptr);
}

INSTANTIATE_TEST_SUITE_P(
    Sweeps, Refusals,
    ::testing::Values(
        Refusal{"NullProfile", [](KROGeoFactory* f, std::unique_ptr<KROExtruder>&) { return Prism(f, nullptr, 0.0, 5.0); },
                "KROTopOpInError:TopOpInInvalidProfileBody", 2},
        Refusal{"SolidProfile",
                [](KROGeoFactory* f, std::unique_ptr<KROExtruder>&) {
                  kro_test::Solid box = kro_test::BuildCuboid(f, KROMathPoint(0, 0, 0), KROMathPoint(1, 0, 0),
                                                              KROMathPoint(0, 1, 0), KROMathPoint(0, 0, 1));
                  return Prism(f, box.body, 0.0, 5.0);
                },
                "KROTopOpInError:TopOpInInvalidDimension", 7},
        Refusal{"SolidCenter",
                [](KROGeoFactory* f, std::unique_ptr<KROExtruder>& extruder) -> KROSweep* {
                  kro_test::Solid box = kro_test::BuildCuboid(f, KROMathPoint(0, 0, 0), KROMathPoint(1, 0, 0),
                                                              KROMathPoint(0, 1, 0), KROMathPoint(0, 0, 1));
                  extruder.reset(new KROExtruderBySweep(f));
                  return new KROSweepDef(f, Rectangle(f, 1, 1), box.body, extruder.get(), nullptr);
                },
                "KROTopOpInError:TopOpInInvalidCenterDimension", 8},
        // Offsets within the resolution (0.001) of each other.
        Refusal{"NoLength", [](KROGeoFactory* f, std::unique_ptr<KROExtruder>&) { return Prism(f, Rectangle(f, 10, 20), 5.0, 5.0005); },
                "KROTopOpInError:TopOpInInvalidGeometry", 10},
        // A span below the angular resolution.
        Refusal{"NoAngle", [](KROGeoFactory* f, std::unique_ptr<KROExtruder>&) { return Turn(f, XZRectangle(f, 2, 0, 4, 3), 1.0, 1.0 + 1e-13); },
                "KROTopOpInError:TopOpInInvalidGeometry", 10},
        Refusal{"AxisThroughTheProfile", [](KROGeoFactory* f, std::unique_ptr<KROExtruder>&) { return Turn(f, XZRectangle(f, -2, 0, 2, 3), 0, 1); },
                "KROTopOpInError:TopOpInAxisProfileIntersection", 20},
        Refusal{"AxisNormalToTheProfile",
                [](KROGeoFactory* f, std::unique_ptr<KROExtruder>&) { return Turn(f, Rectangle(f, 2, 2), 0, 1); },
                "KROTopOpInError:TopOpInProfilePerpendicularToAxis", 24},
        Refusal{"AxisTouchingACurvedFace", [](KROGeoFactory* f, std::unique_ptr<KROExtruder>&) { return Turn(f, CylinderPatchOnZ(f), 0, 1); },
                "KROTopOpInError:TopOpInInvalidProfileBody", 2},
        Refusal{"UntilWithoutABody",
                [](KROGeoFactory* f, std::unique_ptr<KROExtruder>&) {
                  KROSweep* s = Prism(f, Rectangle(f, 10, 20), 0.0, 5.0);
                  s->SetLimit(End, Until, 0, 0.0, nullptr, nullptr, Single, 0);
                  return s;
                },
                "KROTopOpInError:TopOpInInvalidProfileBody", 2},
        Refusal{"NextWithoutABody",
                [](KROGeoFactory* f, std::unique_ptr<KROExtruder>&) {
                  KROSweep* s = Turn(f, XZRectangle(f, 2, 0, 4, 3), 0.0, 1.0);
                  s->SetLimit(Start, NextAlongAxis, 0, 0.0, nullptr, nullptr, Single, 0);
                  return s;
                },
                "KROTopOpInError:TopOpInInvalidProfileBody", 2}),
    [](const ::testing::TestParamInfo<Refusal>& info) { return std::string(info.param.name); });

// A limit with the thickness flag is refused before anything at all is
// made: the factory holds the same objects before and after the run.
TEST_F(SweepChecks, ThicknessRefusalBuildsNothing) {
  kro_test::Solid wedge = Wedge(factory);
  for (KROLimitType type : {OffsetFromProfile, NextAlongAxis}) {
    KROPrism prism(factory, Rectangle(factory, 10, 10), kUp, 0.0, 5.0, nullptr);
    prism.SetLimit(End, type, 0, 5.0, type == OffsetFromProfile ? nullptr : wedge.body, nullptr, Single, 1);
    const int objects = factory->GetNbObjects();
    const int scratch = factory->GetImplicitFactory()->GetNbObjects();
    const Raised r = RaisedBy([&] { prism.Run(); });
    EXPECT_EQ(r.error, "KROTopOpIntError:TopOpIntNotImplemented");
    EXPECT_EQ(r.number, 14);
    EXPECT_EQ(factory->GetNbObjects(), objects);
    EXPECT_EQ(factory->GetImplicitFactory()->GetNbObjects(), scratch);
  }
  EXPECT_EQ(Count(wedge.body, 2), 6);
}

// ---------------------------------------------------------------- after a run

// Limits live until the sweep goes: the propagation body and the limiting
// body are read after the run, as given.
TEST_F(SweepChecks, LimitsAnswerAfterTheRun) {
  kro_test::Solid wedge = Wedge(factory);
  KROPrism prism(factory, Rectangle(factory, 10, 10), kUp, 0.0, 1.0, nullptr);
  prism.SetLimit(End, NextAlongAxis, 0, 0.0, wedge.body, wedge.body, Single, 0);
  prism.Run();
  EXPECT_NEAR(Volume(prism.GetResult()), 750.0, 750.0 * 1e-7);
  ASSERT_NE(prism.GetLimit(End), nullptr);
  EXPECT_EQ(prism.GetLimit(End)->GetPropagationBody(), wedge.body);
  EXPECT_EQ(prism.GetLimit(End)->GetLimit(), wedge.body);
  EXPECT_EQ(prism.GetLimit(End)->GetType(), NextAlongAxis);
  EXPECT_NEAR(Volume(wedge.body), 5000.0, 5000.0 * 1e-7);
}

// The skins made of surface limits go with the run: one plane for both
// center limits of a turn (one skin for both), a face, and a prism's plane.
// The factory keeps its bodies and the result, and each limit its own
// geometry.
TEST_F(SweepChecks, SurfaceLimitsLeaveNoSkin) {
  KROPlane* plane = factory->CreatePlane(KROMathPoint(0, 0, 0), KROMathVector(0, 1, 0), KROMathVector(0, 0, 1));
  {
    const int bodies = Bodies(factory);
    KROBody* profile = XZRectangle(factory, 2, 0, 4, 3);
    KRORevol revol(factory, profile, KROMathAxis(), 0.0, KROPI, nullptr);
    revol.SetLimit(End, Until, 0, 0.0, plane, nullptr, Single, 0);
    revol.SetLimit(Start, Until, 0, 0.0, plane, nullptr, Single, 0);
    revol.Run();
    EXPECT_NEAR(Volume(revol.GetResult()), 18.0 * KROPI, 18.0 * KROPI * 1e-7);
    EXPECT_EQ(Bodies(factory), bodies + 2);  // the profile and the result
    EXPECT_EQ(revol.GetLimit(Start)->GetLimit(), plane);
    EXPECT_EQ(revol.GetLimit(End)->GetLimit(), plane);
  }
  {
    KROPlane* at = factory->CreatePlane(KROMathPoint(0, 0, 0), KROMathVector(0, 1, 0), KROMathVector(0, 0, 1));
    const KROSurParam corners[4] = {KROSurParam(0, -5), KROSurParam(10, -5), KROSurParam(10, 10), KROSurParam(0, 10)};
    KROPolygon polygon(factory, at, corners, 4, nullptr);
    const int bodies = Bodies(factory);
    KROBody* profile = XZRectangle(factory, 2, 0, 4, 3);
    KRORevol revol(factory, profile, KROMathAxis(), 0.0, 200.0 * KROPI / 180.0, nullptr);
    revol.SetLimit(End, Until, 0, 0.0, polygon.GetFace(), nullptr, Single, 0);
    revol.Run();
    EXPECT_NEAR(Volume(revol.GetResult()), 9.0 * KROPI, 9.0 * KROPI * 1e-7);
    EXPECT_EQ(Bodies(factory), bodies + 2);
    EXPECT_EQ(revol.GetLimit(End)->GetLimit(), polygon.GetFace());
    EXPECT_EQ(Count(polygon, 2), 1);
  }
  {
    KROPlane* top = factory->CreatePlane(KROMathPoint(0, 0, 7), KROMathVector(1, 0, 0), KROMathVector(0, 1, 0));
    const int bodies = Bodies(factory);
    KROPrism prism(factory, Rectangle(factory, 10, 10), kUp, 0.0, 1.0, nullptr);
    prism.SetLimit(End, Until, 0, 0.0, top, nullptr, Single, 0);
    prism.Run();
    EXPECT_NEAR(Volume(prism.GetResult()), 700.0, 700.0 * 1e-7);
    EXPECT_EQ(Bodies(factory), bodies + 2);
    EXPECT_EQ(prism.GetLimit(End)->GetLimit(), top);
  }
}

// Operators are quiet unless a trace is on: a relimited pad and a turn to
// a plane print nothing at the default trace level; at -10 the
// relimitation tells what it cuts.
TEST_F(SweepChecks, QuietAtTheDefaultTraceLevel) {
  kro_test::Solid wedge = Wedge(factory);
  KROPlane* plane = factory->CreatePlane(KROMathPoint(0, 0, 0), KROMathVector(0, 1, 0), KROMathVector(0, 0, 1));
  const int level = KROPLXDebug::TraceOn;
  const auto run = [&] {
    KROPrism prism(factory, Rectangle(factory, 10, 10), kUp, 0.0, 1.0, nullptr);
    prism.SetLimit(End, NextAlongAxis, 0, 0.0, wedge.body, nullptr, Single, 0);
    prism.Run();
    EXPECT_NEAR(Volume(prism.GetResult()), 750.0, 750.0 * 1e-7);
    KRORevol revol(factory, XZRectangle(factory, 2, 0, 4, 3), KROMathAxis(), 0.0, 2.0 * KROPI, nullptr);
    revol.SetLimit(End, Until, 0, 0.0, plane, nullptr, Single, 0);
    revol.Run();
    EXPECT_NEAR(Volume(revol.GetResult()), 9.0 * KROPI, 9.0 * KROPI * 1e-7);
  };
  std::string out, err;
  KROPLXOutput::_std_out.BeginCapture();
  KROPLXOutput::_std_err.BeginCapture();
  try {
    run();
  } catch (...) {
    KROPLXOutput::_std_err.EndCapture();
    KROPLXOutput::_std_out.EndCapture();
    throw;
  }
  err = KROPLXOutput::_std_err.EndCapture();
  out = KROPLXOutput::_std_out.EndCapture();
  EXPECT_EQ(out, "");
  EXPECT_EQ(err, "");
  KROPLXDebug::TraceOn = -10;
  KROPLXOutput::_std_out.BeginCapture();
  try {
    run();
  } catch (...) {
    KROPLXOutput::_std_out.EndCapture();
    KROPLXDebug::TraceOn = level;
    throw;
  }
  out = KROPLXOutput::_std_out.EndCapture();
  KROPLXDebug::TraceOn = level;
  EXPECT_NE(out.find("Divide : "), std::string::npos);
}

// A pad into a comb of twelve slabs (one body of twelve lumps, z from
// 2k + 1 to 2k + 2 over [-5,15]^2): the cut leaves 25 pieces along the
// pad, more than ten to choose among. Next stops at the first slab (100),
// Thru passes it (200), Last passes the twelfth (2400); the comb stays.
struct CombCase {
  const char* name;
  KROLimitType type;
  double volume;
};

class ManyPieces : public OperatorTest, public ::testing::WithParamInterface<CombCase> {};

TEST_P(ManyPieces, ChosenAlongTheComb) {
  const CombCase& c = GetParam();
  KROTopologicalOperator op(factory);
  KROBody* comb = nullptr;
  for (int k = 0; k < 12; ++k) {
    const double z = 2.0 * k + 1.0;
    kro_test::Solid slab = kro_test::BuildCuboid(factory, KROMathPoint(-5, -5, z), KROMathPoint(15, -5, z),
                                                 KROMathPoint(-5, 15, z), KROMathPoint(-5, -5, z + 1.0));
    if (!comb) {
      comb = slab.body;
      continue;
    }
    KROBody* both = op.Union(comb, slab.body);
    op.RemoveBody(comb);
    op.RemoveBody(slab.body);
    comb = both;
  }
  KROListPtrKROCell lumps;
  comb->GetAllCells(lumps, 3);
  ASSERT_EQ(lumps.Size(), 12);
  KROBody* profile = Rectangle(factory, 10, 10);
  KROPLXJournalList journal;
  KROPrism prism(factory, profile, kUp, 0.0, 0.5, &journal);
  prism.SetLimit(End, c.type, 0, 0.0, comb, nullptr, Single, 0);
  prism.Run();
  KROBody* result = prism.GetResult();
  KROBodyChecker checker(result);
  EXPECT_EQ(checker.Run(), 0) << checker.GetKey();
  EXPECT_NEAR(Volume(result), c.volume, c.volume * 1e-7);
  EXPECT_NEAR(Volume(comb), 4800.0, 4800.0 * 1e-7);
  ExpectJournal(&journal, result, profile, comb);
}

INSTANTIATE_TEST_SUITE_P(Comb, ManyPieces,
                         ::testing::Values(CombCase{"Next", NextAlongAxis, 100.0},
                                           CombCase{"Thru", ThruNextAlongAxis, 200.0},
                                           CombCase{"Last", LastAlongAxis, 2400.0}),
                         [](const ::testing::TestParamInfo<CombCase>& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------- getters

// No boolean result: the sweep's internal error of a null swept topology.
TEST_F(SweepChecks, NoBooleanResult) {
  KROPrism prism(factory, Rectangle(factory, 10, 20), kUp, 0.0, 30.0, nullptr);
  Raised r = RaisedBy([&] { prism.GetBooleanResult(); });
  EXPECT_EQ(r.error, "TopologicalOperatorsInternalError:BadSweepTopology");
  EXPECT_EQ(r.number, 0x20005);
  prism.Run();
  r = RaisedBy([&] { prism.GetBooleanResult(); });
  EXPECT_EQ(r.error, "TopologicalOperatorsInternalError:BadSweepTopology");
  EXPECT_EQ(r.number, 0x20005);
  // A virtual union asked without both results makes none either.
  kro_test::Solid box = kro_test::BuildCuboid(factory, KROMathPoint(5, 0, 0), KROMathPoint(15, 0, 0),
                                              KROMathPoint(5, 20, 0), KROMathPoint(5, 0, 30));
  KROPrism virtualOne(factory, Rectangle(factory, 10, 20), kUp, 0.0, 30.0, nullptr);
  virtualOne.SetBoolean(KROBoolUnion, box.body);
  virtualOne.SetVirtualBoolean(1);
  virtualOne.Run();
  EXPECT_NEAR(Volume(virtualOne.GetResult()), 6000.0, 6000.0 * 1e-7);
  EXPECT_EQ(RaisedBy([&] { virtualOne.GetBooleanResult(); }).number, 0x20005);
}

// The ends of the swept profile: an open wire's first and last vertices
// and edges, a one-edge wire's start (side 1) and end (side -1).
TEST_F(SweepChecks, ProfileExtremities) {
  PlaneWires w = Wires(factory, {{KROSurParam(0, 0), KROSurParam(10, 0), KROSurParam(10, 5)}});
  KROPrism prism(factory, w.body, kUp, 0.0, 4.0, nullptr);
  prism.Run();
  KROVertex *first = nullptr, *last = nullptr;
  KROEdge *firstEdge = nullptr, *lastEdge = nullptr;
  int16_t firstSide = 0, lastSide = 0;
  prism.GetProfileExtremities(first, firstEdge, firstSide, last, lastEdge, lastSide);
  KRODomain* wire = w.body->GetDomain(1);
  EXPECT_EQ(firstEdge, wire->GetCell(1));
  EXPECT_EQ(lastEdge, wire->GetCell(2));
  ASSERT_TRUE(first && last);
  EXPECT_NEAR(first->GetPoint()->GetMathPoint().DistanceTo(KROMathPoint(0, 0, 0)), 0.0, factory->GetResolution());
  EXPECT_NEAR(last->GetPoint()->GetMathPoint().DistanceTo(KROMathPoint(10, 5, 0)), 0.0, factory->GetResolution());
  PlaneWires one = Wires(factory, {{KROSurParam(0, 0), KROSurParam(3, 4)}});
  KROPrism single(factory, one.body, kUp, 0.0, 4.0, nullptr);
  single.GetProfileExtremities(first, firstEdge, firstSide, last, lastEdge, lastSide);
  EXPECT_EQ(firstSide, 1);
  EXPECT_EQ(lastSide, -1);
  EXPECT_EQ(firstEdge, lastEdge);
  EXPECT_NEAR(first->GetPoint()->GetMathPoint().DistanceTo(last->GetPoint()->GetMathPoint()), 5.0,
              factory->GetResolution());
  // A face is no wire.
  KROPrism face(factory, Rectangle(factory, 1, 1), kUp, 0.0, 4.0, nullptr);
  EXPECT_EQ(kro_test_support::RaisedError(
                [&] { face.GetProfileExtremities(first, firstEdge, firstSide, last, lastEdge, lastSide); }),
            "KROTopOpInError:TopOpInInvalidProfileBody");
}

}  // namespace

namespace {

// With the simplification asked, the walls two profile edges on one line
// sweep merge into one face, reported in the sweep's journal: the box of
// [0,10]x[0,20] whose side y = 0 is two edges, up to 30, has six faces.
// Without it the two walls stay.
TEST_F(SweepChecks, SimplificationMergesWallsOnOnePlane) {
  for (unsigned char simplify : {0, 1}) {
    PlaneWires w = Wires(factory, {{KROSurParam(0, 0), KROSurParam(4, 0), KROSurParam(10, 0), KROSurParam(10, 20),
                                    KROSurParam(0, 20), KROSurParam(0, 0)}});
    KROBody* sketch = Rectangle(factory, 10, 20);
    KROPLXJournalList journal;
    KROPrism prism(factory, w.body, kUp, 0.0, 30.0, &journal);
    prism.SetProfileClosure(1, sketch);
    prism.SetSimplification(simplify);
    prism.Run();
    KROBody* result = prism.GetResult();
    KROBodyChecker checker(result);
    EXPECT_EQ(checker.Run(), 0) << checker.GetKey();
    EXPECT_EQ(Count(result, 2), simplify ? 6 : 7);
    EXPECT_NEAR(Volume(result), 6000.0, 6000.0 * 1e-7);
    KROTopCheckJournal check(&journal, result, w.body, 0);
    check.AddInputBody(sketch, 0);
    EXPECT_EQ(kro_test_support::RaisedError([&] { check.Check(); }), "") << int(simplify);
  }
}

}  // namespace
