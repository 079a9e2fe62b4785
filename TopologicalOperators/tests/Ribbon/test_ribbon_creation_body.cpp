// The macro tool copies the bodies of its supports into the creation body:
// the ribbon rolls on the copies and leaves the bodies given as they were
// (cells, bounding relations, geometry and its limits, attributes, touch
// and cutting marks), while the creation body holds the copied supports
// and the ribbon's tracks.
#include <gtest/gtest.h>

#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "KROCrvLimits.h"
#include "KROCurve.h"
#include "KROEdge.h"
#include "KROEdgeCurve.h"
#include "KROError.h"
#include "KROFace.h"
#include "KROMathConstants.h"
#include "KROPoint.h"
#include "KROSurLimits.h"
#include "KROSurface.h"
#include "KROTopRib.h"
#include "KROTopologicalOperator.h"
#include "KROVertex.h"
#include "KROWire.h"
#include "RibbonOperatorFamily.h"
#include "RibbonTestBodies.h"
#include "RibbonTestFamilies.h"
#include "RibbonTestSupport.h"
#include "RibbonWires.h"

namespace {

using ribbon_test::Domains;
using ribbon_test::Raised;

// Everything of a body a ribbon could change, as text: its domains, and
// per cell its tag, its geometry (object and limits, a vertex's point),
// its touch mark, its keyed attributes and attribute objects, the domains
// bounding it with their cell uses, and a face's cutting marks (those the
// cells of `marking` made).
std::string State(KROGeoFactory* f, KROBody* body, KROBody* marking) {
  std::ostringstream out;
  out.precision(17);
  for (KRODomain* d : Domains(body)) out << "domain " << d->GetPersistentTag() << "\n";
  KROTopologicalOperator op(f, nullptr, marking);
  KROListPtrKROCell cells;
  body->GetAllCells(cells);
  for (int32_t i = 1; i <= cells.Size(); ++i) {
    KROCell* c = cells[i];
    out << "cell " << c->GetPersistentTag() << " dim " << c->GetDimension() << " touched " << c->IsTouched();
    if (c->GetDimension() == 2) {
      KROSurface* s = static_cast<KROFace*>(c)->GetSurface();
      KROSurLimits l;
      s->GetLimits(l);
      double u0, u1, v0, v1;
      l.GetExtremities(u0, u1, v0, v1);
      out << " surface " << s << " " << u0 << " " << u1 << " " << v0 << " " << v1 << " cutting "
          << op.RetrieveCuttingStatus(c);
    } else if (c->GetDimension() == 1) {
      KROEdgeCurve* e = static_cast<KROEdge*>(c)->GetCurve();
      KROCrvLimits l;
      e->GetLimits(l);
      out << " curve " << e << " " << l.GetLowValue() << " " << l.GetHighValue();
    } else if (c->GetDimension() == 0) {
      const KROMathPoint p = static_cast<KROVertex*>(c)->GetPoint()->GetMathPoint();
      out << " point " << p.GetX() << " " << p.GetY() << " " << p.GetZ();
    }
    const KROAttributeStore* store = c->GetAttributeStore();
    out << " keys";
    for (int k = 0; store && k < store->GetCount(); ++k) out << " " << store->GetValue(k).key;
    KROListPtrKROPLXAttribute attributes;
    c->GetListAttribute(attributes);
    out << " objects " << attributes.Size() << "\n";
    for (int32_t j = 1; j <= c->GetNbDomains(); ++j) {
      KRODomain* d = c->GetDomain(j);
      out << "  bounded by " << d->GetPersistentTag() << ":";
      for (int32_t u = 1; u <= d->GetNbCellUses(); ++u) {
        int16_t o = 0;
        out << " " << d->GetCell(u, &o)->GetPersistentTag() << "/" << o;
      }
      out << "\n";
    }
  }
  return out.str();
}

// A section rolled round its solid and exported.
using ribbon_test::ClosingCase;

class RibbonCreationBody : public ribbon_test::WithFactory<::testing::TestWithParam<ClosingCase>> {};

TEST_P(RibbonCreationBody, RollsOnCopiesAndLeavesTheSupportAsItWas) {
  const ClosingCase& c = GetParam();
  const kro_test::Solid s = c.solid(f);
  const std::vector<KRODomain*> domains = Domains(s.body);
  ribbon_test::SectionStep step(f, s, c.face, c.origin, c.normal);
  KROTopRibMacroTool& macro = *step.macro;
  KROBody* creation = macro.GetCreationBody();
  const std::string before = State(f, s.body, creation);
  ASSERT_TRUE(macro.HasSupportCopies());
  EXPECT_EQ(macro.GetSupportBody(1), creation);
  const kro_test::Solid copy = ribbon_test::InCreationBody(s, macro);
  EXPECT_EQ(macro.GetSupportDomain(1), copy.shell);
  ASSERT_NE(copy.shell, s.shell);
  EXPECT_TRUE(creation->HoldsDomain(copy.shell));
  // Each face copied once, with a copy of its surface; the copies are read
  // as an input's cells (not modifiable).
  KROListPtrKROCell faces;
  creation->GetAllCells(faces, 2);
  EXPECT_EQ(faces.Size(), static_cast<int32_t>(s.faces.size()));
  for (size_t k = 0; k < s.faces.size(); ++k) {
    EXPECT_NE(copy.faces[k], s.faces[k]) << k;
    EXPECT_TRUE(creation->HoldsCell(copy.faces[k])) << k;
    EXPECT_NE(copy.faces[k]->GetSurface(), s.faces[k]->GetSurface()) << k;
    EXPECT_FALSE(copy.faces[k]->IsModifiable()) << k;
  }
  KROTopRib r;
  ASSERT_NE(step.SeedInside(r), 0);
  EXPECT_TRUE(r.ContinueRibbon(1, 0));
  ASSERT_EQ(r.IsClosed(), KROTopRib::TypeClosed);
  EXPECT_EQ(r.GetEndOfRib() - r.GetStartOfRib() + 1, c.live);
  for (int32_t i = r.GetStartOfRib(); i <= r.GetEndOfRib(); ++i) {
    KROTopRibNuplet* n = r.GetNuplet(i);
    KROCell* support = n->GetSupp(1)->GetSuppCell();
    EXPECT_TRUE(creation->HoldsCell(support)) << i;
    EXPECT_FALSE(s.body->HoldsCell(support)) << i;
    for (int end : {-1, 1}) EXPECT_FALSE(s.body->HoldsCell(n->GetEndVertex(end, 1))) << i;
  }
  // The tracks: one closed wire of the creation body, of the section's
  // length, none of its cells in the body given.
  KROListPtrKRODomain* wires = nullptr;
  r.ExportRibbonTracks(nullptr, wires, false, 0, 0);
  std::unique_ptr<KROListPtrKRODomain> owned(wires);
  ASSERT_NE(wires, nullptr);
  ASSERT_EQ(wires->Size(), 1);
  KRODomain* wire = (*wires)[1];
  EXPECT_TRUE(creation->HoldsDomain(wire));
  EXPECT_TRUE(wire->IsClosed());
  double length = 0.0;
  for (int32_t u = 1; u <= wire->GetNbCellUses(); ++u) {
    KROEdge* e = static_cast<KROEdge*>(wire->GetCell(u));
    length += ribbon_test::EdgeLength(e);
    EXPECT_TRUE(creation->HoldsCell(e)) << u;
    EXPECT_FALSE(s.body->HoldsCell(e)) << u;
  }
  EXPECT_NEAR(length, c.length, 1e-9 * c.length);
  EXPECT_TRUE(creation->HoldsDomain(copy.shell));
  // The body given: the same domains, cells and geometry as before.
  EXPECT_EQ(Domains(s.body), domains);
  EXPECT_EQ(State(f, s.body, creation), before);
}

INSTANTIATE_TEST_SUITE_P(Sections, RibbonCreationBody,
                         ::testing::ValuesIn(ribbon_test::ClosingCases({"BoxAcrossItsSides", "CylinderOnOneSeam",
                                                                        "Sphere"})),
                         [](const ::testing::TestParamInfo<ClosingCase>& i) { return std::string(i.param.name); });

class RibbonSupportCopies : public ribbon_test::WithFactory<::testing::Test> {
 protected:
  // A macro tool of the section family on the supports given.
  std::unique_ptr<KROTopRibMacroTool> Macro(KROBody* creation, const std::vector<KROBody*>& bodies,
                                            const std::vector<KRODomain*>& domains,
                                            const KRORawCollint* flags = nullptr, KRORibTopOp* op = nullptr) {
    KROListPtrKROBody b;
    for (KROBody* x : bodies) b.Append(x);
    KROListPtrKRODomain d;
    for (KRODomain* x : domains) d.Append(x);
    return std::unique_ptr<KROTopRibMacroTool>(
        new SupportsMacroTool(creation, static_cast<int32_t>(bodies.size()), b, d, flags, op));
  }
  class SupportsMacroTool : public KROTopRibMacroTool {
   public:
    SupportsMacroTool(KROBody* creation, int32_t n, const KROListPtrKROBody& bodies,
                      const KROListPtrKRODomain& domains, const KRORawCollint* flags, KRORibTopOp* op)
        : KROTopRibMacroTool(creation, n, bodies, &domains, nullptr, flags, op) {}
    KROTopRibTool* GetTool(KROTopRibSupport**, int32_t) override { return nullptr; }
  };
};

// Three supports, two on B and one on a cylinder: B is copied once, both
// its supports take the one copy of its shell, and the creation body holds
// the two copies; the cells given are read as their copies.
TEST_F(RibbonSupportCopies, SupportsSharingABodyShareOneCopy) {
  const kro_test::Solid box = ribbon_test::BoxB(f);
  const kro_test::Solid cylinder = kro_test::BuildCylinder(f, KROMathPoint(0, 0, 0), KROMathPoint(0, 0, 10), 5.0);
  KROBody* creation = f->CreateBody();
  auto macro = Macro(creation, {box.body, cylinder.body, box.body}, {box.shell, cylinder.shell, box.shell});
  for (int32_t i = 1; i <= 3; ++i) EXPECT_EQ(macro->GetSupportBody(i), creation) << i;
  EXPECT_EQ(macro->GetSupportDomain(1), macro->GetSupportDomain(3));
  EXPECT_EQ(macro->GetSupportDomain(1), macro->GetSupportImage(box.shell));
  EXPECT_EQ(macro->GetSupportDomain(2), macro->GetSupportImage(cylinder.shell));
  EXPECT_EQ(Domains(creation).size(), Domains(box.body).size() + Domains(cylinder.body).size());
  KROListPtrKROCell faces;
  creation->GetAllCells(faces, 2);
  EXPECT_EQ(faces.Size(), static_cast<int32_t>(box.faces.size() + cylinder.faces.size()));
  // Images: a cell or domain of a copied body answers its copy, anything
  // else itself.
  const kro_test::Solid copy = ribbon_test::InCreationBody(box, *macro);
  EXPECT_TRUE(macro->GetSupportDomain(1)->Owns(copy.faces[2]));
  EXPECT_EQ(macro->GetSupportImage(copy.faces[2]), copy.faces[2]);
  EXPECT_EQ(macro->GetSupportImage(static_cast<KROFace*>(nullptr)), nullptr);
  // Within its domain: a cell given of B as its copy.
  EXPECT_TRUE(macro->IsInGoodDomain(1, box.faces[2]));
  EXPECT_FALSE(macro->IsInGoodDomain(2, box.faces[2]));
  // A splitting edge recorded on B's cells is the copies'.
  macro->AddSplittingEdge(box.faces[2], box.edges[0], 1);
  EXPECT_EQ(macro->GetNbCuttingEdges(copy.faces[2]), 1);
  int16_t o = 0;
  EXPECT_TRUE(macro->IsACuttingEdge(copy.faces[2], copy.edges[0], &o));
  EXPECT_EQ(o, 1);
  EXPECT_EQ(macro->GetCuttingEdge(box.faces[2], 1), copy.edges[0]);
  // An exit contact given on B's cells is on the copies.
  KROSupContact* exit = new KROSupContact[3];
  exit[0] = KROSupContact(box.vertices[0], box.edges[0], nullptr, box.faces[2], KROContactOnLink);
  macro->SetExitContact(exit);
  EXPECT_EQ(exit[0].GetEndVertex(), copy.vertices[0]);
  EXPECT_EQ(exit[0].GetLinkCell(), copy.edges[0]);
  EXPECT_EQ(exit[0].GetBaseCell(), copy.faces[2]);
  // The copies outlive the macro tool, in the creation body.
  macro.reset();
  EXPECT_TRUE(creation->HoldsDomain(copy.shell));
  EXPECT_TRUE(f->IsValidObject(copy.faces[2]));
}

// A wire made in another body over edges of B, given as a support's
// domain, is copied with B: the support domain is a wire over the copies
// of its edges, in order and with their orientations, the one copy of B
// shared with a support on B's shell; the wire and B stay as they were.
TEST_F(RibbonSupportCopies, WireMadeElsewhereIsCopiedWithItsBody) {
  const kro_test::Solid box = ribbon_test::BoxB(f);
  KROWire* wire = f->CreateBody()->CreateWire();
  wire->AddCell(box.edges[0], 1);
  wire->AddCell(box.edges[1], -1);
  KROBody* creation = f->CreateBody();
  const std::string before = State(f, box.body, creation);
  auto macro = Macro(creation, {box.body, box.body}, {wire, box.shell});
  EXPECT_EQ(macro->GetSupportBody(1), creation);
  KRODomain* image = macro->GetSupportDomain(1);
  ASSERT_NE(image, static_cast<KRODomain*>(wire));
  EXPECT_EQ(macro->GetSupportImage(static_cast<KRODomain*>(wire)), image);
  EXPECT_EQ(macro->GetSupportDomain(2), macro->GetSupportImage(static_cast<KRODomain*>(box.shell)));
  ASSERT_EQ(image->GetNbCellUses(), 2);
  for (int32_t u = 1; u <= 2; ++u) {
    int16_t o = 0, given = 0;
    EXPECT_EQ(image->GetCell(u, &o), macro->GetSupportImage(wire->GetCell(u, &given))) << u;
    EXPECT_EQ(o, given) << u;
  }
  // Cells given of B are judged as their copies in the copied wire.
  EXPECT_TRUE(macro->IsInGoodDomain(1, box.edges[0]));
  EXPECT_FALSE(macro->IsInGoodDomain(1, box.edges[2]));
  EXPECT_EQ(wire->GetNbCellUses(), 2);
  EXPECT_EQ(wire->GetCell(1), box.edges[0]);
  EXPECT_EQ(State(f, box.body, creation), before);
}

// No copy: supports already in the creation body, or a domain that cannot
// be changed in place whose flag forbids the copy. Refused: a domain its
// body does not hold (0x20002), a copy without creation body (23), a body
// of another factory (the kernel's error); the creation body is left as it
// was.
TEST_F(RibbonSupportCopies, CopiedOnlyWhenNeededAndRefusedWholly) {
  const kro_test::Solid open = ribbon_test::BoxB(f, 0);
  {
    auto macro = Macro(open.body, {open.body}, {open.shell});
    EXPECT_FALSE(macro->HasSupportCopies());
    EXPECT_EQ(macro->GetSupportBody(1), open.body);
    EXPECT_EQ(macro->GetSupportDomain(1), open.shell);
    EXPECT_EQ(macro->GetSupportImage(open.faces[0]), open.faces[0]);
  }
  EXPECT_EQ(Domains(open.body).size(), 1u);
  const kro_test::Solid frozen = ribbon_test::BoxB(f);
  KRORawCollint no;
  no.Append(0);
  {
    auto macro = Macro(frozen.body, {frozen.body}, {frozen.shell}, &no);
    EXPECT_FALSE(macro->HasSupportCopies());
    EXPECT_EQ(macro->GetSupportDomain(1), frozen.shell);
  }
  // Allowed, the copy goes into the frozen creation body: refused there.
  KROBody* creation = f->CreateBody();
  const std::string empty = State(f, creation, creation);
  EXPECT_NE(Raised([&] { Macro(frozen.body, {frozen.body}, {frozen.shell}); }), -1);
  EXPECT_EQ(Domains(frozen.body).size(), 1u);
  const kro_test::Solid other = ribbon_test::BoxB(f);
  EXPECT_EQ(Raised([&] { Macro(creation, {frozen.body, other.body}, {frozen.shell, open.shell}); }), 0x20002);
  EXPECT_EQ(State(f, creation, creation), empty);
  EXPECT_TRUE(Domains(creation).empty());
  EXPECT_EQ(Raised([&] { Macro(nullptr, {frozen.body}, {frozen.shell}); }), 23);
  KROGeoFactory* g = PLXCreateRootContainer(nullptr, "KROGeoFactory", 0.001);
  {
    const kro_test::Solid foreign = ribbon_test::BoxB(g);
    EXPECT_NE(Raised([&] { Macro(creation, {frozen.body, foreign.body}, {frozen.shell, foreign.shell}); }), -1);
  }
  PLXCloseRootContainer(g);
  EXPECT_EQ(State(f, creation, creation), empty);
  EXPECT_TRUE(Domains(creation).empty());
}

// An initialisation that notes the update of its supports.
class NotedInit : public KRORibInit {
 public:
  using KRORibInit::KRORibInit;
  void Init() override {}
  void UpdateSupports(const KROListPtrKROBody& bodies, KROBody* body, const KROListPtrKRODomain& domains,
                      const KROListPtrKRODomain& otherDomains) override {
    given = bodies.Size() > 0 ? bodies[1] : nullptr;
    creation = body;
    from = domains.Size() > 0 ? domains[1] : nullptr;
    to = otherDomains.Size() > 0 ? otherDomains[1] : nullptr;
  }
  KROBody* given = nullptr;
  KROBody* creation = nullptr;
  KRODomain* from = nullptr;
  KRODomain* to = nullptr;
};

// With an operator, its initialisations hear of the copy: the bodies and
// domains given, the creation body and the domains now held; the macro
// tool takes the operator. An initialisation that cannot follow (the
// base's 0x20006) makes the construction fail with nothing copied.
TEST_F(RibbonSupportCopies, OperatorToldOfTheCopy) {
  const kro_test::Solid box = ribbon_test::BoxB(f);
  KROBody* creation = f->CreateBody();
  {
    NotedInit init(nullptr, box.body);
    ribbon_test::RollingOp op(nullptr, f->CreateBody());
    op.Append(&init);
    auto macro = Macro(creation, {box.body}, {box.shell}, nullptr, &op);
    EXPECT_EQ(macro->GetRibTopOp(), &op);
    EXPECT_EQ(init.given, box.body);
    EXPECT_EQ(init.creation, creation);
    EXPECT_EQ(init.from, box.shell);
    EXPECT_EQ(init.to, macro->GetSupportDomain(1));
    EXPECT_NE(init.to, box.shell);
  }
  KROBody* second = f->CreateBody();
  {
    ribbon_test::SectionInit base(nullptr, box, 2, ribbon_test::SectionPlane{{0, 0, 15}, {0, 0, 1}});
    ribbon_test::RollingOp op(nullptr, f->CreateBody());
    op.Append(&base);
    EXPECT_EQ(Raised([&] { Macro(second, {box.body}, {box.shell}, nullptr, &op); }), 0x20006);
  }
  EXPECT_TRUE(Domains(second).empty());
}

}  // namespace
