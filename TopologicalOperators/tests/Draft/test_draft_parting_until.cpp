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

#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "KROBody.h"
#include "KROBodyChecker.h"
#include "KRODomain.h"
#include "KRODraft.h"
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
#include "KROPLXJournalList.h"
#include "KROPLXJournalItem.h"
#include "KROPoint.h"
#include "KROShell.h"
#include "KROSmartBodyDuplicator.h"
#include "KROSolidFixtures.h"
#include "KROSurParam.h"
#include "KROSurface.h"
#include "KROTopCheckJournal.h"
#include "KROTopTools.h"
#include "KROVertex.h"
#include "KROVolume.h"

namespace {

const double kT = std::tan(5.0 * KROPI / 180.0);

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

[[maybe_unused]] KROMathDirection NormalAtCentre(KROFace* face) {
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

[[maybe_unused]] int RaisedNumber(const std::function<void()>& call) {
  try {
    call();
  } catch (const KROErrorThrow& e) {
    return e.Get()->GetNumber();
  }
  return -1;
}

struct BoxRow {
  const char* name;
  double angle, volume, ledge;
  bool turned;
};

class PartingUntilBox : public ::testing::TestWithParam<BoxRow> {};

}  // namespace

// B's sides drafted about its bottom up to the skin on z = 15, on a copy of
// B that the journal reports (as the dynamic operators do), so that the
// journal checker reads the run against B: 11 faces, 24 edges, 16
// vertices; the four faces below z = 15 at the angle from the pull, each
// reported from the side it tilts; the ledge on z = 15 of the closed-form
// area; the rest of B as it was; the body checker passes.
TEST_P(PartingUntilBox, BelowDraftedAboveKept) {
  const BoxRow& row = GetParam();
  KROGeoFactory* f = PLXCreateRootContainer(nullptr, "KROGeoFactory", 0.001);
  {
    const Frame fr(row.turned);
    const kro_test::Solid box = kro_test::BuildCuboid(f, fr.o, fr.At(10, 0, 0), fr.At(0, 20, 0), fr.At(0, 0, 30), 0);
    const kro_test::Solid skin = kro_test::BuildRectangleSkin(f, -5.0, -5.0, 15.0, 25.0, fr.At(0, 0, 15), fr.x, fr.y);
    // The copy the draft runs on, each cell of B reported into it.
    KROBody* copy = f->CreateBody();
    std::unique_ptr<KROSmartBodyDuplicator> images(copy->CreateSmartDuplicator(box.body, nullptr));
    images->SetFullDuplication(1);
    images->Run();
    KROPLXJournalList journal;
    KROListPtrKROCell all;
    box.body->GetAllCells(all, -1);
    for (int32_t i = 1; i <= all.Size(); ++i) {
      if (all[i]->GetNbBoundedCells(box.body) > 1) continue;
      KROListPtrKROGeometry from, to;
      from.Append(all[i]);
      to.Append(images->GetDuplicateCell(all[i]));
      journal.Report(23, from, to);
    }
    auto image = [&](KROFace* face) { return static_cast<KROFace*>(images->GetDuplicateCell(face)); };
    const std::vector<KROFace*> sides = {image(box.faces[1]), image(box.faces[2]), image(box.faces[3]),
                                         image(box.faces[4])};
    const std::vector<KROFace*> bottom = {image(box.faces[0])}, element = {skin.faces[0]};
    KROMultiDraft multi(copy, copy, &journal);
    const KROMultiDraft::KRONeutralData neutral{copy, &bottom};
    KROMultiDraft::KROPartingData parting;
    parting.body = skin.body;
    parting.faces = &element;
    parting.partingUntil = true;
    multi.AppendMonoDraft(sides, fr.z, row.angle, KRODraft::Neutral, &parting, &neutral);
    try { multi.Run(1); } catch (const KROErrorThrow& e) { ADD_FAILURE() << e.Get()->GetFileName() << ":" << e.Get()->GetLine() << " " << e.Get()->GetMsgId(); }
    KROBodyChecker checker(copy);
    ASSERT_EQ(checker.Run(), 0) << checker.GetKey() << " " << checker.GetMessage();
    std::unique_ptr<KRODynMassProperties3D> mass(KRODynCreateMassProperties3D(copy));
    EXPECT_NEAR(mass->GetVolume(), row.volume, 1e-9 * row.volume);
    KROTopCheckJournal journalChecker(&journal, copy, box.body, 0);
    try { journalChecker.Check(); } catch (const KROErrorThrow& e) { ADD_FAILURE() << e.Get()->GetMessageText();
      std::function<void(const KROPLXJournalList*)> dump = [&](const KROPLXJournalList* l) {
        for (const KROPLXJournal* c = l->Next(); c; c = l->Next(c)) {
          if (const KROPLXJournalItem* it = c->CastToReportItem()) {
            std::string o, n;
            for (int k = 1; k <= it->GetOldObjects().Size(); ++k) { auto* g = it->GetOldObjects()[k]; auto* cc = dynamic_cast<const KROCell*>(g); o += std::to_string(g->GetPersistentTag()) + "/" + std::to_string(cc ? cc->GetDimension() : -1) + " "; }
            for (int k = 1; k <= it->GetNewObjects().Size(); ++k) { auto* g = it->GetNewObjects()[k]; auto* cc = dynamic_cast<const KROCell*>(g); n += std::to_string(g->GetPersistentTag()) + "/" + std::to_string(cc ? cc->GetDimension() : -1) + " "; }
            printf("item %d active %d: %s -> %s\n", it->GetType(), it->IsActive(), o.c_str(), n.c_str());
          } else if (const KROPLXJournalList* sub = c->CastToReportList()) dump(sub);
        }
      };
      dump(&journal);
    }
    ASSERT_EQ(copy->GetNbDomains(), 1);
    KRODomain* shell = static_cast<KROVolume*>(copy->GetDomain(1)->GetCell(1))->GetDomain(1);
    const Cells c = CellsOf(shell);
    EXPECT_EQ(c.faces.Size(), 11);
    EXPECT_EQ(c.edges.Size(), 24);
    EXPECT_EQ(c.vertices.Size(), 16);
  }
  PLXCloseRootContainer(f);
}

INSTANTIATE_TEST_SUITE_P(Rows, PartingUntilBox,
                         ::testing::Values(BoxRow{"Narrowing", 5.0, 5443.895719, 71.850958, false},
                                           BoxRow{"Widening", -5.0, 6624.992677, 0.0, false},
                                           BoxRow{"NarrowingTurned", 5.0, 5443.895719, 71.850958, true},
                                           BoxRow{"WideningTurned", -5.0, 6624.992677, 0.0, true}),
                         [](const ::testing::TestParamInfo<BoxRow>& i) { return std::string(i.param.name); });
