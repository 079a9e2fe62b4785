// A neutral draft that stops at a parting element of its own (parting
// until): B = [0,10]x[0,20]x[0,30]'s four sides drafted about its bottom up
// to the skin [-5,15]x[-5,25] on z = 15, a body of its own. Below z = 15
// the sides lean by the angle, above it B is as it was, and a ledge on
// z = 15 joins the two: narrowing V = 15 (ab - (a + b) 15 t + 4/3 15^2 t^2)
// + 3000 = 5443.895719 (ledge 200 - (10 - 30 t)(20 - 30 t) = 71.850958),
// widening 6624.992677. The seamed cylinder r = 5, h = 10 parted at
// z = 6: the frustum below, the cylinder above, the ledge an annulus. In
// place and turned (40 degrees about x, then 25 about z).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "DraftTestSupport.h"
#include "KROBody.h"
#include "KROBodyChecker.h"
#include "KRODomain.h"
#include "KRODraft.h"
#include "KRODynMassProperties2D.h"
#include "KRODynMassPropertiesCreate.h"
#include "KROEdge.h"
#include "KROError.h"
#include "KROFace.h"
#include "KROGeoFactory.h"
#include "KROMathBox.h"
#include "KROMathConstants.h"
#include "KROMathDirection.h"
#include "KROMathVector.h"
#include "KROMultiDraft.h"
#include "KROPLXJournalInfo.h"
#include "KROPLXJournalList.h"
#include "KROPLXJournalItem.h"
#include "KROPoint.h"
#include "KROShell.h"
#include "KROSmartBodyDuplicator.h"
#include "KROSolidFixtures.h"
#include "KROSurParam.h"
#include "KROSurface.h"
#include "KROTopCheckJournal.h"
#include "KROTopOpErrors.h"
#include "KROTopTools.h"
#include "KROVertex.h"
#include "KROVolume.h"

namespace {


// The frame: in place, or turned 40 degrees about x then 25 about z.
struct Frame {
  KROMathPoint o{0, 0, 0};
  KROMathVector x{1, 0, 0}, y{0, 1, 0}, z{0, 0, 1};
  explicit Frame(bool turned) {
    if (!turned) return;
    auto about = [](const KROMathVector& v, const KROMathVector& k, double degrees) {
      const double c = std::cos(degrees * KROPI / 180.0), s = std::sin(degrees * KROPI / 180.0);
      return v * c + (k ^ v) * s + k * ((k * v) * (1.0 - c));
    };
    for (KROMathVector* v : {&x, &y, &z}) *v = about(about(*v, KROMathVector(1, 0, 0), 40.0), KROMathVector(0, 0, 1), 25.0);
    o = KROMathPoint(3.0, -2.0, 1.0);
  }
  KROMathPoint At(double a, double b, double c) const { return o + x * a + y * b + z * c; }
};

// The faces, edges and vertices of the body's shell.
struct Cells {
  KROListPtrKROCell faces, edges, vertices;
};
Cells CellsOf(KRODomain* shell) {
  Cells c;
  for (int32_t u = 1; u <= shell->GetNbCellUses(); ++u) c.faces.Append(shell->GetCell(u));
  for (int32_t k = 1; k <= c.faces.Size(); ++k) {
    KROListPtrKROCell of;
    KROTopTools::GetAllEdges(static_cast<KROFace*>(c.faces[k]), of);
    for (int32_t e = 1; e <= of.Size(); ++e)
      if (c.edges.Locate(of[e]) == 0) c.edges.Append(of[e]);
  }
  for (int32_t e = 1; e <= c.edges.Size(); ++e) {
    KROVertex *p = nullptr, *q = nullptr;
    static_cast<KROEdge*>(c.edges[e])->GetVertices(&p, &q);
    for (KROVertex* v : {p, q})
      if (c.vertices.Locate(v) == 0) c.vertices.Append(v);
  }
  return c;
}

KROMathDirection NormalAtCentre(KROFace* face) {
  KROMathBox b;
  face->GetBoundingBox(b);
  const KROMathPoint centre(0.5 * (b.GetMin(0) + b.GetMax(0)), 0.5 * (b.GetMin(1) + b.GetMax(1)),
                            0.5 * (b.GetMin(2) + b.GetMax(2)));
  KROSurParam uv;
  KROMathDirection n;
  face->GetSurface()->GetParamOfPoint(centre, uv);
  face->EvalNormal(uv, n);
  return n;
}

// The lowest and highest heights of the face's vertices along the pull.
std::pair<double, double> Heights(KROFace* face, const Frame& fr) {
  KROListPtrKROCell edges;
  KROTopTools::GetAllEdges(face, edges);
  double low = 1e100, high = -1e100;
  for (int32_t e = 1; e <= edges.Size(); ++e) {
    KROVertex *p = nullptr, *q = nullptr;
    static_cast<KROEdge*>(edges[e])->GetVertices(&p, &q);
    for (KROVertex* v : {p, q}) {
      const double h = (v->GetPoint()->GetMathPoint() - fr.o) * fr.z;
      low = std::min(low, h);
      high = std::max(high, h);
    }
  }
  return {low, high};
}

double Area(KROFace* face) {
  std::unique_ptr<KRODynMassProperties2D> mass(KRODynCreateMassProperties2D(face));
  return mass->GetArea();
}

using draft_test::Raise;
using draft_test::Raised;

// A full copy of a solid that the draft runs on, each reportable cell of
// the solid reported as changed into its copy (as the dynamic operators
// do), so that the journal checker reads the draft against the solid.
struct Copied {
  explicit Copied(const kro_test::Solid& solid) : source(solid.body) {
    body = solid.body->GetFactory()->CreateBody();
    images.reset(body->CreateSmartDuplicator(solid.body, nullptr));
    images->SetFullDuplication(1);
    images->Run();
    KROListPtrKROCell all;
    solid.body->GetAllCells(all, -1);
    for (int32_t i = 1; i <= all.Size(); ++i) {
      if (all[i]->GetNbBoundedCells(solid.body) > 1) continue;
      KROListPtrKROGeometry from, to;
      from.Append(all[i]);
      to.Append(images->GetDuplicateCell(all[i]));
      journal.Report(23, from, to);
    }
  }
  KROFace* Image(KROFace* face) const { return static_cast<KROFace*>(images->GetDuplicateCell(face)); }
  // The draft of the faces about the neutral faces up to the element.
  void Draft(const std::vector<KROFace*>& faces, const std::vector<KROFace*>& neutralFaces, const KROMathVector& pull,
             double angle, const kro_test::Solid& element) {
    std::vector<KROFace*> drafted, bottom;
    for (KROFace* face : faces) drafted.push_back(Image(face));
    for (KROFace* face : neutralFaces) bottom.push_back(Image(face));
    const std::vector<KROFace*> parts = {element.faces[0]};
    KROMultiDraft multi(body, body, &journal);
    const KROMultiDraft::KRONeutralData neutral{body, &bottom};
    KROMultiDraft::KROPartingData parting;
    parting.body = element.body;
    parting.faces = &parts;
    parting.partingUntil = true;
    multi.AppendMonoDraft(drafted, pull, angle, KRODraft::Neutral, &parting, &neutral);
    multi.Run(1);
  }
  // The body checker, the journal checker against the solid, the one
  // closed shell.
  KRODomain* Checked() {
    KROBodyChecker checker(body);
    EXPECT_EQ(checker.Run(), 0) << checker.GetKey() << " " << checker.GetMessage();
    KROTopCheckJournal journalChecker(&journal, body, source, 0);
    EXPECT_EQ(Raised([&] { journalChecker.Check(); }).number, -1);
    EXPECT_EQ(body->GetNbDomains(), 1);
    KROCell* volume = body->GetDomain(1)->GetCell(1);
    return volume->GetDomain(1);
  }
  // The drafted faces: those reported with the information 1, each from
  // one of the faces given.
  int DraftedFrom(const std::vector<KROFace*>& faces) const {
    int count = 0;
    std::function<void(const KROPLXJournalList*)> walk = [&](const KROPLXJournalList* l) {
      for (const KROPLXJournal* c = l->Next(); c; c = l->Next(c)) {
        if (const KROPLXJournalList* sub = c->CastToReportList()) {
          walk(sub);
          continue;
        }
        const KROPLXJournalItem* it = c->CastToReportItem();
        if (!it || !it->IsActive() || it->GetType() != 23 || !it->GetInfo() || it->GetInfo()->GetNumber() != 1) continue;
        for (int32_t k = 1; k <= it->GetNewObjects().Size(); ++k) {
          int from = 0;
          for (KROFace* face : faces) from += journal.FindFirsts(it->GetNewObjects()[k]).Locate(face) >= 1 ? 1 : 0;
          count += from == 1 ? 1 : 0;
        }
      }
    };
    walk(&journal);
    return count;
  }
  KROBody* source;
  KROBody* body = nullptr;
  std::unique_ptr<KROSmartBodyDuplicator> images;
  KROPLXJournalList journal;
};

struct BoxRow {
  const char* name;
  double angle, volume;
  bool turned;
};

class PartingUntilBox : public ::testing::TestWithParam<BoxRow> {};

}  // namespace

// B's sides drafted about its bottom up to the skin on z = 15: 11 faces,
// 24 edges, 16 vertices. The four faces below z = 15 lean by the angle
// from the pull, each reported (23, information 1) from the side it tilts;
// the four sides above z = 15 and the top are as they were; the ledge on
// z = 15 is the ring between B's section and the drafted faces' ends
// (inset by 15 t), of area |(10 - 30 t)(20 - 30 t) - 200|.
TEST_P(PartingUntilBox, BelowDraftedAboveKept) {
  const BoxRow& row = GetParam();
  KROGeoFactory* f = PLXCreateRootContainer(nullptr, "KROGeoFactory", 0.001);
  {
    const Frame fr(row.turned);
    const double t = std::tan(row.angle * KROPI / 180.0), p = 15.0;
    const double frustum = p * (200.0 - 30.0 * p * t + 4.0 / 3.0 * p * p * t * t);
    EXPECT_NEAR(frustum + 3000.0, row.volume, 1e-6);
    const kro_test::Solid box = kro_test::BuildCuboid(f, fr.o, fr.At(10, 0, 0), fr.At(0, 20, 0), fr.At(0, 0, 30), 0);
    const kro_test::Solid skin = kro_test::BuildRectangleSkin(f, -5.0, -5.0, 15.0, 25.0, fr.At(0, 0, p), fr.x, fr.y);
    const std::vector<KROFace*> sides = {box.faces[1], box.faces[2], box.faces[3], box.faces[4]};
    Copied run(box);
    run.Draft(sides, {box.faces[0]}, fr.z, row.angle, skin);
    KRODomain* shell = run.Checked();
    std::unique_ptr<KRODynMassProperties3D> mass(KRODynCreateMassProperties3D(run.body));
    EXPECT_NEAR(mass->GetVolume(), row.volume, 1e-9 * row.volume);
    const Cells c = CellsOf(shell);
    EXPECT_EQ(c.faces.Size(), 11);
    EXPECT_EQ(c.edges.Size(), 24);
    EXPECT_EQ(c.vertices.Size(), 16);
    EXPECT_EQ(run.DraftedFrom(sides), 4);
    int leaning = 0, upright = 0, level = 0;
    for (int32_t k = 1; k <= c.faces.Size(); ++k) {
      auto* face = static_cast<KROFace*>(c.faces[k]);
      const double along = std::fabs(KROMathVector(NormalAtCentre(face)) * fr.z);
      const auto h = Heights(face, fr);
      if (std::fabs(along - 1.0) < 1e-9) {
        ++level;
        if (std::fabs(h.first - p) < 1e-9) EXPECT_NEAR(Area(face), std::fabs((10 - 30 * t) * (20 - 30 * t) - 200), 1e-9);
      } else if (along < 1e-9) {
        ++upright;
        EXPECT_NEAR(h.first, p, 1e-9);
        EXPECT_NEAR(h.second, 30.0, 1e-9);
      } else {
        ++leaning;
        EXPECT_NEAR(along, std::sin(std::fabs(row.angle) * KROPI / 180.0), 1e-9);
        EXPECT_NEAR(h.first, 0.0, 1e-9);
        EXPECT_NEAR(h.second, p, 1e-9);
      }
    }
    EXPECT_EQ(leaning, 4);
    EXPECT_EQ(upright, 4);
    EXPECT_EQ(level, 3);
    // Every vertex on B's corners, on its section by z = 15, or on that
    // section inset by 15 t.
    for (int32_t k = 1; k <= c.vertices.Size(); ++k) {
      const KROMathVector d = static_cast<KROVertex*>(c.vertices[k])->GetPoint()->GetMathPoint() - fr.o;
      const double px = d * fr.x, py = d * fr.y, pz = d * fr.z;
      EXPECT_NEAR(std::min({std::fabs(pz), std::fabs(pz - p), std::fabs(pz - 30.0)}), 0.0, 1e-9);
      const double inset = std::fabs(pz - p) < 1e-9 && std::fabs(px) > 1e-9 && std::fabs(px - 10.0) > 1e-9 ? p * t : 0.0;
      EXPECT_NEAR(std::min(std::fabs(px - inset), std::fabs(px - (10.0 - inset))), 0.0, 1e-9);
      EXPECT_NEAR(std::min(std::fabs(py - inset), std::fabs(py - (20.0 - inset))), 0.0, 1e-9);
    }
  }
  PLXCloseRootContainer(f);
}

INSTANTIATE_TEST_SUITE_P(Rows, PartingUntilBox,
                         ::testing::Values(BoxRow{"Narrowing", 5.0, 5443.895719, false},
                                           BoxRow{"Widening", -5.0, 6624.992677, false},
                                           BoxRow{"NarrowingTurned", 5.0, 5443.895719, true},
                                           BoxRow{"WideningTurned", -5.0, 6624.992677, true}),
                         [](const ::testing::TestParamInfo<BoxRow>& i) { return std::string(i.param.name); });

namespace {

struct CylinderRow {
  const char* name;
  double angle;
  bool turned;
};

class PartingUntilCylinder : public ::testing::TestWithParam<CylinderRow> {};

}  // namespace

// The seamed cylinder R = 5, h = 10, its lateral face drafted about its
// bottom disc up to the skin [-8,8]^2 on z = 6: below it the frustum of the
// cone through the bottom circle, V = pi p / 3 (R^2 + R r + r^2) with
// p = 6, r = R - p t, its faces leaning by the angle; above it the
// cylinder of height 4 as it was; the ledge the annulus between the radii
// r and R (two loops), of area pi |R^2 - r^2|.
TEST_P(PartingUntilCylinder, FrustumBelowCylinderAbove) {
  const CylinderRow& row = GetParam();
  KROGeoFactory* f = PLXCreateRootContainer(nullptr, "KROGeoFactory", 0.001);
  {
    const Frame fr(row.turned);
    const kro_test::Solid cylinder = kro_test::BuildSeamedCylinder(f, fr.o, fr.At(0, 0, 10), 5.0, 0);
    const kro_test::Solid skin = kro_test::BuildRectangleSkin(f, -8.0, -8.0, 8.0, 8.0, fr.At(0, 0, 6), fr.x, fr.y);
    Copied run(cylinder);
    run.Draft({cylinder.faces[2]}, {cylinder.faces[1]}, fr.z, row.angle, skin);
    KRODomain* shell = run.Checked();
    const double R = 5.0, p = 6.0, r = R - p * std::tan(row.angle * KROPI / 180.0);
    const double volume = KROPI * p / 3.0 * (R * R + R * r + r * r) + KROPI * R * R * 4.0;
    std::unique_ptr<KRODynMassProperties3D> mass(KRODynCreateMassProperties3D(run.body));
    EXPECT_NEAR(mass->GetVolume(), volume, 1e-7 * volume);
    EXPECT_GE(run.DraftedFrom({cylinder.faces[2]}), 1);
    const Cells c = CellsOf(shell);
    int ledges = 0, leaning = 0;
    for (int32_t k = 1; k <= c.faces.Size(); ++k) {
      auto* face = static_cast<KROFace*>(c.faces[k]);
      const auto h = Heights(face, fr);
      const double along = std::fabs(KROMathVector(NormalAtCentre(face)) * fr.z);
      if (std::fabs(h.first - p) < 1e-9 && std::fabs(h.second - p) < 1e-9) {
        ++ledges;
        EXPECT_EQ(face->GetNbDomains(), 2);
        EXPECT_NEAR(Area(face), KROPI * std::fabs(R * R - r * r), 1e-7);
      } else if (h.second <= p + 1e-9 && along > 1e-9 && along < 1.0 - 1e-9) {
        ++leaning;
        EXPECT_NEAR(along, std::sin(std::fabs(row.angle) * KROPI / 180.0), 1e-9);
      }
    }
    EXPECT_EQ(ledges, 1);
    EXPECT_GE(leaning, 1);
  }
  PLXCloseRootContainer(f);
}

INSTANTIATE_TEST_SUITE_P(Rows, PartingUntilCylinder,
                         ::testing::Values(CylinderRow{"Narrowing", 5.0, false}, CylinderRow{"Widening", -5.0, false},
                                           CylinderRow{"NarrowingTurned", 5.0, true}),
                         [](const ::testing::TestParamInfo<CylinderRow>& i) { return std::string(i.param.name); });

// A parting-until element the draft cannot stop at is refused with the
// relimitation's error (38) before anything changes: B (its shell, faces
// and volume), the journal and the factory as they were. The skin on
// z = 15 beside B (the plane cuts the sides, the element does not), the
// skin above B (it meets no face to draft), below B's bottom (below the
// neutral element) and through it; B's side x = 0 drafted alone up to the
// skin on z = 15, which crosses the other sides too (the ledge would not
// join the drafted face's end to the section alone). Refused once the body
// is cut (on the copies the draft is tried on first): the skin
// [-1,11]x[-1,21] on z = 15 under B widened by 5 degrees (the drafted
// faces end 15 t = 1.312330 beyond B's section, off the element), and B
// narrowed by 10 degrees up to z = 29 (its x faces meet at
// 5 / tan 10 degrees = 28.356409 below the element). Appending such a
// draft without a journal, with an element that is not planar, as a
// reflect draft, or with a result body other than the initial one, is
// refused at once (0x20002; the last three are not built, 23).
TEST(PartingUntilRefused, BodyJournalAndFactoryAsTheyWere) {
  KROGeoFactory* f = PLXCreateRootContainer(nullptr, "KROGeoFactory", 0.001);
  {
    struct Row {
      const char* name;
      double x0, y0, x1, y1, height;
      bool alone;
      double angle;
    };
    const Frame fr(true);
    int at = 0;
    for (const Row& row : {Row{"beside", 20, 20, 30, 30, 15, false, 5.0}, Row{"above", -5, -5, 15, 25, 40, false, 5.0},
                           Row{"below the neutral element", -5, -5, 15, 25, -5, false, 5.0},
                           Row{"through the neutral element", -5, -5, 15, 25, 0, false, 5.0},
                           Row{"a side alone", -5, -5, 15, 25, 15, true, 5.0},
                           Row{"widened off the element", -1, -1, 11, 21, 15, false, -5.0},
                           Row{"narrowed to an edge below the element", -5, -5, 15, 25, 29, false, 10.0}}) {
      SCOPED_TRACE(row.name);
      const KROMathPoint o = fr.At(100.0 * at++, 0, 0);
      const kro_test::Solid box = kro_test::BuildCuboid(f, o, o + fr.x * 10.0, o + fr.y * 20.0, o + fr.z * 30.0, 0);
      const kro_test::Solid skin =
          kro_test::BuildRectangleSkin(f, row.x0, row.y0, row.x1, row.y1, o + fr.z * row.height, fr.x, fr.y);
      const std::vector<KROFace*> sides = {box.faces[1], box.faces[2], box.faces[3], box.faces[4]};
      const std::vector<KROFace*> bottom = {box.faces[0]}, element = {skin.faces[0]}, first = {box.faces[1]};
      KROPLXJournalList journal;
      KROMultiDraft multi(box.body, box.body, &journal);
      const KROMultiDraft::KRONeutralData neutral{box.body, &bottom};
      KROMultiDraft::KROPartingData parting;
      parting.body = skin.body;
      parting.faces = &element;
      parting.partingUntil = true;
      multi.AppendMonoDraft(row.alone ? first : sides, fr.z, row.angle, KRODraft::Neutral, &parting, &neutral);
      const int32_t objects = f->GetNbObjects();
      const Raise r = Raised([&] { multi.Run(1); });
      EXPECT_EQ(r.number, 38);
      EXPECT_EQ(r.key, "TopOpIntDraftRelimitation");
      EXPECT_EQ(f->GetNbObjects(), objects);
      EXPECT_EQ(journal.GetNbChildren(), 0);
      EXPECT_EQ(box.shell->GetNbCellUses(), 6);
      for (KROFace* face : sides) EXPECT_TRUE(box.shell->Owns(face));
      EXPECT_EQ(box.body->GetNbDomains(), 1);
      std::unique_ptr<KRODynMassProperties3D> mass(KRODynCreateMassProperties3D(box.body));
      EXPECT_NEAR(mass->GetVolume(), 6000.0, 1e-9 * 6000.0);
      EXPECT_EQ(multi.GetNbQueued(), 0);
    }
    // Refused when appended.
    const kro_test::Solid box = kro_test::BuildCuboid(f, fr.o, fr.At(10, 0, 0), fr.At(0, 20, 0), fr.At(0, 0, 30), 0);
    const kro_test::Solid skin = kro_test::BuildRectangleSkin(f, -5, -5, 15, 25, fr.At(0, 0, 15), fr.x, fr.y);
    const kro_test::Solid tube = kro_test::BuildCylinderSkin(f, 3.0, 10.0, 0);
    const std::vector<KROFace*> sides = {box.faces[1], box.faces[2], box.faces[3], box.faces[4]};
    const std::vector<KROFace*> bottom = {box.faces[0]}, element = {skin.faces[0]}, round = {tube.faces[0]};
    const KROMultiDraft::KRONeutralData neutral{box.body, &bottom};
    KROMultiDraft::KROPartingData parting;
    parting.body = skin.body;
    parting.faces = &element;
    parting.partingUntil = true;
    KROMultiDraft alone(box.body, box.body, nullptr);
    const Raise noJournal = Raised([&] { alone.AppendMonoDraft(sides, fr.z, 5.0, KRODraft::Neutral, &parting, &neutral); });
    EXPECT_EQ(noJournal.number, 0x20002);
    EXPECT_TRUE(noJournal.internal);
    KROPLXJournalList journal;
    KROMultiDraft multi(box.body, box.body, &journal);
    EXPECT_EQ(Raised([&] { multi.AppendMonoDraft(sides, fr.z, 5.0, KRODraft::Reflect, &parting, nullptr); }).number, 23);
    KROMultiDraft::KROPartingData curved = parting;
    curved.body = tube.body;
    curved.faces = &round;
    EXPECT_EQ(Raised([&] { multi.AppendMonoDraft(sides, fr.z, 5.0, KRODraft::Neutral, &curved, &neutral); }).number, 23);
    KROMultiDraft apart(box.body, tube.body, &journal);
    EXPECT_EQ(Raised([&] { apart.AppendMonoDraft(sides, fr.z, 5.0, KRODraft::Neutral, &parting, &neutral); }).number, 23);
    EXPECT_EQ(multi.GetNbQueued(), 0);
    EXPECT_EQ(alone.GetNbQueued(), 0);
    EXPECT_EQ(apart.GetNbQueued(), 0);
  }
  PLXCloseRootContainer(f);
}
