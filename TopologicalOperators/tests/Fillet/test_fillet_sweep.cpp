// Sweep ribbons and the wire-on-skin sweep segment: the faces swept by the
// segment from a guide to its foot on a skin along a spine, against areas
// in closed form, in a plain and a turned frame.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "KROBody.h"
#include "KROCircle.h"
#include "KROCrvLimits.h"
#include "KRODomain.h"
#include "KRODynMassPropertiesCreate.h"
#include "KROError.h"
#include "KROFace.h"
#include "KROGeoFactory.h"
#include "KROLine.h"
#include "KROMathAxis.h"
#include "KROMathBox.h"
#include "KROMathConstants.h"
#include "KROMathDirection.h"
#include "KROPLXJournalList.h"
#include "KROPrimitiveFixtures.h"
#include "KROShell.h"
#include "KROSphere.h"
#include "KROCylinder.h"
#include "KROTopCheckJournal.h"
#include "KROSweepRib.h"
#include "KROTopSweepWireSkinSegment.h"
#include "KROWireOperator.h"

namespace {

constexpr double kAreaRelative = 1.0e-4;

// The class and number of the error a call raises; ("", -1) when it returns.
std::pair<std::string, int> Kind(const std::function<void()>& call) {
  try {
    call();
  } catch (const KROErrorThrow& x) {
    const char* kind = x.Get()->IsAKindOf("KROTopOpIntError")                    ? "KROTopOpIntError"
                       : x.Get()->IsAKindOf("TopologicalOperatorsInternalError") ? "TopologicalOperatorsInternalError"
                                                                                 : "other";
    return {kind, static_cast<int>(x.Get()->GetNumber())};
  }
  return {"", -1};
}

class FactoryScope {
 public:
  FactoryScope() : _factory(PLXCreateRootContainer(nullptr, "KROGeoFactory", 0.001)) {}
  ~FactoryScope() { PLXCloseRootContainer(_factory); }
  FactoryScope(const FactoryScope&) = delete;
  FactoryScope& operator=(const FactoryScope&) = delete;
  KROGeoFactory* Get() const { return _factory; }

 private:
  KROGeoFactory* _factory;
};

// A rigid placement: a turn about a unit axis through the origin, then a
// move.
struct Frame {
  double angle = 0.0;
  KROMathVector axis{0, 0, 1};
  KROMathVector move{0, 0, 0};
  KROMathVector Turn(const KROMathVector& v) const {
    const double c = std::cos(angle), s = std::sin(angle);
    return v * c + (axis ^ v) * s + axis * ((axis * v) * (1.0 - c));
  }
  KROMathPoint operator()(const KROMathPoint& p) const {
    return KROMathPoint(0, 0, 0) + Turn(p - KROMathPoint(0, 0, 0)) + move;
  }
};

Frame Identity() { return Frame(); }
Frame Turned() {
  Frame f;
  f.angle = 30.0 * KROPI / 180.0;
  f.axis = KROMathVector(1, 2, 3) / std::sqrt(14.0);
  f.move = KROMathVector(7, -4, 2);
  return f;
}

KROBody* WireOf(KROGeoFactory* f, const std::vector<KROCurve*>& curves, bool closed = false) {
  std::vector<KROCrvLimits> limits(curves.size());
  for (size_t i = 0; i < curves.size(); ++i) curves[i]->GetLimits(limits[i]);
  const std::vector<int16_t> orientations(curves.size(), 1);
  KROWireOperator op(f, static_cast<int>(curves.size()), curves.data(), limits.data(), orientations.data(), nullptr,
                     KROBodyFreezeOff, nullptr);
  if (closed) op.ForceWireClosure();
  op.Run();
  return op.GetResult();
}

KROBody* Polyline(KROGeoFactory* f, const Frame& t, const std::vector<KROMathPoint>& points) {
  std::vector<KROCurve*> lines;
  for (size_t i = 0; i + 1 < points.size(); ++i) {
    KROLine* l = f->CreateLine(t(points[i]), t(points[i + 1]));
    l->SetLimits(KROCrvLimits(0.0, points[i].DistanceTo(points[i + 1])));
    lines.push_back(l);
  }
  return WireOf(f, lines, points.front().DistanceTo(points.back()) == 0.0);
}

// The plane z = 0 of the frame over [-20, 30] x [-20, 30].
KROBody* Floor(KROGeoFactory* f, const Frame& t) {
  KROPlane* plane =
      f->CreatePlane(t(KROMathPoint(-20, -20, 0)), t.Turn(KROMathVector(1, 0, 0)), t.Turn(KROMathVector(0, 1, 0)));
  KROSurLimits limits(0.0, 50.0, 0.0, 50.0);
  plane->SetLimits(limits);
  return kro_fixtures::MakeSurfaceSkin(f, plane);
}

// The arc of centre (5, 0, -3) and radius 5 in the plane y = 0 from (8, 0, 1)
// over (5, 0, 2) to (2, 0, 1).
KROBody* Arc(KROGeoFactory* f, const Frame& t) {
  const KROMathAxis axis(t(KROMathPoint(5, 0, -3)), KROMathDirection(t.Turn(KROMathVector(1, 0, 0))),
                         KROMathDirection(t.Turn(KROMathVector(0, 0, 1))),
                         KROMathDirection(t.Turn(KROMathVector(0, -1, 0))));
  const double a0 = std::atan2(4.0, 3.0), a1 = std::atan2(4.0, -3.0);
  return WireOf(f, {f->CreateCircle(axis, 5.0, a0, a1)});
}

double Area(KROFace* face) {
  std::unique_ptr<KRODynMassProperties2D> mp(KRODynCreateMassProperties2D(face));
  return mp->GetArea();
}

struct Result {
  int kind, orientation, position;
  double area;
  int faces, vertices, reports;
};

// Every result of the sweep with its numbers, areas and journal; the
// results' order kept.
std::vector<Result> Sweep(KROGeoFactory* f, KROBody* skin, KROBody* spine, KROBody* guide, int shell = 0,
                          int sense = 0) {
  KROTopSweepWireSkinSegment op(f, skin, spine, guide);
  op.SetShellOrientation(shell);
  op.SetGuideOrientation(sense);
  EXPECT_EQ(op.Run(), 0);
  std::vector<Result> out;
  op.BeginningResult();
  int expected = 0;
  while (op.NextResult()) {
    EXPECT_EQ(op.GetNumCur(), expected++);
    Result r{};
    EXPECT_EQ(op.GetResultInformation(r.kind, r.orientation, r.position), 1);
    KROBody* body = op.GetCurrentBody();
    const std::vector<KROCell*> faces = kro_fixtures::CellsOf(body, 2);
    r.faces = static_cast<int>(faces.size());
    r.vertices = kro_fixtures::CountCells(body, 0);
    for (KROCell* c : faces) r.area += Area(static_cast<KROFace*>(c));
    KROPLXJournalList* journal = op.GetCurrentJournal();
    EXPECT_NE(journal, nullptr);
    for (KROCell* c : faces) r.reports += journal ? journal->SearchReportsAbout(c) : 0;
    // The result's extract accounts for its cells from the inputs.
    if (journal) {
      KROTopCheckJournal checker(journal, body, skin, 0);
      checker.AddInputBody(spine, 0);
      if (guide != spine) checker.AddInputBody(guide, 0);
      EXPECT_NO_THROW(checker.Check());
    }
    out.push_back(r);
  }
  int k, o, p;
  EXPECT_EQ(op.GetResultInformation(k, o, p), 0);
  return out;
}

struct Expected {
  int kind, orientation, position;
  double area;
  int vertices;
};

struct Case {
  const char* name;
  std::function<KROBody*(KROGeoFactory*, const Frame&)> spine;
  std::function<KROBody*(KROGeoFactory*, const Frame&, KROBody*)> guide;  // the spine given
  int shell, sense;
  std::vector<Expected> results;
};

KROBody* SameAsSpine(KROGeoFactory*, const Frame&, KROBody* spine) { return spine; }

const double kArcArea = 25.0 * std::asin(0.6) - 6.0;

std::vector<Case> Cases() {
  auto line = [](KROMathPoint a, KROMathPoint b) {
    return [a, b](KROGeoFactory* f, const Frame& t) { return Polyline(f, t, {a, b}); };
  };
  auto guideLine = [](KROMathPoint a, KROMathPoint b) {
    return [a, b](KROGeoFactory* f, const Frame& t, KROBody*) { return Polyline(f, t, {a, b}); };
  };
  const auto xAxis = line(KROMathPoint(0, 0, 0), KROMathPoint(10, 0, 0));
  const auto crossing = guideLine(KROMathPoint(0, 0, -2), KROMathPoint(10, 0, 3));
  return {
      // The guide is the spine 3 over the skin: the rectangle 10 x 3.
      {"rectangle", line(KROMathPoint(0, 0, 3), KROMathPoint(10, 0, 3)), SameAsSpine, 0, 0, {{1, 1, 1, 30.0, 4}}},
      // A side the guide never takes keeps nothing.
      {"rectangle, below", line(KROMathPoint(0, 0, 3), KROMathPoint(10, 0, 3)), SameAsSpine, -1, 0, {}},
      // Crossing the skin at x = 4: triangles of 4 (below) and 9 (above).
      {"crossing", xAxis, crossing, 0, 0, {{-1, 1, 1, 4.0, 3}, {1, 1, 1, 9.0, 3}}},
      {"crossing, above", xAxis, crossing, 1, 0, {{1, 1, 1, 9.0, 3}}},
      {"crossing, below", xAxis, crossing, -1, 0, {{-1, 1, 1, 4.0, 3}}},
      {"crossing, sense +1", xAxis, crossing, 0, 1, {{-1, 1, 1, 4.0, 3}, {1, 1, 1, 9.0, 3}}},
      {"crossing, sense -1", xAxis, crossing, 0, -1, {}},
      // The guide run back: its sense along the spine is -1.
      {"crossing run back", xAxis, guideLine(KROMathPoint(10, 0, 3), KROMathPoint(0, 0, -2)), 0, -1,
       {{-1, -1, 1, 4.0, 3}, {1, -1, 1, 9.0, 3}}},
      // An oblique spine, 10 long, with the guide 3 above it.
      {"oblique", line(KROMathPoint(0, 0, 0), KROMathPoint(6, 8, 0)),
       guideLine(KROMathPoint(-3, -4, 3), KROMathPoint(9, 12, 3)), 0, 0, {{1, 1, 1, 30.0, 4}}},
      // A guide below the skin, 2 under it over [1, 6]: side -1.
      {"below", line(KROMathPoint(1, 0, 0), KROMathPoint(6, 0, 0)),
       guideLine(KROMathPoint(0, 0, -2), KROMathPoint(8, 0, -2)), 0, 0, {{-1, 1, 1, 10.0, 4}}},
      // An arc over [2, 8]: the circular segment's area less the strip
      // under the skin, run back along the spine.
      {"arc", line(KROMathPoint(2, 0, 0), KROMathPoint(8, 0, 0)),
       [](KROGeoFactory* f, const Frame& t, KROBody*) { return Arc(f, t); }, 0, 0, {{1, -1, 1, kArcArea, 4}}},
      // A closed square spine 3 over the skin, the guide itself: four
      // rectangles 10 x 3 of equal values.
      {"closed square",
       [](KROGeoFactory* f, const Frame& t) {
         return Polyline(f, t,
                         {KROMathPoint(0, 0, 3), KROMathPoint(10, 0, 3), KROMathPoint(10, 10, 3),
                          KROMathPoint(0, 10, 3), KROMathPoint(0, 0, 3)});
       },
       SameAsSpine, 0, 0,
       {{1, 1, 1, 30.0, 4}, {1, 1, 1, 30.0, 4}, {1, 1, 1, 30.0, 4}, {1, 1, 1, 30.0, 4}}},
  };
}

TEST(SweepSegment, ClosedForms) {
  for (const Frame& frame : {Identity(), Turned()})
    for (const Case& c : Cases()) {
      FactoryScope g;
      KROGeoFactory* f = g.Get();
      KROBody* skin = Floor(f, frame);
      KROBody* spine = c.spine(f, frame);
      KROBody* guide = c.guide(f, frame, spine);
      const std::vector<Result> got = Sweep(f, skin, spine, guide, c.shell, c.sense);
      const std::string at = std::string(c.name) + (frame.angle != 0.0 ? " turned" : "");
      ASSERT_EQ(got.size(), c.results.size()) << at;
      std::vector<bool> used(got.size(), false);
      for (const Expected& e : c.results) {
        bool found = false;
        for (size_t i = 0; i < got.size() && !found; ++i) {
          const Result& r = got[i];
          if (used[i] || r.kind != e.kind || std::fabs(r.area - e.area) > kAreaRelative * e.area) continue;
          used[i] = found = true;
          EXPECT_EQ(r.orientation, e.orientation) << at;
          EXPECT_EQ(r.position, e.position) << at;
          EXPECT_EQ(r.faces, 1) << at;
          EXPECT_EQ(r.vertices, e.vertices) << at;
          EXPECT_GE(r.reports, 1) << at;
        }
        EXPECT_TRUE(found) << at << ": no result of kind " << e.kind << " and area " << e.area;
      }
      // The inputs keep their shell and wires.
      EXPECT_EQ(kro_fixtures::CountCells(skin, 2), 1) << at;
    }
}

// A cylinder R = 5 about the frame's z (its two halves turned by 40
// degrees) and the guide = spine x = 2, y = 0 along it: the skin normals
// through the guide point meet it 3 and 7 away, so two walls 3 x 10 and
// 7 x 10 with the guide inside (side -1), ranked by their own lengths.
TEST(SweepSegment, WallsInACylinder) {
  for (const Frame& frame : {Identity(), Turned()}) {
    FactoryScope g;
    KROGeoFactory* f = g.Get();
    const double a = 40.0 * KROPI / 180.0;
    const KROMathAxis axis(frame(KROMathPoint(0, 0, 0)),
                           KROMathDirection(frame.Turn(KROMathVector(std::cos(a), std::sin(a), 0))),
                           KROMathDirection(frame.Turn(KROMathVector(-std::sin(a), std::cos(a), 0))),
                           KROMathDirection(frame.Turn(KROMathVector(0, 0, 1))));
    KROBody* skin = kro_fixtures::MakeSurfaceSkin(f, f->CreateCylinder(axis, 5.0, -1.0, 11.0, 0.0, KRO2PI));
    KROBody* spine = Polyline(f, frame, {KROMathPoint(2, 0, 0), KROMathPoint(2, 0, 10)});
    const std::vector<Result> got = Sweep(f, skin, spine, spine);
    ASSERT_EQ(got.size(), 2u);
    std::vector<std::pair<double, int>> byArea;
    for (const Result& r : got) {
      EXPECT_EQ(r.kind, -1);
      EXPECT_EQ(r.orientation, 1);
      EXPECT_EQ(r.faces, 1);
      EXPECT_EQ(r.vertices, 4);
      byArea.push_back({r.area, r.position});
    }
    std::sort(byArea.begin(), byArea.end());
    EXPECT_NEAR(byArea[0].first, 30.0, kAreaRelative * 30.0);
    EXPECT_NEAR(byArea[1].first, 70.0, kAreaRelative * 70.0);
    EXPECT_EQ(byArea[0].second, 1);
    EXPECT_EQ(byArea[1].second, 2);
  }
}

// The operator on its own: the values of the rectangle (side 1, sense 1,
// the segment 3 long), the result body not frozen with the flag 0, frozen
// with 1; the journal reports the face from the skin face and the spine,
// its track and sections as created.
TEST(SweepTopOp, ValuesAndFreeze) {
  for (int freeze : {0, 1})
  for (int skinOrientation : {1, -1}) {
    FactoryScope g;
    KROGeoFactory* f = g.Get();
    KROBody* skin = Floor(f, Identity());
    KROBody* spine = Polyline(f, Identity(), {KROMathPoint(0, 0, 3), KROMathPoint(10, 0, 3)});
    KROBody* result = f->CreateBody();
    KROPLXJournalList journal;
    KROSweepInit init(&journal, result, skin, static_cast<KROShell*>(skin->GetDomain(1)), spine,
                      spine->GetDomain(1), spine, spine->GetDomain(1), skinOrientation);
    KROSweepTopOp op(f, &journal, result);
    op.Append(&init);
    op.Run(freeze);
    // The journal accounts for every cell of the result, from the skin and
    // the spine.
    KROTopCheckJournal checker(&journal, result, skin, 0);
    checker.AddInputBody(spine, 0);
    checker.Check();
    ASSERT_EQ(op.GetNbCaracteristicInformation(), 1);
    int kind, orientation, position;
    op.GetCaracteristicInformation(1, kind, orientation, position);
    // The skin seen from the other side puts the guide on side -1.
    EXPECT_EQ((std::array<int, 3>{kind, orientation, position}), (std::array<int, 3>{skinOrientation, 1, 1}));
    EXPECT_NEAR(op.GetCaracteristicValue(1), 3.0, 1e-6);
    EXPECT_EQ(result->GetNbDomains(), 1);
    EXPECT_EQ(result->IsCompleted() != 0, freeze != 0);
    const std::vector<KROCell*> faces = kro_fixtures::CellsOf(result, 2);
    ASSERT_EQ(faces.size(), 1u);
    EXPECT_EQ(journal.SearchReportsAbout(faces[0]), 1);
    for (KROCell* e : kro_fixtures::CellsOf(result, 1)) EXPECT_EQ(journal.SearchReportsAbout(e), 1);
    EXPECT_EQ(Kind([&] { op.GetCaracteristicInformation(2, kind, orientation, position); }),
              std::make_pair(std::string("TopologicalOperatorsInternalError"), 0x2001a));
    // Two supports, the spine at 2.
    ASSERT_NE(init.GetSweepMacroTool(), nullptr);
    EXPECT_EQ(init.GetSweepMacroTool()->GetNbSupports(), 2);
    EXPECT_EQ(init.GetSweepMacroTool()->GetPosSpine(), 2);
  }
}

// Refusals: the error of the fault, the inputs and the factory as they were,
// no result.
TEST(SweepSegment, Refusals) {
  FactoryScope g;
  KROGeoFactory* f = g.Get();
  const Frame t = Identity();
  KROBody* skin = Floor(f, t);
  KROBody* spine = Polyline(f, t, {KROMathPoint(2, 0, 0), KROMathPoint(8, 0, 0)});
  // An arc at height 3 over the skin: the swept segments make a wall that
  // is no plane.
  const KROMathAxis flat(KROMathPoint(5, -4, 3));
  KROBody* level = WireOf(f, {f->CreateCircle(flat, 5.0, std::atan2(4.0, 3.0), std::atan2(4.0, -3.0))});
  // A sphere R = 5 and the guide = spine x = 2 across it: the feet run on
  // meridians, a curved track.
  KROBody* sphere = kro_fixtures::MakeSurfaceSkin(f, f->CreateSphere(KROMathPoint(0, 0, 0), 5.0));
  KROBody* across = Polyline(f, t, {KROMathPoint(2, 0, -3), KROMathPoint(2, 0, 3)});
  const struct {
    const char* name;
    KROBody *skin, *spine, *guide;
    std::pair<std::string, int> error;
  } cases[] = {
      {"curved wall", skin, spine, level, {"KROTopOpIntError", 16}},
      {"curved track", sphere, across, across, {"KROTopOpIntError", 16}},
      {"guide a shell", skin, spine, skin, {"TopologicalOperatorsInternalError", 0x20002}},
      {"skin a wire", spine, spine, spine, {"TopologicalOperatorsInternalError", 0x20002}},
      {"no guide", skin, spine, nullptr, {"TopologicalOperatorsInternalError", 0x20002}},
  };
  for (const auto& c : cases) {
    const int objects = f->GetNbObjects();
    const int skinFaces = kro_fixtures::CountCells(skin, 2), spineEdges = kro_fixtures::CountCells(spine, 1);
    KROTopSweepWireSkinSegment op(f, c.skin, c.spine, c.guide);
    EXPECT_EQ(Kind([&] { op.Run(); }), c.error) << c.name;
    EXPECT_EQ(op.GetNumberOfResults(), 0) << c.name;
    EXPECT_EQ(f->GetNbObjects(), objects) << c.name;
    EXPECT_EQ(kro_fixtures::CountCells(skin, 2), skinFaces) << c.name;
    EXPECT_EQ(kro_fixtures::CountCells(spine, 1), spineEdges) << c.name;
  }
  // The operator on a guide wire that is a shell keeps the initialisation's
  // own error.
  KROBody* result = f->CreateBody();
  const int objects = f->GetNbObjects();
  KROSweepInit init(nullptr, result, skin, static_cast<KROShell*>(skin->GetDomain(1)), skin, skin->GetDomain(1),
                    spine, spine->GetDomain(1), 1);
  KROSweepTopOp op(f, nullptr, result);
  op.Append(&init);
  EXPECT_EQ(Kind([&] { op.Run(0); }), std::make_pair(std::string("TopologicalOperatorsInternalError"), 0x20002));
  EXPECT_EQ(result->GetNbDomains(), 0);
  EXPECT_EQ(f->GetNbObjects(), objects);
}

// Results of two runs keep their own numbers, in the order of addition.
TEST(SweepSegment, RunsAddResults) {
  FactoryScope g;
  KROGeoFactory* f = g.Get();
  KROBody* skin = Floor(f, Identity());
  KROBody* spine = Polyline(f, Identity(), {KROMathPoint(0, 0, 0), KROMathPoint(10, 0, 0)});
  KROBody* guide = Polyline(f, Identity(), {KROMathPoint(0, 0, -2), KROMathPoint(10, 0, 3)});
  KROTopSweepWireSkinSegment op(f, skin, spine, guide);
  op.SetShellOrientation(-1);
  op.Run();
  op.SetShellOrientation(1);
  op.Run();
  ASSERT_EQ(op.GetNumberOfResults(), 2);
  const int kinds[2] = {-1, 1};
  const double areas[2] = {4.0, 9.0};
  op.BeginningResult();
  int k, o, p;
  EXPECT_EQ(op.GetResultInformation(k, o, p), 0);
  for (int i = 0; op.NextResult(); ++i) {
    ASSERT_LT(i, 2);
    EXPECT_EQ(op.GetResultInformation(k, o, p), 1);
    EXPECT_EQ(k, kinds[i]);
    const std::vector<KROCell*> faces = kro_fixtures::CellsOf(op.GetCurrentBody(), 2);
    ASSERT_EQ(faces.size(), 1u);
    EXPECT_NEAR(Area(static_cast<KROFace*>(faces[0])), areas[i], kAreaRelative * areas[i]);
  }
}

// The support layout of the macro tool.
TEST(SweepMacroTool, Positions) {
  FactoryScope g;
  KROGeoFactory* f = g.Get();
  KROBody* skin = Floor(f, Identity());
  KROBody* spine = Polyline(f, Identity(), {KROMathPoint(0, 0, 0), KROMathPoint(10, 0, 0)});
  KROBody* guide = Polyline(f, Identity(), {KROMathPoint(0, 0, 1), KROMathPoint(10, 0, 1)});
  KROBody* result = f->CreateBody();
  KROSweepInit init(nullptr, result, skin, static_cast<KROShell*>(skin->GetDomain(1)), guide, guide->GetDomain(1),
                    spine, spine->GetDomain(1), 1);
  EXPECT_FALSE(init.IsSpineEqualToGuide());
  init.Init();
  KROSweepMacroTool* m = init.GetSweepMacroTool();
  ASSERT_NE(m, nullptr);
  EXPECT_EQ(m->GetNbSupports(), 3);
  EXPECT_EQ(m->GetPosSpine(), 3);
  EXPECT_EQ(init.GetGuideCells().Size(), 1);
  // No guide position: every support rolls.
  EXPECT_EQ(m->GetNbRollingSupp(), 3);
  EXPECT_EQ(m->GetNbGuideSupp(), 0);
  for (int i = 1; i <= 3; ++i) {
    EXPECT_EQ(m->GetPosRolling(i), i);
    EXPECT_EQ(m->GetSupportType(i), 1);
  }
  m->SetPosGuide(2);
  EXPECT_EQ(m->GetNbRollingSupp(), 2);
  EXPECT_EQ(m->GetNbGuideSupp(), 1);
  EXPECT_EQ(m->GetPosRolling(1), 1);
  EXPECT_EQ(m->GetPosRolling(2), 3);
  EXPECT_EQ(m->GetSupportType(2), 2);
  EXPECT_EQ(m->GetNbSurface(), 1);
  // The supports: faces, then the guide cells, then the cells.
  KROListPtrKROCell faces, cells, supports;
  faces.Append(kro_fixtures::CellsOf(skin, 2)[0]);
  cells.Append(kro_fixtures::CellsOf(spine, 1)[0]);
  KRORawCollint orientations;
  init.GetSupports(&cells, &faces, supports, orientations);
  ASSERT_EQ(supports.Size(), 3);
  EXPECT_EQ(supports[1], faces[1]);
  EXPECT_EQ(supports[2], init.GetGuideCells()[1]);
  EXPECT_EQ(supports[3], cells[1]);
  EXPECT_EQ(orientations.Size(), 3);
}

// How a piece's parameters split a track, and the positions by value.
TEST(SweepTopOp, SplitsAndPositions) {
  const std::vector<double> at{0.0, 0.5, 1.0};
  const std::vector<int> kinds{-1, 1};
  const struct {
    double u0, u1;
    std::vector<double> split;
    int kind;
  } tracks[] = {{0.2, 0.8, {0.5}, 2}, {0.6, 0.9, {}, 1}, {0.1, 0.4, {}, -1}, {0.5, 1.0, {}, 1}};
  for (const auto& c : tracks) {
    int kind = 2;
    EXPECT_EQ(KROSweepTopOp::SplitParameters(at, kinds, c.u0, c.u1, kind), c.split) << c.u0;
    EXPECT_EQ(kind, c.kind) << c.u0;
  }
  const std::vector<KROSweepFaceInfo> infos{{1, 1, 3.0, 0}, {1, 1, 1.0, 0}, {1, 1, 2.0, 0}, {-1, 1, 0.5, 0},
                                            {1, -1, 0.1, 0}};
  EXPECT_EQ(KROSweepTopOp::Positions(infos), (std::vector<int>{3, 1, 2, 1, 1}));
  // Lengths within the tolerance share a position.
  const std::vector<KROSweepFaceInfo> close{{1, 1, 3.0, 0}, {1, 1, 3.0 + 1e-9, 0}, {1, 1, 2.0, 0}};
  EXPECT_EQ(KROSweepTopOp::Positions(close, 1e-3), (std::vector<int>{2, 2, 1}));
  EXPECT_EQ(KROSweepTopOp::Positions(close), (std::vector<int>{2, 3, 1}));
}

}  // namespace
