// The couples of offset surfaces that meet in thick points, the thick
// points of one couple, and the edge stage that generates their edges.
#include "KROhkHomEdgIter.h"

#include <algorithm>

#include "KROBody.h"
#include "KRODomain.h"
#include "KROEdge.h"
#include "KROEdgeCurve.h"
#include "KROFace.h"
#include "KROManThick.h"
#include "KROPCurve.h"
#include "KROPLXOutput.h"
#include "KROTopTools.h"
#include "KROhkGEdge.h"
#include "KROhkInitEdgeRep.h"
#include "KROOffSurAtt.h"
#include "KROhkAccuPt.h"
#include "KROhkAlgoElt.h"
#include "KROhkContext.h"
#include "KROhkDbgPilot.h"
#include "KROhkEdgeRep.h"
#include "KROhkHomEdgGen.h"
#include "KROhkPoint.h"
#include "KROhkSkinBorder.h"
#include "KROhkSurfRep.h"
#include "KROhkUtil.h"

namespace {
const char kUnit[] = "TopologicalOperators/Thick.m/src/KROhkHomEdgIter";

bool SameCouple(const KROSurface* a0, const KROSurface* a1, const KROSurface* b0, const KROSurface* b1) {
  return (a0 == b0 && a1 == b1) || (a0 == b1 && a1 == b0);
}
}  // namespace

// ---------------------------------------------------------------- generation data

void KROhkHomEdgGenData::Clean() {
  _tptList.clear();
  _doublons.clear();
  _initEdgList.clear();
}

void KROhkHomEdgGenData::SetCouple(KROhkSurfRep* srep0, KROSurface* image1) {
  _Srep[0] = srep0;
  _ImageSur[0] = srep0 ? srep0->GetImage() : nullptr;
  _InitSur[0] = srep0 && srep0->GetOffSurAtt() ? srep0->GetOffSurAtt()->GetInitSurface() : nullptr;
  _ImageSur[1] = image1;
  _Srep[1] = image1 ? KROhkSurfRep::Find(_context, image1) : nullptr;
  _InitSur[1] = _Srep[1] && _Srep[1]->GetOffSurAtt() ? _Srep[1]->GetOffSurAtt()->GetInitSurface() : image1;
  _initEdgList.clear();
}

bool KROhkHomEdgGenData::CombineSides(int16_t a, int16_t b, int16_t& result) {
  if (a == b || b == 2) {
    result = a;
  } else if (a == 2) {
    result = b;
  } else {
    result = 0;
    return !((a == 1 && b == -1) || (a == -1 && b == 1));
  }
  return true;
}

int32_t KROhkHomEdgGenData::AddInitEdge(KROEdge* edge) {
  KROBody* body = _context->GetInitialBody();
  KROListPtrKROCell faces;
  edge->GetBnddFaces(body, faces);
  InitEdgItem item;
  item.edge = edge;
  int16_t efSide[2] = {0, 0}, fvSide[2] = {0, 0};
  int met[2] = {0, 0};
  const bool sameSurface = _InitSur[0] == _InitSur[1];
  for (int i = 1; i <= faces.Size(); ++i) {
    KROFace* face = static_cast<KROFace*>(faces[i]);
    int16_t fgeo = 1;
    const KROSurface* surface = face->GetSurface(&fgeo);
    int16_t side = 0;
    edge->IsOnBorder(face, &side);
    const int16_t localFacSide = side == 1 ? -1 : side == -1 ? 1 : 0;
    int w = -1;
    if (!sameSurface) {
      w = surface == _InitSur[0] ? 0 : surface == _InitSur[1] ? 1 : -1;
    } else if (surface == _InitSur[0]) {
      // One surface on both sides: the first face is side 0, the second
      // side 1, a further one side 1 only when opposite to side 0's.
      if (!met[0]) w = 0;
      else if (!met[1]) w = 1;
      else if (localFacSide * efSide[0] * fgeo < 0) w = 1;
    }
    if (w < 0) continue;
    KRODomain* shell = KROTopTools::GetShell(body, face);
    if (!shell) KROhkFail(12502, kUnit);
    int16_t inShell = 0;
    shell->Owns(face, &inShell);
    const int16_t location = shell->GetLocation();
    const int16_t localVolSide = location == 1 || location == -1 || location == 3 ? static_cast<int16_t>(-inShell) : 0;
    const int16_t ef = static_cast<int16_t>(fgeo * localFacSide), fv = static_cast<int16_t>(fgeo * localVolSide);
    if (!met[w]) {
      efSide[w] = ef;
      fvSide[w] = fv;
      item._InitAdjFace[w] = face;
      KROPCurve* pc = edge->GetCurve() ? edge->GetCurve()->GetPCurveOn(surface) : nullptr;
      item.pcurve[w] = pc;
    } else if (ef != efSide[w] || fv != fvSide[w]) {
      if (ef != efSide[w]) efSide[w] = 0;
      if (fv != fvSide[w]) fvSide[w] = 0;
      item._InitAdjFace[w] = nullptr;
    }
    ++met[w];
  }
  if (!met[0] || !met[1]) return -1;
  const KROhkInitEdgeRep* rep = KROhkInitEdgeRep::Find(_context, edge);
  if (rep && rep->GetSharpness() == KROhkInitEdgeRep::Smooth) {
    item.signature = edge->GetGeometryOrientation();
  } else {
    if (efSide[0] * efSide[1] * fvSide[0] * fvSide[1] > 0) KROhkFail(12503, kUnit);
    const int16_t c = !rep ? 0
                      : rep->GetConvexity() == KROhkInitEdgeRep::Convex ? 1
                      : rep->GetConvexity() == KROhkInitEdgeRep::Concave ? -1 : 0;
    item.signature = static_cast<int16_t>(-(c * fvSide[1] * efSide[0]));
  }
  for (int w = 0; w < 2; ++w) {
    item.FacSide[w] = static_cast<int16_t>(-efSide[w]);
    item.VolSide[w] = static_cast<int16_t>(-fvSide[w]);
  }
  _initEdgList.push_back(item);
  return static_cast<int32_t>(_initEdgList.size() - 1);
}

void KROhkHomEdgGenData::FindVolSideGuesses(int32_t initEdge, int16_t guesses[2]) const {
  const InitEdgItem& item = _initEdgList.at(static_cast<size_t>(initEdge));
  KROBody* body = _context->GetInitialBody();
  for (int w = 0; w < 2; ++w) {
    guesses[w] = 2;
    // The side merged over the faces of the initial surface.
    const KROOffSurAtt* att = _Srep[w] ? _Srep[w]->GetOffSurAtt() : nullptr;
    if (!att && _InitSur[w]) att = KROOffSurAtt::Find(_context, _InitSur[w]);
    if (!att) KROhkFail(12504, kUnit);
    if (att->GetCompilInitSides() != 0) guesses[w] = att->GetCompilInitSides();
    // The side the edge's adjacent face gives (the same at both ends).
    int16_t local = 2;
    KROFace* face = item._InitAdjFace[w];
    if (!face) {
      if (_Srep[w] && _Srep[w]->GetStatus() == KROhkSurfRep::Work) continue;
      KROhkFail(12505, kUnit);
    }
    int16_t fgeo = 1;
    face->GetSurface(&fgeo);
    const int c = KROhkUtil::GetFaceOrientationInBody(face, body, 1) * fgeo;
    CombineSides(local, static_cast<int16_t>(c < 0 ? -1 : c == 0 ? 2 : 1), local);
    if (local != item.VolSide[w])
      KROPLXOutput::std_err << "Incompatible KROSides for VolSideGuess: old=" << KROhkPCurveRep::SideLetter(item.VolSide[w])
                            << " new=" << KROhkPCurveRep::SideLetter(local) << "\n";
    int16_t both = 2;
    CombineSides(local, local, both);
    CombineSides(guesses[w], both, guesses[w]);
  }
}

void KROhkHomEdgGenData::FindFaceSideGuesses(int32_t initEdge, int16_t sense, int16_t guesses[2]) const {
  const InitEdgItem& item = _initEdgList.at(static_cast<size_t>(initEdge));
  for (int w = 0; w < 2; ++w) {
    // Start and end of the rep relate to the edge's own ends; the side is
    // inverted when the rep runs against the edge.
    int16_t local = 2;
    local = KROhkUtil::MergeSides(local, sense == 1 ? item.FacSide[w] : KROhkUtil::InvertSide(item.FacSide[w]));
    guesses[w] = 2;
    int16_t both = 2;
    CombineSides(local, local, both);
    CombineSides(guesses[w], both, guesses[w]);
  }
}

void KROhkHomEdgGenData::FindThkPtsOnTwoSurfaces(int32_t oldNumber) {
  KROhkSurfRep* s0 = _Srep[0];
  if (!s0 || s0->GetNbAccuPts() == 0) KROhkFail(12501, kUnit);
  for (int a = 0; a < s0->GetNbAccuPts(); ++a) {
    KROhkAccuPt* acPt = s0->GetAccuPt(a);
    for (int k = 0; k < acPt->GetNbThkPoints(); ++k) {
      int32_t s = -1;
      KROhkPoint* tpt = acPt->GetThkPoint(k, &s);
      if (!tpt) continue;
      for (int32_t j = 0; j < tpt->GetNbSurfaces(); ++j) {
        if (j == s || tpt->GetSurface(j) != _ImageSur[1]) continue;
        TptItem item;
        item.tpt = tpt;
        item.ind[0] = s;
        item.ind[1] = j;
        item.exit = oldNumber != 0 && !KROhkUtil::IsNewerThan(tpt, oldNumber) ? 1 : 0;
        // The same two accumulation points in either order make a duplicate;
        // a duplicate of an old point is an exit.
        const KROhkAccuPt* other = tpt->GetAccuPt(j);
        bool duplicate = false;
        for (const TptItem& listed : _tptList) {
          const KROhkAccuPt* l0 = listed.tpt->GetAccuPt(listed.ind[0]);
          const KROhkAccuPt* l1 = listed.tpt->GetAccuPt(listed.ind[1]);
          if (!((l0 == other && l1 == acPt) || (l0 == acPt && l1 == other))) continue;
          duplicate = true;
          if (!item.exit && oldNumber != 0 && !KROhkUtil::IsNewerThan(listed.tpt, oldNumber)) item.exit = 1;
          break;
        }
        if (duplicate) _doublons.push_back(static_cast<int32_t>(_tptList.size()));
        _tptList.push_back(item);
      }
    }
  }
}

void KROhkHomEdgGenData::TassTptList() {
  for (auto it = _doublons.rbegin(); it != _doublons.rend(); ++it) _tptList.erase(_tptList.begin() + *it);
  _doublons.clear();
}

// ---------------------------------------------------------------- iterator

KROhkHomEdgIter::KROhkHomEdgIter(KROManThick* father, int32_t tptOldNumber)
    : _father(father), _context(father ? father->GetContext() : nullptr), _tptOldNum(tptOldNumber),
      _heg(_context) {
  if (!_context) KROhkFail(12620, kUnit);
  Restart();
  _context->GetChain(KROhkContext::AcPt)->AddObserver(this, &KROhkHomEdgIter::Observe);
}

KROhkHomEdgIter::~KROhkHomEdgIter() { _context->GetChain(KROhkContext::AcPt)->RemoveObserver(this); }

int KROhkHomEdgIter::Observe(void* client, KROhkAlgoElt* element, int eventCode, void* data) {
  KROhkHomEdgIter* self = static_cast<KROhkHomEdgIter*>(client);
  if (eventCode != 0 && eventCode != 1) KROhkFail(12621, kUnit);
  if (self->_finished != 0 || !self->_AcPtRef) return 0;
  if (element == self->_AcPtRef) {
    self->Restart();
  } else if (eventCode == 1 && data && self->_heg._Srep[0]) {
    // A merged point on surface rep 0 at or before the current one.
    const KROhkSurfRep* s0 = self->_heg._Srep[0];
    for (int a = 0; a <= self->_acPtIndex && a < s0->GetNbAccuPts(); ++a)
      if (s0->GetAccuPt(a) == data) self->Restart();
  }
  return 0;
}

bool KROhkHomEdgIter::NextSrep0() {
  KROhkChainMaster* chain = _context->GetChain(KROhkContext::SRep);
  KROhkAlgoElt* next = KROhkAlgoElt::NextFromOldest(chain, _heg._Srep[0]);
  KROhkSurfRep* rep = next ? KROhkSurfRep::Cast(next) : nullptr;
  _heg._Srep[0] = rep;
  _heg._Srep[1] = nullptr;
  _heg._ImageSur[1] = _heg._InitSur[1] = nullptr;
  _AcPtRef = nullptr;
  _acPtIndex = -1;
  if (!rep) {
    _finished = 1;
    _heg._ImageSur[0] = _heg._InitSur[0] = nullptr;
    return false;
  }
  _heg._ImageSur[0] = rep->GetImage();
  _heg._InitSur[0] = rep->GetOffSurAtt() ? rep->GetOffSurAtt()->GetInitSurface() : nullptr;
  return true;
}

bool KROhkHomEdgIter::NextAccuPt() {
  const KROhkSurfRep* s0 = _heg._Srep[0];
  for (++_acPtIndex; _acPtIndex < s0->GetNbAccuPts(); ++_acPtIndex) {
    KROhkAccuPt* a = s0->GetAccuPt(_acPtIndex);
    if (a && !a->GetSkip()) {
      _AcPtRef = a;
      _TptRef = nullptr;
      _tptIndex = -1;
      return true;
    }
  }
  _AcPtRef = nullptr;
  return false;
}

bool KROhkHomEdgIter::NextTpt() {
  for (++_tptIndex; _tptIndex < _AcPtRef->GetNbThkPoints(); ++_tptIndex) {
    int32_t index = -1;
    KROhkPoint* t = _AcPtRef->GetThkPoint(_tptIndex, &index);
    if (!t || index < 0 || (_tptOldNum != 0 && !KROhkUtil::IsNewerThan(t, _tptOldNum))) continue;
    _TptRef = t;
    _IndSur[0] = index;
    _IndSur[1] = -1;
    return true;
  }
  _TptRef = nullptr;
  return false;
}

void KROhkHomEdgIter::GetBiSurfInfo(int16_t& pass, int16_t& count) const {
  const int32_t i = FindBiSurf(_TptRef->GetSurface(_IndSur[0]), _TptRef->GetSurface(_IndSur[1]));
  pass = i ? _log[i - 1].pass : 0;
  count = i ? _log[i - 1].count : -1;
}

bool KROhkHomEdgIter::NextSur1() {
  const KROhkPilot& pilot = _context->GetPilot();
  for (++_IndSur[1]; _IndSur[1] < _TptRef->GetNbSurfaces(); ++_IndSur[1]) {
    const int32_t j = _IndSur[1];
    if (j == _IndSur[0] || !_TptRef->AreAdjacent(_IndSur[0], j)) continue;
    int16_t pass = 0, count = 0;
    GetBiSurfInfo(pass, count);
    if (pass <= 0) return true;
    if (pass >= _passNumber) continue;
    if (count <= 0 && !pilot.GetReIntersectSurSurWithExits()) continue;
    if (!pilot.GetUntouchedEdgeRepsCreation()) return true;
    // Not again between a surface that is its own initial surface and
    // surface rep 0's own initial surface.
    KROSurface* sj = _TptRef->GetSurface(j);
    const KROhkSurfRep* rj = KROhkSurfRep::Find(_context, sj);
    const bool ownInitial = !rj || (rj->GetOffSurAtt() && rj->GetOffSurAtt()->GetInitSurface() == sj);
    if (ownInitial && _TptRef->GetSurface(_IndSur[0]) == _heg._InitSur[0]) continue;
    return true;
  }
  return false;
}

void KROhkHomEdgIter::FillCouple() {
  _heg.SetCouple(_heg._Srep[0], _TptRef->GetSurface(_IndSur[1]));
  _heg.Clean();
  _heg.FindThkPtsOnTwoSurfaces(_tptOldNum);
  _heg.TassTptList();
  _kind = _heg._Srep[1] ? 2 : 1;
}

bool KROhkHomEdgIter::NextCoupleOfSurfaces() {
  if (_finished == 1) return false;
  if (_finished == -1) {
    _heg._Srep[0] = nullptr;
    _AcPtRef = nullptr;
    _TptRef = nullptr;
    _finished = 0;
    if (!NextSrep0()) return false;
  }
  for (;;) {
    if (_TptRef && NextSur1()) break;
    if (_AcPtRef && NextTpt()) continue;
    if (NextAccuPt()) continue;
    if (!NextSrep0()) return false;
  }
  FillCouple();
  LogBiSurf(_heg._ImageSur[0], _heg._ImageSur[1]);
  return true;
}

int KROhkHomEdgIter::LogBiSurf(KROSurface* s0, KROSurface* s1) {
  if (const int32_t i = FindBiSurf(s0, s1)) {
    _log[i - 1].pass = _passNumber;
    return 0;
  }
  if (_log.size() == _log.capacity()) _log.reserve(_log.size() + 100);
  _log.push_back(BiSurf{{s0, s1}, _passNumber, 0});
  return 1;
}

int32_t KROhkHomEdgIter::FindBiSurf(const KROSurface* s0, const KROSurface* s1) const {
  for (size_t i = 0; i < _log.size(); ++i)
    if (SameCouple(_log[i].sur[0], _log[i].sur[1], s0, s1)) return static_cast<int32_t>(i + 1);
  return 0;
}

void KROhkHomEdgIter::CountEmptyGeneration(const KROSurface* s0, const KROSurface* s1) {
  const int32_t i = FindBiSurf(s0, s1);
  if (!i) KROhkFail(12622, kUnit);
  ++_log[i - 1].count;
}

KROhkEdgGen* KROhkHomEdgIter::CreateEdgeGenerator(int32_t number) {
  if (_kind == 2) return new KROhkHomEdgGen2Sur(number, _context, _heg._Srep[0], _heg._Srep[1]);
  if (_kind == 1) KROhkNotImplemented(12623, kUnit);
  KROhkFail(12624, kUnit);
}

// ---------------------------------------------------------------- edge stage

KROhkEdgeOff::KROhkEdgeOff(KROManThick* father, KRODomain* domain)
    : _father(father), _context(father ? father->GetContext() : nullptr), _domain(domain) {
  if (!_context || !domain) KROhkFail(12120, kUnit);
}

void KROhkEdgeOff::Run() {
  try {
    _iter = std::make_unique<KROhkHomEdgIter>(_father, 0);
    ComputeOffsetSkinBorders();
    _made = ComputeAll2SurEdgesFromTpts(1);
    _tptOldNum = _context->GetChain(KROhkContext::Tp)->GetNewestNumber();
    if (_context->GetPilot().GetCheckTrigger(KROhkPilot::ErepConnectCheck) > 0) {
      KROhkChainMaster* chain = _context->GetChain(KROhkContext::ERep);
      for (KROhkAlgoElt* e = KROhkAlgoElt::NextFromOldest(chain, nullptr); e; e = KROhkAlgoElt::NextFromOldest(chain, e))
        KROhkEdgeRep::Cast(e)->CheckValid(1);
    }
  } catch (...) {
    Clean();
    throw;
  }
  Clean();
}

void KROhkEdgeOff::ComputeOffsetSkinBorders() {
  if (!KROhkAlgoElt::GetNbElements(_context->GetChain(KROhkContext::Skbv))) return;
  KROhkSkinBorderOffOp op(_context);
  op.Run();
}

int32_t KROhkEdgeOff::ComputeAll2SurEdgesFromTpts(int16_t firstPass) {
  (void)firstPass;
  if (!_iter) KROhkFail(12121, kUnit);
  int32_t total = 0, number = 0;
  while (_iter->NextCoupleOfSurfaces()) {
    const KROhkHomEdgGenData& data = _iter->GetData();
    int32_t made = 0;
    if (data._Srep[0] && data._Srep[1] && data._Srep[0]->GetStatus() == KROhkSurfRep::Work &&
        data._Srep[1]->GetStatus() == KROhkSurfRep::Work) {
      static const char* comment[] = {"Couple of work sreps submitted to intersection", nullptr};
      KROhkSpecialCase::SpecialCase0012(_context, comment);
    } else {
      std::unique_ptr<KROhkEdgGen> generator(_iter->CreateEdgeGenerator(++number));
      generator->Generate();
      made = static_cast<KROhkHomEdgGen2Sur*>(generator.get())->GetNbMade();
    }
    if (made == 0) _iter->CountEmptyGeneration(data._ImageSur[0], data._ImageSur[1]);
    total += made;
  }
  return total;
}
