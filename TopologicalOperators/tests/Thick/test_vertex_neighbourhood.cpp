// Radial iterator around vertices and the ordered cells iterator, on boxes.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <set>
#include <string>

#include "KROBody.h"
#include "KROCubeFixture.h"
#include "KRODomain.h"
#include "KROEdge.h"
#include "KROFace.h"
#include "KROOrderedCellsIter.h"
#include "KROPLXOutput.h"
#include "KROPrimitiveFixtures.h"
#include "KRORadialIterator.h"
#include "KROShell.h"
#include "KROSolidFixtures.h"
#include "KROVertex.h"
#include "KROhkDbgPilot.h"
#include "KROhkUtil.h"

namespace {
using namespace kro_fixtures;

// Every face of the fan is bounded by the edge before it and the edge after it.
void ExpectConsistentFan(KRORadialIterator& it) {
  for (int32_t p = 2; p <= it.GetNCells(); p += 2) {
    KROCell* face = it.GetCell(p);
    KROCell* before = it.GetCell(p - 1);
    KROCell* after = p + 1 <= it.GetNCells() ? it.GetCell(p + 1) : it.GetCell(1);
    EXPECT_TRUE(before->IsOnBorder(face)) << p;
    EXPECT_TRUE(after->IsOnBorder(face)) << p;
  }
}

TEST(RadialIterator, ClosedFanAtABoxCorner) {
  FactoryScope f;
  Cube cube = BuildCube(f, KROMathPoint(0, 0, 0), KROMathPoint(10, 0, 0), KROMathPoint(0, 20, 0), KROMathPoint(0, 0, 30));
  for (KROVertex* v : cube.vertices) {
    KRORadialIterator it(v, cube.body);
    int32_t number = 0;
    KRODomain* d = it.NextDomain(nullptr, number);
    ASSERT_EQ(number, 1);
    EXPECT_EQ(it.GetNCells(), 6);
    EXPECT_EQ(it.IsOnBorder(d, 1), 0);
    EXPECT_EQ(it.GetNSharp(d, 1), 3);
    EXPECT_EQ(it.GetNSectors(d, 1), 3);
    for (int32_t s = 1; s <= 3; ++s) EXPECT_EQ(it.GetNFacesInSector(d, 1, s), 1);
    ExpectConsistentFan(it);
    // Walking the faces one by one goes round once.
    std::set<KROCell*> faces;
    KROFace* face = nullptr;
    for (int k = 0; k < 3; ++k) {
      face = it.NextFace(d, 1, face, 0, 0);
      ASSERT_TRUE(face);
      faces.insert(face);
    }
    EXPECT_EQ(faces.size(), 3u);
    EXPECT_EQ(it.NextDomain(d, number), nullptr);
  }
}

TEST(RadialIterator, OpenFanAtARimCornerOfAnOpenBox) {
  FactoryScope f;
  Cube cube = BuildCube(f, KROMathPoint(0, 0, 0), KROMathPoint(10, 0, 0), KROMathPoint(0, 20, 0),
                        KROMathPoint(0, 0, 30), false);
  // The box without its top face, as a skin.
  KROBody* body = cube.body;
  body->RemoveDomain(cube.lump);
  KROShell* skin = body->CreateShell(3);
  KROFace* top = nullptr;
  for (KROFace* face : cube.faces) {
    KROMathBox b;
    face->GetBoundingBox(b);
    if (b.GetMin(2) > 29.0) {
      top = face;
      continue;
    }
    skin->AddCell(face, 1);
  }
  ASSERT_TRUE(top);
  body->AddDomain(skin);
  body->Completed();
  int rim = 0;
  for (KROVertex* v : cube.vertices) {
    if (v->GetPoint()->GetMathPoint().GetZ() < 29.0) continue;
    ++rim;
    KRORadialIterator it(v, body);
    int32_t number = 0;
    KRODomain* d = it.NextDomain(nullptr, number);
    EXPECT_EQ(it.IsOnBorder(d, 1), 1);
    EXPECT_EQ(it.GetNCells(), 5);
    EXPECT_EQ(it.GetNSharp(d, 1), 1);
    EXPECT_EQ(it.GetNSectors(d, 1), 2);
    // The fan runs from a border edge to the other one.
    EXPECT_EQ(it.GetViv(0), 2);
    EXPECT_EQ(it.GetViv(2), 2);
    ExpectConsistentFan(it);
    KROFace* faces[2];
    int16_t sides[2];
    it.GetAdjFaces(d, 1, static_cast<KROEdge*>(it.GetCell(1)), faces, sides);
    EXPECT_EQ(faces[0], nullptr);
    EXPECT_EQ(faces[1], it.GetCell(2));
    it.Reset();
    EXPECT_EQ(it.NextFace(d, 1, static_cast<KROFace*>(it.GetCell(4)), 0, 0), nullptr);
  }
  EXPECT_EQ(rim, 4);
}

// The box [0,10]^3 with three pyramidal pits in its top face, whose openings
// are triangles meeting at the face's centre V: the top face holds its outer
// loop and three inner loops, all three through V. Around V the fan is
// closed: each pit gives its two edges on the top face and the edge down to
// its apex, and its two walls through V; the top face comes three times,
// once between each pair of pits. Every edge is sharp.
struct PittedBox {
  kro_test::Solid s;
  KROVertex* centre;
  KROFace* top;
};

PittedBox BuildPittedBox(KROGeoFactory* f) {
  std::vector<KROMathPoint> p = {{0, 0, 0},   {10, 0, 0},  {10, 10, 0}, {0, 10, 0},
                                 {0, 0, 10},  {10, 0, 10}, {10, 10, 10}, {0, 10, 10}, {5, 5, 10}};
  const int v = 8;
  std::vector<std::vector<std::vector<int>>> faces = {
      {{0, 3, 2, 1}}, {{0, 1, 5, 4}}, {{1, 2, 6, 5}}, {{2, 3, 7, 6}}, {{3, 0, 4, 7}}, {{4, 5, 6, 7}}};
  const double pi = std::acos(-1.0);
  for (int k = 0; k < 3; ++k) {
    // Opening V, P, Q counter-clockwise seen from above (P at angle a, Q at
    // a + 60 degrees), run clockwise as an inner loop; apex under its centre.
    const double a = k * 2.0 * pi / 3.0, b = a + pi / 3.0;
    const int ip = static_cast<int>(p.size()), iq = ip + 1, ia = ip + 2;
    p.emplace_back(5 + 3 * std::cos(a), 5 + 3 * std::sin(a), 10);
    p.emplace_back(5 + 3 * std::cos(b), 5 + 3 * std::sin(b), 10);
    p.emplace_back((15 + 3 * std::cos(a) + 3 * std::cos(b)) / 3.0, (15 + 3 * std::sin(a) + 3 * std::sin(b)) / 3.0, 8);
    faces[5].push_back({v, iq, ip});
    faces.push_back({{iq, v, ia}});
    faces.push_back({{ip, iq, ia}});
    faces.push_back({{v, ip, ia}});
  }
  kro_test::Solid s;
  kro_test::StartSolid(f, s);
  kro_test::AddPolyhedronShellWithLoops(f, s, s.shell, p, faces);
  s.body->Completed(1, "KROTestPittedBox");
  return {s, s.vertices[v], s.faces[5]};
}

TEST(RadialIterator, ClosedFanWhereThreeLoopsOfAFaceMeet) {
  FactoryScope f;
  PittedBox box = BuildPittedBox(f);
  kro_test::Solid& s = box.s;
  KROFace* top = box.top;
  ASSERT_EQ(top->GetNbDomains(), 4);
  EXPECT_NO_THROW(s.body->Check());
  KRORadialIterator it(box.centre, s.body);
  int32_t number = 0;
  KRODomain* d = it.NextDomain(nullptr, number);
  ASSERT_EQ(number, 1);
  EXPECT_EQ(it.IsOnBorder(d, 1), 0);
  EXPECT_EQ(it.GetNCells(), 18);
  EXPECT_EQ(it.GetNSharp(d, 1), 9);
  EXPECT_EQ(it.GetNSectors(d, 1), 9);
  ExpectConsistentFan(it);
  // Each cell once, but the top face three times, never twice in a row of
  // faces: between two of its visits come a pit's two walls.
  std::map<KROCell*, int> seen;
  for (int32_t q = 1; q <= it.GetNCells(); ++q) ++seen[it.GetCell(q)];
  EXPECT_EQ(seen.size(), 16u);
  EXPECT_EQ(seen[top], 3);
  for (int32_t q = 2; q <= it.GetNCells(); q += 2) {
    if (it.GetCell(q) != top) continue;
    const int32_t after = q + 2 > it.GetNCells() ? q + 2 - it.GetNCells() : q + 2;
    const int32_t later = after + 2 > it.GetNCells() ? after + 2 - it.GetNCells() : after + 2;
    EXPECT_NE(it.GetCell(after), top) << q;
    EXPECT_NE(it.GetCell(later), top) << q;
  }
}

// Smooth everywhere except at the edge given as data.
int16_t SmoothButOne(KROEdge* edge, void* data) { return edge == data ? 0 : 1; }

int16_t SmoothAll(KROEdge*, void*) { return 1; }

// Without sharp edge the single sector turns fully around the vertex: its
// walk visits each face of the fan once, in the fan's order, and ends back
// at its first edge (it used to go round forever).
TEST(RadialIterator, WalkOfASectorAllAroundTheVertexEnds) {
  FactoryScope f;
  PittedBox box = BuildPittedBox(f);
  KRORadialIterator it(box.centre, box.s.body, SmoothAll, nullptr);
  int32_t number = 0;
  KRODomain* d = it.NextDomain(nullptr, number);
  ASSERT_EQ(it.GetNCells(), 18);
  EXPECT_EQ(it.GetNSharp(d, 1), 0);
  EXPECT_EQ(it.GetNSectors(d, 1), 1);
  EXPECT_EQ(it.GetNFacesInSector(d, 1, 1), 9);
  std::vector<KROCell*> walked;
  for (KROFace* face = it.NextFaceInSector(d, 1, 1, nullptr); face && walked.size() <= 18;
       face = it.NextFaceInSector(d, 1, 1, face))
    walked.push_back(face);
  ASSERT_EQ(walked.size(), 9u);
  for (int32_t q = 2; q <= it.GetNCells(); q += 2) EXPECT_EQ(walked[static_cast<size_t>(q / 2 - 1)], it.GetCell(q)) << q;
}

// The fan's walk starts at the last sharp edge; with a single sharp edge it
// starts at each edge round the pitted-box centre in turn, so that the walk
// re-enters the top face through sorts built on every earlier pass and ends
// through each of its three visits.
TEST(RadialIterator, PittedBoxFanFromEveryStartEdge) {
  FactoryScope f;
  PittedBox box = BuildPittedBox(f);
  std::vector<KROEdge*> edges;
  {
    KRORadialIterator reference(box.centre, box.s.body);
    ASSERT_EQ(reference.GetNCells(), 18);
    for (int32_t q = 1; q <= reference.GetNCells(); q += 2) edges.push_back(static_cast<KROEdge*>(reference.GetCell(q)));
  }
  ASSERT_EQ(edges.size(), 9u);
  for (KROEdge* start : edges) {
    KRORadialIterator it(box.centre, box.s.body, SmoothButOne, start);
    int32_t number = 0;
    KRODomain* d = it.NextDomain(nullptr, number);
    EXPECT_EQ(it.IsOnBorder(d, 1), 0);
    ASSERT_EQ(it.GetNCells(), 18);
    EXPECT_EQ(it.GetCell(1), start);
    EXPECT_EQ(it.GetNSharp(d, 1), 1);
    EXPECT_EQ(it.GetNSectors(d, 1), 1);
    EXPECT_EQ(it.GetNFacesInSector(d, 1, 1), 9);
    ExpectConsistentFan(it);
    std::map<KROCell*, int> seen;
    for (int32_t q = 1; q <= it.GetNCells(); ++q) ++seen[it.GetCell(q)];
    EXPECT_EQ(seen.size(), 16u);
    EXPECT_EQ(seen[box.top], 3);
    // The same cyclic order as the reference fan, only rotated.
    size_t k = static_cast<size_t>(std::find(edges.begin(), edges.end(), start) - edges.begin());
    for (int32_t q = 1; q <= it.GetNCells(); q += 2, k = (k + 1) % edges.size()) EXPECT_EQ(it.GetCell(q), edges[k]);
  }
}

// At each vertex of the cylinder primitive the two circle arcs are sharp and
// the line between the two lateral halves is smooth (the halves lie on one
// surface): a closed fan of 3 edges and 3 faces in 2 sectors.
TEST(RadialIterator, SmoothLineBetweenTheHalvesOfACylinder) {
  FactoryScope f;
  kro_test::Solid s = kro_test::BuildCylinder(f, KROMathPoint(0, 0, 0), KROMathPoint(0, 0, 5), 2.0);
  for (KROVertex* v : s.vertices) {
    KRORadialIterator it(v, s.body);
    int32_t number = 0;
    KRODomain* d = it.NextDomain(nullptr, number);
    EXPECT_EQ(it.GetNCells(), 6);
    EXPECT_EQ(it.GetNSharp(d, 1), 2);
    EXPECT_EQ(it.GetNSectors(d, 1), 2);
    ExpectConsistentFan(it);
  }
}

TEST(OrderedCellsIter, BoxCellsOnceEach) {
  FactoryScope f;
  Cube cube = BuildCube(f, KROMathPoint(0, 0, 0), KROMathPoint(10, 0, 0), KROMathPoint(0, 20, 0), KROMathPoint(0, 0, 30));
  const struct {
    int16_t dim;
    size_t count;
  } cases[] = {{0, 8}, {1, 12}, {2, 6}, {3, 1}};
  for (const auto& c : cases) {
    KROOrderedCellsIter it(cube.body, c.dim);
    std::set<KROCell*> seen;
    size_t n = 0;
    while (KROCell* cell = it.Next()) {
      EXPECT_EQ(cell->GetDimension(), c.dim);
      seen.insert(cell);
      ++n;
    }
    EXPECT_EQ(n, c.count) << "dim " << c.dim;
    EXPECT_EQ(seen.size(), c.count);
    EXPECT_EQ(it.Next(), nullptr);
  }
  // All dimensions in pre-order: each cell once, before the cells bounding it.
  KROOrderedCellsIter all(cube.body);
  std::map<int, int> counts;
  std::set<KROCell*> seen;
  while (KROCell* cell = all.Next()) {
    EXPECT_TRUE(seen.insert(cell).second);
    ++counts[cell->GetDimension()];
  }
  EXPECT_EQ(counts[0], 8);
  EXPECT_EQ(counts[1], 12);
  EXPECT_EQ(counts[2], 6);
  EXPECT_EQ(counts[3], 1);
}

TEST(OrderedCellsIter, EdgesOfAShellCarryTheFirstFacesOrientation) {
  FactoryScope f;
  Cube cube = BuildCube(f);
  KROOrderedCellsIter it(static_cast<KRODomain*>(cube.shell), 1);
  int n = 0;
  int16_t o = 0;
  while (it.NextEdge(&o)) {
    EXPECT_TRUE(o == 1 || o == -1);
    ++n;
  }
  EXPECT_EQ(n, 12);
  // Vertices lie two dimensions below the faces: no orientation.
  KROOrderedCellsIter vertices(static_cast<KRODomain*>(cube.shell), 0);
  while (vertices.Next(&o)) EXPECT_EQ(o, 0);
  // A skip call-back hiding one face: its edges still come through the others.
  KROOrderedCellsIter faces(static_cast<KRODomain*>(cube.shell), 2);
  faces.SetFilter([](KROCell* c, void* data) -> int16_t { return c == data ? 1 : 0; }, cube.faces[0]);
  int nf = 0;
  while (faces.Next()) ++nf;
  EXPECT_EQ(nf, 5);
}

TEST(OrderedCellsIter, WrongTypedCallRaisesShellFailure) {
  FactoryScope f;
  Cube cube = BuildCube(f);
  KROOrderedCellsIter it(cube.body, 1);
  CapturedStreams quiet;
  const CaughtError e = CatchError([&] { it.NextFace(); });
  EXPECT_EQ(e.className, "KROTopOpIntError");
  EXPECT_EQ(e.key, "TopOpIntShell");
  EXPECT_EQ(e.number, 13);
  quiet.End();
  EXPECT_NE(quiet.out.find("BFTIER 2903 in "), std::string::npos);
}

TEST(ThickUtil, FaceOrientationInBodyAndInvertSide) {
  FactoryScope f;
  Cube cube = BuildCube(f);
  for (KROFace* face : cube.faces) {
    EXPECT_EQ(KROhkUtil::GetFaceOrientationInBody(face, cube.body, 0), 1);
    EXPECT_EQ(KROhkUtil::GetFaceOrientationInBody(face, cube.body, 1), -1);
  }
  EXPECT_EQ(KROhkUtil::InvertSide(1), -1);
  EXPECT_EQ(KROhkUtil::InvertSide(-1), 1);
  EXPECT_EQ(KROhkUtil::InvertSide(2), 2);
}

}  // namespace

namespace {

int16_t HideFirstFace(KROCell* cell, void* data) { return cell == data ? 1 : 0; }

// The trace lines of both iterators, each from its debug level on (rows 6 and
// 7 of the pilot), nothing at level 0.
TEST(NeighbourhoodTraces, LinesFromTheirLevelOn) {
  const struct {
    const char* text;
    int level;
  } lines[] = {{"KROOrderedCellsIter::constructeur - Body=", 1},
               {"KROOrderedCellsIter::destructeur", 1},
               {"KROOrderedCellsIter::nettoyage de l'objet suivant:\n", 1},
               {"KROOrderedCellsIter: adresse         =<NOT NULL>", 1},
               {"KROOrderedCellsIter::NextCell() : shunt de la cellule ", 1},
               {"KROOrderedCellsIter::Next - sortie, _RetCell= tag", 1},
               {" de dimension =2", 1},
               {" de dimension =-1", 1},
               {"KROOrderedCellsIter::Next - entree, _Status=0 _Depth=0", 2},
               {"KROOrderedCellsIter::NextHighDomain", 2},
               {"KROOrderedCellsIter::FlagCell", 2},
               {"         Liste des tags des cellules deja visitees de dim.=", 3},
               {"KRORadialIterator::constructeur - entree _Vertex= tag", 1},
               {"KRORadialIterator::NextDomain - (entree) iPrev=0", 1},
               {"KRORadialIterator::NextFace( domaine=", 1},
               {"KRORadialIterator::constructeur - sortie \n", 2},
               {"KRORadialIterator: adresse  =<NOT NULL>", 2},
               {"          trip[0] = [ _fac=[", 2},
               {"] _sha=1 ]", 2},
               {"KRORadialIterator::destructeur - entree \n", 2},
               {"    Contenu de l'iterateur :\n", 2},
               {"KRORadialIterator::NextFace rend la face ", 2},
               {"           nbords=0", 3},
               {" nbBlades=3", 3},
               {"          debut=", 3},
               {"          _List[1] :=tag ", 3},
               {"          _Viv[1] :=1", 3}};
  KROhkDbgPilot* pilot = KROhkDbgPilot::Get();
  const int16_t saved[2] = {pilot->GetDbg(6), pilot->GetDbg(7)};
  for (int16_t level : {0, 1, 2, 3}) {
    SCOPED_TRACE(level);
    FactoryScope f;
    Cube cube = BuildCube(f, KROMathPoint(0, 0, 0), KROMathPoint(10, 0, 0), KROMathPoint(0, 20, 0), KROMathPoint(0, 0, 30));
    pilot->SetDbg(6, level);
    pilot->SetDbg(7, level);
    KROPLXOutput::std_out.BeginCapture();
    int faces = 0;
    {
      KROOrderedCellsIter it(cube.body, 2);
      it.SetFilter(HideFirstFace, cube.faces[0]);
      while (it.Next()) ++faces;
      KRORadialIterator radial(cube.vertices[0], cube.body);
      int32_t number = 0;
      KRODomain* d = radial.NextDomain(nullptr, number);
      EXPECT_NE(radial.NextFace(d, 1, nullptr, 0, 0), nullptr);
    }
    const std::string out = KROPLXOutput::std_out.EndCapture();
    pilot->SetDbg(6, saved[0]);
    pilot->SetDbg(7, saved[1]);
    EXPECT_EQ(faces, 5);
    if (level == 0) {
      EXPECT_EQ(out, "");
    }
    for (const auto& line : lines) EXPECT_EQ(out.find(line.text) != std::string::npos, level >= line.level) << line.text;
  }
}

}  // namespace
