// Subsets of cell reps laid by hand on plane surface reps: their filling
// by filters, boundaries, topological closing and connected manifold
// components, for face reps (bounded by edge reps, whose incident cells
// are the face reps on the sides of their p-curve reps) and edge reps.
#include <gtest/gtest.h>

#include <cstdlib>
#include <set>
#include <string>
#include <vector>

#include "KROhkEdgeRep.h"
#include "KROhkFaceRep.h"
#include "KROhkLoopRep.h"
#include "KROhkSubset.h"
#include "KROhkTestFaceReps.h"
#include "KROhkUtilRun.h"

using kro_fixtures::CatchError;
using kro_fixtures::CaughtError;
using kro_fixtures::PlaneReps;

namespace {

template <class F>
int Site(F call) {
  kro_fixtures::CapturedStreams quiet;
  const CaughtError e = CatchError(call);
  quiet.End();
  if (!e.raised) return -1;
  EXPECT_EQ(e.className, "KROTopOpIntError");
  EXPECT_EQ(e.number, 13);
  const size_t at = quiet.out.find("BFTIER ");
  return at == std::string::npos ? 0 : std::atoi(quiet.out.c_str() + at + 7);
}

std::set<KROhkCellRep*> CellsOf(const KROhkSubset* s) {
  std::set<KROhkCellRep*> cells;
  for (int32_t i = 0; i < s->GetNbCellReps(); ++i) cells.insert(s->GetCellRep(i));
  return cells;
}

// Three triangles around one edge rep E (u to v) that carries two p-curve
// reps: A and B on the two sides of the first, F on the left of the
// second. With `joined`, A and B also share the edge rep from x to u, and
// B and F the one from x to v; otherwise every other edge rep bounds one
// face rep.
struct Book {
  PlaneReps run;
  KROhkFaceRep* a;
  KROhkFaceRep* b;
  KROhkFaceRep* f;
  KROhkEdgeRep* spine;
  explicit Book(bool joined) {
    KROhkVertexRep* u = run.VRep();
    KROhkVertexRep* v = run.VRep();
    KROhkVertexRep* x = run.VRep();
    const KROSurParam pu(0, 0), pv(0, 1), px(-1, 0.5), py(1, 0.5), pz(2, 0.5);
    KROhkPCurveRep* p1 = run.Edge(u, v, pu, pv);
    spine = p1->GetOwningERep();
    KROhkPCurveRep* p2 =
        new KROhkPCurveRep(&run.context, nullptr, p1->GetPCurve(), 2, 2, nullptr, nullptr, 0, nullptr, 0, 0, 0);
    spine->AttachPCRep(p2, 1);
    KROhkPCurveRep* vx = run.Edge(v, x, pv, px);
    KROhkPCurveRep* xu = run.Edge(x, u, px, pu);
    a = Face({{p1, 1}, {vx, 1}, {xu, 1}});
    KROhkVertexRep* y = joined ? x : run.VRep();
    KROhkPCurveRep* uy = joined ? xu : run.Edge(u, y, pu, py);
    KROhkPCurveRep* yv = run.Edge(y, v, joined ? px : py, pv);
    b = Face({{p1, -1}, {uy, joined ? -1 : 1}, {yv, 1}});
    KROhkVertexRep* z = joined ? x : run.VRep();
    KROhkPCurveRep* vz = joined ? yv : run.Edge(v, z, pv, pz);
    KROhkPCurveRep* zu = run.Edge(z, u, joined ? px : pz, pu);
    f = Face({{p2, 1}, {vz, joined ? -1 : 1}, {zu, 1}});
  }
  KROhkFaceRep* Face(const std::vector<std::pair<KROhkPCurveRep*, int16_t>>& sides) {
    KROhkLoopRep* loop = new KROhkLoopRep(&run.context);
    for (const auto& [p, o] : sides) loop->Append(p, o, 0, 0);
    EXPECT_EQ(loop->IsClosed(), 1);
    KROhkFaceRep* face = new KROhkFaceRep(&run.context, run.plane, 1);
    face->AddLoop(loop);
    return face;
  }
};

// The edge rep's incident cells are the face reps beside its p-curve reps,
// each with its side; the filters choose face reps by trust level and by
// membership of a subset.
TEST(Subsets, FaceRepsFilledByFiltersAroundAnEdgeRep) {
  Book book(false);
  std::vector<KROhkFaceRep*> reps;
  std::vector<int16_t> sides;
  EXPECT_EQ(book.spine->GetFaceReps(nullptr, nullptr, &reps, &sides, 0), 3);
  EXPECT_EQ(reps, (std::vector<KROhkFaceRep*>{book.f, book.a, book.b}));
  EXPECT_EQ(sides, (std::vector<int16_t>{1, 1, -1}));
  EXPECT_EQ(book.spine->GetNbIncidentCells(), 3);
  KROhkCellRepIter* iter = nullptr;
  int16_t o = 0;
  std::vector<KROhkCellRep*> walked;
  while (KROhkCellRep* c = book.spine->NextIncidentCell(iter, &o)) walked.push_back(c);
  EXPECT_EQ(iter, nullptr);
  EXPECT_EQ(walked.size(), 3u);
  EXPECT_EQ(book.spine->CanMergeFaces(), 1);  // no input edge

  book.b->SetTrustLevel(4);
  KROhkSubset2D* trusted = new KROhkSubset2D(&book.run.context);
  int32_t four = 4;
  trusted->Initialize(KROhkUtilRun::TrustLevelFilter, &four);
  EXPECT_EQ(CellsOf(trusted), (std::set<KROhkCellRep*>{book.b}));
  KROhkSubset2D* all = new KROhkSubset2D(&book.run.context);
  all->Initialize(nullptr, nullptr);
  EXPECT_EQ(all->GetNbCellReps(), 3);
  EXPECT_EQ(all->GetCellRep(0), book.f);  // newest first
  KROhkSubset2D* members = new KROhkSubset2D(&book.run.context);
  members->Initialize(KROhkUtilRun::SubsetMemberFilter, trusted);
  EXPECT_TRUE(members->IsSameAs(trusted));
  EXPECT_FALSE(members->IsSameAs(all));
  EXPECT_EQ(Site([&] { all->GetCellRep(-1); }), 11915);
  EXPECT_EQ(Site([&] { all->GetCellRep(3); }), 11915);
  EXPECT_EQ(all->AddCellRep(book.a), 0);
  EXPECT_EQ(all->RemoveCellRep(book.a), 1);
  EXPECT_EQ(all->RemoveCellRep(book.a), 0);
  EXPECT_EQ(all->AddCellReps(trusted), 0);  // b was there
}

// Three face reps around one edge rep, otherwise apart, are three
// components; joined elsewhere, one component meets the edge rep three
// times and the decomposition is refused. Either way the boundary is
// every edge rep bounding one face rep.
TEST(Subsets, ThreeFaceRepsAroundOneEdgeRep) {
  for (bool joined : {false, true}) {
    SCOPED_TRACE(joined);
    Book book(joined);
    KROhkSubset2D* all = new KROhkSubset2D(&book.run.context);
    all->Initialize(nullptr, nullptr);
    ASSERT_EQ(all->GetNbCellReps(), 3);
    KROhkSubset* boundary = all->GetSubsetBoundingCells();
    EXPECT_EQ(boundary->GetDim(), 1);
    EXPECT_EQ(boundary->GetNbCellReps(), joined ? 2 : 6);
    EXPECT_FALSE(boundary->Contains(book.spine));
    EXPECT_EQ(all->GetSubsetBoundingCells(), boundary);  // cached
    std::vector<KROhkSubset*> parts;
    if (joined) {
      EXPECT_EQ(Site([&] { all->GetCxManifold(parts); }), 11907);
      // The marks went back.
      for (int i = 1; i <= 2; ++i) EXPECT_EQ(book.run.context.GetChain(KROhkContext::ERep)->IsMarkReserved(i), 0);
      continue;
    }
    ASSERT_EQ(all->GetCxManifold(parts), 3);
    for (KROhkSubset* p : parts) EXPECT_EQ(p->GetNbCellReps(), 1);
    // Two of them, sharing nothing but the edge rep with the third, still
    // two.
    KROhkSubset2D* two = new KROhkSubset2D(&book.run.context);
    two->AddCellRep(book.a);
    two->AddCellRep(book.b);
    EXPECT_EQ(two->GetCxManifold(parts), 1);
    EXPECT_EQ(parts.front(), two);
  }
}

// A face rep alone is its own single component (no mark taken); with its
// neighbour across one edge rep the two are one component. The closing
// of a face rep adds the neighbour beyond an edge rep of one candidate,
// and nothing beyond an edge rep of two.
TEST(Subsets, ComponentsAndClosingOfFaceReps) {
  Book book(true);
  KROhkSubset2D* one = new KROhkSubset2D(&book.run.context);
  one->AddCellRep(book.a);
  std::vector<KROhkSubset*> parts;
  EXPECT_EQ(one->GetCxManifold(parts), 1);
  EXPECT_EQ(parts.front(), one);
  EXPECT_EQ(Site([&] { one->GetSubsetBoundingCells(); }), -1);
  EXPECT_EQ(one->GetSubsetBoundingCells()->GetNbCellReps(), 3);
  // Across the edge rep from x to u only b: it joins; then across the one
  // from x to v only f; the spine has two candidates and adds nothing.
  EXPECT_EQ(one->AddClosingCells(nullptr, nullptr), 1);
  EXPECT_EQ(CellsOf(one), (std::set<KROhkCellRep*>{book.a, book.b, book.f}));
  EXPECT_EQ(one->AddClosingCells(nullptr, nullptr), 0);

  Book apart(false);
  KROhkSubset2D* alone = new KROhkSubset2D(&apart.run.context);
  alone->AddCellRep(apart.a);
  EXPECT_EQ(alone->AddClosingCells(nullptr, nullptr), 0);  // the spine has two candidates
  EXPECT_EQ(alone->GetNbCellReps(), 1);
  KROhkSubset2D* empty = new KROhkSubset2D(&apart.run.context);
  EXPECT_EQ(Site([&] { empty->AddClosingCells(nullptr, nullptr); }), 11914);
  EXPECT_EQ(Site([&] { empty->GetCxManifold(parts); }), 11901);
  EXPECT_EQ(Site([&] { empty->GetSubsetBoundingCells(); }), 11910);
}

// Edge reps: an open chain's boundary is its two free ends; a closed
// square has none and is one component; two squares sharing one vertex
// rep are two. Subsets on a surface rep take only the edge reps laid on
// it, and so do the subsets they make.
TEST(Subsets, EdgeRepsAndTheirSurfaceRep) {
  PlaneReps run;
  const std::vector<KROhkPCurveRep*> square = run.Polygon({{0, 0}, {1, 0}, {1, 1}, {0, 1}});
  KROhkGEdge* g = nullptr;
  int16_t o = 0;
  KROhkVertexRep* corner = square[0]->GetEndVRep(0, g, o);
  KROhkVertexRep* w[3] = {run.VRep(), run.VRep(), run.VRep()};
  const KROSurParam q[4] = {KROSurParam(0, 0), KROSurParam(-1, 0), KROSurParam(-1, -1), KROSurParam(0, -1)};
  std::vector<KROhkPCurveRep*> other = {run.Edge(corner, w[0], q[0], q[1]), run.Edge(w[0], w[1], q[1], q[2]),
                                        run.Edge(w[1], w[2], q[2], q[3]), run.Edge(w[2], corner, q[3], q[0])};
  KROhkSubset1D* chain = new KROhkSubset1D(&run.context, run.context.GetChain(KROhkContext::ERep));
  for (int i = 0; i < 3; ++i) chain->AddCellRep(square[static_cast<size_t>(i)]->GetOwningERep());
  KROhkSubset* ends = chain->GetSubsetBoundingCells();
  EXPECT_EQ(ends->GetDim(), 0);
  EXPECT_EQ(CellsOf(ends), (std::set<KROhkCellRep*>{corner, square[3]->GetEndVRep(0, g, o)}));
  chain->AddCellRep(square[3]->GetOwningERep());
  EXPECT_EQ(chain->GetSubsetBoundingCells()->GetNbCellReps(), 0);
  std::vector<KROhkSubset*> parts;
  EXPECT_EQ(chain->GetCxManifold(parts), 1);
  for (KROhkPCurveRep* p : other) chain->AddCellRep(p->GetOwningERep());
  ASSERT_EQ(chain->GetCxManifold(parts), 2);
  EXPECT_EQ(parts[0]->GetNbCellReps(), 4);
  EXPECT_EQ(parts[1]->GetNbCellReps(), 4);
  EXPECT_TRUE(parts[0]->Contains(square[0]->GetOwningERep()));

  for (KROhkPCurveRep* p : square) run.surfRep->AppendEdgeAndPCRep(p->GetOwningERep(), p);
  KROhkSubset1DOnSRep* laid = new KROhkSubset1DOnSRep(&run.context, run.surfRep);
  laid->Initialize(nullptr, nullptr);
  EXPECT_EQ(laid->GetNbCellReps(), 4);
  EXPECT_EQ(laid->GetCellRep(0), square[0]->GetOwningERep());  // the surface rep's order
  KROhkSubset* made = laid->CreateSubset(&run.context, 1);
  EXPECT_EQ(static_cast<KROhkSubset1DOnSRep*>(made)->GetSharedSRep(), run.surfRep);
  EXPECT_EQ(made->IsCandidate(square[1]->GetOwningERep()), 1);
  EXPECT_EQ(made->IsCandidate(other[1]->GetOwningERep()), 0);
  ASSERT_EQ(laid->GetCxManifold(parts), 1);
  EXPECT_EQ(Site([&] { chain->CreateSubset(&run.context, 3); }), 11917);
  KROhkSubset0D* points = new KROhkSubset0D(&run.context);
  EXPECT_EQ(Site([&] { points->GetBoundingCellChain(); }), 12001);
}

}  // namespace
