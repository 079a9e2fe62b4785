// Offset surfaces of a thickness run and the domain driver's first stage.
#include "KROhkUtilOffset.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

#include "KROAttributeStore.h"
#include "KROBody.h"
#include "KROBodyChecker.h"
#include "KRODynMassProperties3D.h"
#include "KRODynMassPropertiesCreate.h"
#include "KRODomain.h"
#include "KROEdgeCurve.h"
#include "KROEdge.h"
#include "KROError.h"
#include "KROFace.h"
#include "KROGeoFactory.h"
#include "KROManThick.h"
#include "KROScopeExit.h"
#include "KROhkHomEdgIter.h"
#include "KROhkHomotp.h"
#include "KROMathConstants.h"
#include "KROMaxOffset.h"
#include "KROOffSurAtt.h"
#include "KROOffsetSurface.h"
#include "KROOrderedCellsIter.h"
#include "KROPLXJournal.h"
#include "KROPLXJournalInfo.h"
#include "KROPLXJournalItem.h"
#include "KROPLXJournalList.h"
#include "KROPLXOutput.h"
#include "KROSurface.h"
#include "KROTopOpErrorCommon.h"
#include "KROTopOpInError.h"
#include "KROTopOpIntError.h"
#include "KROTypeCodes.h"
#include "KROhkContext.h"
#include "KROhkCollisions.h"
#include "KROhkFRepGen.h"
#include "KROhkFaceRep.h"
#include "KROhkVolRep.h"
#include "KROLumpNonIso.h"
#include "KROhkBorderMapping.h"
#include "KROhkShellRep.h"
#include "KROhkEdgeRep.h"
#include "KROhkSkinRebuild.h"
#include "KROShell.h"
#include "KROhkDbgPilot.h"
#include "KROhkSurfRep.h"
#include "KROhkTopologicalChecker.h"
#include "KROhkUtil.h"
#include "KROhkUtilAttrib.h"

namespace {
const char kUnit[] = "TopologicalOperators/Thick.m/src/KROhkUtilOffset";
// The domain driver's row in the debug pilot's table.
const int kDriverRow = 3;
// Passes of the late collisions (cut, merge, face reps again) in one rebuild.
const int kMaxLateCollisionPasses = 4;

int32_t OffsetSurfaceKey(const KROhkContext* context) { return context->GetKey(KROhkContext::ImageSurfaceKey); }

// The face's surface and its orientation on it; a face without surface or
// with an unknown orientation is an internal error.
KROSurface* SurfaceOf(const KROFace* face, int16_t& orientation, int point) {
  orientation = 2;
  KROSurface* s = face ? face->GetSurface(&orientation) : nullptr;
  if (!s || (orientation != 1 && orientation != -1)) KROhkFail(point, kUnit);
  return s;
}

double FaceOffset(const KROhkContext* context, const KROFace* face, int point) {
  double d = 0.0;
  if (!face->GetAttribute(context->GetKey(KROhkContext::FaceOffsetKey), d)) KROhkFail(point, kUnit);
  return d;
}
}  // namespace

// ---------------------------------------------------------------- helpers

KROOffSurAtt* KROhkUtilOffset::CreateOffsetSurface(KROhkContext* context, KROFace* face, double value, int16_t side) {
  int16_t g = 2;
  KROSurface* s = SurfaceOf(face, g, 5401);
  KROOffSurAtt* att = KROOffSurAtt::Find(context, s);
  if (!att) {
    att = new KROOffSurAtt(context, s, KROOffSurAtt::ForInput);
    KROSurLimits limits;
    KROEdgeCurve* curves[4] = {nullptr, nullptr, nullptr, nullptr};
    KROSurClosure closures[4];
    int16_t signs[4] = {0, 0, 0, 0};
    if (KROhkUtil::FindClosureEdgeCurves(face, limits, curves, closures, signs) && !limits.IsEmpty()) {
      KROSurface* across[4] = {nullptr, nullptr, nullptr, nullptr};
      for (int i = 0; i < 4; ++i)
        if (curves[i]) across[i] = const_cast<KROSurface*>(closures[i].GetSurface());
      att->SetClosureEdgeCurves(limits, curves, across, signs);
    }
  }
  att->UpdateCompilInitSides(static_cast<int16_t>(g * side));
  if (value == 0.0 && KROhkUtilAttrib::GetTouchFlag(context, face) == 0) att->AppendUntouchedFace(face);
  return att;
}

int16_t KROhkUtilOffset::GetOffsetSign(const KROhkContext* context, KROFace* face) {
  int16_t g = 1;
  face->GetSurface(&g);
  const int16_t o = KROhkUtil::GetFaceOrientationInBody(face, context->GetInitialBody(), 0);
  return static_cast<int16_t>((g == -1 ? -1 : 1) * (o == -1 ? -1 : 1));
}

double KROhkUtilOffset::GetSignedOffset(const KROhkContext* context, KROFace* face) {
  double d = 0.0;
  face->GetAttribute(context->GetKey(KROhkContext::FaceOffsetKey), d);
  return d * GetOffsetSign(context, face);
}

KROSurface* KROhkUtilOffset::FindOffsetSurface(KROhkContext* context, KROSurface* surface, double value) {
  KROOffSurAtt* att = KROOffSurAtt::Find(context, surface);
  if (!att) KROhkFail(5402, kUnit);
  return att->FindOffset(value);
}

KROSurface* KROhkUtilOffset::ComputeOffsetSurface(KROOffSurAtt* attribute, double value, const KROSurLimits& limits) {
  if (!attribute) KROhkFail(5403, kUnit);
  KROSurface* initial = attribute->GetInitSurface();
  if (value == 0.0) return initial;
  KROMaxOffset* maxOffset = attribute->GetMaxOffset();
  KROSurLimits held = limits;
  held.SetReference(initial);
  maxOffset->HoldDomain(held);
  maxOffset->Run(value > 0.0 ? 2 : 1);
  if (!maxOffset->CheckOffset(value)) return nullptr;
  try {
    return attribute->GetContext()->GetFactory()->CreateOffsetSurface(initial, value, &held);
  } catch (const KROErrorThrow& e) {
    if (e.Get() && e.Get()->IsAKindOf("KROGeometricObjectsInputError")) return nullptr;
    throw;
  }
}

void KROhkUtilOffset::SetFaceOffsetSurface(KROhkContext* context, KROFace* face, KROSurface* surface) {
  if (!face || !surface) KROhkFail(5404, kUnit);
  if (face->GetAttribute(OffsetSurfaceKey(context))) KROhkFail(5405, kUnit);
  KROSurface* own = face->GetSurface();
  if (surface != own && !surface->IsATypeOf(KROTypeOffsetSurface)) KROhkFail(5406, kUnit);
  face->PutAttribute(OffsetSurfaceKey(context), static_cast<void*>(surface));
  if (face->GetAttribute(OffsetSurfaceKey(context)) != surface) KROhkFail(5407, kUnit);
  KROhkSurfRep* rep = KROhkSurfRep::Find(context, surface);
  if (!rep) KROhkFail(5408, kUnit);
  // Offset surfaces keep their base's parameters: the face's box carries
  // over, within the offset surface's maximal limits.
  KROSurLimits box, max;
  face->Get2DBoundingBox(box);
  surface->GetMaxLimits(max);
  if (box.IsEmpty() || !box.Intersect(max)) return;
  box.SetReference(surface);
  rep->ExtendUVBox(box);
  // The run's offset surface was sized on the images of the vertices;
  // its limits take in every face it carries, so that the p-curves laid
  // on it by the edge stage are brought into the periods of their faces
  // (two faces of one closed surface, each over half its period). The
  // input's own surface (offset 0) is never touched.
  if (surface == own) return;
  KROSurLimits limits;
  surface->GetLimits(limits);
  if (limits.IsContaining(box, context->GetTolerance())) return;
  limits.Widen(box);
  limits.Intersect(max);
  surface->SetLimits(limits);
}

KROSurface* KROhkUtilOffset::GetFaceOffsetSurface(const KROhkContext* context, const KROFace* face) {
  return face ? static_cast<KROSurface*>(face->GetAttribute(OffsetSurfaceKey(context))) : nullptr;
}

void KROhkUtilOffset::MapDirection2D(const KROSurface*, const KROSurface*, const KROSurParam&, const KROMathVector2D& in,
                                     KROMathVector2D& out) {
  out = in;
}

double KROhkUtilOffset::GetOffsetPointsSpread(KROMathPoint& barycentre, KROSurface* const surfaces[],
                                              const KROSurParam params[], const double offsets[], int n) {
  std::vector<KROMathPoint> points(static_cast<size_t>(n > 0 ? n : 0));
  double x = 0.0, y = 0.0, z = 0.0;
  for (int i = 0; i < n; ++i) {
    const KROMathDirection normal = surfaces[i]->EvalNormal(params[i]);
    points[static_cast<size_t>(i)] = surfaces[i]->EvalPoint(params[i]) + KROMathVector(normal) * offsets[i];
    x += points[static_cast<size_t>(i)].GetX();
    y += points[static_cast<size_t>(i)].GetY();
    z += points[static_cast<size_t>(i)].GetZ();
  }
  if (n > 0) barycentre = KROMathPoint(x / n, y / n, z / n);
  double spread = 0.0;
  for (int i = 0; i < n; ++i)
    for (int j = i + 1; j < n; ++j)
      spread = std::fmax(spread, points[static_cast<size_t>(i)].DistanceTo(points[static_cast<size_t>(j)]));
  return spread;
}

// ---------------------------------------------------------------- stage

KROhkOffSur::KROhkOffSur(KROManThick* driver, KROBody* body)
    : _driver(driver), _context(driver ? driver->GetContext() : nullptr), _body(body) {
  if (!driver || !_context || !driver->GetDomain()) KROhkFail(5410, kUnit);
  KROOrderedCellsIter it(driver->GetDomain(), 2);
  int16_t o = 0;
  while (KROFace* face = it.NextFace(&o)) {
    const int16_t side = o > 0 ? 1 : (o < 0 ? -1 : 0);
    const int16_t t = KROhkUtilAttrib::GetTouchFlag(_context, face);
    int16_t g = 2;
    KROSurface* s = SurfaceOf(face, g, 5411);
    if (t != 0) {
      if (_context->GetPilot().GetSetMaxLimitsToAllSurfaces()) s->SetLimitsToMax();
      KROhkUtilAttrib::UpdateTouchFlag(_context, s, t);
    }
    const double d = FaceOffset(_context, face, 5412);
    _maxOffset = std::fmax(_maxOffset, std::fabs(d));
    KROOffSurAtt* att = KROhkUtilOffset::CreateOffsetSurface(_context, face, d, side);
    if (t != 0) {
      const double v = d * KROhkUtilOffset::GetOffsetSign(_context, face);
      if (!att->GetSurfRep(v, 0)) {
        KROhkSurfRep* rep = new KROhkSurfRep(_context, att, std::fabs(v) < KROEpsg ? s : nullptr);
        att->AppendSurfRep(rep, v);
      }
    }
  }
}

KROhkOffSur::~KROhkOffSur() {
  KROhkChainMaster* chain = _context->GetChain(KROhkContext::OfSur);
  while (KROhkAlgoElt* e = chain->GetRoot()) {
    KROOffSurAtt* att = KROOffSurAtt::Cast(e);
    if (att) att->RemoveOffsetSurfaces();
    delete e;
  }
  if (_body) KROhkUtilAttrib::RemoveKeyOnCells(_body, 0, OffsetSurfaceKey(_context), 2);
}

void KROhkOffSur::CreateAllOffsetSurfaces() {
  KROhkChainMaster* chain = _context->GetChain(KROhkContext::SRep);
  const int m = KROhkAlgoElt::FindFreeMark(chain);
  if (m == 0) KROhkFail(5413, kUnit);
  KROhkAlgoElt::ReserveMark(chain, m);
  KROhkAlgoElt::SetMarkOnAll(chain, m, 0);
  {
    // The mark goes back to the chain however the pass ends.
    KROScopeExit release([&] { KROhkAlgoElt::ReleaseMark(chain, m, "KROhkOffSur::CreateAllOffsetSurfaces"); });
    KROOrderedCellsIter it(_driver->GetDomain(), 2);
    while (KROFace* face = it.NextFace()) {
      if (KROhkUtilAttrib::GetTouchFlag(_context, face) == 0) continue;
      int16_t g = 2;
      KROSurface* s = SurfaceOf(face, g, 5414);
      const double d = FaceOffset(_context, face, 5415);
      KROOffSurAtt* att = KROOffSurAtt::Find(_context, s);
      if (!att) KROhkFail(5416, kUnit);
      KROhkSurfRep* rep = att->GetSurfRep(d * KROhkUtilOffset::GetOffsetSign(_context, face), 0);
      if (!rep) KROhkFail(5417, kUnit);
      rep->SetMark(m, 1);
      att->UpdateSurfRep(rep);
      if (rep->GetImage())
        KROhkUtilOffset::SetFaceOffsetSurface(_context, face, rep->GetImage());
      else
        _driver->SetOffsetFailure(1);
    }
    for (KROhkAlgoElt* e = KROhkAlgoElt::Next(chain, nullptr); e; e = KROhkAlgoElt::Next(chain, e)) {
      if (e->GetMark(m)) continue;
      e->SetMark(m, 1);
      KROhkSurfRep* rep = KROhkSurfRep::Cast(e);
      if (!rep || !rep->GetOffSurAtt()) KROhkFail(5418, kUnit);
      rep->GetOffSurAtt()->UpdateSurfRep(rep);
      if (!rep->GetImage()) _driver->SetOffsetFailure(1);
    }
  }
  _built = true;
}

int KROhkOffSur::CreateSizedOffsetSurfaces() {
  int built = 0;
  auto build = [&](KROOffSurAtt* att, KROhkSurfRep* rep) {
    if (rep->GetImage() || rep->GetStatus() == KROhkSurfRep::Degener || rep->GetUVBox().IsEmpty()) return;
    att->UpdateSurfRep(rep);
    if (rep->GetImage())
      ++built;
    else
      _driver->SetOffsetFailure(1);
  };
  KROOrderedCellsIter it(_driver->GetDomain(), 2);
  while (KROFace* face = it.NextFace()) {
    if (KROhkUtilAttrib::GetTouchFlag(_context, face) == 0 || KROhkUtilOffset::GetFaceOffsetSurface(_context, face))
      continue;
    int16_t g = 2;
    KROSurface* s = SurfaceOf(face, g, 5414);
    const double d = FaceOffset(_context, face, 5415);
    KROOffSurAtt* att = KROOffSurAtt::Find(_context, s);
    if (!att) KROhkFail(5416, kUnit);
    KROhkSurfRep* rep = att->GetSurfRep(d * KROhkUtilOffset::GetOffsetSign(_context, face), 0);
    if (!rep) KROhkFail(5417, kUnit);
    build(att, rep);
    if (rep->GetImage()) KROhkUtilOffset::SetFaceOffsetSurface(_context, face, rep->GetImage());
  }
  KROhkChainMaster* chain = _context->GetChain(KROhkContext::SRep);
  for (KROhkAlgoElt* e = KROhkAlgoElt::Next(chain, nullptr); e; e = KROhkAlgoElt::Next(chain, e)) {
    KROhkSurfRep* rep = KROhkSurfRep::Cast(e);
    if (!rep || !rep->GetOffSurAtt()) KROhkFail(5418, kUnit);
    build(rep->GetOffSurAtt(), rep);
  }
  return built;
}

// ---------------------------------------------------------------- domain driver

KROManThick::KROManThick(KROhkContext* context, KRODomain* domain) : _context(context), _domain(domain) {
  if (!context || !domain) KROhkFail(301, kUnit);
  for (KROhkContext::Chain c : {KROhkContext::VRep, KROhkContext::ERep, KROhkContext::Tp, KROhkContext::AcPt})
    if (context->GetChain(c)->GetRoot()) KROhkFail(301, kUnit);
}

KROManThick::~KROManThick() {
  // A destructor raises nothing: a teardown that fails leaves the rest to
  // the context's own.
  try {
    Clean();
  } catch (...) {
  }
}

void KROManThick::SetBorderExtrapolation(double value) {
  if (_domain->GetLowDimension() != 2) return;
  KROBody* body = _context->GetInitialBody();
  const int32_t visit = KROGiveUniqueAttributeKey();
  KROOrderedCellsIter it(_domain, 1);
  std::vector<KROEdge*> border;
  while (KROEdge* edge = it.NextEdge()) {
    KROListPtrKROCell faces;
    edge->GetBnddFaces(body, faces);
    if (faces.Size() == 1) border.push_back(edge);
  }
  for (KROEdge* edge : border) KROhkUtilAttrib::SetExtrapolationValue(_context, edge, visit, value, 1);
  KROhkUtilAttrib::RemoveKeyOnCells(body, 0, visit, 1);
}

std::unique_ptr<KROhkBorderMapping> KROManThick::TakeBorderMapping() { return std::move(_borderMapping); }

KROhkOffSur* KROManThick::MakeOffSur() {
  if (!_offSur) _offSur = std::make_unique<KROhkOffSur>(this, _context->GetInitialBody());
  return _offSur.get();
}

void KROManThick::PrepareInput() {
  if (_prepared) return;
  KROhkUtilAttrib::PropagateTouchFlagsToEdges(_context, _context->GetInitialBody(), _domain);
  KROhkUtilAttrib::PutDirectionalSurfacesOnOffsetBorderEdges(_context, _domain);
  KROhkUtilOffset::CreateInitEdgCrvObjects(_context, _domain);
  _prepared = true;
}

KROhkVertexRep* KROManThick::RunOnOneVertex(KROVertex* vertex) {
  MakeOffSur();
  PrepareInput();
  if (!_homotp) _homotp = std::make_unique<KROhkHomotp>(this, _domain, nullptr);
  return _homotp->RunOnOneVertex(vertex);
}

void KROManThick::RunStagesBeforeFaceReps() {
  const bool dbg = KROhkDbgPilot::Get()->GetDbg(kDriverRow) != 0;
  KROPLXOutput& out = KROPLXOutput::std_out;
  MakeOffSur();
  PrepareInput();
  _homotp = std::make_unique<KROhkHomotp>(this, _domain, nullptr);
  _homotp->Init();
  _homotp->Run();
  if (dbg) {
    out << "KROManThick::Run - dump des classes KROOffSurAtt et KROhkSurfRep" << "\n"
        << "     apres calcul de tous les sommets homotopiques" << "\n";
    KROhkAlgoElt::DumpClass(out, _context->GetChain(KROhkContext::OfSur), 0, nullptr, nullptr);
    KROhkAlgoElt::DumpClass(out, _context->GetChain(KROhkContext::SRep), 0, nullptr, nullptr);
  }
  _edgeOff = std::make_unique<KROhkEdgeOff>(this, _domain);
  _edgeOff->Run();
  _nbEdgeReps = _edgeOff->GetNbMade();
  if (_domain->GetLowDimension() < 2) KROhkFail(303, kUnit);
}

void KROManThick::GenerateFaceReps(int16_t total) {
  // The volume reps of a former pass go with their shell reps.
  _lumpNonIso.reset();
  for (KROhkContext::Chain c : {KROhkContext::VolRep, KROhkContext::ShellRep}) {
    KROhkChainMaster* chain = _context->GetChain(c);
    while (KROhkAlgoElt* e = chain->GetRoot()) delete e;
  }
  _fRepGen = std::make_unique<KROhkFRepGen>(this);
  _nbFaceReps = _fRepGen->Run(total ? KROhkFRepGen::Total : KROhkFRepGen::Partial);
  // Edge reps the rebuild found lying along each other (a containment it
  // could not decide) are cut at each other's ends and merged when the
  // late collisions are processed, and the face reps made again; a pass
  // that merges nothing more ends it. Each pass merges at least one pair,
  // and the pairs are the run's own: the passes are bounded.
  if (!_context->GetPilot().GetLateCollisionsProcess()) return;
  for (int pass = 0; pass < kMaxLateCollisionPasses; ++pass) {
    KROhkLateCollisions* late = _fRepGen->GetLateCollisions();
    if (!late || !late->ProcessMergeableEReps()) return;
    _fRepGen = std::make_unique<KROhkFRepGen>(this);
    _nbFaceReps = _fRepGen->Run(total ? KROhkFRepGen::Total : KROhkFRepGen::Partial);
  }
}

bool KROManThick::RebuildVolume() {
  // The first pass takes the surface reps whose edge reps' sides are known
  // (partial mode), all of them when collisions are required (total
  // mode); a failed partial pass is run again in total mode.
  const bool required =
      KROhkPilotCollisions(_context->GetPilot().GetSearchCollisions()).CollisionsRequired(_context) != 0;
  for (int16_t total = required ? 1 : 0; total <= 1; ++total) {
    GenerateFaceReps(total);
    _lumpNonIso = std::make_unique<KROLumpNonIso>(_context, _domain, _result);
    // A surface rep whose edge reps gave no face rep leaves a face out of
    // the result, whatever lumps the rest makes: the pass fails.
    // Edge reps left lying along each other (a containment the rebuild
    // could not decide) leave faces out too, whatever the lumps say.
    if (_lumpNonIso->Run() && _fRepGen->GetNbEmptySurfReps() == 0 && !_fRepGen->GetLateCollisions()) {
      if (total) KROhkSpecialCase::SpecialCase0022(_context, nullptr);
      return true;
    }
  }
  return false;
}

namespace {
// The active reports of a journal (its sub-journals' in their place)
// appended to another in their order, each with a copy of its information.
void ReplayReports(const KROPLXJournalList& from, KROPLXJournalList& to) {
  for (const KROPLXJournal* c = from.Next(); c; c = from.Next(c)) {
    if (const KROPLXJournalItem* it = c->CastToReportItem()) {
      if (it->IsActive())
        to.Report(it->GetType(), it->GetOldObjects(), it->GetNewObjects(),
                  it->GetInfo() ? it->GetInfo()->Copy() : nullptr);
    } else if (const KROPLXJournalList* sub = c->CastToReportList()) {
      ReplayReports(*sub, to);
    }
  }
}
}  // namespace

void KROManThick::ReportFaces(KROPLXJournalList* journal) {
  if (!journal) return;
  KROhkChainMaster* chain = _context->GetChain(KROhkContext::FRep);
  for (KROhkAlgoElt* e = KROhkAlgoElt::NextFromOldest(chain, nullptr); e; e = KROhkAlgoElt::NextFromOldest(chain, e)) {
    KROhkFaceRep* f = KROhkFaceRep::Cast(e);
    // A face merged away by the simplification is no longer the result's.
    if (!f || !f->GetFace() || !_context->IsValidObject(f->GetFace())) continue;
    if (f->GetFace() == f->GetSingleAncestorFace() || !f->IsInResult()) continue;
    f->ReportInJournal(journal, _offsetType, _journalInfo, _markerKey);
  }
}

void KROManThick::RunThroughFaceReps() {
  if (_homotp || _edgeOff || _fRepGen) Clean();
  KROScopeExit clean(KROOnError, [&] { Clean(); });
  RunStagesBeforeFaceReps();
  const int16_t total =
      KROhkPilotCollisions(_context->GetPilot().GetSearchCollisions()).CollisionsRequired(_context) ? 1 : 0;
  GenerateFaceReps(total);
}

void KROManThick::Run() {
  const bool dbg = KROhkDbgPilot::Get()->GetDbg(kDriverRow) != 0;
  KROPLXOutput& out = KROPLXOutput::std_out;
  if (dbg) out << "KROManThick::Run() - Entree " << "\n";
  // Stages left by single-vertex runs (or by an earlier run) go first: the
  // domain starts again from empty chains, as for a driver of its own.
  if (_homotp || _edgeOff || _fRepGen) Clean();
  _result = nullptr;
  {
    // A failed run leaves nothing of the domain: its stages and elements
    // go, and with them the attributes they put on the input, and its
    // result body. The error raised is the run's, whatever the cleaning
    // meets.
    KROScopeExit clean(KROOnError, [&] {
      if (dbg) out << "KROManThick::Run - KROCatchOthers - Entree " << "\n";
      Clean();
      if (KROBody* result = _result) {
        _result = nullptr;
        if (result != _target) _context->RemoveObject(result, 1);
      }
    });
    RunStagesBeforeFaceReps();
    if (_domain->GetLowDimension() == 3) {
      _result = _context->GetFactory()->CreateBody();
      if (!RebuildVolume()) {
        KROSurface* guilty = nullptr;
        if (InvestigateOffsetPb(guilty)) {
          KROPLXOutput::std_err << "Local or Global Offset failed for Surface " << guilty->GetPersistentTag() << "\n";
          KRObftier(304, kUnit, KROErrThrower, new KROTopOpInError(15, "TopOpInOffsetValue", KRO_BREPOPS_CATALOG));
        }
        KRObftier(305, kUnit, KROErrThrower,
                  new KROTopOpIntError(22, "TopOpIntShellCurrentVersion", KRO_BREPOPS_CATALOG));
      }
      // What kept the topology of the input must still bound a face rep
      // or a shell rep.
      KROhkTopologicalChecker(_context).Run();
      KROhkVolRep::InstanciateLumps(_context, _result);
      _result->Completed();
      // The faces are reported before the simplification merges some of
      // them (which reports the merges), in a journal of their own whose
      // reports join the run's once the result is accepted: a refused
      // result leaves the run's journal as it was.
      std::unique_ptr<KROPLXJournalList> faces;
      if (_journal) faces = std::make_unique<KROPLXJournalList>();
      ReportFaces(faces.get());
      KROhkFaceRep::SimplifyFaces(_context, _result, faces.get());
      // The rebuild may close lumps of face reps that do not make a valid
      // solid (an enclosed volume of nothing, shells left open): such a
      // result is refused rather than answered as the offset.
      {
        KROBodyChecker checker(_result);
        if (checker.Run()) {
          if (dbg) out << "KROManThick::Run - " << checker.GetKey() << " " << checker.GetMessage() << "\n";
          KRObftier(306, kUnit, KROErrThrower, new KROTopOpIntError(15, "TopOpIntBadTopology", KRO_BREPOPS_CATALOG));
        }
        // The enclosed volume by the faces' flux and by the mass properties
        // (the faces within their pcurves) agree on a body whose faces hold
        // together; far apart, the faces do not bound what their edges say.
        const double flux = checker.GetVolume();
        std::unique_ptr<KRODynMassProperties3D> mass(KRODynCreateMassProperties3D(_result));
        const double integrated = mass->GetVolume();
        // Relative gap between the two volumes past which the faces are
        // taken not to bound the body (both are exact to far less on every
        // offset the operator makes whole).
        constexpr double kVolumeAgreement = 0.001;
        if (std::fabs(flux - integrated) > kVolumeAgreement * std::max(std::fabs(flux), std::fabs(integrated))) {
          if (dbg) out << "KROManThick::Run - volumes " << flux << " " << integrated << "\n";
          KRObftier(306, kUnit, KROErrThrower, new KROTopOpIntError(15, "TopOpIntBadTopology", KRO_BREPOPS_CATALOG));
        }
      }
      if (faces) ReplayReports(*faces, *_journal);
      if (dbg) out << "KROManThick::Run() - Sortie " << "\n";
      return;
    }
    if (_domain->GetLowDimension() != 2) KROhkFail(307, kUnit);
    _result = _target ? _target : _context->GetFactory()->CreateBody();
    KROhkShellRep* shellRep = nullptr;
    if (!RebuildSkin(shellRep)) {
      KROSurface* guilty = nullptr;
      if (InvestigateOffsetPb(guilty)) {
        KROPLXOutput::std_err << "Local or Global Offset failed for Surface " << guilty->GetPersistentTag() << "\n";
        KRObftier(304, kUnit, KROErrThrower, new KROTopOpInError(15, "TopOpInOffsetValue", KRO_BREPOPS_CATALOG));
      }
      KRObftier(305, kUnit, KROErrThrower,
                new KROTopOpIntError(22, "TopOpIntShellCurrentVersion", KRO_BREPOPS_CATALOG));
    }
    // The skin's shell: every face rep with the side of its matter.
    KROShell* shell = shellRep->Instanciation(_result, 3);
    _result->AddDomain(shell);
    _result->Completed();
    {
      KROBodyChecker checker(_result);
      if (checker.Run()) {
        if (dbg) out << "KROManThick::Run - " << checker.GetKey() << " " << checker.GetMessage() << "\n";
        KRObftier(306, kUnit, KROErrThrower, new KROTopOpIntError(15, "TopOpIntBadTopology", KRO_BREPOPS_CATALOG));
      }
    }
    ReportFaces(_journal);
    // The border of the result skin as the image of the input's.
    _borderMapping = std::make_unique<KROhkBorderMapping>();
    _borderMapping->Init(_context, _journal, _offsetType, _journalInfo);
    _borderMapping->GenerateMapping();
    if (dbg) {
      out << "KROManThick::Run - dump de la classe KROhkBorderMapping" << "\n"
          << "     apres generation de la table de correspondance" << "\n";
      _borderMapping->Dump(out);
    }
    _borderMapping->UpdateJournal();
  }
  if (dbg) out << "KROManThick::Run() - Sortie " << "\n";
}

void KROManThick::CheckSkinSeams() {
  // A skin whose moved faces close on their surface (a seam, the face on
  // both sides of it) or cover it between them (an inner edge between two
  // faces of one closed surface) needs the offset of each such edge to cut
  // the offset surface open there: the edge stage builds it where both
  // sides share one surface rep and the edge is a straight line of the
  // surface. Where it is missing the face reps would close across the
  // surface (a loop of no area) or keep half the skin: refused rather
  // than answered wrong.
  KROOrderedCellsIter it(_domain, 1);
  while (KROEdge* edge = it.NextEdge())
    if (KROhkEdgeOff::IsSkinSeam(_context, edge) && !KROhkEdgeOff::IsSkinSeamOffset(_context, edge))
      KROhkNotImplemented(309, kUnit);
}

bool KROManThick::RebuildSkin(KROhkShellRep*& shellRep) {
  // As the volume rebuild's passes: a partial generation first (total when
  // collisions are required), a total one when the partial one fails.
  CheckSkinSeams();
  const bool required =
      KROhkPilotCollisions(_context->GetPilot().GetSearchCollisions()).CollisionsRequired(_context) != 0;
  for (int16_t total = required ? 1 : 0; total <= 1; ++total) {
    _skinRebuild.reset();
    GenerateFaceReps(total);
    shellRep = nullptr;
    _skinRebuild = std::make_unique<KROhkSkinRebuild>(_context);
    if (_skinRebuild->Run(shellRep) && shellRep && _fRepGen->GetNbEmptySurfReps() == 0 &&
        !_fRepGen->GetLateCollisions()) {
      if (total) KROhkSpecialCase::SpecialCase0022(_context, nullptr);
      return true;
    }
  }
  return false;
}

void KROManThick::Clean() {
  const bool built = _edgeOff || _homotp || _offSur || _fRepGen || _lumpNonIso || _skinRebuild;
  _edgeOff.reset();
  _fRepGen.reset();
  _borderMapping.reset();
  _lumpNonIso.reset();
  _skinRebuild.reset();
  _nbFaceReps = 0;
  _homotp.reset();
  _offSur.reset();
  _prepared = false;
  // The domain's elements go with its stages (the initial edge reps stay
  // for the next domain).
  if (built) _context->EndWorkingWithDomain();
  _domainBox.reset();
  _inflatedBox.reset();
}

bool KROManThick::InvestigateOffsetPb(KROSurface*& surface) {
  surface = nullptr;
  if (!_offsetFailure) return false;
  KROSurface* candidate = nullptr;
  KROOrderedCellsIter it(_domain, 2);
  while (KROFace* face = it.NextFace()) {
    if (KROhkUtilAttrib::GetTouchFlag(_context, face) == 0) continue;
    double d = 0.0;
    face->GetAttribute(_context->GetKey(KROhkContext::FaceOffsetKey), d);
    if (d == 0.0) continue;
    int16_t g = 1;
    KROSurface* s = face->GetSurface(&g);
    const KROOffSurAtt* att = s ? KROOffSurAtt::Find(_context, s) : nullptr;
    if (att && att->IsNotOffsetable(d * KROhkUtilOffset::GetOffsetSign(_context, face))) {
      surface = s;
      return true;
    }
    if (!candidate && !KROhkUtilOffset::GetFaceOffsetSurface(_context, face)) candidate = s;
  }
  surface = candidate;
  return surface != nullptr;
}

const KROMathBox& KROManThick::GetDomainBox() {
  if (!_domainBox) {
    _domainBox = std::make_unique<KROMathBox>();
    _domain->GetBoundingBox(*_domainBox);
  }
  return *_domainBox;
}

const KROMathBox& KROManThick::GetInflatedDomainBox() {
  if (!_inflatedBox) {
    _inflatedBox = std::make_unique<KROMathBox>(GetDomainBox());
    const double d = _offSur ? _offSur->GetMaxOffset() : 0.0;
    if (d > KROEpsg) _inflatedBox->Inflate(d);
  }
  return *_inflatedBox;
}
