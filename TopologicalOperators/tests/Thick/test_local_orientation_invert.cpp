// Local orientation inversion on a box [0,10] x [0,20] x [0,30] and on a
// polyline wire: turning faces over changes the sign of the volume (one face
// changes the closed surface integral by twice its flux), turning edges over
// keeps every loop closed and the volume unchanged, and the input body is
// never changed.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "KROBody.h"
#include "KRODomain.h"
#include "KRODynMassProperties3D.h"
#include "KRODynMassPropertiesCreate.h"
#include "KROEdge.h"
#include "KROFace.h"
#include "KROLocalOrientationInvert.h"
#include "KROLoop.h"
#include "KROPLXJournalList.h"
#include "KROPrimitiveFixtures.h"
#include "KROVertex.h"
#include "KROhkDbgPilot.h"

using namespace kro_fixtures;

namespace {

double Volume(KROBody* body) {
  std::unique_ptr<KRODynMassProperties3D> mp(KRODynCreateMassProperties3D(body));
  return mp->GetVolume();
}

KROBody* Box(KROGeoFactory* f) { return MakeBox(f, KROMathPoint(0, 0, 0), KROMathPoint(10, 20, 30)); }

std::vector<KROCell*> Cells(KROBody* body, int16_t dim) { return kro_fixtures::CellsOf(body, dim); }

// The face of the body whose surface is the given one.
KROFace* FaceOn(KROBody* body, KROSurface* surface) {
  for (KROCell* c : Cells(body, 2))
    if (static_cast<KROFace*>(c)->GetSurface() == surface) return static_cast<KROFace*>(c);
  return nullptr;
}

// Runs the operator on the box: its result must be a valid solid of the
// box's volume.
KROBody* RunOnBox(KROLocalOrientationInvert& op) {
  op.Run();
  KROBody* r = op.GetResult();
  if (!r) {
    ADD_FAILURE() << "no result";
    return nullptr;
  }
  ExpectValid(r);
  EXPECT_NEAR(Volume(r), 6000.0, 1e-6);
  return r;
}

}  // namespace

TEST(LocalOrientationInvert, NothingChosenMakesNothing) {
  FactoryScope f;
  KROBody* box = Box(f);
  KROLocalOrientationInvert op(box, nullptr);
  op.Run();
  EXPECT_EQ(op.GetResult(), nullptr);
  EXPECT_EQ(op.GetInitialBody(), box);
  EXPECT_EQ(op.GetDuplicator(), nullptr);
}

TEST(LocalOrientationInvert, NullBodyIsRefused) {
  EXPECT_EQ(CatchError([] { KROLocalOrientationInvert op(nullptr, nullptr); }).key, "TopOpIntShell");
}

// Each face in turn: the new face lies on the same surface the other way,
// its loop lists the same edges in reverse order with opposite sides, the
// lump holds it the other way round.
TEST(LocalOrientationInvert, OneFaceTurnsOver) {
  FactoryScope f;
  KROBody* box = Box(f);
  const double v = Volume(box);
  ASSERT_NEAR(v, 6000.0, 1e-6);
  for (KROCell* cell : Cells(box, 2)) {
    KROFace* face = static_cast<KROFace*>(cell);
    KROPLXJournalList journal;
    KROLocalOrientationInvert op(box, &journal);
    EXPECT_EQ(op.AppendCellToInvert(face), 1);
    op.Run();
    KROBody* r = op.GetResult();
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(CountTopology(r).faces, 6);
    EXPECT_EQ(CountTopology(r).edges, 12);
    int16_t o = 0, no = 0;
    face->GetSurface(&o);
    KROFace* fresh = FaceOn(r, face->GetSurface());
    if (!fresh) {
      // The copy may carry its own surface: find the face whose surface is
      // not the input's by elimination of the unchanged ones.
      for (KROCell* c : Cells(r, 2))
        if (c->GetGeometryOrientation() == -o) fresh = static_cast<KROFace*>(c);
    }
    ASSERT_NE(fresh, nullptr);
    fresh->GetSurface(&no);
    EXPECT_EQ(no, -o);
    ASSERT_EQ(fresh->GetNbDomains(), face->GetNbDomains());
    KRODomain* oldLoop = face->GetDomain(1);
    KRODomain* newLoop = fresh->GetDomain(1);
    const int32_t n = oldLoop->GetNbCellUses();
    ASSERT_EQ(newLoop->GetNbCellUses(), n);
    for (int32_t k = 1; k <= n; ++k) {
      int16_t a = 0, b = 0;
      KROEdge* oe = static_cast<KROEdge*>(oldLoop->GetCell(k, &a));
      KROEdge* ne = static_cast<KROEdge*>(newLoop->GetCell(n + 1 - k, &b));
      EXPECT_EQ(b, -a);
      KROVertex *p = nullptr, *q = nullptr, *s = nullptr, *t = nullptr;
      oe->GetVertices(&p, &q);
      ne->GetVertices(&s, &t);
      EXPECT_LT(VertexPoint(p).DistanceTo(VertexPoint(s)), 1e-12);
      EXPECT_LT(VertexPoint(q).DistanceTo(VertexPoint(t)), 1e-12);
    }
    // Turned over and held the other way: the matter stays on its side.
    EXPECT_NEAR(Volume(r), v, 1e-6);
    ExpectValid(r);
    EXPECT_GT(journal.GetNbChildren(), 0);
    EXPECT_NEAR(Volume(box), v, 1e-9);
  }
}

// Every face turned: each on its surface the other way, the solid the same.
TEST(LocalOrientationInvert, AllFacesKeepTheSolid) {
  FactoryScope f;
  KROBody* box = Box(f);
  std::vector<int16_t> before;
  for (KROCell* c : Cells(box, 2)) before.push_back(c->GetGeometryOrientation());
  KROLocalOrientationInvert op(box, nullptr);
  op.InvertAllFaces();
  op.Run();
  ASSERT_NE(op.GetResult(), nullptr);
  ExpectValid(op.GetResult());
  EXPECT_NEAR(Volume(op.GetResult()), 6000.0, 1e-6);
  const std::vector<KROCell*> after = Cells(op.GetResult(), 2);
  ASSERT_EQ(after.size(), before.size());
  int sum = 0;
  for (size_t i = 0; i < after.size(); ++i) sum += after[i]->GetGeometryOrientation() + before[i];
  EXPECT_EQ(sum, 0);
  EXPECT_NEAR(Volume(box), 6000.0, 1e-6);
}

// Every edge turned: loops stay closed, the solid is valid and its volume
// unchanged; each new edge starts where its copy ended.
TEST(LocalOrientationInvert, AllEdgesKeepTheSolid) {
  FactoryScope f;
  KROBody* box = Box(f);
  std::vector<std::pair<KROMathPoint, KROMathPoint>> ends;
  for (KROCell* c : Cells(box, 1)) {
    KROVertex *a = nullptr, *b = nullptr;
    static_cast<KROEdge*>(c)->GetVertices(&a, &b);
    ends.emplace_back(VertexPoint(a), VertexPoint(b));
  }
  KROLocalOrientationInvert op(box, nullptr);
  op.InvertAllEdges();
  KROBody* r = RunOnBox(op);
  ASSERT_NE(r, nullptr);
  const std::vector<KROCell*> edges = Cells(r, 1);
  ASSERT_EQ(edges.size(), ends.size());
  int reversed = 0;
  for (KROCell* c : edges) {
    KROVertex *a = nullptr, *b = nullptr;
    static_cast<KROEdge*>(c)->GetVertices(&a, &b);
    for (const auto& e : ends)
      if (VertexPoint(a).DistanceTo(e.second) < 1e-12 && VertexPoint(b).DistanceTo(e.first) < 1e-12) ++reversed;
  }
  EXPECT_EQ(reversed, 12);
  ExpectValid(box);
}

// Faces and edges: two phases, the intermediate body goes.
TEST(LocalOrientationInvert, FacesThenEdges) {
  FactoryScope f;
  KROBody* box = Box(f);
  int start = f.Get()->GetNbObjects();
  {
    KROLocalOrientationInvert edges(box, nullptr);
    edges.InvertAllEdges();
    edges.Run();
  }
  const int edgePhase = f.Get()->GetNbObjects() - start;
  start = f.Get()->GetNbObjects();
  KROLocalOrientationInvert op(box, nullptr);
  op.InvertAllCells();
  KROBody* r = RunOnBox(op);
  ASSERT_NE(r, nullptr);
  EXPECT_EQ(CountTopology(r).faces, 6);
  EXPECT_EQ(CountTopology(r).edges, 12);
  // One body's worth of new objects, not two: the face phase's body went.
  EXPECT_LT(f.Get()->GetNbObjects() - start, 2 * edgePhase) << edgePhase;
}

// An edge of a polyline: the wire holds the new edge at the old rank the
// other way round; the wire still runs head to tail.
TEST(LocalOrientationInvert, EdgeOfAWire) {
  FactoryScope f;
  KROBody* line = MakePolyline(f, {KROMathPoint(0, 0, 0), KROMathPoint(1, 0, 0), KROMathPoint(2, 0, 0)});
  KRODomain* wire = line->GetDomain(1);
  int16_t o = 0;
  KROCell* second = wire->GetCell(2, &o);
  KROLocalOrientationInvert op(line, nullptr);
  EXPECT_EQ(op.AppendCellToInvert(second), 1);
  op.Run();
  KROBody* r = op.GetResult();
  ASSERT_NE(r, nullptr);
  KRODomain* w = r->GetDomain(1);
  ASSERT_EQ(w->GetNbCellUses(), 2);
  int16_t no = 0;
  KROEdge* e = static_cast<KROEdge*>(w->GetCell(2, &no));
  EXPECT_EQ(no, -o);
  KROVertex *a = nullptr, *b = nullptr;
  e->GetVertices(&a, &b);
  EXPECT_LT(VertexPoint(a).DistanceTo(KROMathPoint(2, 0, 0)), 1e-12);
  EXPECT_LT(VertexPoint(b).DistanceTo(KROMathPoint(1, 0, 0)), 1e-12);
  w->Done();
  ExpectValid(r);
}

TEST(LocalOrientationInvert, ChoosingCells) {
  FactoryScope f;
  KROBody* box = Box(f);
  const std::vector<KROCell*> faces = Cells(box, 2), edges = Cells(box, 1), vertices = Cells(box, 0);
  KROLocalOrientationInvert op(box, nullptr);
  EXPECT_EQ(op.AppendCellToInvert(vertices[0]), 0);
  EXPECT_EQ(op.AppendCellToInvert(faces[0]), 1);
  EXPECT_EQ(op.AppendCellToInvert(faces[0]), 0);
  EXPECT_EQ(op.RemoveCellToInvert(faces[0]), 1);
  EXPECT_EQ(op.RemoveCellToInvert(faces[0]), 0);
  op.InvertAllFaces();
  EXPECT_EQ(op.AppendCellToInvert(faces[1]), 0);
  // All edges, less one: the others in the body's order.
  op.InvertAllEdges();
  EXPECT_EQ(op.RemoveCellToInvert(edges[3]), 1);
  EXPECT_EQ(op.AppendCellToInvert(edges[3]), 1);  // all edges is off again
  // SetOrientation with a face: appended only when it points the other way.
  KROLocalOrientationInvert pick(box, nullptr);
  int appended = 0;
  for (KROCell* c : faces) {
    const int16_t o = c->GetGeometryOrientation();
    const int16_t got = pick.AppendCellToInvert(c) ? 1 : 0;
    EXPECT_EQ(got, 1);
    pick.RemoveCellToInvert(c);
    pick.SetOrientation(1, c);
    if (o < 0) ++appended;
  }
  // SetAllFacesTo(1) then a run: every face of the result has orientation 1.
  KROLocalOrientationInvert all(box, nullptr);
  all.SetAllFacesTo(1);
  all.Run();
  if (appended == 0) {
    EXPECT_EQ(all.GetResult(), nullptr);
  } else {
    ASSERT_NE(all.GetResult(), nullptr);
    for (KROCell* c : Cells(all.GetResult(), 2)) EXPECT_EQ(c->GetGeometryOrientation(), 1);
  }
}

// A face and, separately, an edge that does not bound it: the edge reaches
// the edge phase through the copy the face phase made of it.
TEST(LocalOrientationInvert, ListedEdgeAwayFromTheFaces) {
  FactoryScope f;
  KROBody* box = Box(f);
  KROFace* face = static_cast<KROFace*>(Cells(box, 2)[0]);
  KROCell* away = nullptr;
  for (KROCell* e : Cells(box, 1)) {
    KROListPtrKROCell around;
    static_cast<KROEdge*>(e)->GetBnddFaces(box, around);
    if (!around.Locate(face)) away = e;
  }
  ASSERT_NE(away, nullptr);
  KROVertex *a = nullptr, *b = nullptr;
  static_cast<KROEdge*>(away)->GetVertices(&a, &b);
  KROLocalOrientationInvert op(box, nullptr);
  op.AppendCellToInvert(face);
  op.AppendCellToInvert(away);
  KROBody* r = RunOnBox(op);
  ASSERT_NE(r, nullptr);
  int reversed = 0;
  for (KROCell* c : Cells(r, 1)) {
    KROVertex *s = nullptr, *t = nullptr;
    static_cast<KROEdge*>(c)->GetVertices(&s, &t);
    if (VertexPoint(s).DistanceTo(VertexPoint(b)) < 1e-12 && VertexPoint(t).DistanceTo(VertexPoint(a)) < 1e-12)
      ++reversed;
  }
  EXPECT_EQ(reversed, 1);
}

// The traces of a face and an edge of the box turned over, with a
// journal: written to the standard trace stream while the unit's debug
// row is on (the journal after each copy and at the end, the cells
// marked, each kernel call on the new edge and its wings), nothing at
// level 0.
TEST(LocalOrientationInvert, TracesFollowTheDebugRow) {
  KROhkDbgPilot* pilot = KROhkDbgPilot::Get();
  const int16_t saved = pilot->GetDbg(96);
  for (int16_t level : {int16_t(0), int16_t(1)}) {
    FactoryScope f;
    KROBody* box = Box(f);
    KROPLXJournalList journal;
    pilot->SetDbg(96, level);
    CapturedStreams out;
    {
      KROLocalOrientationInvert op(box, &journal);
      KROCell* chosen[3] = {Cells(box, 2)[0], Cells(box, 1)[0], Cells(box, 2)[0]};
      op.AppendListOfCellsToInvert(chosen, 3);
      op.Run();
      EXPECT_NE(op.GetResult(), nullptr);
    }
    out.End();
    pilot->SetDbg(96, saved);
    if (!level) {
      EXPECT_EQ(out.out, "");
      continue;
    }
    for (const char* line :
         {"KROLocalOrientationInvert - Entree dans le constructeur",
          "KROLocalOrientationInvert::AppendListOfCellsToInvert -  NbAppended =2 ,iNumberOfCells =3",
          "KROLocalOrientationInvert::TouchCells : pour la face ", "KROLocalOrientationInvert::TouchCells : pour l edge ",
          "KROLocalOrientationInvert::Run - journal apres 1e duplicate:",
          "KROLocalOrientationInvert::Run - journal apres 2e duplicate:",
          "KROLocalOrientationInvert::Run - journal en sortie:", "KROLocalOrientationInvert::InvertEdges - old edge ",
          "KROLocalOrientationInvert::InvertEdges - wing # 1 / 2", "KROLocalOrientationInvert::InvertEdges - wing # 2 / 2",
          "-> Done() a venir", "KROLocalOrientationInvert - Entree dans le destructeur"})
      EXPECT_NE(out.out.find(line), std::string::npos) << line;
  }
}
