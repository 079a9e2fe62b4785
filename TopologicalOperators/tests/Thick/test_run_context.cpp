// The context of a thickness run: chains, tolerance, input checks and the
// end-of-domain teardown.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <string>
#include <vector>
#include <sys/stat.h>
#include <unistd.h>
#include <dirent.h>

#include "KROBody.h"
#include "KRODebugAttributes.h"
#include "KROBorderForPocketOffset.h"
#include "KROEdge.h"
#include "KROPCurve.h"
#include "KRODomain.h"
#include "KROGeoFactory.h"
#include "KROFace.h"
#include "KROPLXFormol.h"
#include "KROPLine.h"
#include "KROSurParam.h"
#include "KROMathBox.h"
#include "KROSurface.h"
#include "KROPrimitiveFixtures.h"
#include "KRODebugThick.h"
#include "KROVertex.h"
#include "KROOffSurAtt.h"
#include "KROhkContext.h"
#include "KROhkUtil.h"
#include "KROhkUtilRun.h"
#include "KROhkVisualDebug.h"
#include "KROhkDbgPilot.h"
#include "KROhkEdgeRep.h"
#include "KROhkVertexRep.h"
#include "KROhkTraceSwitches.h"
#include "KROhkUtilDump.h"
#include "KROPLXOutput.h"

using kro_fixtures::CapturedStreams;
using kro_fixtures::CatchError;
using kro_fixtures::CaughtError;
using kro_fixtures::FactoryScope;

namespace {

class Elt : public KROhkAlgoElt {
 public:
  Elt(KROhkContext* context, int chain) : KROhkAlgoElt(context, context->GetChain(chain)) {}
  void Dump(KROPLXOutput& out, int level, int) const override { DumpHeader(out, level); }
};

KROBody* Box(KROGeoFactory* f) { return kro_fixtures::MakeBox(f, KROMathPoint(0, 0, 0), KROMathPoint(10, 20, 30)); }

// The run's own geometry goes with its context, but only what nothing uses
// once the run's locks are released: a plane made during the run, a pcurve
// on a loose surface of the caller and a locked plane go; the loose
// surface stays (the pcurve was its only user), so do a surface a result
// holds, a result body, a body made during the run with all its geometry,
// and every object made before the run.
TEST(ThickContext, TheRunsUnusedGeometryGoesWithIt) {
  FactoryScope f;
  KROBody* body = Box(f);
  KROSurface* loose = f.Get()->CreatePlane(KROMathPoint(0, 0, 50), KROMathVector(0, 0, 1));
  KROGeometryVector former;
  f.Get()->GetObjects(former);
  KROGeometry *plane, *pcurve, *locked;
  KROSurface* held;
  KROBody* result;
  KROBody* made;
  int madeObjects = 0;
  {
    KROhkDbgPilot debug(1, 0);
    KROhkContext context(body, 1, &debug);
    EXPECT_EQ(context.GetFirstRunTag(), f.Get()->GetLastTag());
    plane = f.Get()->CreatePlane(KROMathPoint(0, 0, 60), KROMathVector(0, 0, 1));
    pcurve = f.Get()->CreatePLine(KROSurParam(0, 0, loose), KROSurParam(1, 1, loose), loose);
    locked = f.Get()->CreatePlane(KROMathPoint(0, 0, 70), KROMathVector(0, 1, 0));
    context.LockGeometry(static_cast<KROSurface*>(locked));
    held = f.Get()->CreatePlane(KROMathPoint(0, 0, 80), KROMathVector(1, 0, 0));
    KROTakeReference(held);
    result = f.Get()->CreateBody();
    // A body made during the run: its cells use its geometry.
    const int beforeBox = f.Get()->GetNbObjects();
    made = Box(f);
    madeObjects = f.Get()->GetNbObjects() - beforeBox;
    EXPECT_EQ(loose->GetUseCount(), 1);
  }
  for (KROGeometry* gone : {plane, pcurve, locked}) EXPECT_FALSE(f.Get()->IsValidObject(gone));
  EXPECT_TRUE(f.Get()->IsValidObject(held));
  EXPECT_TRUE(f.Get()->IsValidObject(result));
  KROGeometryVector now;
  f.Get()->GetObjects(now);
  ASSERT_EQ(now.size(), former.size() + 2 + static_cast<size_t>(madeObjects));
  for (KROCell* face : kro_fixtures::CellsOf(made, 2)) EXPECT_TRUE(f.Get()->IsValidObject(static_cast<KROFace*>(face)->GetSurface()));
  EXPECT_EQ(KROGeometryVector(now.begin(), now.begin() + static_cast<long>(former.size())), former);
  KROReleaseReference(held);
}

TEST(ThickContext, ChainsAndTolerance) {
  FactoryScope f;
  KROhkDbgPilot debug(1, 0);
  KROhkContext context(Box(f), 1, &debug);
  EXPECT_EQ(KROhkContext::GetNbChains(), 24);
  EXPECT_EQ(context.GetChain(24), nullptr);
  EXPECT_EQ(context.GetChain(-1), nullptr);
  EXPECT_STREQ(context.GetChain(KROhkContext::IERep)->GetShortClassName(), "IERep");
  EXPECT_EQ(context.GetChain(KROhkContext::VRep)->GetNbMarkSlots(), 3);
  EXPECT_EQ(context.GetBodyDimension(), 3);
  EXPECT_EQ(context.GetNbDomains(), 1);
  EXPECT_DOUBLE_EQ(context.GetTolerance(), 0.001);
  // Numbers, deletion and a second reservation of a slot.
  Elt* e1 = new Elt(&context, KROhkContext::ERep);
  Elt* e2 = new Elt(&context, KROhkContext::ERep);
  new Elt(&context, KROhkContext::ERep);
  delete e2;
  EXPECT_EQ((new Elt(&context, KROhkContext::ERep))->GetNumber(), 4);
  EXPECT_EQ(e1->GetContext(), &context);
  KROhkChainMaster* erep = context.GetChain(KROhkContext::ERep);
  const int slot = KROhkAlgoElt::FindFreeMark(erep);
  KROhkAlgoElt::ReserveMark(erep, slot);
  CapturedStreams quiet;
  const CaughtError e = CatchError([&] { KROhkAlgoElt::ReserveMark(erep, slot); });
  quiet.End();
  EXPECT_EQ(e.key, "TopOpIntShell");
  EXPECT_NE(quiet.out.find("BFTIER 1405 in "), std::string::npos);
  KROhkAlgoElt::DeleteAll(erep);
  EXPECT_EQ((new Elt(&context, KROhkContext::ERep))->GetNumber(), 1);
  context.Check(1);
  // A chain whose root belongs to another run.
  KROhkContext other(Box(f), 1, &debug);
  KROhkContext third(Box(f), 1, &debug);
  class Foreign : public KROhkAlgoElt {
   public:
    Foreign(KROhkContext* c, KROhkChainMaster* chain) : KROhkAlgoElt(c, chain) {}
    void Dump(KROPLXOutput&, int, int) const override {}
  };
  Foreign* foreign = new Foreign(&other, third.GetChain(KROhkContext::VRep));
  CapturedStreams quiet2;
  const CaughtError bad = CatchError([&] { third.Check(0); });
  quiet2.End();
  EXPECT_EQ(bad.key, "TopOpIntShell");
  EXPECT_NE(quiet2.out.find("BFTIER 2112 in "), std::string::npos);
  delete foreign;
  third.Check(0);
}

TEST(ThickContext, EndWorkingWithDomainKeepsInitialEdgeReps) {
  FactoryScope f;
  KROhkDbgPilot debug(1, 0);
  KROBody* box = Box(f);
  KROhkContext context(box, 1, &debug);
  // Surface reps are told to forget their tables first: real ones, two on
  // one attribute.
  KROListPtrKROCell faces;
  box->GetAllCells(faces, 2);
  KROOffSurAtt* attribute = new KROOffSurAtt(&context, static_cast<KROFace*>(faces[1])->GetSurface());
  attribute->GetSurfRep(1.0, 1);
  attribute->GetSurfRep(2.0, 1);
  new Elt(&context, KROhkContext::OfSur);
  for (int c = 0; c < KROhkContext::GetNbChains(); ++c) {
    if (c == KROhkContext::SRep) continue;
    new Elt(&context, c);
    if (c != KROhkContext::OfSur) new Elt(&context, c);
  }
  ASSERT_EQ(KROhkAlgoElt::GetNbElements(context.GetChain(KROhkContext::SRep)), 2);
  context.EndWorkingWithDomain();
  for (int c = 0; c < KROhkContext::GetNbChains(); ++c) {
    KROhkChainMaster* chain = context.GetChain(c);
    EXPECT_EQ(KROhkAlgoElt::GetNbElements(chain), c == KROhkContext::IERep ? 2 : 0) << chain->GetShortClassName();
    // The bulk-delete flags do not outlive the teardown.
    EXPECT_EQ(chain->GetBulkDelete(), 0) << chain->GetShortClassName();
    if (c != KROhkContext::IERep) {
      EXPECT_EQ((new Elt(&context, c))->GetNumber(), 1);
    }
  }
}

// The context makes its visual-debug object, which stays inert without the
// display switches; with a display switch on, the end of a domain keeps its
// objects for the display.
TEST(ThickContext, VisualDebugAndDisplaySwitches) {
  FactoryScope f;
  KROhkDbgPilot debug(1, 0);
  KROhkContext context(Box(f), 1, &debug);
  KROhkVisualDebug* visual = context.GetVisualDebug();
  ASSERT_NE(visual, nullptr);
  EXPECT_EQ(visual->GetContext(), &context);
  EXPECT_EQ(visual->GetCloudBody(), nullptr);
  EXPECT_EQ(visual->GetFacesAttributed(), 0);
  EXPECT_NO_THROW(visual->ShowSurfRepClouds());
  EXPECT_NO_THROW(visual->ShowSurfRepWires());
  EXPECT_NO_THROW(visual->ShowSurfRepSkins());
  // The options name the couple 0, 0: only reps numbered 0 (none) match.
  new Elt(&context, KROhkContext::VRep);
  new Elt(&context, KROhkContext::VRep);
  EXPECT_EQ(visual->IsSurfRepCoupleToDebug(nullptr, nullptr), 0);
  struct Restore {
    ~Restore() { KRODebugThick::SetShowWire(0); }
  } restore;
  KRODebugThick::SetShowWire(2);
  context.EndWorkingWithDomain();
  EXPECT_EQ(KROhkAlgoElt::GetNbElements(context.GetChain(KROhkContext::VRep)), 2);
  KRODebugThick::SetShowWire(0);
  context.EndWorkingWithDomain();
  EXPECT_EQ(KROhkAlgoElt::GetNbElements(context.GetChain(KROhkContext::VRep)), 0);
  visual->Reset();
  EXPECT_EQ(visual->GetContext(), nullptr);
}

// A vertex rep's debug record waits for the wire display: with the switch
// off nothing happens, whatever the vertex; with it on, a rep on a vertex
// (its own or one given) puts its debug attribute there once (a vertex that
// has one keeps it), dumping the rep through its call-back, and a rep with
// neither has nothing to show. The attributes go with the context.
TEST(ThickContext, VertexRepDebugRecordOnlyWithTheWireSwitch) {
  FactoryScope f;
  KROBody* body = Box(f);
  KROhkDbgPilot debug(1, 0);
  std::vector<KROCell*> vertices = kro_fixtures::CellsOf(body, 0);
  KROVertex* vertex = static_cast<KROVertex*>(vertices[0]);
  KROVertex* other = static_cast<KROVertex*>(vertices[1]);
  struct Restore {
    ~Restore() { KRODebugThick::SetShowWire(0); }
  } restore;
  {
    KROhkContext context(body, 1, &debug);
    KROhkVisualDebug* visual = context.GetVisualDebug();
    KROhkVertexRep* onVertex = new KROhkVertexRep(&context, vertex, 0);
    KROhkVertexRep* loose = new KROhkVertexRep(&context, nullptr, 1);
    KRODebugThick::SetShowWire(0);
    visual->AttachVertexRepAttribute(onVertex);
    visual->AttachVertexRepAttribute(loose, other);
    visual->AttachVertexRepAttribute(loose);
    EXPECT_EQ(KROGetAttributeObject(vertex, &KROAttribVertexRep::_UAID), nullptr);
    EXPECT_EQ(KROGetAttributeObject(other, &KROAttribVertexRep::_UAID), nullptr);

    KRODebugThick::SetShowWire(1);
    visual->AttachVertexRepAttribute(onVertex);
    visual->AttachVertexRepAttribute(onVertex);
    visual->AttachVertexRepAttribute(loose, vertex);
    visual->AttachVertexRepAttribute(loose, other);
    visual->AttachVertexRepAttribute(loose);
    KROListPtrKROPLXAttribute on;
    KROGetListAttributeObjects(vertex, on, &KROAttribVertexRep::_UAID);
    ASSERT_EQ(on.Size(), 1);
    const KROAttribVertexRep* a = static_cast<const KROAttribVertexRep*>(on[1]);
    EXPECT_EQ(a->GetVertex(), vertex);
    EXPECT_EQ(a->GetRep(), onVertex);
    EXPECT_EQ(a->GetNumber(), onVertex->GetNumber());
    const KROAttribVertexRep* b =
        static_cast<const KROAttribVertexRep*>(KROGetAttributeObject(other, &KROAttribVertexRep::_UAID));
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(b->GetRep(), loose);
    KROPLXOutput out;
    a->Dump(out);
    EXPECT_NE(std::string(out.GetText()).find("Vertex-Rep ancetre unique = vrep # "), std::string::npos);
    EXPECT_EQ(KROhkAlgoElt::GetNbElements(context.GetChain(KROhkContext::VRep)), 2);
  }
  EXPECT_EQ(KROGetAttributeObject(vertex, &KROAttribVertexRep::_UAID), nullptr);
  EXPECT_EQ(KROGetAttributeObject(other, &KROAttribVertexRep::_UAID), nullptr);
}

// Two edges stand for one when they lie on one edge curve between the same
// vertices or vertices on the same points, in either order. The bounding
// cell of a skin's run is the cell itself, or the skin's edge equivalent to
// it; a cell of nothing in the skin, or any cell of a solid's run, is
// refused.
TEST(ThickUtilTopology, EquivalentEdgesAndBoundingCells) {
  FactoryScope f;
  KROhkDbgPilot debug(1, 0);
  KROBody* skin = kro_fixtures::MakePlanarSkin(f, KROMathPoint(0, 0, 0), KROMathVector(0, 0, 1),
                                               KROMathBox(KROMathPoint(-1, -1, -1), KROMathPoint(1, 1, 1)));
  KROListPtrKROCell edges, faces;
  skin->GetAllCells(edges, 1);
  skin->GetAllCells(faces, 2);
  ASSERT_EQ(edges.Size(), 4);
  KROEdge* e = static_cast<KROEdge*>(edges[1]);
  KROEdge* other = static_cast<KROEdge*>(edges[2]);
  KROVertex *s = nullptr, *t = nullptr;
  e->GetVertices(&s, &t);
  ASSERT_TRUE(s && t && s->GetPoint() && t->GetPoint());
  // Copies of e in a scratch body: on its curve, on new vertices standing
  // on its vertices' points, forwards and backwards; and one whose end
  // stands on another point.
  KROBody* scratch = f.Get()->CreateBody();
  auto copy = [&](KROVertex* first, KROVertex* second) {
    KROEdge* c = scratch->CreateEdge();
    c->SetCurve(e->GetCurve(), 1);
    c->AddBoundingCell(first, 1);
    c->AddBoundingCell(second, -1);
    return c;
  };
  auto vertexOn = [&](KROVertex* v) {
    KROVertex* w = scratch->CreateVertex();
    w->SetPoint(v->GetPoint());
    return w;
  };
  KROVertex *os = nullptr, *ot = nullptr;
  other->GetVertices(&os, &ot);
  KROVertex* far = (os == s || os == t) ? ot : os;
  KROEdge* forwards = copy(vertexOn(s), vertexOn(t));
  KROEdge* backwards = copy(vertexOn(t), s);
  KROEdge* elsewhere = copy(vertexOn(s), vertexOn(far));
  const struct {
    const KROEdge* a;
    const KROEdge* b;
    bool equivalent;
  } cases[] = {{e, e, true},          {e, forwards, true},   {forwards, e, true}, {e, backwards, true},
               {backwards, forwards, true}, {e, other, false}, {e, elsewhere, false}, {elsewhere, e, false},
               {e, nullptr, false}, {nullptr, nullptr, false}};
  for (const auto& c : cases)
    EXPECT_EQ(KROhkUtil::AreEquivalentEdges(c.a, c.b), c.equivalent) << (&c - cases);

  KROhkContext context(skin, 1, &debug);
  EXPECT_EQ(KROhkUtilRun::FindBoundingCell(&context, e), e);
  EXPECT_EQ(KROhkUtilRun::FindBoundingCell(&context, faces[1]), faces[1]);
  EXPECT_EQ(KROhkUtilRun::FindBoundingCell(&context, forwards), e);
  EXPECT_EQ(KROhkUtilRun::FindBoundingCell(&context, backwards), e);
  KROBody* box = Box(f);
  KROListPtrKROCell boxEdges;
  box->GetAllCells(boxEdges, 1);
  KROhkContext solid(box, 1, &debug);
  CapturedStreams quiet;
  const CaughtError none = CatchError([&] { KROhkUtilRun::FindBoundingCell(&context, elsewhere); });
  const CaughtError ofSolid = CatchError([&] { KROhkUtilRun::FindBoundingCell(&solid, boxEdges[1]); });
  quiet.End();
  EXPECT_EQ(none.key, "TopOpIntShell");
  EXPECT_EQ(ofSolid.key, "TopOpIntShell");
  EXPECT_NE(quiet.out.find("BFTIER 4726 in "), std::string::npos);
}

TEST(ThickContext, PilotResolutionFactor) {
  const std::string path = ::testing::TempDir() + "/kro_thick_context_pilot.txt";
  std::ofstream(path) << "begin ResolutionFactor\n2.5\nend \n";
  setenv("KROPLXDebugThickPilot", "on", 1);
  setenv("KROPLXDebugThickFile", path.c_str(), 1);
  KROhkDbgPilot debug(1, 0);
  unsetenv("KROPLXDebugThickPilot");
  unsetenv("KROPLXDebugThickFile");
  FactoryScope f;
  KROhkContext context(Box(f), 1, &debug);
  std::remove(path.c_str());
  EXPECT_DOUBLE_EQ(context.GetTolerance(), 2.5 * 0.001);
}

TEST(ThickContext, BadBodies) {
  FactoryScope f;
  KROhkDbgPilot debug(1, 0);
  KROBody* wire = kro_fixtures::MakePolyline(f, {KROMathPoint(0, 0, 0), KROMathPoint(1, 0, 0)});
  CapturedStreams quiet;
  const CaughtError w = CatchError([&] { KROhkContext context(wire, 1, &debug); });
  const CaughtError none = CatchError([&] { KROhkContext context(nullptr, 1, &debug); });
  quiet.End();
  EXPECT_EQ(w.className, "KROTopOpInError");
  EXPECT_EQ(w.key, "TopOpInInvalidShellOperand");
  EXPECT_EQ(w.number, 9);
  EXPECT_EQ(none.key, "TopOpIntShell");
  EXPECT_NE(quiet.out.find("BFTIER 2101 in "), std::string::npos);
  // A skin is accepted, dimension 2.
  KROBody* skin = kro_fixtures::MakePlanarSkin(f, KROMathPoint(0, 0, 0), KROMathVector(0, 0, 1),
                                               KROMathBox(KROMathPoint(-1, -1, -1), KROMathPoint(1, 1, 1)));
  KROhkContext context(skin, 1, &debug);
  EXPECT_EQ(context.GetBodyDimension(), 2);
  // A volume and a skin in one body.
  KROBody* mixed = f.Get()->CreateBody();
  mixed->AddDomain(Box(f)->GetDomain(1));
  mixed->AddDomain(skin->GetDomain(1));
  CapturedStreams quiet2;
  const CaughtError m = CatchError([&] { KROhkContext c(mixed, 1, &debug); });
  quiet2.End();
  EXPECT_EQ(m.key, "TopOpInInvalidDimension");
  EXPECT_EQ(m.number, 7);
  EXPECT_NE(quiet2.out.find("BFTIER 2103 in "), std::string::npos);
}

}  // namespace

namespace {

TEST(ThickContext, InputKeepsNoAttributeOfTheRun) {
  FactoryScope f;
  KROhkDbgPilot debug(1, 0);
  KROBody* box = Box(f);
  KROListPtrKROCell faces;
  box->GetAllCells(faces, 2);
  KROFace* face = static_cast<KROFace*>(faces[1]);
  // A pcurve of the input on which the run records a pocket-offset border.
  KROEdge* edge = static_cast<KROEdge*>(face->GetDomain(1)->GetCell(1));
  KROPCurve* border = nullptr;
  int32_t touched = 0, offset = 0, frepKey = 0, normalSurf = 0;
  {
    KROhkContext context(box, 1, &debug);
    touched = context.GetKey(KROhkContext::TouchedKey);
    normalSurf = context.GetKey(KROhkContext::NormalSurfKey);
    offset = context.GetKey(KROhkContext::FaceOffsetKey);
    EXPECT_NE(touched, offset);
    EXPECT_EQ(context.GetChain(KROhkContext::ERep)->GetAttributeKey(),
              static_cast<uint32_t>(context.GetKey(KROhkContext::ERepKey)));
    face->PutAttribute(offset, 2.0);
    // An element carried by an object is found through its chain's key.
    KROhkChainMaster* frep = context.GetChain(KROhkContext::FRep);
    frepKey = static_cast<int32_t>(frep->GetAttributeKey());
    Elt* e = new Elt(&context, KROhkContext::FRep);
    EXPECT_EQ(frep->GetElementOfObject(face), nullptr);
    face->PutAttribute(static_cast<int32_t>(frep->GetAttributeKey()), static_cast<void*>(e));
    EXPECT_EQ(frep->GetElementOfObject(face), e);
    EXPECT_EQ(frep->GetElementOfObject(nullptr), nullptr);
    // Carried under the key of one chain, an element of another is refused.
    Elt* other = new Elt(&context, KROhkContext::ERep);
    face->PutAttribute(static_cast<int32_t>(frep->GetAttributeKey()), static_cast<void*>(other));
    CapturedStreams quiet;
    const CaughtError wrong = CatchError([&] { frep->GetElementOfObject(face); });
    quiet.End();
    EXPECT_EQ(wrong.key, "TopOpIntShell");
    EXPECT_NE(quiet.out.find("BFTIER 17007 in "), std::string::npos);
    face->PutAttribute(touched, int16_t(8));
    face->GetSurface()->PutAttribute(touched, int16_t(6));
    ASSERT_TRUE(face->HasAttribute(offset));
    ASSERT_TRUE(face->GetSurface()->HasAttribute(touched));
    // The operator goes with its record (a leak otherwise).
    border = edge->GetGeometryOnFace(face);
    ASSERT_NE(border, nullptr);
    border->PutAttribute(normalSurf, static_cast<void*>(CreateBorderForPocketOffset(f, border, nullptr, 0, 1.0, 0)));
  }
  EXPECT_FALSE(border->HasAttribute(normalSurf));
  EXPECT_FALSE(face->HasAttribute(offset));
  EXPECT_FALSE(face->HasAttribute(frepKey));
  EXPECT_FALSE(face->HasAttribute(touched));
  EXPECT_FALSE(face->GetSurface()->HasAttribute(touched));
}

}  // namespace

namespace {

TEST(ThickContext, SpecialCasesGoToTheRunsLog) {
  const std::string dir = ::testing::TempDir() + "/kro_thick_context_sc";
  mkdir(dir.c_str(), 0700);
  setenv("KROPLT_DEBUG_DIR", dir.c_str(), 1);
  setenv("KROPLXDebugThickPilot", "GetEnv", 1);
  setenv("KROPLXDebugThickSpecialCaseOutput", "special", 1);
  KROhkDbgPilot debug(1, 0);
  unsetenv("KROPLXDebugThickPilot");
  setenv("ZRT_LOG_NAME", "thick", 1);
  std::string text;
  {
    FactoryScope f;
    KROhkContext context(Box(f), 1, &debug);
    unsetenv("KROPLXDebugThickSpecialCaseOutput");
    const char* comment = "rebuild in total mode";
    KROhkSpecialCase::SpecialCase0022(&context, &comment);
    // Without a context nothing reaches the run's log.
    KROhkSpecialCase::SpecialCase0005(nullptr, nullptr);
    std::ifstream in(dir + "/special");
    std::getline(in, text, '\0');
  }
  unsetenv("ZRT_LOG_NAME");
  unsetenv("KROPLT_DEBUG_DIR");
  std::remove((dir + "/special").c_str());
  rmdir(dir.c_str());
  EXPECT_EQ(text, "thick : SpecialCase0022  - rebuild in total mode\n");
}

// The chains' dump outputs: the common "ClassOutput" (its mode word
// dropped), a chain's own file, "console" for the standard trace stream;
// every file is made new in the debug directory, a name reaching outside
// it included (it becomes a safe name inside). No value: no output.
TEST(ThickContext, ClassOutputsOnlyInTheDebugDirectory) {
  const std::string dir = ::testing::TempDir() + "/kro_thick_context_co";
  mkdir(dir.c_str(), 0700);
  setenv("KROPLT_DEBUG_DIR", dir.c_str(), 1);
  const char* values[][2] = {{"KROPLXDebugThickClassOutput", " append  classes "},
                             {"KROPLXDebugThickERepOutput", "erep"},
                             {"KROPLXDebugThickTpOutput", "console"},
                             {"KROPLXDebugThickVRepOutput", "../escaped"}};
  setenv("KROPLXDebugThickPilot", "GetEnv", 1);
  for (auto& v : values) setenv(v[0], v[1], 1);
  std::string erep, classes;
  {
    KROhkDbgPilot debug(1, 0);
    FactoryScope f;
    KROhkContext context(Box(f), 1, &debug);
    for (auto& v : values) unsetenv(v[0]);
    unsetenv("KROPLXDebugThickPilot");
    KROhkChainMaster* e = context.GetChain(KROhkContext::ERep);
    KROhkChainMaster* s = context.GetChain(KROhkContext::SRep);
    KROhkChainMaster* a = context.GetChain(KROhkContext::AcPt);
    EXPECT_EQ(context.GetChain(KROhkContext::Tp)->GetDumpOutput(), &KROPLXOutput::std_out);
    ASSERT_NE(e->GetDumpOutput(), nullptr);
    ASSERT_NE(s->GetDumpOutput(), nullptr);
    EXPECT_NE(e->GetDumpOutput(), s->GetDumpOutput());
    EXPECT_EQ(a->GetDumpOutput(), s->GetDumpOutput());
    EXPECT_NE(context.GetChain(KROhkContext::VRep)->GetDumpOutput(), nullptr);
    e->DumpClass(*e->GetDumpOutput(), 0, 0, nullptr, nullptr);
    s->DumpClass(*s->GetDumpOutput(), 0, 0, nullptr, nullptr);
  }
  {
    std::ifstream in(dir + "/erep");
    std::getline(in, erep, '\0');
    std::ifstream c(dir + "/classes");
    std::getline(c, classes, '\0');
  }
  struct stat st;
  EXPECT_NE(stat((::testing::TempDir() + "/escaped").c_str(), &st), 0);
  unsetenv("KROPLT_DEBUG_DIR");
  // The files made: "erep", "classes" and the safe name of "../escaped",
  // all inside the directory.
  int made = 0;
  if (DIR* d = opendir(dir.c_str())) {
    while (dirent* entry = readdir(d)) {
      const std::string name = entry->d_name;
      if (name == "." || name == "..") continue;
      ++made;
      std::remove((dir + "/" + name).c_str());
    }
    closedir(d);
  }
  rmdir(dir.c_str());
  EXPECT_EQ(made, 3);
  EXPECT_NE(erep.find("KROhkAlgoElt(ERep)::DumpClass "), std::string::npos) << erep;
  EXPECT_NE(classes.find("KROhkAlgoElt(SRep)::DumpClass "), std::string::npos) << classes;
}

// The context's dump: one labelled line per field, tags rather than
// addresses while "ShowAddr" is off; with the unit's debug row on, the
// constructor and destructor write it too.
TEST(ThickContext, DumpAndConstructionTraces) {
  KROhkDbgPilot debug(1, 0);
  FactoryScope f;
  KROBody* box = Box(f);
  CapturedStreams out;
  {
    KROhkContext context(box, 1, &debug);
    context.Dump(KROPLXOutput::std_out);
  }
  out.End();
  for (const char* label : {"KROhkContext: adresse         =<KROhkContext>", "              _NbDomains      =1",
                            "              _BodyDimension  =3", " _SurfaceOffsetKey =", "              _Pilot = ",
                            "              _ERepAdmin :\n              <ERep>", "_SubsetAdmin  :"})
    EXPECT_NE(out.out.find(label), std::string::npos) << label;
  EXPECT_EQ(out.out.find("0x"), std::string::npos);
  EXPECT_EQ(out.out.find("_PCRepAdmin"), std::string::npos);
  EXPECT_EQ(out.out.find("KROhkContext::constructeur"), std::string::npos);
  debug.SetDbg(21, 1);
  CapturedStreams traced;
  { KROhkContext context(box, 1, &debug); }
  traced.End();
  for (const char* line : {" KROhkContext::constructeur\n", "KROhkContext::KROhkContext - sortie du constructeur, Objet construit:\n",
                           "KROhkContext::destructeur de l'objet suivant:\n"})
    EXPECT_NE(traced.out.find(line), std::string::npos) << line;
}

}  // namespace

namespace {

// The trace switches of the disconnections and of the edge reps' journal:
// a pilot's named values set them when a context is made; a value the
// pilot does not name keeps its switch (off at load, or as a caller left
// it); 0 turns a switch off. Setting them writes nothing.
TEST(ThickContext, TraceSwitchesFromThePilot) {
  struct Switch {
    const char* name;
    int16_t (*get)();
    void (*set)(int16_t);
  };
  const Switch switches[] = {
      {"KROThickDisconnect2DTracesOn", KROhkDisconnect2DSwitches::GetDisconnect2DTraces,
       KROhkDisconnect2DSwitches::SetDisconnect2DTraces},
      {"KROThickDisconnect3DTracesOn", KROhkDisconnect3DSwitches::GetDisconnect3DTraces,
       KROhkDisconnect3DSwitches::SetDisconnect3DTraces},
      {"KROThicknessJournalTracesOn", KROhkEdgeRep::GetJournalTraces, KROhkEdgeRep::SetJournalTraces}};
  // No value: every switch as it was.
  for (const Switch& w : switches) EXPECT_EQ(w.get(), 0) << w.name;
  FactoryScope f;
  KROBody* box = Box(f);
  {
    KROhkDbgPilot debug(1, 0);
    switches[1].set(3);
    { KROhkContext context(box, 1, &debug); }
    EXPECT_EQ(switches[0].get(), 0);
    EXPECT_EQ(switches[1].get(), 3);
    EXPECT_EQ(switches[2].get(), 0);
    switches[1].set(0);
  }
  // Values 1, 2, 0 against switches at 0, 0, 5; the call-backs' switch of
  // the 2D disconnection is set by the run's options (which the context
  // builds from the same pilot), the 3D one, not named, stays off.
  const std::string path = ::testing::TempDir() + "/kro_thick_context_switches.txt";
  std::ofstream(path) << "begin KROThickDisconnect2DTracesOn\n1\nend \nbegin KROThickDisconnect3DTracesOn\n2\nend \n"
                         "begin KROThicknessJournalTracesOn\n0\nend \nbegin KROThickDisconnect2DCallBacksOn\n1\nend \n";
  setenv("KROPLXDebugThickPilot", "on", 1);
  setenv("KROPLXDebugThickFile", path.c_str(), 1);
  KROhkDbgPilot debug(1, 0);
  unsetenv("KROPLXDebugThickPilot");
  unsetenv("KROPLXDebugThickFile");
  switches[2].set(5);
  CapturedStreams out;
  { KROhkContext context(box, 1, &debug); }
  out.End();
  std::remove(path.c_str());
  EXPECT_EQ(switches[0].get(), 1);
  EXPECT_EQ(switches[1].get(), 2);
  EXPECT_EQ(switches[2].get(), 0);
  EXPECT_EQ(KROhkDisconnect2DSwitches::GetDisconnect2DCallBacksTraces(), 1);
  EXPECT_EQ(KROhkDisconnect3DSwitches::GetDisconnect3DCallBacksTraces(), 0);
  EXPECT_TRUE(out.out.empty()) << out.out;
  EXPECT_TRUE(out.err.empty()) << out.err;
  for (const Switch& w : switches) w.set(0);
  KROhkDisconnect2DSwitches::SetDisconnect2DCallBacksTraces(0);
}

// The cell dump before any run: vertices without vertex rep, edges
// without edge rep or offset curve, each edge with its two vertices when
// the bounding cells are asked; a face without offset value is internal
// error 13 (as is a missing cell), and nothing of it is written but its
// line's start.
TEST(ThickContext, CellDumpBeforeTheRun) {
  KROhkDbgPilot debug(1, 0);
  FactoryScope f;
  KROBody* box = Box(f);
  KROhkContext context(box, 1, &debug);
  CapturedStreams out;
  KROhkUtilDump::DumpBody(box, KROPLXOutput::std_out, &context, 0);
  KROhkUtilDump::DumpBody(box, KROPLXOutput::std_out, &context, 1);
  out.End();
  size_t noAtt = 0, arrows = 0, noERep = 0;
  for (size_t at = out.out.find("[NO ATT]"); at != std::string::npos; at = out.out.find("[NO ATT]", at + 1)) ++noAtt;
  for (size_t at = out.out.find("[NO ATT] -> vtx"); at != std::string::npos; at = out.out.find("[NO ATT] -> vtx", at + 1))
    ++arrows;
  for (size_t at = out.out.find("[no-erep  ] {vtx"); at != std::string::npos; at = out.out.find("[no-erep  ] {vtx", at + 1))
    ++noERep;
  // 8 vertices alone, then both ends of 12 edges.
  EXPECT_EQ(noAtt, 8u + 24u);
  EXPECT_EQ(arrows, 12u);
  EXPECT_EQ(noERep, 12u);
  EXPECT_NE(out.out.find("edge vive   [EdgeCurve (+)"), std::string::npos);
  KROListPtrKROCell faces;
  box->GetAllCells(faces, 2);
  for (KROCell* cell : {faces[1], static_cast<KROCell*>(nullptr)}) {
    CapturedStreams quiet;
    const CaughtError e = CatchError([&] { KROhkUtilDump::DumpCell(cell, KROPLXOutput::std_out, &context, true, 2); });
    quiet.End();
    EXPECT_EQ(e.number, 13);
    EXPECT_EQ(e.key, "TopOpIntShell");
  }
}

// Geometry locked by a run stays in use until the context goes: a
// conditional removal keeps it meanwhile; releasing a reference changes
// nothing. The context's removal never takes the input's geometry when
// asked without dependencies, and refuses stale objects.
TEST(ThickContext, LockedGeometryLivesAsLongAsTheRun) {
  FactoryScope f;
  KROhkDbgPilot debug(1, 0);
  KROBody* box = Box(f);
  KROGeometry* scratch = f.Get()->CreatePlane(KROMathPoint(0, 0, 40), KROMathVector(0, 0, 1));
  KROListPtrKROCell faces;
  box->GetAllCells(faces, 2);
  ASSERT_GT(faces.Size(), 0);
  KROSurface* input = static_cast<KROFace*>(faces[1])->GetSurface();
  {
    KROhkContext context(box, 1, &debug);
    context.LockGeometry(scratch);
    context.LockGeometry(scratch);
    context.LockGeometry(nullptr);
    EXPECT_EQ(context.IsGeometryLocked(scratch), 1);
    EXPECT_EQ(scratch->GetUseCount(), 1);
    context.UnlockGeometry(nullptr, scratch);
    EXPECT_EQ(f.Get()->Remove(scratch, 1), 0);
    EXPECT_EQ(context.RemoveObject(scratch, 0), 0);
    EXPECT_EQ(context.IsValidObject(scratch), 1);
    EXPECT_EQ(context.RemoveObject(input, 0), 0);
    EXPECT_EQ(context.IsValidObject(input), 1);
  }
  EXPECT_EQ(scratch->GetUseCount(), 0);
  KROhkContext context(box, 1, &debug);
  EXPECT_EQ(context.RemoveObject(scratch, 0), 1);
  EXPECT_EQ(context.IsValidObject(scratch), 0);
  EXPECT_EQ(context.RemoveObject(scratch, 1), 0);
  EXPECT_EQ(context.IsValidObject(nullptr), 0);
}

}  // namespace
