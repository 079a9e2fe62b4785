// Removal of ribbon topology (faces with their edges, shells, faces on the
// wrong side of edges), the best vertex on an edge, the cells around a
// vertex, and the plain record of a nuplet's tracks.
#include <gtest/gtest.h>

#include <memory>

#include "KROBody.h"
#include "KROCrvParam.h"
#include "KRODomain.h"
#include "KROEdge.h"
#include "KROEdgeCurve.h"
#include "KROFace.h"
#include "KROPLXJournalList.h"
#include "KROPLine.h"
#include "KROPoint.h"
#include "KROSurParam.h"
#include "KROSurface.h"
#include "KRORibTopoCleanUp.h"
#include "KROTopRibTopNuplet.h"
#include "KROTopTools.h"
#include "KROTopologicalOperator.h"
#include "KROTopologicalUtilities.h"
#include "KROVertex.h"
#include "KROVertexRadialIterator.h"
#include "RibbonTestSupport.h"

namespace {

using ribbon_test::Raised;

class RibbonCleanUp : public ribbon_test::WithFactory<::testing::Test> {};

// The edges listed stay; the others leave the face and, held by nothing
// else, the factory; so does the face.
TEST_F(RibbonCleanUp, CleanAndRemoveKeepsTheListedEdges) {
  kro_test::Solid plate = kro_test::BuildHoledSquare(f, 20, 10, 10, 2, 0);
  KROFace* face = plate.faces[0];
  plate.shell->RemoveCell(face);
  KROListPtrKROEdge keep;
  keep.Append(plate.edges[0]);
  keep.Append(plate.edges[4]);
  CleanAndRemove(plate.body, face, &keep, nullptr, nullptr, 0);
  EXPECT_FALSE(f->IsValidObject(face));
  for (size_t i = 0; i < plate.edges.size(); ++i)
    EXPECT_EQ(f->IsValidObject(plate.edges[i]), i == 0 || i == 4) << i;
}

// A shared edge only leaves the face removed.
TEST_F(RibbonCleanUp, CleanAndRemoveSparesEdgesOfOtherFaces) {
  kro_test::Solid box = ribbon_test::BoxB(f, 0);
  KROFace* face = box.faces[2];
  box.shell->RemoveCell(face);
  CleanAndRemove(box.body, face, nullptr, nullptr, nullptr, 0);
  EXPECT_FALSE(f->IsValidObject(face));
  for (KROEdge* e : box.edges) EXPECT_TRUE(f->IsValidObject(e));
  for (size_t i = 0; i < box.faces.size(); ++i) {
    if (i == 2) continue;
    EXPECT_EQ(box.faces[i]->Check(), 0) << i;
  }
}

TEST_F(RibbonCleanUp, CleanAndRemoveAShellReportsEachFace) {
  kro_test::Solid plate = kro_test::BuildHoledSquare(f, 20, 10, 10, 2, 0);
  KROPLXJournalList journal;
  CleanAndRemove(plate.body, plate.shell, &journal);
  EXPECT_FALSE(f->IsValidObject(plate.faces[0]));
  EXPECT_FALSE(f->IsValidObject(plate.shell));
  EXPECT_EQ(plate.body->GetNbDomains(), 0);
  EXPECT_EQ(journal.GetNbChildren(), 1);
}

// Orientation 0: every face along the edges goes; opposite verdicts on one
// face raise 0x20006 with nothing removed.
TEST_F(RibbonCleanUp, RemoveBadFacesBySide) {
  kro_test::Solid box = ribbon_test::BoxB(f, 0);
  // The edge from (0,0,0) to (0,0,30), between the faces x = 0 and y = 0.
  KROEdge* edge = nullptr;
  for (KROEdge* e : box.edges) {
    KROListPtrKROCell faces;
    KROTopTools::GetBnddFacesOnShell(e, box.shell, faces);
    if (faces.Locate(box.faces[1]) && faces.Locate(box.faces[2])) edge = e;
  }
  ASSERT_NE(edge, nullptr);
  KROListPtrKROEdge group, none;
  group.Append(edge);
  KROListPtrKROEdge* groups[2] = {&group, &group};
  const int16_t contradicting[2] = {1, -1};
  EXPECT_EQ(Raised([&] { RemoveBadFaces(box.body, box.shell, groups, contradicting, 2, nullptr, none, nullptr,
                                        nullptr, 0); }),
            0x20006);
  EXPECT_EQ(box.shell->GetNbCellUses(), 6);
  // One side: the face using the edge with side +1 goes, the other stays.
  int16_t plusSide = 2;
  edge->IsOnBorder(box.faces[1], &plusSide);
  KROFace* plusFace = plusSide == 1 ? box.faces[1] : box.faces[2];
  KROFace* minusFace = plusFace == box.faces[1] ? box.faces[2] : box.faces[1];
  const int16_t plus[1] = {1};
  KROPLXJournalList journal;
  EXPECT_EQ(RemoveBadFaces(box.body, box.shell, groups, plus, 1, &journal, none, nullptr, nullptr, 0), 1);
  EXPECT_FALSE(f->IsValidObject(plusFace));
  EXPECT_TRUE(f->IsValidObject(minusFace));
  EXPECT_TRUE(f->IsValidObject(edge));  // kept with its group
  EXPECT_EQ(box.shell->GetNbCellUses(), 5);
  // Orientation 0 through the shell's disconnection: the other face goes.
  KROListPtrKROEdge zero;
  zero.Append(edge);
  EXPECT_EQ(DisconnectionShell(box.shell, box.body, nullptr, 0, nullptr, nullptr, &zero, nullptr, 0, 0, nullptr), 1);
  EXPECT_FALSE(f->IsValidObject(minusFace));
  EXPECT_EQ(box.shell->GetNbCellUses(), 4);
}

// With a disconnecting operator, the faces reached from a bad face without
// crossing a disconnecting edge go too: on a shell never disconnected,
// every face.
TEST_F(RibbonCleanUp, RemoveBadFacesSpreadsThroughTheShell) {
  kro_test::Solid box = ribbon_test::BoxB(f, 0);
  KROListPtrKROEdge group, none;
  group.Append(box.edges[0]);
  KROListPtrKROEdge* groups[1] = {&group};
  const int16_t plus[1] = {1};
  KROTopologicalOperator op(f, nullptr, box.body);
  EXPECT_EQ(RemoveBadFaces(box.body, box.shell, groups, plus, 1, nullptr, none, &op, nullptr, 0), 6);
  EXPECT_EQ(box.shell->GetNbCellUses(), 0);
  for (KROFace* face : box.faces) EXPECT_FALSE(f->IsValidObject(face));
  EXPECT_TRUE(f->IsValidObject(box.edges[0]));  // kept with its group
}

// Of three vertices on the edge (0,0,0)-(10,0,0) at 2, 5 and 8, the one
// farthest towards each side stays; the others are destroyed. Bounds out
// of range take the whole list.
TEST_F(RibbonCleanUp, KeepOnlyBestVertexOnEdge) {
  for (int side : {-1, 1}) {
    kro_test::Solid box = ribbon_test::BoxB(f, 0);
    KROEdge* edge = nullptr;
    for (KROEdge* e : box.edges) {
      KROVertex *vs = nullptr, *ve = nullptr;
      e->GetVertices(&vs, &ve);
      const KROMathPoint a = vs->GetPoint()->GetMathPoint(), b = ve->GetPoint()->GetMathPoint();
      if (a.DistanceTo(b) > 9.99 && a.DistanceTo(b) < 10.01 && a.GetY() == 0 && a.GetZ() == 0) edge = e;
    }
    ASSERT_NE(edge, nullptr);
    KROTopologicalOperator op(f, nullptr, box.body);
    KROCrvParam a, b;
    ASSERT_TRUE(edge->GetVerticesParamsOnEdgeCurve(&a, &b));
    KROListPtrKROVertex vertices;
    for (double t : {0.5, 0.2, 0.8})
      vertices.Append(
          op.CreateVertexOnEdge(edge, KROCrvParam(a.GetParam() + t * (b.GetParam() - a.GetParam()), edge->GetCurve())));
    // Side -1: nearest the edge's start (t = 0.2), +1 nearest its end.
    const int expected = side == -1 ? 2 : 3;
    KROVertex* best = nullptr;
    int32_t index = 0;
    KeepOnlyBestVertexOnEdge(box.body, box.faces[0], edge, vertices, side, best, 0, 99, &index);
    EXPECT_EQ(index, expected) << side;
    EXPECT_EQ(best, vertices[expected]) << side;
    for (int i = 1; i <= 3; ++i) EXPECT_EQ(f->IsValidObject(vertices[i]), i == expected) << side << " " << i;
  }
}

// Around a corner of B: three edges and three faces, each face between the
// edge before it and the next one.
TEST_F(RibbonCleanUp, CellsAroundABoxCorner) {
  kro_test::Solid box = ribbon_test::BoxB(f);
  KROVertex* corner = box.vertices[0];
  KROListPtrKROCell edges, faces;
  SortBnddCells(corner, nullptr, nullptr, box.body, true, edges, faces);
  EXPECT_EQ(edges.Size(), 0);  // no start edge: edges are not listed
  EXPECT_EQ(faces.Size(), 0);  // no start face: nothing is active
  // From an edge and a face leaving the corner along it.
  std::unique_ptr<KROVertexRadialIterator> it(corner->CreateRadialIterator(box.body));
  KROEdge* e = static_cast<KROEdge*>(it->Next());
  KROFace* face = static_cast<KROFace*>(it->Next());
  ASSERT_TRUE(e && face);
  SortBnddCells(corner, e, face, box.body, true, edges, faces);
  ASSERT_EQ(edges.Size(), 3);
  ASSERT_EQ(faces.Size(), 3);
  EXPECT_EQ(edges[1], e);
  EXPECT_EQ(faces[1], face);
  for (int i = 1; i <= 3; ++i) {
    EXPECT_TRUE(edges[i]->IsOnBorder(faces[i])) << i;
    EXPECT_TRUE(edges[i % 3 + 1]->IsOnBorder(faces[i])) << i;
    EXPECT_TRUE(corner->IsOnBorder(edges[i])) << i;
  }
}

// Two cutting edges crossing inside a plate: the first is split where the
// second crosses it, both pieces inside; their types against the side
// given: 1 for the other side, 2 for the same one.
TEST_F(RibbonCleanUp, SplitWithCuttingEdges) {
  for (int16_t o : {1, -1}) {
    kro_test::Solid plate = kro_test::BuildHoledSquare(f, 20, 15, 15, 2, 0);
    KROFace* face = plate.faces[0];
    KROSurface* plane = face->GetSurface();
    auto line = [&](double u0, double v0, double u1, double v1) {
      KROPLine* pl = f->CreatePLine(KROSurParam(u0, v0), KROSurParam(u1, v1), plane);
      KROEdge* e = plate.body->CreateEdge();
      kro_test::BindEdge(e, kro_test::MakeEdgeGeometry(f, {pl}), kro_test::NewVertex(f, plate.body),
                         kro_test::NewVertex(f, plate.body));
      return e;
    };
    KROEdge* e1 = line(2, 5, 10, 5);
    KROEdge* e2 = line(4, 2, 4, 9);
    KROEdge** pieces = nullptr;
    int* types = nullptr;
    int count = 0;
    SplitWithCuttingEdges(plate.body, face, e1, o, e2, pieces, types, count);
    std::unique_ptr<KROEdge*[]> ownPieces(pieces);
    std::unique_ptr<int[]> ownTypes(types);
    ASSERT_EQ(count, 2) << o;
    ASSERT_NE(types, nullptr);
    KROVertex *a0 = nullptr, *a1 = nullptr, *b0 = nullptr, *b1 = nullptr;
    pieces[0]->GetVertices(&a0, &a1);
    pieces[1]->GetVertices(&b0, &b1);
    EXPECT_EQ(a1, b0);
    EXPECT_LE(a1->GetPoint()->GetMathPoint().DistanceTo(KROMathPoint(4, 5, 0)), f->GetResolution(0));
    for (int i = 0; i < 2; ++i) EXPECT_EQ(types[i], o == 1 ? 1 : 2) << o << " " << i;
  }
}

// ---------------------------------------------------------------- plain record

TEST_F(RibbonCleanUp, TopNupletRecord) {
  KROTopRibTopNuplet rec(3);
  EXPECT_EQ(rec.GetNumberOfTracks(), 3);
  EXPECT_EQ(rec.GetOrientation(), 1);
  for (int i = 0; i <= 4; ++i) EXPECT_EQ(rec.GetTrack(i), nullptr) << i;
  EXPECT_EQ(rec.GetStartVertex(2), nullptr);
  kro_test::Solid box = ribbon_test::BoxB(f, 0);
  KROEdge* e = box.edges[0];
  KROVertex *vs = nullptr, *ve = nullptr;
  e->GetVertices(&vs, &ve);
  rec.AddTrack(e, 2);
  EXPECT_EQ(rec.GetStartVertex(2), vs);
  EXPECT_EQ(rec.GetEndVertex(2), ve);
  rec.SetOrientation(-1);
  EXPECT_EQ(rec.GetStartVertex(2), ve);
  EXPECT_EQ(rec.GetEndVertex(2), vs);
  EXPECT_EQ(rec.IsTrackToSplit(-1, 2), nullptr);
  rec.AddStartVertex(box.vertices[5], 2);
  EXPECT_EQ(rec.GetStartVertex(2), box.vertices[5]);
  EXPECT_EQ(rec.IsTrackToSplit(-1, 2), box.vertices[5]);
  EXPECT_EQ(rec.ChangeEndVertex(box.vertices[6], 2, 1), nullptr);
  EXPECT_EQ(rec.ChangeEndVertex(box.vertices[7], 2, 1), box.vertices[6]);
  EXPECT_EQ(rec.ChangeEndVertex(nullptr, 2, -1), box.vertices[5]);
  // A vertex track is its own bounds.
  rec.AddTrack(vs, 3);
  EXPECT_EQ(rec.GetStartVertex(3), vs);
  // A wrong expected cell changes nothing.
  EXPECT_EQ(rec.ChangeTrack(box.edges[1], 2, box.edges[2]), nullptr);
  EXPECT_EQ(rec.GetTrack(2), e);
  EXPECT_EQ(rec.ChangeTrack(box.edges[1], 2, e), e);
  EXPECT_EQ(rec.GetTrack(2), box.edges[1]);
  KROTopRibTopNuplet copy(rec);
  EXPECT_EQ(copy.GetTrack(2), box.edges[1]);
  EXPECT_EQ(copy.GetOrientation(), -1);
}

// Clear destroys an edge held twice once, and keeps the record's size.
TEST_F(RibbonCleanUp, TopNupletClear) {
  for (int n : {2, 3}) {
    KROBody* body = f->CreateBody();
    KRODomain* wire = body->CreateWire();
    body->AddDomain(wire);
    kro_test::Solid box = ribbon_test::BoxB(f, 0);
    KROTopologicalOperator op(f, nullptr, body);
    KROCrvParam a, b;
    ASSERT_TRUE(box.edges[0]->GetVerticesParamsOnEdgeCurve(&a, &b));
    KROEdgeCurve* curve = box.edges[0]->GetCurve();
    const KROCrvParam mid(0.5 * (a.GetParam() + b.GetParam()), curve);
    KROVertex* v = op.CreateVertexOnEdge(box.edges[0], mid);
    // A free edge of its own to destroy, from the edge's start to v.
    KROEdge* track = body->CreateEdge();
    int16_t o = 1;
    track->SetCurve(box.edges[0]->GetCurve(&o), o);
    KROVertex* startVertex = nullptr;
    KROVertex* endVertex = v;
    CreateBorder(body, track, KROCrvParam(a.GetParam(), curve), mid, nullptr, startVertex, endVertex, nullptr);
    KROTopRibTopNuplet rec(n);
    rec.AddTrack(track, 1);
    rec.AddTrack(track, 2);
    if (n == 3) rec.AddTrack(v, 3);
    rec.AddEndVertex(v, 1);
    rec.Clear(body);
    EXPECT_FALSE(f->IsValidObject(track)) << n;
    EXPECT_EQ(rec.GetNumberOfTracks(), n);
    for (int i = 1; i <= n; ++i) EXPECT_EQ(rec.GetTrack(i), nullptr) << n << " " << i;
    EXPECT_EQ(rec.IsTrackToSplit(1, 1), v);
  }
}

}  // namespace
