// The front end on the fixtures: older elements read into the intermediate
// migration model, walked by a recording driver (test code) that asks every
// geometry object for its newer geometry.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "KROBody.h"
#include "KROCell.h"
#include "KROCrvLimits.h"
#include "KROCurve.h"
#include "KRODowngradeRoutines.h"
#include "KROEdge.h"
#include "KROError.h"
#include "KROGeoFactory.h"
#include "KROGeomZimToPyx.h"
#include "KROInteropErrors.h"
#include "KROLegacyCreate.h"
#include "KROLegacyFixtures.h"
#include "KROLegacyGeom.h"
#include "KROLegacyRoutines.h"
#include "KROLegacyStore.h"
#include "KROLegacyTopology.h"
#include "KROLegacyTypes.h"
#include "KROM2PyxErrorModel.h"
#include "KROM2PyxEngine.h"
#include "KROM2PyxEngineZim.h"
#include "KROM2PyxObjectsZim.h"
#include "KROM2PyxTransfer.h"
#include "KROM2PyxTrace.h"
#include "KROMMMObject.h"
#include "KROPCurve.h"
#include "KROPLine.h"
#include "KROSurface.h"
#include "KROTrace.h"
#include "NOVRAModel.h"

namespace {

// What the recording driver met, by kind.
struct Record {
  int transfers = 0;
  int volumes = 0, bodies = 0, wires = 0;
  std::set<const KROMMMObject*> shells, faces, loops, edges, pcurves, surfaces;
  std::vector<int> loopSizes;
  std::map<const KROMMMObject*, int> pcurvesPerEdge;
  std::vector<std::pair<int, int>> surfaceGrids;
  // Each pcurve's element and newer pcurves.
  std::vector<std::pair<int, std::vector<KROPCurve*>>> made;
};
Record gRecord;
// A cell the recording driver reports as made from every edge (none: no
// cells).
KROCell* gEdgeCell = nullptr;

void WalkShell(KROMMMShell* shell) {
  if (!gRecord.shells.insert(shell).second) return;
  KROMMMObjects faces;
  shell->GetFaces(faces);
  for (int f = 1; f <= faces.Size(); ++f) {
    auto* face = static_cast<KROMMMFace*>(faces[f]);
    if (!gRecord.faces.insert(face).second) continue;
    KROMMMSurface* surface = face->GetSurface();
    if (surface && gRecord.surfaces.insert(surface).second) {
      KROListPtrKROSurface patches;
      int nu = 0, nv = 0;
      int16_t orientation = 0;
      surface->MakeC2(patches, nu, nv, orientation);
      gRecord.surfaceGrids.emplace_back(nu, nv);
    }
    KROMMMObjects loops;
    face->GetLoops(loops);
    for (int l = 1; l <= loops.Size(); ++l) {
      auto* loop = static_cast<KROMMMLoop*>(loops[l]);
      gRecord.loops.insert(loop);
      KROMMMObjects edges;
      gRecord.loopSizes.push_back(loop->GetEdges(edges));
      for (int e = 1; e <= edges.Size(); ++e) {
        auto* edge = static_cast<KROMMMEdge*>(edges[e]);
        if (!gRecord.edges.insert(edge).second) continue;
        if (gEdgeCell) edge->AddResultingCell(gEdgeCell);
        KROMMMObjects pcurves;
        gRecord.pcurvesPerEdge[edge] = edge->GetPCurves(pcurves);
        for (int p = 1; p <= pcurves.Size(); ++p) {
          auto* pcurve = static_cast<KROM2PyxPCurveZim*>(pcurves[p]);
          if (!gRecord.pcurves.insert(pcurve).second) continue;
          KROListPtrKROPCurve newer;
          int orientation = 0;
          pcurve->MakeC2(newer, orientation);
          std::vector<KROPCurve*> list;
          for (int i = 1; i <= newer.Size(); ++i) list.push_back(newer[i]);
          gRecord.made.emplace_back(pcurve->GetJele(), list);
        }
      }
    }
  }
}

// Walks the intermediate tree and calls every MakeC2 once; makes no body.
KROBody* Recording(KROMMMEngine&, KROMMMObject& object) {
  ++gRecord.transfers;
  KROMMMObjects shells;
  switch (object.GetType()) {
    case KROMMMVolumeType:
      ++gRecord.volumes;
      static_cast<KROMMMVolume&>(object).GetShells(shells);
      break;
    case KROMMMBodyType:
      ++gRecord.bodies;
      static_cast<KROMMMBody&>(object).GetShells(shells);
      break;
    case KROMMMShellType:
      shells.Append(&object);
      break;
    case KROMMMFaceType: {
      KROMMMShell shell(nullptr, 0);
      shell.AddFace(static_cast<KROMMMFace*>(&object), 1);
      WalkShell(&shell);
      gRecord.shells.erase(&shell);
      return nullptr;
    }
    case KROMMMWireType:
      ++gRecord.wires;
      return nullptr;
    default:
      return nullptr;
  }
  for (int i = 1; i <= shells.Size(); ++i) WalkShell(static_cast<KROMMMShell*>(shells[i]));
  return nullptr;
}

class FrontEnd : public ::testing::Test {
 protected:
  void SetUp() override {
    gRecord = Record();
    _former = KROMMMRegisterTransfer(&Recording);
    factory = PLXCreateRootContainer(nullptr, "KROGeoFactory", 0.001);
    areas = KROLegacyWorkAreaCount();
    structures = KROLegacyStructureCount();
  }
  void TearDown() override {
    engine.reset();
    KROMMMRegisterTransfer(_former);
    PLXCloseRootContainer(factory);
    if (model) NOVRAModel::Close(model);
    EXPECT_EQ(KROLegacyWorkAreaCount(), areas);
    EXPECT_EQ(KROLegacyStructureCount(), structures);
    gRecord = Record();
  }
  // Reads the fixture; answers its first element of the type.
  int Open(const char* name, int32_t type, int32_t subtype) {
    int32_t err = 0;
    EXPECT_EQ(gimread(kro_legacy_fixtures::FixturePath(name).c_str(), model, err), 0);
    engine.reset(new KROM2PyxEngineZim(model, factory, 0.001));
    for (const auto& e : model->Store().elements)
      if (!e.erased && e.type == type && e.subtype == subtype) return e.number;
    return 0;
  }
  std::vector<std::vector<unsigned char>> Saved() const {
    std::vector<std::vector<unsigned char>> records;
    int32_t err = 0;
    EXPECT_EQ(gimwriteRecords(model, records, err), 0);
    return records;
  }
  NOVRAModel* model = nullptr;
  KROGeoFactory* factory = nullptr;
  std::unique_ptr<KROM2PyxEngineZim> engine;
  int32_t areas = 0, structures = 0;

 private:
  KROMMMTransferDriver _former = nullptr;
};

// B: one volume of one shell, 6 faces of one loop of 4 edges each, 12
// edges of 2 pcurves, 6 surfaces of 1 x 1; every pcurve a PLine between the
// older edge's ends; the model unchanged.
TEST_F(FrontEnd, BoxSolidReadIntoTheIntermediateModel) {
  const int solid = Open("B", KROLegacySolidRoot, KROLegacySolidSubtype);
  ASSERT_NE(solid, 0);
  const auto before = Saved();
  EXPECT_EQ(engine->Transfer(solid), nullptr);  // the recording driver makes no body
  EXPECT_EQ(gRecord.transfers, 1);
  EXPECT_EQ(gRecord.volumes, 1);
  EXPECT_EQ(gRecord.shells.size(), 1u);
  EXPECT_EQ(gRecord.faces.size(), 6u);
  EXPECT_EQ(gRecord.loops.size(), 6u);
  for (int n : gRecord.loopSizes) EXPECT_EQ(n, 4);
  EXPECT_EQ(gRecord.edges.size(), 12u);
  for (const auto& e : gRecord.pcurvesPerEdge) EXPECT_EQ(e.second, 2);
  ASSERT_EQ(gRecord.surfaceGrids.size(), 6u);
  for (const auto& g : gRecord.surfaceGrids) EXPECT_EQ(g, std::make_pair(1, 1));
  ASSERT_EQ(gRecord.made.size(), 24u);
  int32_t err = 0;
  giuchg(model, err);
  for (const auto& m : gRecord.made) {
    ASSERT_EQ(m.second.size(), 1u);
    const KROPCurve* p = m.second.front();
    EXPECT_TRUE(p->IsAKindOf(KROPLine::ClassName()));
    double ends[6];
    ASSERT_EQ(tmnext(m.first, ends, err), 0);
    const KROMathPoint a = p->EvalPoint(p->GetStartParam()), b = p->EvalPoint(p->GetEndParam());
    auto near = [](const KROMathPoint& x, const double* y) {
      return std::fabs(x.GetX() - y[0]) <= 0.001 && std::fabs(x.GetY() - y[1]) <= 0.001 &&
             std::fabs(x.GetZ() - y[2]) <= 0.001;
    };
    EXPECT_TRUE((near(a, ends) && near(b, ends + 3)) || (near(a, ends + 3) && near(b, ends))) << m.first;
  }
  // Every id found; the element again: nothing.
  EXPECT_NE(engine->IsAlreadyCreated(solid), nullptr);
  EXPECT_EQ(engine->Transfer(solid), nullptr);
  EXPECT_EQ(gRecord.transfers, 1);
  std::vector<int> failed;
  KROListPtrKROGeometry geometries;
  EXPECT_EQ(engine->GetUnsuccessfullJeles(failed, geometries), 0);
  EXPECT_EQ(Saved(), before);
}

// The cells of an edge are found from its 3D curve (its record's chain 122
// leads to it) and from any of its uses; an element never migrated leaves
// the list alone.
TEST_F(FrontEnd, CellsOfAnEdgeFoundFromItsCurve) {
  const int solid = Open("B", KROLegacySolidRoot, KROLegacySolidSubtype);
  KROBody* cells = factory->CreateBody();
  gEdgeCell = cells->CreateEdge();
  engine->Transfer(solid);
  gEdgeCell = nullptr;
  int use = 0, line = 0;
  for (const auto& e : model->Store().elements)
    if (!e.erased && e.type == KROLegacyEdgeUse) use = e.number;
  for (const auto& e : model->Store().elements)
    if (!e.erased && e.userType == KROLegacyLine) line = e.number;
  ASSERT_NE(use, 0);
  ASSERT_NE(line, 0);
  for (int element : {use, line}) {
    KROListPtrKROCell found;
    engine->GetResult(element, found);
    EXPECT_EQ(found.Size(), 1) << element;
  }
  int32_t point = 0, err = 0;
  ASSERT_EQ(giwpt(model, 1, 2, 3, point, err), 0);
  KROListPtrKROCell none;
  engine->GetResult(point, none);
  EXPECT_EQ(none.Size(), 0);
}

// C's volume, P's skin (two loops: 4 and 1 edges), and the list form: each
// element once.
// A wireframe (253/51) of two wires: W's three segments (the second run
// against its line) and a whole circle. The front end makes a body of two
// wires of 3 and 1 curves in those senses (the first closed), each curve's translation
// running between the older ends; the model unchanged.
TEST_F(FrontEnd, WireframeBecomesABodyOfWires) {
  model = NOVRAModel::Create("frame");
  engine.reset(new KROM2PyxEngineZim(model, factory, 0.001));
  const double a[3] = {0, 0, 0}, b[3] = {3, 0, 0}, c[3] = {3, 4, 0};
  const int32_t ab = kro_legacy_fixtures::MakeLineElement(model, a, b);
  const int32_t cb = kro_legacy_fixtures::MakeLineElement(model, c, b);
  const int32_t ca = kro_legacy_fixtures::MakeLineElement(model, c, a);
  const int32_t circle = kro_legacy_fixtures::MakeCircleElement(model, c, 2);
  const int32_t counts[2] = {3, 1}, edges[4] = {ab, cb, ca, circle}, senses[4] = {1, -1, 1, 1};
  int32_t frame = 0, err = 0;
  ASSERT_EQ(crefr1(model, 2, counts, 4, edges, 255, senses, frame, err), 0);
  const auto before = Saved();
  int type = 0, subtype = 0;
  EXPECT_EQ(engine->GetAllowedType(frame, type, subtype), 1);
  EXPECT_EQ(engine->Transfer(frame), nullptr);  // the recording driver makes no body
  EXPECT_EQ(gRecord.transfers, 1);
  KROMMMObject* object = engine->IsAlreadyCreated(frame);
  ASSERT_NE(object, nullptr);
  ASSERT_EQ(object->GetType(), KROMMMBodyType);
  KROMMMObjects wires;
  ASSERT_EQ(static_cast<KROMMMBody*>(object)->GetWires(wires), 2);
  const int sizes[2] = {3, 1};
  int k = 0;
  for (int w = 1; w <= 2; ++w) {
    auto* wire = static_cast<KROMMMWire*>(wires[w]);
    // The triangle ends where it starts: closed.
    EXPECT_EQ(wire->IsClosed(), w == 1);
    KROMMMObjects curves;
    ASSERT_EQ(wire->GetCurves(curves), sizes[w - 1]);
    for (int i = 1; i <= curves.Size(); ++i, ++k) {
      EXPECT_EQ(wire->GetSense(i), senses[k]);
      EXPECT_EQ(KROM2PyxEngineZim::GetJele(curves[i]), edges[k]);
      KROListPtrKROCurve made;
      int16_t orientation = 0;
      static_cast<KROMMMCurve*>(curves[i])->MakeC2(made, orientation);
      ASSERT_GE(made.Size(), 1);
      double ends[6], range[2];
      int32_t error = 0;
      ASSERT_EQ(KROLegacyCurveEval(model, edges[k], 0, nullptr, nullptr, range, error), 0);
      ASSERT_EQ(KROLegacyCurveEval(model, edges[k], range[0], ends, nullptr, nullptr, error), 0);
      ASSERT_EQ(KROLegacyCurveEval(model, edges[k], range[1], ends + 3, nullptr, nullptr, error), 0);
      KROCrvLimits first, last;
      made[1]->GetLimits(first);
      made[made.Size()]->GetLimits(last);
      // The translation runs between the older ends to the rounding.
      const double close = 64 * std::numeric_limits<double>::epsilon() * 10;
      EXPECT_LT(made[1]->EvalPoint(first.GetLowValue()).DistanceTo(KROMathPoint(ends[0], ends[1], ends[2])), close);
      EXPECT_LT(made[made.Size()]->EvalPoint(last.GetHighValue()).DistanceTo(KROMathPoint(ends[3], ends[4], ends[5])),
                close);
    }
  }
  EXPECT_EQ(Saved(), before);
}

TEST_F(FrontEnd, VolumeSkinAndListTransfer) {
  const int skin = Open("P", KROLegacySkin, 1);
  ASSERT_NE(skin, 0);
  std::vector<int> list{skin, skin};
  KROListPtrKROBody bodies;
  engine->Transfer(list, bodies);
  ASSERT_EQ(bodies.Size(), 2);
  EXPECT_EQ(gRecord.transfers, 1);
  EXPECT_EQ(gRecord.faces.size(), 1u);
  ASSERT_EQ(gRecord.loopSizes.size(), 2u);
  EXPECT_EQ(gRecord.loopSizes[0] + gRecord.loopSizes[1], 5);
  engine.reset();
  NOVRAModel::Close(model);
  gRecord = Record();

  const int volume = Open("C", KROLegacyVolume, 1);
  ASSERT_NE(volume, 0);
  engine->Transfer(volume);
  EXPECT_EQ(gRecord.volumes, 1);
  EXPECT_EQ(gRecord.faces.size(), 3u);
  EXPECT_EQ(gRecord.surfaceGrids.size(), 3u);
  // Two circles and the seam, each of two uses (the seam's both on the
  // lateral face): three edges of two pcurves.
  EXPECT_EQ(gRecord.edges.size(), 3u);
  for (const auto& e : gRecord.pcurvesPerEdge) EXPECT_EQ(e.second, 2);
  EXPECT_EQ(gRecord.made.size(), 6u);
}

// The kinds: a type held in its subtype (232/47) is read as 47/0; 253/1
// and a point are refused; 254 of any subtype taken.
TEST_F(FrontEnd, AllowedTypes) {
  Open("B", KROLegacySolidRoot, KROLegacySolidSubtype);
  auto& store = model->Store();
  auto add = [&](int32_t type, int32_t subtype) {
    kro_legacy::Element e;
    e.number = static_cast<int32_t>(store.elements.size()) + 1;
    e.type = e.userType = type;
    e.subtype = e.userSubtype = subtype;
    e.workspace = store.currentWorkspace;
    store.elements.push_back(e);
    return e.number;
  };
  const int held = add(KROLegacyTypeInSubtype, 47);
  const int part = add(KROLegacySolidPart, 1);
  const int root = add(KROLegacySolidRoot, 7);
  int32_t point = 0, err = 0;
  ASSERT_EQ(giwpt(model, 1, 2, 3, point, err), 0);
  struct Row {
    int element, allowed, type, subtype;
  };
  for (const Row& row : {Row{held, 1, 47, 0}, Row{part, 0, 253, 1}, Row{root, 1, 254, 7}, Row{point, 0, 1, 1}}) {
    int type = 0, subtype = 0;
    EXPECT_EQ(engine->GetAllowedType(row.element, type, subtype), row.allowed) << row.element;
    EXPECT_EQ(type, row.type);
    EXPECT_EQ(subtype, row.subtype);
  }
  EXPECT_EQ(engine->Transfer(point), nullptr);
  EXPECT_EQ(gRecord.transfers, 0);
  // An element that cannot be read raises the routine's error.
  int type = 0, subtype = 0;
  EXPECT_THROW(engine->GetAllowedType(99999, type, subtype), KROErrorThrow);
}

// A face whose loops cannot be read: one unsuccessful element with the
// older routine's error, then none; nothing transferred, the model as it
// was, every structure and work area ended.
TEST_F(FrontEnd, FaceWhoseLoopsFailIsRecordedOnce) {
  Open("B", KROLegacySolidRoot, KROLegacySolidSubtype);
  int face = 0;
  for (const auto& e : model->Store().elements)
    if (!e.erased && e.type == KROLegacyFace) face = e.number;
  ASSERT_NE(face, 0);
  // Its loops lead nowhere.
  kro_legacy::Element* f = &model->Store().elements[static_cast<size_t>(face) - 1];
  const std::vector<int32_t> kept = f->links;
  f->links.assign(kept.size(), 999999);
  EXPECT_EQ(engine->Transfer(face), nullptr);
  EXPECT_EQ(gRecord.transfers, 0);
  std::vector<int> failed;
  KROListPtrKROGeometry geometries;
  KROListPtrKROError errors;
  ASSERT_EQ(engine->GetUnsuccessfullJeles(failed, geometries, errors), 1);
  ASSERT_EQ(failed.size(), 1u);
  EXPECT_EQ(failed[0], face);
  ASSERT_EQ(errors.Size(), 1);
  EXPECT_TRUE(errors[1]->IsAKindOf(KROInteropKrogeoError::ClassName()));
  EXPECT_EQ(errors[1]->GetId(), static_cast<int>(KROInteropKrogeoMiscError));
  // With the routine's error word and name.
  EXPECT_EQ(std::string(errors[1]->GetNLSParameter(1)), std::to_string(KROLegacyErrLink));
  EXPECT_EQ(std::string(errors[1]->GetNLSParameter(2)), "istchx");
  errors[1]->Release();
  failed.clear();
  EXPECT_EQ(engine->GetUnsuccessfullJeles(failed, geometries), 0);
  f->links = kept;
}

// A pcurve whose older edge no longer agrees with it is refused whether
// the migration trace is on or not.
TEST_F(FrontEnd, PCurveAgainstItsEdgeRefusedWithTheTraceOnAndOff) {
  Open("B", KROLegacySolidRoot, KROLegacySolidSubtype);
  int use = 0;
  for (const auto& e : model->Store().elements)
    if (!e.erased && e.type == KROLegacyEdgeUse) use = e.number;
  ASSERT_NE(use, 0);
  // The edge's line moved away from where its face uses run.
  int32_t err = 0;
  giuchg(model, err);
  double ends[6];
  ASSERT_EQ(tmnext(use, ends, err), 0);
  int32_t record = 0, line = 0, next = 0;
  ASSERT_EQ(recbig(use, 124, record), 0);
  ASSERT_EQ(lecchn(KROLegacyChainMembers, record, 0, next), 0);
  line = next;
  kro_legacy::Element* l = &model->Store().elements[static_cast<size_t>(line) - 1];
  ASSERT_EQ(l->userType, KROLegacyLine);
  l->record[5] += 3;
  KROTrace* trace = KROM2PyxObject::GetTrace()->GetSysTrace();
  for (int on : {0, 1}) {
    SCOPED_TRACE(on);
    KROM2PyxEngineZim fresh(model, factory, 0.001);
    trace->SetActivation(on);
    KROM2PyxPCurveZim pcurve(&fresh, use);
    KROListPtrKROPCurve made;
    int orientation = 0;
    EXPECT_THROW(pcurve.MakeC2(made, orientation), KROErrorThrow);
    trace->SetActivation(0);
  }
  l->record[5] -= 3;
}

}  // namespace

namespace {

TEST(TransferTable, NiceModuloAndGrowth) {
  struct Row {
    int n;
    long m;
  };
  for (const Row& row : {Row{24, 29}, Row{48, 53}, Row{58, 59}, Row{29, 29}, Row{1000, 1009}, Row{2020, 2021}})
    EXPECT_EQ(KROM2PyxTransfer::UpToNiceModulo(row.n), row.m) << row.n;
  EXPECT_EQ(KROM2PyxTransfer(nullptr, nullptr, 23).GetDimension(), 24);
  EXPECT_EQ(KROM2PyxTransfer(nullptr, nullptr, 24).GetDimension(), 29);
  KROM2PyxTransfer transfer(nullptr, nullptr);
  for (int e = 1; e <= 24; ++e) transfer.Add(e * 24);  // one bucket
  EXPECT_EQ(transfer.GetDimension(), 24);
  transfer.Add(7);
  EXPECT_EQ(transfer.GetDimension(), 53);
  for (int e = 1; e <= 24; ++e) transfer.Add(e * 24);
  transfer.Add(7);
  EXPECT_EQ(transfer.Size(), 25);
  EXPECT_EQ(transfer.GetBody(7), nullptr);
  EXPECT_EQ(transfer.GetBody(8), nullptr);
}

}  // namespace

// Elements of two workspaces: one engine each, the current workspace
// switched for the other one and back.
TEST_F(FrontEnd, TransferPerWorkspace) {
  const int solid = Open("B", KROLegacySolidRoot, KROLegacySolidSubtype);
  int lump = 0;
  for (const auto& e : model->Store().elements)
    if (!e.erased && e.type == KROLegacySolidRoot && e.subtype == KROLegacyLumpSubtype) lump = e.number;
  ASSERT_NE(lump, 0);
  const int first = model->GetCurrentWorkspace();
  int32_t second = 0, err = 0, copy = 0;
  ASSERT_EQ(giwwsp(model, second, err), 0);
  ASSERT_EQ(model->ChangeWsp(model->EntityFromJele(second)), 0);
  ASSERT_EQ(KROLegacyCopyElement(model, lump, model, copy, err), 0);
  ASSERT_EQ(model->ChangeWsp(model->EntityFromJele(first)), 0);
  KROM2PyxTransfer transfer(model, factory);
  transfer.Add(copy);
  transfer.Add(solid);
  transfer.Add(copy);
  EXPECT_EQ(transfer.Size(), 2);
  transfer.Run();
  EXPECT_EQ(transfer.GetNbEngines(), 2);
  EXPECT_EQ(gRecord.transfers, 2);
  EXPECT_EQ(gRecord.volumes, 2);
  EXPECT_EQ(model->GetCurrentWorkspace(), first);
  std::vector<int> failed;
  KROListPtrKROGeometry geometries;
  EXPECT_EQ(transfer.GetUnsuccessfullJeles(failed, geometries), 0);
  KROListPtrKROCell cells;
  transfer.GetResult(copy, cells);
  transfer.GetResult(solid, cells);
  EXPECT_EQ(cells.Size(), 0);  // the recording driver makes no cells
  transfer.LeastTransferDone();
}

namespace {

// One pcurve whose far end misses the older edge's by more than the
// engine's resolution (within the translation's tolerance): with the trace
// on, the pcurve is dumped (its class, length and ends) before the older
// edge's ends, and the edge is written as different, not raised.
TEST(FrontEndEnds, OnePCurveMissingItsEdgesEndDumped) {
  constexpr double kOverrun = 0.005;
  constexpr double kTolerance = 0.01, kResolution = 0.001;
  NOVRAModel* model = NOVRAModel::Create("overrun");
  KROGeoFactory* factory = PLXCreateRootContainer(nullptr, "KROGeoFactory", kResolution);
  const int32_t edge = kro_legacy_fixtures::MakeGapEdge(model, 0, kTolerance, kResolution, kOverrun);
  ASSERT_NE(edge, 0);
  KROTrace* trace = KROM2PyxObject::GetTrace()->GetSysTrace();
  for (int on : {0, 1}) {
    SCOPED_TRACE(on);
    trace->SetActivation(2 * on);
    testing::internal::CaptureStderr();
    KROListPtrKROPCurve made;
    {
      KROM2PyxEngineZim engine(model, factory, kResolution);
      KROM2PyxPCurveZim pcurve(&engine, edge);
      int orientation = 0;
      EXPECT_NO_THROW(pcurve.MakeC2(made, orientation));
    }
    trace->SetActivation(0);
    const std::string written = testing::internal::GetCapturedStderr();
    ASSERT_EQ(made.Size(), 1);
    if (!on) {
      EXPECT_EQ(written, "");
      continue;
    }
    const std::string dump = std::string(" ") + made[1]->IsA();
    const size_t at = written.find(dump);
    ASSERT_NE(at, std::string::npos) << written;
    EXPECT_NE(written.find(" length :10.000000 -- Start(0.00,5.00,0.00) End (10.00,5.00,0.00)\n", at),
              std::string::npos)
        << written;
    EXPECT_NE(written.find("arete Zim entre :(0.00,5.00,0.00) et  (10.01,5.00,0.00)\n", at), std::string::npos)
        << written;
    EXPECT_NE(written.find("KROM2PyxPCurveZim::MakeC2 : Arete differente. lg Zim=10.005000 lg Pyx=10.000000"),
              std::string::npos)
        << written;
  }
  PLXCloseRootContainer(factory);
  NOVRAModel::Close(model);
}

}  // namespace

namespace {

// What the gap check hands to the error-model saver.
struct SavedModel {
  std::string name;
  std::vector<KROGeometry*> geometries;
};
std::vector<SavedModel> gSaved;
void RecordModel(char* name, KROM2PyxDebugInfos& infos) {
  SavedModel m{name ? name : "", {}};
  for (long i = 0; i < infos.Size(); ++i) m.geometries.push_back(infos.GetGeometry(i));
  gSaved.push_back(m);
}

// An edge whose pcurves lie apart by more than the factory's resolution
// (but within the translation's tolerance): the gap check writes the gap
// and, with error models on, hands the edge's pcurves to the saver; it
// raises nothing either way.
TEST(FrontEndGap, PCurvesApartSavedAsAnErrorModel) {
  constexpr double kGap = 0.004;
  constexpr double kTolerance = 0.01;    // the translation's and the engine's, above the gap
  constexpr double kResolution = 0.001;  // the factory's, below it
  NOVRAModel* model = NOVRAModel::Create("gap");
  KROGeoFactory* factory = PLXCreateRootContainer(nullptr, "KROGeoFactory", kResolution);
  const int32_t edge = kro_legacy_fixtures::MakeGapEdge(model, kGap, kTolerance, kResolution);
  ASSERT_NE(edge, 0);
  const int before = KROM2PyxErrorModel;
  const KROM2PyxSaveErrorModelFunction saver = KROM2PyxSaveErrorModel;
  KROTrace* trace = KROM2PyxObject::GetTrace()->GetSysTrace();
  KROTrace* errors = KROM2PyxObject::GetErrorTrace()->GetSysTrace();
  // The error-model switch; the traces on or off (the check runs either
  // way, the traces decide only what is written).
  const struct {
    int models, traced;
  } rows[] = {{0, 1}, {1, 1}, {1, 0}};
  for (const auto& row : rows) {
    SCOPED_TRACE(testing::Message() << "models " << row.models << " traced " << row.traced);
    gSaved.clear();
    KROM2PyxErrorModel = row.models;
    KROM2PyxSaveErrorModel = &RecordModel;
    trace->SetActivation(2 * row.traced);
    errors->SetActivation(2 * row.traced);
    testing::internal::CaptureStderr();
    KROListPtrKROPCurve made;
    {
      KROM2PyxEngineZim engine(model, factory, kTolerance);
      KROM2PyxPCurveZim pcurve(&engine, edge);
      int orientation = 0;
      EXPECT_NO_THROW(pcurve.MakeC2(made, orientation));
    }
    trace->SetActivation(0);
    errors->SetActivation(0);
    const std::string written = testing::internal::GetCapturedStderr();
    ASSERT_EQ(made.Size(), 2);
    if (row.models) {
      ASSERT_EQ(gSaved.size(), 1u);
      EXPECT_EQ(gSaved[0].name, "PCurveZimMakeC2_GapInterPCurve");
      EXPECT_EQ(gSaved[0].geometries, (std::vector<KROGeometry*>{made[1], made[2]}));
    } else {
      EXPECT_TRUE(gSaved.empty());
    }
    if (!row.traced) {
      EXPECT_EQ(written, "");
      continue;
    }
    EXPECT_NE(written.find("gap entre :(5.00,5.00,0.00) et (5.00,5.00,0.00) Jele Zim=" + std::to_string(edge) +
                           " Distance=0.004000 > resolution=0.001000"),
              std::string::npos)
        << written;
    EXPECT_NE(written.find("KROM2PyxPCurveZim::MakeC2 : PCurves consecutives non jointes"), std::string::npos)
        << written;
  }
  KROM2PyxErrorModel = before;
  KROM2PyxSaveErrorModel = saver;
  PLXCloseRootContainer(factory);
  NOVRAModel::Close(model);
}

}  // namespace
