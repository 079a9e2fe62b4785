// The macro tool and the tool of every blend: blend surfaces between
// consecutive rolling supports and the sides kept on them (a fillet's two
// rolling supports, a tritangent blend's three), the request and the kept
// edges of the initialisation, the connect solvers saved, the geometric
// solutions created, and the common cells of support cells cached for a
// step. On B = [0,10]x[0,20]x[0,30] and its edge E (x = 10, y = 20).
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <type_traits>
#include <vector>

#include "KROBlendGeoNuplet.h"
#include "KROBlendTool.h"
#include "KROBody.h"
#include "KROConnect.h"
#include "KROConnectPiece.h"
#include "KROConnectTool.h"
#include "KROEdge.h"
#include "KROEdgeFilletRibbon.h"
#include "KROFace.h"
#include "KROError.h"
#include "KROGeoFactory.h"
#include "KROPlane.h"
#include "KRORibInit.h"
#include "KROSolidFixtures.h"
#include "KROSurLimits.h"

namespace {

// The macro tool owns its connect solvers, the tool its cached lists: no
// copies.
static_assert(!std::is_copy_constructible<KROBlendMacroTool>::value, "copies refused");
static_assert(!std::is_copy_constructible<KROBlendTool>::value, "copies refused");

int Raised(const std::function<void()>& call) {
  try {
    call();
  } catch (const KROErrorThrow& x) {
    return x.Get()->GetNumber();
  }
  return -1;
}

class KindTool : public KROBlendTool {
 public:
  using KROBlendTool::KROBlendTool;
  KROTopRibNuplet* CreateNuplet() override { return nullptr; }
  const KROConnectTool* GetConnectTool() override { return &_ball; }

 private:
  KROConstantFilletTool _ball{2.0};
};

// A blend kind naming its rolling and guide supports by position.
class KindMacroTool : public KROBlendMacroTool {
 public:
  KindMacroTool(KROBody* creation, KROListPtrKROBody& bodies, KROListPtrKRODomain& domains, std::vector<int> rolling,
                std::vector<int> guides, int supportType = 1)
      : KROBlendMacroTool(creation, bodies.Size(), &bodies, &domains, nullptr, nullptr, nullptr),
        _rolling(std::move(rolling)),
        _guides(std::move(guides)),
        _supportType(supportType) {}
  KROTopRibTool* GetTool(KROTopRibSupport**, int32_t) override {
    if (!_tool) {
      _tool = new KindTool(this, GetCreationBody(), GetSupportBody(), GetSupportDomain());
      AddTool(_tool);
    }
    return _tool;
  }
  int GetSupportType(int32_t) override { return _supportType; }
  int GetNbRollingSupp() override { return static_cast<int>(_rolling.size()); }
  int GetNbGuideSupp() override { return static_cast<int>(_guides.size()); }
  int GetPosRolling(int i) override { return _rolling[static_cast<size_t>(i - 1)]; }
  int GetPosGuide(int i) override { return _guides[static_cast<size_t>(i - 1)]; }

 private:
  std::vector<int> _rolling, _guides;
  int _supportType;
  KROTopRibTool* _tool = nullptr;
};

class RequestInit : public KRORibInit {
 public:
  using KRORibInit::KRORibInit;
  void Init() override {}
  KROEdgeRibbon* GetRibbon() override { return request; }
  KROEdgeRibbon* request = nullptr;
};

class BlendTools : public ::testing::Test {
 protected:
  void SetUp() override {
    f = PLXCreateRootContainer(nullptr, "KROGeoFactory", 0.001);
    b = kro_test::BuildCuboid(f, KROMathPoint(0, 0, 0), KROMathPoint(10, 0, 0), KROMathPoint(0, 20, 0),
                              KROMathPoint(0, 0, 30), 0);
    creation = f->CreateBody();
    for (int i = 0; i < 3; ++i) {
      bodies.Append(b.body);
      domains.Append(b.shell);
    }
  }
  void TearDown() override { PLXCloseRootContainer(f); }

  // A connect solver of the ball r = 2 in E's wedge.
  KROConnect* WedgeConnect() {
    KROPlane* x10 = f->CreatePlane(KROMathPoint(10, 0, 0), KROMathVector(0, 1, 0), KROMathVector(0, 0, 1));
    KROPlane* y20 = f->CreatePlane(KROMathPoint(0, 20, 0), KROMathVector(0, 0, 1), KROMathVector(1, 0, 0));
    x10->SetLimits(KROSurLimits(0.0, 20.0, 0.0, 30.0));
    y20->SetLimits(KROSurLimits(0.0, 30.0, 0.0, 10.0));
    const KROConstantFilletTool ball(2.0);
    KROConnect* c = CreateConnect(f, x10, -1, y20, -1, &ball, 1);
    c->Run();
    return c;
  }

  KROListPtrKROBody Bodies(int n) {
    KROListPtrKROBody l;
    for (int i = 1; i <= n; ++i) l.Append(bodies[i]);
    return l;
  }
  KROListPtrKRODomain Domains(int n) {
    KROListPtrKRODomain l;
    for (int i = 1; i <= n; ++i) l.Append(domains[i]);
    return l;
  }

  KROGeoFactory* f = nullptr;
  kro_test::Solid b;
  KROBody* creation = nullptr;
  KROListPtrKROBody bodies;
  KROListPtrKRODomain domains;
};

TEST_F(BlendTools, SurfacesAndSidesKept) {
  struct Row {
    const char* name;
    int n;
    std::vector<int> rolling, guides;
    int supportType;
    std::vector<std::vector<int>> borders;  // per surface
    std::vector<int> sides;                 // per support
  };
  const Row rows[] = {
      {"Fillet", 2, {1, 2}, {}, 1, {{1, 2}}, {1, -1}},
      {"FilletTurned", 2, {2, 1}, {}, 1, {{2, 1}}, {-1, 1}},
      // The middle support of a tritangent blend borders both surfaces.
      {"Tritangent", 3, {1, 2, 3}, {2}, 1, {{1, 2}, {2, 3}}, {1, 2, -1}},
      // A guide that rolls on no surface.
      {"GuideOutside", 3, {1, 3}, {2}, 1, {{1, 3}}, {1, 2, -1}},
      {"OtherSupportType", 2, {1, 2}, {}, 2, {{1, 2}}, {2, 2}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    KROListPtrKROBody bs = Bodies(row.n);
    KROListPtrKRODomain ds = Domains(row.n);
    KindMacroTool macro(creation, bs, ds, row.rolling, row.guides, row.supportType);
    ASSERT_EQ(macro.GetNbSurface(), static_cast<int>(row.borders.size()));
    for (int s = 1; s <= macro.GetNbSurface(); ++s) {
      int b1 = 0, b2 = 0;
      macro.GetSurfBrdr(s, b1, b2);
      EXPECT_EQ(b1, row.borders[static_cast<size_t>(s - 1)][0]);
      EXPECT_EQ(b2, row.borders[static_cast<size_t>(s - 1)][1]);
    }
    for (int i = 1; i <= row.n; ++i) EXPECT_EQ(macro.GetSideToKeep(i), row.sides[static_cast<size_t>(i - 1)]) << i;
    EXPECT_TRUE(macro.IsStoppedByFreeEdge(1));
    EXPECT_EQ(macro.GetBlendType(), 0);
    KindTool* tool = static_cast<KindTool*>(macro.GetTool(nullptr, row.n));
    EXPECT_EQ(tool->GetDimension(), static_cast<int>(row.rolling.size() + row.guides.size()));
    EXPECT_EQ(tool->GetNbRollingSupp(), static_cast<int>(row.rolling.size()));
    EXPECT_EQ(tool->GetPosRolling(1), row.rolling[0]);
    EXPECT_TRUE(tool->CutClosedEdge());
  }
}

TEST_F(BlendTools, RequestAndKeptEdgesOfTheInitialisation) {
  KROListPtrKROBody bs = Bodies(2);
  KROListPtrKRODomain ds = Domains(2);
  KindMacroTool macro(creation, bs, ds, {1, 2}, {});
  KindTool* tool = static_cast<KindTool*>(macro.GetTool(nullptr, 2));
  // Without initialisation: no request, the outputs untouched, no edge kept.
  KROListPtrKROEdge edges;
  KRORawCollint orientations;
  edges.Append(b.edges[0]);
  EXPECT_EQ(macro.GetSA(), nullptr);
  macro.GetMacroEdge(edges, orientations);
  EXPECT_EQ(edges.Size(), 1);
  EXPECT_FALSE(macro.HasKeepEdge(b.edges[0]));
  // With one whose request runs along an edge of B.
  RequestInit init(nullptr, b.body);
  macro.SetBlendInit(&init);
  EXPECT_EQ(macro.GetBlendInit(), &init);
  EXPECT_EQ(macro.GetSA(), nullptr);
  KROEdgeFilletRibbon request(2.0, b.edges[1], b.body, nullptr, KROBody::KROPropagationTangent, nullptr);
  init.request = &request;
  EXPECT_EQ(tool->GetSA(), &request);
  edges.RemoveAll();
  tool->GetMacroEdge(edges, orientations);
  ASSERT_EQ(edges.Size(), 1);
  EXPECT_EQ(edges[1], b.edges[1]);
  EXPECT_EQ(orientations.Size(), 1);
  EXPECT_FALSE(tool->HasKeepEdge(b.edges[1]));
  KROBlendParams keep;
  keep.GetEdgesToKeep().Append(b.edges[1]);
  init.SetSkinOptions(keep);
  EXPECT_TRUE(tool->HasKeepEdge(b.edges[1]));
  EXPECT_FALSE(tool->HasKeepEdge(b.edges[2]));
}

TEST_F(BlendTools, ConnectSolversAndGeometricSolutions) {
  KROListPtrKROBody bs = Bodies(2);
  KROListPtrKRODomain ds = Domains(2);
  KindMacroTool macro(creation, bs, ds, {1, 2}, {});
  KindTool* tool = static_cast<KindTool*>(macro.GetTool(nullptr, 2));
  // A null solver: the ribbon internal error, nothing kept.
  EXPECT_EQ(Raised([&] { macro.SaveConnect(nullptr); }), 23);
  EXPECT_EQ(Raised([&] { tool->SaveConnect(nullptr); }), 23);
  EXPECT_EQ(macro.GetConnect(1), nullptr);
  EXPECT_EQ(tool->GetConnect(), nullptr);
  // Indices from 1; the tool's solver is the last it saved until cleared.
  KROConnect* first = WedgeConnect();
  EXPECT_EQ(macro.SaveConnect(first), 1);
  KROConnect* second = WedgeConnect();
  tool->SaveConnect(second);
  EXPECT_EQ(macro.GetConnect(2), second);
  EXPECT_EQ(tool->GetConnect(), second);
  ASSERT_EQ(second->GetNumberOfSolutions(), 1);
  std::unique_ptr<KROConnectPiece> piece(second->GetPiece(0));
  std::unique_ptr<KROBlendGeoNuplet> geo(tool->CreateGeoNuplet(piece.get(), f));
  EXPECT_EQ(geo->GetDimension(), 2);
  EXPECT_EQ(geo->GetConnectPiece(), piece.get());
  EXPECT_EQ(geo->GetTrackDimension(0), 1);
  tool->Clear();
  EXPECT_EQ(tool->GetConnect(), nullptr);
  EXPECT_EQ(macro.GetConnect(2), second);
  // The solvers go with the macro tool (the leak check sees them go).
}

TEST_F(BlendTools, CommonCellsCachedForAStep) {
  KROListPtrKROBody bs = Bodies(2);
  KROListPtrKRODomain ds = Domains(2);
  KindMacroTool macro(creation, bs, ds, {1, 2}, {});
  KindTool* tool = static_cast<KindTool*>(macro.GetTool(nullptr, 2));
  KROFace* x10 = b.faces[3];
  KROFace* y20 = b.faces[4];
  KROFace* z0 = b.faces[0];
  KROFace* z30 = b.faces[5];
  // Two faces: their common edge E and its two vertices.
  KROListPtrKROCell* common = tool->GetCommonCells(x10, y20);
  ASSERT_EQ(common->Size(), 3);
  KROCell* e = nullptr;
  int vertices = 0;
  for (int32_t k = 1; k <= common->Size(); ++k) {
    if ((*common)[k]->GetDimension() == 1) e = (*common)[k];
    if ((*common)[k]->GetDimension() == 0) ++vertices;
  }
  ASSERT_NE(e, nullptr);
  EXPECT_EQ(vertices, 2);
  // A pair asked again: the same list.
  EXPECT_EQ(tool->GetCommonCells(x10, y20), common);
  // An edge and a face it bounds: the edge, either way round.
  KROListPtrKROCell* edgeFace = tool->GetCommonCells(e, x10);
  ASSERT_EQ(edgeFace->Size(), 1);
  EXPECT_EQ((*edgeFace)[1], e);
  KROListPtrKROCell* faceEdge = tool->GetCommonCells(y20, e);
  ASSERT_EQ(faceEdge->Size(), 1);
  EXPECT_EQ((*faceEdge)[1], e);
  // Opposite faces share nothing, also through their domains (no
  // neighbour of theirs lies on their surface).
  EXPECT_EQ(tool->GetCommonCells(z0, z30, b.body, b.shell, b.body, b.shell)->Size(), 0);
  // After Clear the first list object is taken again, emptied and filled
  // for the new pair.
  tool->Clear();
  KROListPtrKROCell* again = tool->GetCommonCells(z0, x10);
  EXPECT_EQ(again, common);
  ASSERT_EQ(again->Size(), 3);
  EXPECT_EQ(again->Locate(e), 0);
}

TEST_F(BlendTools, CommonCellsThroughAFaceOnTheSameSurface) {
  // The cylinder's lateral halves F3 and F4 lie on one surface: F3 and an
  // arc bounding F4 alone share nothing, but F3's neighbour F4 on its
  // surface answers for it when the domain is given.
  kro_test::Solid c = kro_test::BuildCylinder(f, KROMathPoint(0, 0, 0), KROMathPoint(0, 0, 10), 5.0, 0);
  KROFace* f3 = c.faces[2];
  KROFace* f4 = c.faces[3];
  ASSERT_EQ(f3->GetSurface(), f4->GetSurface());
  KROEdge* arc = nullptr;
  for (KROEdge* e : c.edges)
    if (e->IsOnBorder(f4) && !e->IsOnBorder(f3)) arc = e;
  ASSERT_NE(arc, nullptr);
  KROListPtrKROBody bs;
  KROListPtrKRODomain ds;
  bs.Append(c.body);
  bs.Append(c.body);
  ds.Append(c.shell);
  ds.Append(c.shell);
  KindMacroTool macro(creation, bs, ds, {1, 2}, {});
  KindTool* tool = static_cast<KindTool*>(macro.GetTool(nullptr, 2));
  EXPECT_EQ(tool->GetCommonCells(f3, arc)->Size(), 0);
  tool->Clear();
  KROListPtrKROCell* through = tool->GetCommonCells(f3, arc, c.body, c.shell, c.body, c.shell);
  ASSERT_EQ(through->Size(), 1);
  EXPECT_EQ((*through)[1], arc);
  // The other way round, through the second support's domain.
  tool->Clear();
  KROListPtrKROCell* back = tool->GetCommonCells(arc, f3, nullptr, nullptr, c.body, c.shell);
  ASSERT_EQ(back->Size(), 1);
  EXPECT_EQ((*back)[1], arc);
}

}  // namespace
