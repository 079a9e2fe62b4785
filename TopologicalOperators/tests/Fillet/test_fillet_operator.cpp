// The blend operator on B = [0,10]x[0,20]x[0,30] and its edge E (x = 10,
// y = 20), in place and turned 30 degrees about (1,2,3)/sqrt(14) and moved
// by (7,-4,2): the constant fillet r = 2 computed and exported into the
// skin shell; refusals that leave B and the factory as they were.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>
#include <utility>
#include <memory>
#include <ostream>
#include <vector>

#include "../Ribbon/RibbonStrips.h"
#include "../Ribbon/RibbonTestSupport.h"
#include "KROBlendFillCorner.h"
#include "KROBlendParams.h"
#include "KROBlendRib.h"
#include "KROTopRibNuplet.h"
#include "KROBlendTopOp.h"
#include "KROCartesianPoint.h"
#include "KRODynMassPropertiesCreate.h"
#include "KROEdge.h"
#include "KROFace.h"
#include "KROEdgeFilletRibbon.h"
#include "KROFilletEdge.h"
#include "KROMathConstants.h"
#include "KROPLXJournal.h"
#include "KROPLXJournalItem.h"
#include "KROPLXJournalList.h"
#include "KROPoint.h"
#include "KROPrimitiveFixtures.h"
#include "KROShell.h"
#include "KROError.h"
#include "KROVertex.h"

namespace {

using ribbon_test::Placement;

// The class and number of the error a call raises; ("", -1) when it returns.
std::pair<std::string, int> Kind(const std::function<void()>& call) {
  try {
    call();
  } catch (const KROErrorThrow& x) {
    return {x.Get()->IsAKindOf("KROTopOpIntError") ? "KROTopOpIntError" : "other", static_cast<int>(x.Get()->GetNumber())};
  }
  return {"", -1};
}

constexpr double kResolution = 1.0e-3;
constexpr double kAreaRelative = 1.0e-4;  // areas, relative
constexpr double kVolumeAbsolute = 1.0e-5;

class BlendOperator : public ::testing::TestWithParam<bool> {
 protected:
  void SetUp() override {
    f = PLXCreateRootContainer(nullptr, "KROGeoFactory", kResolution);
    place = GetParam() ? ribbon_test::TurnedPlacement(KROMathVector(1, 2, 3) / std::sqrt(14.0), KROPI / 6,
                                                      KROMathVector(7, -4, 2))
                       : Placement();
    b = kro_test::BuildCuboid(f, place.At(0, 0, 0), place.At(10, 0, 0), place.At(0, 20, 0), place.At(0, 0, 30), 0);
    for (KROEdge* edge : b.edges) {
      KROVertex *v0 = nullptr, *v1 = nullptr;
      edge->GetVertices(&v0, &v1);
      const KROMathPoint p = Local(v0), q = Local(v1);
      if (std::hypot(p.GetX() - 10, p.GetY() - 20) + std::hypot(q.GetX() - 10, q.GetY() - 20) < kResolution) e = edge;
    }
  }
  void TearDown() override { PLXCloseRootContainer(f); }
  KROMathPoint Local(KROVertex* v) const {
    const KROMathVector q = v->GetPoint()->GetMathPoint() - place.origin;
    return KROMathPoint(q * place.ex, q * place.ey, q * place.ez);
  }
  KROGeoFactory* f = nullptr;
  Placement place;
  kro_test::Solid b;
  KROEdge* e = nullptr;
};

// E's fillet r = 2: one ribbon from the edge fillet's initialisation, its
// steps inside the faces x = 10 and y = 20 and one step beyond each end
// face (z = 0 and z = 30), exported into the skin shell of B's body: one
// blend face of area 50 pi over z = -10..40, bounded by the quarter circles
// about (8, 18, z) at z = -10 and 40 and the lines x = 10, y = 18 and
// x = 8, y = 20, with the steps' vertices at z = 0 and 30 on them (the
// relimitation cuts it there); the face reported created (21).
TEST_P(BlendOperator, ConstantFilletOnEExported) {
  ASSERT_NE(e, nullptr);
  KROBlendParams params;
  KROEdgeFilletRibbon request(2.0, e, b.body, nullptr, KROBody::KROPropagationTangent, &params);
  KROPLXJournalList journal;
  KROFilletEdge init(&request, b.body, &journal);
  KROBlendTopOp op(&journal, b.body);
  op.Append(&init);
  op.ComputeBlendRibbon();
  ASSERT_EQ(op.GetNbRib(), 1);
  ASSERT_NE(op.GetCurrentBlendRib(), nullptr);
  KROShell* skin = op.CreateBlendRibbon();
  ASSERT_NE(skin, nullptr);
  EXPECT_EQ(skin, op.GetSkinShell());
  EXPECT_EQ(b.body->GetNbDomains(), 2);
  ASSERT_EQ(skin->GetNbCellUses(), 1);
  auto* blend = static_cast<KROFace*>(skin->GetCell(1));
  std::unique_ptr<KRODynMassProperties2D> mp(KRODynCreateMassProperties2D(blend));
  EXPECT_NEAR(mp->GetArea(), 50 * KROPI, kAreaRelative * 50 * KROPI);
  KROListPtrKROCell vertices;
  blend->GetDomain(1)->GetAllCells(vertices, 0);
  EXPECT_EQ(vertices.Size(), 8);
  for (int32_t i = 1; i <= vertices.Size(); ++i) {
    const KROMathPoint p = Local(static_cast<KROVertex*>(vertices[i]));
    EXPECT_NEAR(std::hypot(p.GetX() - 8, p.GetY() - 18), 2.0, kResolution / 10);
    const double z = p.GetZ();
    EXPECT_TRUE(std::fabs(z + 10) <= kResolution / 10 || std::fabs(z) <= kResolution / 10 ||
                std::fabs(z - 30) <= kResolution / 10 || std::fabs(z - 40) <= kResolution / 10)
        << z;
  }
  int created = 0;
  for (KROPLXJournal* child = journal.Next(); child; child = journal.Next(child))
    if (const KROPLXJournalItem* item = child->CastToReportItem())
      if (item->GetType() == 21 && item->GetNewObjects().Size() == 1 && item->GetNewObjects()[1] == blend) ++created;
  EXPECT_EQ(created, 1);
  // The relimitation macro tools: one per support domain (both supports
  // lie in B's shell), at each border support's position.
  KRORawCollPV tools;
  op.GetRlmMacroTool(tools, 0);
  ASSERT_EQ(tools.Size(), 2);
  EXPECT_NE(tools[1], nullptr);
  EXPECT_EQ(tools[1], tools[2]);
  // Not sewn: B's shell, still to be replaced by the sewn one, stays.
  op.SetCleanComplFacesOnly(1);
}

// E's fillet r = 2 through the whole run: computed, exported, relimited
// round the blend face and sewn into B, which becomes one closed shell of
// 7 faces (the blend face, B's six faces, four of them cut along the
// fillet's tracks), volume 6000 - 30 (4 - pi); the skin shell is gone.
TEST_P(BlendOperator, ConstantFilletOnEThroughRun) {
  ASSERT_NE(e, nullptr);
  KROBlendParams params;
  KROEdgeFilletRibbon request(2.0, e, b.body, nullptr, KROBody::KROPropagationTangent, &params);
  KROPLXJournalList journal;
  KROFilletEdge init(&request, b.body, &journal);
  KROBlendTopOp op(&journal, b.body);
  op.Append(&init);
  op.Run(1);
  ASSERT_EQ(b.body->GetNbDomains(), 1);
  KROShell* shell = b.shell;
  EXPECT_TRUE(shell->IsClosed());
  KROListPtrKROCell faces;
  shell->GetAllCells(faces, 2);
  ASSERT_EQ(faces.Size(), 7);
  std::vector<double> areas;
  for (int32_t i = 1; i <= faces.Size(); ++i) {
    std::unique_ptr<KRODynMassProperties2D> mp(KRODynCreateMassProperties2D(static_cast<KROFace*>(faces[i])));
    areas.push_back(mp->GetArea());
  }
  std::sort(areas.begin(), areas.end());
  const double expected[7] = {30 * KROPI, 196 + KROPI, 196 + KROPI, 240, 300, 540, 600};
  for (int i = 0; i < 7; ++i) EXPECT_NEAR(areas[static_cast<size_t>(i)], expected[i], kAreaRelative * expected[i]) << i;
  std::unique_ptr<KRODynMassProperties3D> mp(KRODynCreateMassProperties3D(b.body));
  EXPECT_NEAR(mp->GetVolume(), 6000 - 30 * (4 - KROPI), kVolumeAbsolute);
}

// Refusals through Run: no initialisation gives no ribbon (28
// "TopOpIntRibbonInitialization", raised as it is); a request without
// radius fails inside its initialisation (0x20002), which the run reports
// as 23 "TopOpIntRibbonInternalError". Either way B keeps its cells and
// its one domain and the factory its objects.
TEST_P(BlendOperator, RefusalsLeaveTheBodyAsItWas) {
  ASSERT_NE(e, nullptr);
  ASSERT_EQ(b.body->GetNbDomains(), 1);
  KRODomain* domain = b.body->GetDomain(1);
  KROListPtrKROCell cellsBefore;
  domain->GetAllCells(cellsBefore, 2);
  const int objects = f->GetNbObjects();
  {
    KROBlendTopOp op(nullptr, b.body);
    EXPECT_EQ(Kind([&] { op.Run(0); }), std::make_pair(std::string("KROTopOpIntError"), 28));
  }
  EXPECT_EQ(f->GetNbObjects(), objects);
  KROBlendParams params;
  KROEdgeFilletRibbon empty(b.body, nullptr, KROBody::KROPropagationTangent, &params);
  const int withRequest = f->GetNbObjects();
  {
    KROFilletEdge init(&empty, b.body, nullptr);
    KROBlendTopOp op(nullptr, b.body);
    op.Append(&init);
    EXPECT_EQ(Kind([&] { op.Run(0); }), std::make_pair(std::string("KROTopOpIntError"), 23));
  }
  EXPECT_EQ(f->GetNbObjects(), withRequest);
  ASSERT_EQ(b.body->GetNbDomains(), 1);
  EXPECT_EQ(b.body->GetDomain(1), domain);
  KROListPtrKROCell cellsAfter;
  domain->GetAllCells(cellsAfter, 2);
  ASSERT_EQ(cellsAfter.Size(), cellsBefore.Size());
  for (int32_t i = 1; i <= cellsBefore.Size(); ++i) EXPECT_EQ(cellsAfter[i], cellsBefore[i]) << i;
}

// The run ends with the body check: an operator whose sewing leaves one
// face of the shell turned the wrong way (a planted fault: the shell stays
// closed) raises 26 "TopOpIntRibbonRelimitation" instead of handing the
// body back.
class PlantedTurnedFace : public KROBlendTopOp {
 public:
  using KROBlendTopOp::KROBlendTopOp;
  void SewBlendRibbon(int32_t first, int flip) override {
    KROBlendTopOp::SewBlendRibbon(first, flip);
    KRODomain* shell = GetSewnShell();
    if (!shell || shell->GetNbCellUses() == 0) return;
    int16_t orientation = 1;
    KROCell* face = shell->GetCell(1, &orientation);
    shell->RemoveCell(face);
    shell->AddCell(face, static_cast<int16_t>(-orientation));
  }
};

TEST_P(BlendOperator, RunEndsWithTheBodyCheck) {
  ASSERT_NE(e, nullptr);
  KROBlendParams params;
  KROEdgeFilletRibbon request(2.0, e, b.body, nullptr, KROBody::KROPropagationTangent, &params);
  KROFilletEdge init(&request, b.body, nullptr);
  PlantedTurnedFace op(nullptr, b.body);
  op.Append(&init);
  EXPECT_EQ(Kind([&] { op.Run(1); }), std::make_pair(std::string("KROTopOpIntError"), 26));
}


// The three edges of B at (10, 20, 30), each its own request, in one
// operator (along x, y, z in that order), with their radii.
class CornerOperator : public BlendOperator {
 protected:
  void Make(const double radii[3]) {
    KROEdge* edges[3] = {nullptr, nullptr, nullptr};
    for (KROEdge* edge : b.edges) {
      KROVertex *v0 = nullptr, *v1 = nullptr;
      edge->GetVertices(&v0, &v1);
      const KROMathPoint p = Local(v0), q = Local(v1);
      const KROMathPoint far[3] = {KROMathPoint(0, 20, 30), KROMathPoint(10, 0, 30), KROMathPoint(10, 20, 0)};
      for (int k = 0; k < 3; ++k)
        if ((p.DistanceTo(KROMathPoint(10, 20, 30)) < kResolution && q.DistanceTo(far[k]) < kResolution) ||
            (q.DistanceTo(KROMathPoint(10, 20, 30)) < kResolution && p.DistanceTo(far[k]) < kResolution))
          edges[k] = edge;
    }
    op = std::make_unique<KROBlendTopOp>(nullptr, b.body);
    for (int k = 0; k < 3; ++k) {
      ASSERT_NE(edges[k], nullptr);
      requests.push_back(std::make_unique<KROEdgeFilletRibbon>(radii[k], edges[k], b.body, nullptr,
                                                               KROBody::KROPropagationTangent, &params));
      inits.push_back(std::make_unique<KROFilletEdge>(requests.back().get(), b.body, nullptr));
      op->Append(inits.back().get());
    }
  }
  void TearDown() override {
    // Not sewn: B's shell, still to be replaced by the sewn one, stays.
    if (op) op->SetCleanComplFacesOnly(1);
    op.reset();
    inits.clear();
    requests.clear();
    BlendOperator::TearDown();
  }
  KROBlendParams params;
  std::vector<std::unique_ptr<KROEdgeFilletRibbon>> requests;
  std::vector<std::unique_ptr<KROFilletEdge>> inits;
  std::unique_ptr<KROBlendTopOp> op;
};

// One radius, r = 2: the ball about (8, 18, 28) touches the faces at
// (10, 18, 28), (8, 20, 28) and (8, 18, 30). Each ribbon is cut at the
// section through the centre: its last step at the corner ends on the
// ball's contacts with its two faces, and nothing lies beyond it.
TEST_P(CornerOperator, OneRadiusCutAtTheBall) {
  const double radii[3] = {2, 2, 2};
  Make(radii);
  op->ComputeBlendRibbon();
  ASSERT_EQ(op->GetNbRib(), 3);
  const KROMathPoint contacts[3] = {KROMathPoint(10, 18, 28), KROMathPoint(8, 20, 28), KROMathPoint(8, 18, 30)};
  // The ribbon along x ends on the contacts with y = 20 and z = 30, and so on.
  const int onFaces[3][2] = {{1, 2}, {0, 2}, {0, 1}};
  for (int k = 0; k < 3; ++k) {
    SCOPED_TRACE(k);
    KROBlendRib* rib = op->GetBlendRib(k + 1);
    int atCorner = 0;
    for (int end : {-1, 1}) {
      KROTopRibNuplet* n = rib->GetEndNuplet(end);
      ASSERT_NE(n, nullptr);
      int hits = 0;
      for (int32_t s = 1; s <= n->GetDimension(); ++s) {
        KROVertex* v = n->GetEndVertex(end, s);
        ASSERT_NE(v, nullptr);
        for (int c : onFaces[k]) hits += Local(v).DistanceTo(contacts[c]) < kResolution;
      }
      if (hits == 2) ++atCorner;
    }
    EXPECT_EQ(atCorner, 1);
  }
}

// Two radii (r = 3 along x, 2 along y and z): the ribbons close round the
// vertex, no one ball rounding it. On each face the two ribbons' tracks
// cross once: (10, 18, 28) on x = 10, (8, 20, 27) on y = 20, (8, 17, 30)
// on z = 30; each ribbon's corner edge runs from its crossing on one face
// to its crossing on the next, each crossing ending one edge and starting
// another. The filler builds no face, so the run would refuse the corner.
TEST_P(CornerOperator, TwoRadiiCloseRoundTheCorner) {
  const double radii[3] = {3, 2, 2};
  Make(radii);
  op->ComputeBlendRibbon();
  ASSERT_EQ(op->GetNbRib(), 3);
  op->CreateBlendRibbon();
  const KROBlendFillCorner* corner = op->GetCorner();
  ASSERT_NE(corner, nullptr);
  ASSERT_NE(corner->GetVertex(), nullptr);
  EXPECT_LT(Local(corner->GetVertex()).DistanceTo(KROMathPoint(10, 20, 30)), kResolution);
  EXPECT_EQ(corner->GetFillingFace(), nullptr);
  const KROListPtrKROBlendCornerEdge& cornerEdges = corner->GetCornerEdges();
  ASSERT_EQ(cornerEdges.Size(), 3);
  const KROMathPoint expected[3] = {KROMathPoint(10, 18, 28), KROMathPoint(8, 20, 27), KROMathPoint(8, 17, 30)};
  int firsts[3] = {0, 0, 0}, seconds[3] = {0, 0, 0};
  for (int32_t i = 1; i <= cornerEdges.Size(); ++i) {
    for (int end : {1, 2}) {
      int32_t nuplet = 0, support = 0;
      KROVertex* v = cornerEdges[i]->GetEnd(end, nuplet, support);
      ASSERT_NE(v, nullptr);
      EXPECT_TRUE(support == 1 || support == 2);
      for (int k = 0; k < 3; ++k)
        if (Local(v).DistanceTo(expected[k]) < kResolution) ++(end == 1 ? firsts : seconds)[k];
    }
  }
  for (int k = 0; k < 3; ++k) {
    EXPECT_EQ(firsts[k], 1) << k;
    EXPECT_EQ(seconds[k], 1) << k;
  }
}

INSTANTIATE_TEST_SUITE_P(Placements, CornerOperator, ::testing::Bool());

INSTANTIATE_TEST_SUITE_P(Placements, BlendOperator, ::testing::Bool());

// Boxes turned and moved at random (the blend invariant row's seeds, exact
// to the last digit), their edge x = a, y = b filleted with r through the
// run: one closed shell of 7 faces, volume a b h - h r^2 (1 - pi / 4). The
// pcurves of the fillet's end sections on the end faces are fitted through
// marched points; they once ended in a span of no length (the march's last
// step cut at the border), whose second derivative turned the section's
// curvature at the face's corner, or ended in short spans whose noise did
// the same, or left it with a tangent a hair across the border's (beyond a
// rounding, within the fit): the face cut lost its way round the corner.
// Or the march's last steps into the fillet's border, shorter than the
// resolution, stepped back a hair and turned the end tangent the fit was
// held to: the section's pcurve doubled back onto the border.
struct TurnedBoxCase {
  int seed;
  double origin[3];
  double u[3], v[3], w[3];
  double a, b, h, r;
};

void PrintTo(const TurnedBoxCase& c, std::ostream* os) { *os << "seed " << c.seed; }

class FilletOfATurnedBox : public ::testing::TestWithParam<TurnedBoxCase> {};

TEST_P(FilletOfATurnedBox, SewnIntoAClosedShell) {
  const TurnedBoxCase& c = GetParam();
  kro_fixtures::FactoryScope f(kResolution);
  {
    const KROMathPoint o(c.origin[0], c.origin[1], c.origin[2]);
    const KROMathVector u(c.u[0], c.u[1], c.u[2]), v(c.v[0], c.v[1], c.v[2]), w(c.w[0], c.w[1], c.w[2]);
    const kro_test::Solid box = kro_test::BuildCuboid(f, o, o + c.a * u, o + c.b * v, o + c.h * w, 0);
    KROEdge* edge = nullptr;
    for (KROEdge* e : box.edges) {
      KROVertex *v0 = nullptr, *v1 = nullptr;
      e->GetVertices(&v0, &v1);
      double off = 0;
      for (KROVertex* x : {v0, v1}) {
        const KROMathVector d = x->GetPoint()->GetMathPoint() - o;
        off += std::fabs(d * u - c.a) + std::fabs(d * v - c.b);
      }
      if (off < kResolution) edge = e;
    }
    ASSERT_NE(edge, nullptr);
    KROBlendParams params;
    KROEdgeFilletRibbon request(c.r, edge, box.body, nullptr, KROBody::KROPropagationTangent, &params);
    KROFilletEdge init(&request, box.body, nullptr);
    KROBlendTopOp op(nullptr, box.body);
    op.Append(&init);
    op.Run(1);
    ASSERT_EQ(box.body->GetNbDomains(), 1);
    EXPECT_TRUE(box.shell->IsClosed());
    KROListPtrKROCell faces;
    box.shell->GetAllCells(faces, 2);
    EXPECT_EQ(faces.Size(), 7);
    std::unique_ptr<KRODynMassProperties3D> mp(KRODynCreateMassProperties3D(box.body));
    const double volume = c.a * c.b * c.h - c.h * c.r * c.r * (1 - KROPI / 4);
    EXPECT_NEAR(mp->GetVolume(), volume, kAreaRelative * volume);
  }
}

const TurnedBoxCase kTurnedBoxes[] = {
    {10, {-14.761089140850419, 9.3746861203599643, -18.667557849172432},
     {0.84650551727015111, 0.034027513330111094, -0.53129138668696962},
     {0.28120726929905837, 0.81880016813372003, 0.50048851770800784},
     {0.45205185645516471, -0.57306929162254117, 0.68355007576232341},
     24.684405773156207, 24.615707528906796, 29.330148443733734, 3.6010202111046392},
    {45, {1.2477090738121888, 19.278745293237861, 18.7365435860102},
     {-0.44783745160433203, -0.71747272610701818, 0.53354897079190522},
     {0.54994893014281421, -0.69154075020948502, -0.46832420931922442},
     {0.70498070269711044, 0.083691565239672708, 0.70427120538356669},
     22.949361226278384, 13.62219928415689, 5.5755030851777168, 4.1339947508267931},
    {50, {9.6136792273357621, 3.1124091844649193, 9.223639406948692},
     {0.37441274657770168, 0.44919576692781815, 0.81119557332018943},
     {-0.56496353532650156, 0.8042090625693149, -0.18456431787527247},
     {-0.73527634189570024, -0.38919268576826177, 0.5548853524764954},
     26.455136639318798, 6.562747006993737, 8.024547668688724, 1.1742991133269802},
    {52, {-10.602029987781343, -11.274253714871234, 19.016301157233251},
     {0.79394139150214216, -0.31892950973148032, 0.51763021036458035},
     {-0.60404657332848199, -0.51062760455645706, 0.61187187115854047},
     {0.069172278477443852, -0.79846315963065717, -0.59805666838759253},
     6.7978040763216434, 7.2063699416470905, 28.37830677873794, 1.0930459642098653},
    {53, {-6.2274141540045527, -19.875182584475176, 11.30769003532356},
     {-0.86448320732182615, 0.25129217295302331, 0.43534012917616083},
     {-0.42297146417418735, 0.10429008830097082, -0.90012150178546446},
     {-0.27159514861814588, -0.96227637469425775, 0.016132388303153666},
     10.99354170821633, 10.82057989242935, 27.3941062473044, 2.6536505107765631},
    {64, {-8.954442887568117, -13.798239506564759, 13.529325211271519},
     {0.3002802893257201, -0.46093082529205426, -0.83508952941468961},
     {0.61464167083529286, 0.76299719026065926, -0.20012721985561838},
     {0.72941576917095885, -0.45318656417630621, 0.51242030964318086},
     10.825307853275159, 16.083116046309271, 14.462160336592948, 1.3001834618331274},
    {65, {-4.3187683627557583, 5.6150741705647924, -11.402227775936487},
     {0.4765769390392311, -0.32635549912902567, 0.81631275217544019},
     {0.28409192673212608, 0.93589546573855931, 0.20830615539545075},
     {-0.83196526270128934, 0.13263395266013098, 0.53874115886956764},
     28.696041461268315, 25.875952841585676, 6.366087270834873, 1.7053911858832034},
    {67, {10.293014333152556, 10.753821676644794, 15.887857577387976},
     {0.87616447280427467, -0.20646046399142848, -0.43555699214230453},
     {-0.22341425036786569, 0.6267482167221049, -0.74650702981835748},
     {0.42710875585519442, 0.75137257711744143, 0.50300831109209554},
     5.7243001923763117, 27.482515728086756, 10.156731014673866, 2.5261584640228651},
    {71, {5.305002471782835, -2.1820271310941237, 12.608454580346212},
     {0.87603720461237056, 0.48058765873092696, 0.039928916970909313},
     {-0.24937425917412492, 0.52232294326520312, -0.81546993923757349},
     {-0.41276057829727397, 0.7044247619258579, 0.57742052248720643},
     6.584451781281901, 27.767110698483137, 25.432994023930046, 0.73739069319978157},
    {82, {4.5969954028320394, 11.181870418400489, -17.827178942670049},
     {0.84257960933472642, -0.087322226913386564, 0.53144560457324963},
     {-0.37399750141772137, -0.80491188785123169, 0.46069808088277053},
     {0.38753770250988651, -0.58693413726128874, -0.71086063869840577},
     22.448446162229541, 17.030994838609885, 22.511331539969682, 3.1848213952065372},
    {95, {15.746306477669521, -2.9548662518092641, 19.290812545291459},
     {0.030602939921242724, 0.20966005755903927, 0.97729530866187897},
     {-0.63956680338579353, 0.75549722214052362, -0.14205017192819647},
     {-0.76812613812775221, -0.62069848364748959, 0.15721204891054844},
     27.758989310504038, 29.383755370317068, 22.472070406408278, 7.7246368300668538},
    {98, {10.407040181761261, 14.523721409245681, 17.645666083567512},
     {0.49605106010037897, -0.83080849630971709, 0.25236994320417222},
     {0.35545804858549768, 0.45948411035784631, 0.81395572854083931},
     {-0.79220131372592428, -0.31405667448447172, 0.52324514688879287},
     26.617838853949504, 8.0250491857994586, 10.441001800610334, 3.1534354475605686},
    {120, {12.308138751186775, -18.345909762573744, -19.53761944975026},
     {-0.34116278820912266, -0.16571654225538182, -0.92528156772103576},
     {0.26435235842522997, 0.9276975427682923, -0.26361923248634817},
     {0.90206750442325334, -0.33453743701504141, -0.27268832153029804},
     13.772776071069721, 11.777361539819353, 20.913746708191496, 4.7833763285761419},
    {124, {-2.3954240902490973, 13.755992459836733, 12.768931313392557},
     {0.12897287178016692, -0.87151956085265037, 0.47309581840889287},
     {0.29169598712333206, 0.48931548612456044, 0.82187821855481125},
     {-0.9477760544774918, 0.032000157654120981, 0.31732718205219967},
     25.686500948343582, 14.243916578798366, 5.7664948717607034, 2.1401737633775708},
    {125, {-5.1952443680881331, -12.267606311120538, 11.645381818952785},
     {-0.49520663831902106, -0.86485645493204177, 0.082423890512129366},
     {-0.11972624435593524, -0.02603165570507136, -0.99246560611120205},
     {0.86048591608299851, -0.50134385930580005, -0.090654966544414961},
     15.079927105353494, 19.636738100102903, 16.320820385522474, 3.0926989550991624},
    {135, {5.1320541405823583, -7.8761530516782905, 2.1263665930664928},
     {0.29407813258659377, 0.6065661825567763, -0.73864437865110799},
     {-0.42084148176786407, -0.61169472507004319, -0.669867158879216},
     {-0.85814363550504191, 0.50784547797532253, 0.075382168595802268},
     10.950130584943292, 17.575207788943921, 17.961477144493205, 1.9853095148215116},
    {144, {3.2764578063920204, 17.413163614190495, -3.6976281715057624},
     {0.23170612175452004, -0.51929925895559637, -0.82258163898159564},
     {0.46822517000615821, -0.6816636649064074, 0.56222756791095663},
     {-0.85268837409348075, -0.5154249970602256, 0.085203339672119682},
     13.494840359113114, 24.927138333736742, 14.961948902461923, 3.4786411731619236},
    {157, {-7.6418474839353721, -10.62572444965717, -1.8087067069237222},
     {-0.97316602880610381, 0.22640979089630056, -0.041066859680904448},
     {-0.17805806583445796, -0.62791536028444994, 0.75763950894217591},
     {0.1457504908020878, 0.74462131778854068, 0.65137998704735134},
     17.291093698791002, 15.296954820552747, 10.901514276838915, 2.381921989700162},
    {160, {1.6667677472160705, 9.2653233598291465, 2.6729876629946823},
     {0.43904475653832625, -0.83514485353891754, 0.33131974792285135},
     {-0.80341113045558032, -0.53000682882922667, -0.27133616945492839},
     {0.40220673442433624, -0.14705725076257478, -0.90366139000283985},
     21.708621358776835, 12.083629980685998, 26.995907773986573, 1.0023054148248653},
    {325, {4.2436318495256771, -3.0234829285986997, 9.4481964884423597},
     {0.26087882628514214, -0.96455703179540575, 0.039648082048484197},
     {0.31329033363391651, 0.1234385081568069, 0.94160081858267908},
     {-0.91312179080757683, -0.23322235552806389, 0.33438888742645961},
     19.045990157737279, 6.9181738435130464, 18.770242005506489, 0.82448208975013282},
    {445, {8.5840756785004331, -4.9106677245711428, -19.340013647220033},
     {-0.7192443573163404, 0.52383483053034119, 0.45638210393468892},
     {-0.26684120504166836, 0.39822609754814642, -0.87761708422493934},
     {-0.64146966082622703, -0.7530026862865915, -0.14664115617609652},
     29.925889651787028, 20.299495369561136, 24.91534493914094, 4.6821552781556957},
};

INSTANTIATE_TEST_SUITE_P(Seeds, FilletOfATurnedBox, ::testing::ValuesIn(kTurnedBoxes),
                         [](const ::testing::TestParamInfo<TurnedBoxCase>& info) {
                           return "Seed" + std::to_string(info.param.seed);
                         });

}  // namespace
