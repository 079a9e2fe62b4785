// Offset-surface attributes and surface reps of a thickness run.
#include "KROOffSurAtt.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "KROFace.h"
#include "KROPointOnEdgeCurve.h"
#include "KROGeoFactory.h"
#include "KROMathConstants.h"
#include "KROMaxOffset.h"
#include "KROSurfaceClosure.h"
#include "KROPLXOutput.h"
#include "KROSurface.h"
#include "KROTopOpErrorCommon.h"
#include "KROTopOpInError.h"
#include "KROhkAccuPt.h"
#include "KROhkPoint.h"
#include "KROhkPtConfusion.h"
#include "KROhkContext.h"
#include "KROhkDbgPilot.h"
#include "KROhkEdgeRep.h"
#include "KROhkGEdge.h"
#include "KROhkImport.h"
#include "KROhkSurfRep.h"
#include "KROhkUtilOffset.h"

namespace {
// Passed to every KROhkFail and KRObftier call below, together with a number that tells the
// failing checks apart.
const char kUnit[] = "TopologicalOperators/Thick.m/src/KROOffSurAtt";
// The unit's row in the debug pilot's table.
const int kDebugRow = 4;

// Key under which an initial surface holds the pointer to its attribute. The constructor writes it
// and the destructor clears it.
int32_t AttKey(const KROhkContext* context) { return context->GetKey(KROhkContext::SurfaceOffsetKey); }
// Same scheme for an image surface and the surface rep that stands for it.
int32_t RepKey(const KROhkContext* context) { return context->GetKey(KROhkContext::SRepKey); }

// Offset values are matched within KROEpsg, so a value that carries rounding noise still finds the
// rep already made for it.
bool SameValue(double a, double b) { return std::fabs(a - b) < KROEpsg; }
bool IsZero(double a) { return std::fabs(a) < KROEpsg; }

// True while a chain is being deleted in bulk. The destructors then skip calls into elements of
// that chain, since these may already be gone. A null context gives false.
bool ChainGoesWhole(KROhkContext* context, KROhkContext::Chain chain) {
  return context && context->GetChain(chain)->GetBulkDelete() != 0;
}

// Matches the states of UpdateCompilInitSides: 2 means that no side has been recorded yet, 0 that
// different sides have been met.
const char* SideLetter(int16_t s) { return s == 2 ? "U" : s == 1 ? "L" : s == -1 ? "R" : s == 0 ? "F" : "X"; }

// The words are padded to ten characters so that the columns of the dump line up.
const char* StatusWord(int s) {
  switch (s) {
    case KROhkSurfRep::Unknown: return "Unknown   ";
    case KROhkSurfRep::Degener: return "Degener   ";
    case KROhkSurfRep::Waiting: return "Waiting   ";
    case KROhkSurfRep::Work: return "Work      ";
    case KROhkSurfRep::Final: return "Final     ";
    default: return "Unexpected";
  }
}

void DumpLimits(KROPLXOutput& out, const KROSurLimits& l) {
  if (l.IsEmpty()) {
    out << "(vide)";
    return;
  }
  out << "[" << l.GetUMin() << " , " << l.GetUMax() << "] x [" << l.GetVMin() << " , " << l.GetVMax() << "]";
}
}  // namespace

// ---------------------------------------------------------------- attribute

KROOffSurAtt::KROOffSurAtt(KROhkContext* context, KROSurface* initial, int16_t creationMode)
    : KROhkAlgoElt(context, context->GetChain(KROhkContext::OfSur)), _initSurf(initial), _creationMode(creationMode) {
  // A surface carries at most one attribute, so a second one for the same surface is a failure.
  // Code that may meet a known surface has to call Find first.
  if (!initial || Find(context, initial)) KROhkFail(5101, kUnit);
  // A plane closes in neither direction, so both closure levels keep their initial value and the
  // full limits serve as reference.
  if (initial->IsATypeOf(KROTypePlane)) {
    initial->GetMaxLimits(_refLimits);
  } else {
    // A surface answers its own closures (one per closed direction, u
    // first); each is closed with tangent continuity.
    const int n = KROSurClosure::GetNbClosures(initial);
    for (int i = 0; i < n; ++i) {
      // Iso kinds count from 1 and the closure array from 0: kind 1 fills the u entry, kind 2 the
      // v entry. Other kinds are ignored.
      const int iso = KROSurClosure::Get(initial, i).GetIsoKind();
      if (iso == 1 || iso == 2) _closure[iso - 1] = ClosedG1;
    }
    // In a direction it declares open, its border isos over its current
    // limits may still meet: with tangent continuity (G1), or in position
    // only (G0).
    KROSurLimits current;
    initial->GetLimits(current);
    // Empty current limits have no border isos to compare, so the measurement is skipped
    // altogether.
    for (int dir = 0; dir < 2 && !current.IsEmpty(); ++dir) {
      if (_closure[dir] != Open) continue;
      auto closure = std::make_unique<KROSurfaceClosure>(context->GetFactory(), initial, &current, dir + 1);
      // The stronger level is tested first, so borders that meet both conditions are recorded as
      // G1.
      if (closure->IsClosedG1())
        _closure[dir] = ClosedG1;
      else if (closure->IsClosedG0())
        _closure[dir] = ClosedG0;
      // The measuring object is kept only when it found a closure. GetClosureReport uses its
      // presence to tell a measured closure from a declared one.
      if (_closure[dir] != Open) _closureReport[dir] = std::move(closure);
    }
    // For a closed surface the reference limits must be the current ones, because GetClosureReport
    // takes their low and high values as the borders that join. An open surface has no such
    // borders and keeps its full limits.
    if (_closure[0] || _closure[1])
      _refLimits = current;
    else
      initial->GetMaxLimits(_refLimits);
  }
  _untouchedBox.SetReference(initial);
  // The pointer is converted to KROhkAlgoElt before it becomes void, and each comparison below
  // converts in the same way. Storing the derived pointer directly could give another address and
  // make these tests fail.
  initial->PutAttribute(AttKey(context), static_cast<void*>(static_cast<KROhkAlgoElt*>(this)));
  if (initial->GetAttribute(AttKey(context)) != static_cast<KROhkAlgoElt*>(this)) KROhkFail(5102, kUnit);
}

// Unhooks the attribute from both sides: first from the surface that points to it, then from the
// reps that refer back to it.
KROOffSurAtt::~KROOffSurAtt() {
  KROhkContext* context = GetContext();
  // The surface may have been deleted, or may carry another element under the key, so both are
  // checked before its attribute is removed.
  if (context && context->IsValidObject(_initSurf) &&
      _initSurf->GetAttribute(AttKey(context)) == static_cast<KROhkAlgoElt*>(this))
    _initSurf->DeleteAttribute(AttKey(context));
  // Reps that outlive this object must drop their back pointer, or their own destructor would call
  // ForgetSurfRep on freed memory. Entries nulled by ForgetSurfRep are skipped.
  if (!ChainGoesWhole(context, KROhkContext::SRep))
    for (KROhkSurfRep* rep : _reps)
      if (rep) rep->ForgetOffSurAtt();
  _reps.clear();
  if (context) context->RemoveObject(_initSurf, 0);
}

// Looks the surface up through the chain and not through the surface's own attribute. The
// const_cast is there only to reach GetChain; null arguments give null.
KROOffSurAtt* KROOffSurAtt::Find(const KROhkContext* context, const KROSurface* surface) {
  if (!context || !surface) return nullptr;
  return Cast(const_cast<KROhkContext*>(context)->GetChain(KROhkContext::OfSur)->GetElementOfObject(surface));
}

KROOffSurAtt* KROOffSurAtt::Cast(KROhkAlgoElt* element) {
  return KROhkCastInChain<KROOffSurAtt>(element, KROhkContext::OfSur);
}

// A direction other than 0 or 1 reads as Open, which lets callers test the level before they index
// the arrays by direction.
int16_t KROOffSurAtt::GetClosureLevel(int direction) const {
  return direction == 0 || direction == 1 ? _closure[direction] : static_cast<int16_t>(Open);
}

// The comparison is strict: a closure exactly at the given level does not count, so passing Open
// asks for any closure at all.
int KROOffSurAtt::IsClosed(int direction, int level, KROSurClosure* closure) const {
  if (GetClosureLevel(direction) <= level) return 0;
  // The output is filled only from closures that the surface declares. For a closure found by
  // measuring borders the answer is still 1, but the caller's object stays as it was passed.
  if (closure) {
    const int n = KROSurClosure::GetNbClosures(_initSurf);
    for (int i = 0; i < n; ++i) {
      const KROSurClosure c = KROSurClosure::Get(_initSurf, i);
      if (c.GetIsoKind() == direction + 1) *closure = c;
    }
  }
  return 1;
}

// Gives the parameter on the facing border that matches p. Returns 0 for an open direction and
// leaves the report untouched in that case.
int KROOffSurAtt::GetClosureReport(int direction, const KROSurParam& p, KROSurParam& report) const {
  if (GetClosureLevel(direction) == Open) return 0;
  // Indexing is in range here, because an invalid direction has already been answered as Open. A
  // measured closure has its own mapping between the two borders, so that object does the work.
  if (const std::unique_ptr<KROSurfaceClosure>& found = _closureReport[direction])
    return found->GetParamReport(p, report) ? 1 : 0;
  // A declared closure joins the low and high borders of its direction.
  const double low = direction == 0 ? _refLimits.GetUMin() : _refLimits.GetVMin();
  const double high = direction == 0 ? _refLimits.GetUMax() : _refLimits.GetVMax();
  const double value = direction == 0 ? p.GetU() : p.GetV();
  // The nearer border is left for the opposite one. With limits 0 to 10, a value of 2 reports 10
  // and a value of 9 reports 0; the midpoint 5 ties and goes to 10. The other parameter is
  // unchanged.
  const double facing = std::fabs(value - low) <= std::fabs(value - high) ? high : low;
  report = p;
  if (direction == 0)
    report.SetU(facing);
  else
    report.SetV(facing);
  return 1;
}

// Merges the sides seen so far. Starting from 2, the calls 1, 1, -1 give 1, 1, 0; once at 0 the
// state is final, since neither branch applies any more.
void KROOffSurAtt::UpdateCompilInitSides(int16_t side) {
  if (_compilInitSides == 2)
    _compilInitSides = side;
  else if (_compilInitSides != 0 && _compilInitSides != side)
    _compilInitSides = 0;
}

// Null faces and faces already listed are ignored, so a repeated call changes neither the list nor
// the boxes.
void KROOffSurAtt::AppendUntouchedFace(KROFace* face) {
  if (!face || std::find(_untouched.begin(), _untouched.end(), face) != _untouched.end()) return;
  _untouched.push_back(face);
  KROSurLimits box;
  face->Get2DBoundingBox(box);
  if (_untouched.size() == 1 || _untouchedBox.IsEmpty())
    _untouchedBox = box;
  else
    _untouchedBox.Widen(box);
  // The box may have just been copied from a face's box, so its reference surface is set again.
  _untouchedBox.SetReference(_initSurf);
  // Marks the 3D box as stale; GetUntouchedMathBox recomputes it at the next request.
  _boxValid = false;
}

void KROOffSurAtt::RemoveUntouchedFace(KROFace* face) {
  auto it = std::find(_untouched.begin(), _untouched.end(), face);
  if (it == _untouched.end()) return;
  _untouched.erase(it);
  // The box is rebuilt from the faces that remain.
  _untouchedBox.SetEmpty();
  // Widening cannot be undone, so taking one face out means asking each remaining face for its box
  // again. With no face left the box stays empty.
  for (KROFace* f : _untouched) {
    KROSurLimits box;
    f->Get2DBoundingBox(box);
    if (_untouchedBox.IsEmpty())
      _untouchedBox = box;
    else
      _untouchedBox.Widen(box);
  }
  _untouchedBox.SetReference(_initSurf);
  _boxValid = false;
}

// An index out of range is a failure here, unlike GetSurfRepAt, which answers null.
KROFace* KROOffSurAtt::GetUntouchedFace(int index) const {
  if (index < 0 || index >= GetNbUntouchedFaces()) KROhkFail(5103, kUnit);
  return _untouched[static_cast<size_t>(index)];
}

// A null argument is accepted and just returns the count.
int KROOffSurAtt::GetUntouchedFaces(std::vector<KROFace*>* faces) const {
  if (faces) *faces = _untouched;
  return GetNbUntouchedFaces();
}

// Null has two meanings: no rep was registered at offset zero, or the one registered has since
// been forgotten.
KROhkSurfRep* KROOffSurAtt::ZeroRep() const {
  for (size_t i = 0; i < _reps.size(); ++i)
    if (IsZero(_values[i])) return _reps[i];
  return nullptr;
}

// Unless the faces are wanted alone, the UV box of the zero-offset rep is joined in. Both can be
// merged because that rep lies on the initial surface itself and so shares its parameters.
void KROOffSurAtt::GetUntouchedBox(KROSurLimits& box, int alone) const {
  box = _untouchedBox;
  const KROhkSurfRep* zero = alone ? nullptr : ZeroRep();
  if (zero && !zero->GetUVBox().IsEmpty()) {
    if (box.IsEmpty())
      box = zero->GetUVBox();
    else
      box.Widen(zero->GetUVBox());
  }
  box.SetReference(_initSurf);
}

const KROMathBox& KROOffSurAtt::GetUntouchedMathBox() {
  if (!_boxValid) {
    KROSurLimits box;
    GetUntouchedBox(box, 0);
    _untouchedMathBox.SetToEmpty();
    // An empty UV box leaves the 3D box empty and does not query the surface.
    if (!box.IsEmpty()) _initSurf->GetBoundingBox(_untouchedMathBox, &box);
    _boxValid = true;
  }
  return _untouchedMathBox;
}

// Keeps reps and values one to one in two parallel arrays. Registering the same pair again is
// accepted, but with rep A at 2.0, neither A at 3.0 nor a rep B at 2.0 is allowed.
void KROOffSurAtt::AppendSurfRep(KROhkSurfRep* rep, double value) {
  for (size_t i = 0; i < _reps.size(); ++i) {
    const bool sameRep = _reps[i] == rep, same = SameValue(_values[i], value);
    if (sameRep && same) return;
    if (sameRep || same) KROhkFail(5104, kUnit);
  }
  _reps.push_back(rep);
  _values.push_back(value);
  // The zero-offset rep counts in GetUntouchedMathBox, so its arrival makes the cached box stale.
  if (IsZero(value)) _boxValid = false;
}

KROhkSurfRep* KROOffSurAtt::GetSurfRepAt(int index) const {
  return index >= 0 && index < GetNbSurfReps() ? _reps[static_cast<size_t>(index)] : nullptr;
}

// An index out of range gives 0.0, which is also a legitimate offset, so check the index against
// GetNbSurfReps first.
double KROOffSurAtt::GetValueAt(int index) const {
  return index >= 0 && index < GetNbSurfReps() ? _values[static_cast<size_t>(index)] : 0.0;
}

// Test the return code and not the value: an unknown rep also yields 0.0, with index -1.
int KROOffSurAtt::GetOffsetValue(const KROhkSurfRep* rep, double& value, int* index) const {
  for (size_t i = 0; i < _reps.size(); ++i)
    if (_reps[i] == rep) {
      value = _values[i];
      if (index) *index = static_cast<int>(i);
      return 1;
    }
  value = 0.0;
  if (index) *index = -1;
  return 0;
}

// Finds the rep for this offset or, when asked, creates it. A zero offset takes the initial
// surface as its image at once; other offsets start without an image and get one through
// UpdateSurfRep.
KROhkSurfRep* KROOffSurAtt::GetSurfRep(double value, int create) {
  for (size_t i = 0; i < _reps.size(); ++i)
    if (SameValue(_values[i], value)) return _reps[i];
  if (!create) return nullptr;
  KROhkSurfRep* rep = new KROhkSurfRep(GetContext(), this, IsZero(value) ? _initSurf : nullptr);
  // SetSurface promotes only Unknown and Waiting to Final, so a rep marked Work here stays Work
  // once its image is computed.
  if (_creationMode == ForHomotopy) rep->SetStatus(KROhkSurfRep::Work);
  // For a zero offset the rep's constructor has already registered it. This second call then meets
  // the identical pair and returns without adding anything.
  AppendSurfRep(rep, value);
  return rep;
}

// Never creates a rep. Null covers an unknown value, a forgotten rep and a rep that has no image
// yet.
KROSurface* KROOffSurAtt::FindOffset(double value) const {
  for (size_t i = 0; i < _reps.size(); ++i)
    if (SameValue(_values[i], value)) return _reps[i] ? _reps[i]->GetImage() : nullptr;
  return nullptr;
}

// Answers 1 only for a value already found degenerate. A value that was never tried gives 0, which
// does not mean that the offset will succeed.
int KROOffSurAtt::IsNotOffsetable(double value) const {
  for (size_t i = 0; i < _reps.size(); ++i)
    if (SameValue(_values[i], value)) return _reps[i] && _reps[i]->GetStatus() == KROhkSurfRep::Degener ? 1 : 0;
  return 0;
}

// Fills two lists of equal length. With a Final rep at 2.0, a degenerate one at 3.0, untouched
// faces and no zero rep, the result is 2: the image at 2.0 with its rep, then the initial surface
// with a null rep.
int KROOffSurAtt::GetOffsetSurfaces(std::vector<KROSurface*>& surfaces, std::vector<KROhkSurfRep*>& reps) const {
  surfaces.clear();
  reps.clear();
  for (KROhkSurfRep* rep : _reps) {
    if (!rep || (rep->GetStatus() != KROhkSurfRep::Work && rep->GetStatus() != KROhkSurfRep::Final)) continue;
    // A rep in status Work or Final must have an image. The lists are emptied before the failure
    // so that the caller is not left with a partial result.
    if (!rep->GetImage()) {
      surfaces.clear();
      reps.clear();
      KROhkFail(5105, kUnit);
    }
    surfaces.push_back(rep->GetImage());
    reps.push_back(rep);
  }
  // Untouched faces still lie on the initial surface, so it is added when no zero-offset rep
  // stands for it. Callers must expect the null rep in that entry.
  if (!_untouched.empty() && !ZeroRep()) {
    surfaces.push_back(_initSurf);
    reps.push_back(nullptr);
  }
  return static_cast<int>(surfaces.size());
}

// Gives the rep its offset surface over the UV box gathered so far, so edges and points should
// have extended that box beforehand. A rep already degenerate is not tried again.
void KROOffSurAtt::UpdateSurfRep(KROhkSurfRep* rep) {
  if (!rep) KROhkFail(5106, kUnit);
  KROhkContext* context = GetContext();
  KROSurLimits box = rep->GetUVBox();
  if (!rep->GetImage() && rep->GetStatus() != KROhkSurfRep::Degener) {
    double value = 0.0;
    // The offset value lives only in the attribute, so a rep without an image must be registered
    // before this call.
    if (!GetOffsetValue(rep, value)) KROhkFail(5107, kUnit);
    if (box.IsEmpty()) {
      rep->SetStatus(KROhkSurfRep::Degener);
    } else {
      const double r = context->GetTolerance();
      box.SetReference(_initSurf);
      // A box thinner than the tolerance is enlarged, and only in the thin direction. With r =
      // 0.001, a box 0.0002 wide in u and 5 high in v is inflated by 0.001 in u and by 0 in v.
      const bool thinU = box.GetUMax() - box.GetUMin() < r, thinV = box.GetVMax() - box.GetVMin() < r;
      if (thinU || thinV) {
        box.Inflate(thinU ? r : 0.0, thinV ? r : 0.0);
        // Inflating may push the box past the usable domain, so it is cut back to the closure
        // limits if they were set, otherwise to the surface's full limits.
        KROSurLimits within;
        if (_closureLimits && !_closureLimits->IsEmpty())
          within = *_closureLimits;
        else
          _initSurf->GetMaxLimits(within);
        box.Intersect(within);
      }
      // The intersection can leave nothing; that is handled like an offset that could not be
      // computed.
      KROSurface* image = box.IsEmpty() ? nullptr : KROhkUtilOffset::ComputeOffsetSurface(this, value, box);
      if (image) {
        rep->SetSurface(image);
      } else if (rep->GetDegeneracyAllowed()) {
        rep->SetStatus(KROhkSurfRep::Degener);
      } else {
        KROPLXOutput& out = KROPLXOutput::std_out;
        if (KROhkDbgPilot::Get()->GetDbg(kDebugRow)) {
          out << "\n  L'offsuratt" << GetNumber() << " d'initsurf :" << _initSurf->GetPersistentTag()
              << "  est non offsetable pour la valeur :" << value << "\n  sur la boite :";
          DumpLimits(out, box);
          out << "\n";
        }
        KRObftier(5108, kUnit, KROErrThrower, new KROTopOpInError(15, "TopOpInOffsetValue", KRO_BREPOPS_CATALOG));
        std::abort();
      }
    }
  }
  // Also runs for a rep that had its image on entry. Calling SetSurface again with the same image
  // is accepted, because the surface already carries this rep.
  if (rep->GetImage()) {
    rep->SetSurface(rep->GetImage());
    if (!box.IsEmpty()) {
      // The box may have been inflated above; extending by it makes the rep's UV box cover the
      // domain used for the offset.
      box.SetReference(rep->GetImage());
      rep->ExtendUVBox(box);
    }
  }
}

void KROOffSurAtt::RemoveOffsetSurfaces() {
  KROhkContext* context = GetContext();
  // The image at offset zero is the initial surface itself and must not go with the computed ones.
  // Reps keep their image pointer, which their destructor checks with IsValidObject before use.
  for (KROhkSurfRep* rep : _reps)
    if (rep && rep->GetImage() && rep->GetImage() != _initSurf) context->RemoveObject(rep->GetImage(), 0);
}

// The entry is nulled and not erased, so indices stay stable and values stay aligned with reps.
// Loops over the reps therefore have to expect null, and a lookup for that value now gives null.
void KROOffSurAtt::ForgetSurfRep(const KROhkSurfRep* rep) {
  for (size_t i = 0; i < _reps.size(); ++i)
    if (_reps[i] == rep) _reps[i] = nullptr;
}

// Index i denotes the same side in all three arrays. Each array may be null, which clears that
// field on the four sides; import requests are not touched. UpdateSurfRep later clips its boxes to
// these limits.
void KROOffSurAtt::SetClosureEdgeCurves(const KROSurLimits& limits, KROEdgeCurve* const curves[4],
                                        KROSurface* const surfaces[4], const int16_t sides[4]) {
  _closureLimits = std::make_unique<KROSurLimits>(limits);
  for (int i = 0; i < 4; ++i) {
    _seam[i].curve = curves ? curves[i] : nullptr;
    _seam[i].surface = surfaces ? surfaces[i] : nullptr;
    _seam[i].sign = sides ? sides[i] : 0;
  }
}

// The flag is read by ImportUntouched, so it must be set before that pass.
void KROOffSurAtt::SetSeamImportRequest(int side, int16_t flag) {
  if (side < 0 || side >= 4) KROhkFail(5109, kUnit);
  _seam[side].importRequest = flag;
}

// Built on first request and owned by the attribute, so callers must not delete the result.
KROMaxOffset* KROOffSurAtt::GetMaxOffset() {
  if (!_maxOffset) _maxOffset = std::make_unique<KROMaxOffset>(GetContext()->GetFactory(), _initSurf);
  return _maxOffset.get();
}

void KROOffSurAtt::Dump(KROPLXOutput& out, int level, int) const {
  DumpHeader(out, level);
  out << "    (surface) _InitSurf = (tag) " << (_initSurf ? _initSurf->GetPersistentTag() : 0) << "\n";
  out << "    _InitSurClosure = [" << _closure[0] << " , " << _closure[1] << "]   _CompilInitSides = "
      << SideLetter(_compilInitSides) << "\n";
  out << "    _NbSRep = " << GetNbSurfReps() << "\n";
  // A forgotten rep still prints its line, with "?" as status and 0 as number.
  for (size_t i = 0; i < _reps.size(); ++i) {
    const KROhkSurfRep* rep = _reps[i];
    out << "   offset #" << static_cast<int>(i) << " : valeur=" << _values[i] << " ,surf.off.=";
    if (rep && rep->GetImage())
      out << rep->GetImage()->GetPersistentTag();
    else
      out << " DEGENEREE !";
    out << " ,status=" << (rep ? StatusWord(rep->GetStatus()) : "?") << " srep: " << (rep ? rep->GetNumber() : 0)
        << "\n";
  }
  out << "    _NbUntouchedFaces = " << GetNbUntouchedFaces() << "\n";
  if (!_untouched.empty()) {
    out << "    _UntouchedBox = ";
    DumpLimits(out, _untouchedBox);
    out << "\n";
  }
  // Thresholds are printed only if GetMaxOffset was called earlier; dumping does not create the
  // object.
  if (_maxOffset) {
    double n = 0.0, p = 0.0;
    const int hasN = _maxOffset->GetThreshold(1, n), hasP = _maxOffset->GetThreshold(2, p);
    out << "    _MaxOffset : thresholds = [" << (hasN ? n : 0.0) << " ; " << (hasP ? p : 0.0) << "]\n";
  }
}

// ---------------------------------------------------------------- surface rep

KROhkSurfRep::KROhkSurfRep(KROhkContext* context, KROOffSurAtt* attribute, KROSurface* image)
    : KROhkAlgoElt(context, context->GetChain(KROhkContext::SRep)), _attribute(attribute) {
  if (!attribute || !attribute->GetInitSurface()) KROhkFail(5201, kUnit);
  _uvBox.SetReference(attribute->GetInitSurface());
  // Only a rep on the initial surface registers itself, at offset zero. Any other rep is unknown
  // to the attribute until AppendSurfRep is called, as GetSurfRep does.
  if (image == attribute->GetInitSurface()) attribute->AppendSurfRep(this, 0.0);
  if (image)
    SetSurface(image);
  else
    _status = Waiting;
}

// Releases the image's attribute, the accumulated points, which this rep owns, and the attribute's
// entry for this rep.
KROhkSurfRep::~KROhkSurfRep() {
  KROhkContext* context = GetContext();
  if (context && context->IsValidObject(_image) &&
      _image->GetAttribute(RepKey(context)) == static_cast<KROhkAlgoElt*>(this))
    _image->DeleteAttribute(RepKey(context));
  // The list is emptied before the points are deleted, so anything that calls back into this rep
  // meanwhile sees no points and cannot alter the list being walked.
  std::vector<KROhkAccuPt*> points;
  points.swap(_accuPts);
  if (!ChainGoesWhole(context, KROhkContext::AcPt))
    for (KROhkAccuPt* p : points) delete p;
  if (_attribute && !ChainGoesWhole(context, KROhkContext::OfSur)) _attribute->ForgetSurfRep(this);
  _attribute = nullptr;
}

KROhkSurfRep* KROhkSurfRep::Find(const KROhkContext* context, const KROSurface* surface) {
  if (!context || !surface) return nullptr;
  return Cast(const_cast<KROhkContext*>(context)->GetChain(KROhkContext::SRep)->GetElementOfObject(surface));
}

KROhkSurfRep* KROhkSurfRep::Cast(KROhkAlgoElt* element) {
  return KROhkCastInChain<KROhkSurfRep>(element, KROhkContext::SRep);
}

// Binds the rep to its image, in both directions. A surface serves one rep only: finding another
// element under the key is a failure, while finding this rep again is fine.
void KROhkSurfRep::SetSurface(KROSurface* surface) {
  KROhkContext* context = GetContext();
  _image = surface;
  _uvBox.SetReference(surface);
  if (surface) {
    const void* held = surface->GetAttribute(RepKey(context));
    if (held != static_cast<KROhkAlgoElt*>(this)) {
      if (held) KROhkFail(5202, kUnit);
      surface->PutAttribute(RepKey(context), static_cast<void*>(static_cast<KROhkAlgoElt*>(this)));
      if (surface->GetAttribute(RepKey(context)) != static_cast<KROhkAlgoElt*>(this)) KROhkFail(5202, kUnit);
    }
    context->LockGeometry(surface);
  }
  // Work and Degener are kept; only a rep still without a settled status becomes Final.
  if (_status == Unknown || _status == Waiting) _status = Final;
  _boxValid = false;
}

void KROhkSurfRep::ExtendUVBox(const KROSurLimits& box) {
  if (box.IsEmpty()) return;
  // The reference is saved because the assignment below can bring in that of the incoming box.
  const KROSurface* reference = _uvBox.GetReference();
  if (_uvBox.IsEmpty())
    _uvBox = box;
  else
    _uvBox.Widen(box);
  _uvBox.SetReference(reference);
  _boxValid = false;
}

// A first point gives a box of zero extent. UpdateSurfRep inflates such a box before it computes
// an offset.
void KROhkSurfRep::ExtendUVBoxByParam(const KROSurParam& param) {
  if (!_uvBox.IsEmpty() && _uvBox.IsContaining(param)) return;
  const KROSurface* reference = _uvBox.GetReference();
  if (_uvBox.IsEmpty())
    _uvBox = KROSurLimits(param, param);
  else
    _uvBox.Widen(param);
  _uvBox.SetReference(reference);
  _boxValid = false;
}

// Computed on demand over the UV box only, then cached until the surface, the UV box or the points
// are changed by a method that clears the flag. Without an image or a UV box it is empty.
const KROMathBox& KROhkSurfRep::GetBox() {
  if (!_boxValid) {
    _box.SetToEmpty();
    if (_image && !_uvBox.IsEmpty()) _image->GetBoundingBox(_box, &_uvBox);
    _boxValid = true;
  }
  return _box;
}

KROhkAccuPt* KROhkSurfRep::GetAccuPt(int index) const {
  return index >= 0 && index < GetNbAccuPts() ? _accuPts[static_cast<size_t>(index)] : nullptr;
}

// Takes ownership of the point, which the destructor deletes. The gathered flag is reset so that
// the next GatherCoincidentThkPoints considers the newcomer.
void KROhkSurfRep::AppendAccuPt(KROhkAccuPt* point, KROhkPoint* thickPoint, int index, int widen) {
  if (!point) KROhkFail(5203, kUnit);
  _accuPts.push_back(point);
  _gathered = 0;
  if (thickPoint) thickPoint->SetAccuPtBackRef(index, point);
  if (widen) ExtendUVBoxByParam(thickPoint ? thickPoint->GetSurParam(index) : point->GetSurParam());
}

// Adds nothing if the thick point is already present at this index. The result is the total number
// of points, not the position of the one concerned.
int KROhkSurfRep::AppendThkPoint(KROhkPoint* thickPoint, int index, int widen) {
  if (!FindAccuPtOfThkPoint(thickPoint, index + 1))
    KROhkAccuPt::CreateAcptFromTpt(GetContext(), this, thickPoint, index, widen);
  return GetNbAccuPts();
}

// Returns a position counted from 1, or 0 if there is none. The index is passed plus one so that 0
// can mean any index: passing 3 looks for index 2. The loops run to the end, so the last match
// wins.
int KROhkSurfRep::FindAccuPtOfThkPoint(const KROhkPoint* thickPoint, int indexPlusOne) const {
  int found = 0;
  for (size_t i = 0; i < _accuPts.size(); ++i)
    for (int e = 0; e < _accuPts[i]->GetNbThkPoints(); ++e) {
      int32_t index = 0;
      if (_accuPts[i]->GetThkPoint(e, &index) == thickPoint && (!indexPlusOne || index + 1 == indexPlusOne))
        found = static_cast<int>(i) + 1;
    }
  return found;
}

namespace {
// Handed to FindPtConfusions as opaque data and returned to GatherCoordinates: the points to
// compare, an optional selection, and whether to compare in UV or in 3D.
struct GatherData {
  const std::vector<KROhkAccuPt*>* points;
  const std::vector<int>* subset;  // 1-based into points; null: all
  bool uv;
};

// Both levels count from 1. With the subset 2, 5, 7, index 2 selects number 5, stored at position
// 4 of the points.
KROhkAccuPt* GatherPoint(const GatherData* g, int index) {
  const int k = g->subset ? (*g->subset)[static_cast<size_t>(index - 1)] : index;
  return (*g->points)[static_cast<size_t>(k - 1)];
}

// Writes two coordinates in UV and three in 3D, which must agree with the dimension given to
// FindPtConfusions.
void GatherCoordinates(void* data, int index, double* c) {
  const GatherData* g = static_cast<const GatherData*>(data);
  const KROhkAccuPt* p = GatherPoint(g, index);
  if (g->uv) {
    const KROSurParam q = p->GetSurParam();
    c[0] = q.GetU();
    c[1] = q.GetV();
  } else {
    c[0] = p->GetPoint().GetX();
    c[1] = p->GetPoint().GetY();
    c[2] = p->GetPoint().GetZ();
  }
}
}  // namespace

// Merges points in two passes: first by 3D position, then by UV inside each 3D group. Points equal
// in both become one; points equal in 3D alone stay separate but linked. Returns how many points
// disappeared.
int KROhkSurfRep::GatherCoincidentThkPoints(double tolerance) {
  if (_gathered) return 0;
  _gathered = 1;
  // Works on a copy, because RemoveAccuPt changes the member list during the loops while the group
  // indices refer to the original order.
  const std::vector<KROhkAccuPt*> points = _accuPts;
  const int n = static_cast<int>(points.size());
  if (n < 2) return 0;
  GatherData all{&points, nullptr, false};
  std::vector<int> groups;
  const int g = FindPtConfusions(tolerance, 3, n, &all, GatherCoordinates, KROhkUtilAlwaysTrue, KROhkUtilAlwaysFalse,
                                 groups);
  // As many groups as points means that nothing coincides.
  if (g == n) return 0;
  std::vector<KROhkAccuPt*> result;
  size_t at = 0;
  for (int k = 0; k < g; ++k) {
    // Each group is stored as its size followed by its members, counted from 1. For three points,
    // 2 1 3 1 2 reads as points 1 and 3 together and point 2 alone.
    const int size = groups[at];
    std::vector<int> members(groups.begin() + static_cast<long>(at) + 1,
                             groups.begin() + static_cast<long>(at) + 1 + size);
    at += static_cast<size_t>(size) + 1;
    if (size == 1) {
      result.push_back(points[static_cast<size_t>(members[0] - 1)]);
      continue;
    }
    GatherData inUV{&points, &members, true};
    std::vector<int> sub;
    const int gs = FindPtConfusions(tolerance, 2, size, &inUV, GatherCoordinates, KROhkUtilAlwaysTrue,
                                    KROhkUtilAlwaysFalse, sub);
    std::vector<KROhkAccuPt*> obtained;
    size_t s = 0;
    for (int j = 0; j < gs; ++j) {
      const int m = sub[s];
      std::vector<KROhkAccuPt*> group;
      // The numbers in the second result refer to positions within this 3D group, so GatherPoint
      // translates them back to the full list.
      for (int q = 1; q <= m; ++q) group.push_back(GatherPoint(&inUV, sub[s + static_cast<size_t>(q)]));
      s += static_cast<size_t>(m) + 1;
      if (group.size() == 1) {
        KROhkAccuPt* kept = group[0];
        // A point that stays alone in UV is kept, and its thick points are made to refer to it
        // again.
        for (int e = 0; e < kept->GetNbThkPoints(); ++e) {
          int32_t index = 0;
          KROhkPoint* t = kept->GetThkPoint(e, &index);
          if (t) t->SetAccuPtBackRef(index, kept);
        }
        obtained.push_back(kept);
      } else {
        // The merged points leave the list before Gather builds the single point that replaces
        // them.
        for (KROhkAccuPt* p : group) RemoveAccuPt(p);
        obtained.push_back(KROhkAccuPt::Gather(GetContext(), this, group));
      }
    }
    // One 3D point seen apart in UV (a seam, a pole): one ring of twins.
    for (size_t j = 1; j < obtained.size(); ++j) obtained[0]->MergeWithChain(obtained[j]);
    result.insert(result.end(), obtained.begin(), obtained.end());
  }
  // The new list follows the order of the groups, so positions obtained before this call are no
  // longer valid.
  _accuPts = result;
  _boxValid = false;
  return n - static_cast<int>(result.size());
}

// Counts from 0 with -1 for absent, unlike FindAccuPtOfThkPoint, which counts from 1.
int KROhkSurfRep::IndexOfAccuPt(const KROhkAccuPt* point) const {
  for (size_t i = 0; i < _accuPts.size(); ++i)
    if (_accuPts[i] == point) return static_cast<int>(i);
  return -1;
}

// Plain distance in UV: on a closed surface, points on either side of the seam count as far apart.
// The first of equal candidates wins. With no points the distance is 0, so test the returned
// pointer.
KROhkAccuPt* KROhkSurfRep::FindNearestAccuPt(const KROSurParam& param, double* distance) const {
  KROhkAccuPt* best = nullptr;
  double bestD = 0.0;
  for (KROhkAccuPt* p : _accuPts) {
    const KROSurParam q = p->GetSurParam();
    const double d = std::hypot(q.GetU() - param.GetU(), q.GetV() - param.GetV());
    if (!best || d < bestD) {
      best = p;
      bestD = d;
    }
  }
  if (distance) *distance = bestD;
  return best;
}

// Only the list is replaced: points dropped from it are not deleted, and the UV box is not
// adjusted.
void KROhkSurfRep::SetAccuPts(const std::vector<KROhkAccuPt*>& points) { _accuPts = points; }

// Swapping with a temporary also releases the list's memory, which clear would not guarantee. The
// points themselves are not deleted.
void KROhkSurfRep::ResetAccuPts() { std::vector<KROhkAccuPt*>().swap(_accuPts); }

void KROhkSurfRep::UpdateAccuPtsVReps() {
  for (KROhkAccuPt* p : _accuPts) p->UpdateVRep();
}

void KROhkSurfRep::RemoveEndPOECs() {
  KROhkContext* context = GetContext();
  for (const ERepEntry& entry : _eReps)
    for (int end = 0; end < 2; ++end) {
      KROPointOnEdgeCurve* point = entry.edgeRep->GetEndPOEC(end);
      if (!point) continue;
      context->RemoveObject(point, 0);
      // Several edges can share one end point. It is cleared wherever it occurs, so that the outer
      // loop does not remove it a second time.
      for (const ERepEntry& other : _eReps)
        for (int otherEnd = 0; otherEnd < 2; ++otherEnd)
          if (other.edgeRep->GetEndPOEC(otherEnd) == point) other.edgeRep->SetEndPOEC(otherEnd, nullptr);
    }
}

// Records an edge with one or two pcurve reps on this surface. Repeating a known pair changes
// nothing, a second pcurve joins the existing entry, and a third is a failure.
int KROhkSurfRep::AppendEdgeAndPCRep(KROhkEdgeRep* edgeRep, KROhkPCurveRep* pcRep) {
  int index = -1;
  if (FindERep(edgeRep, &index)) {
    ERepEntry& e = _eReps[static_cast<size_t>(index)];
    if (e.pcReps[0] == pcRep || e.pcReps[1] == pcRep) return GetNbEReps();
    if (e.count >= 2) KROhkFail(5210, kUnit);
    e.pcReps[e.count++] = pcRep;
    return GetNbEReps();
  }
  // Room is added a hundred entries at a time. Growing moves the entries, so do not hold a
  // reference to one across this call.
  if (_eReps.size() == _eReps.capacity()) _eReps.reserve(_eReps.size() + 100);
  _eReps.push_back(ERepEntry{edgeRep, 1, {pcRep, nullptr}});
  if (pcRep) ExtendUVBox(pcRep->GetUVLimits());
  return GetNbEReps();
}

// Later entries move down by one, so indices from FindERep must be fetched again. The UV box is
// not reduced.
void KROhkSurfRep::RemoveEdge(const KROhkEdgeRep* edgeRep) {
  int index = -1;
  if (!FindERep(edgeRep, &index)) return;
  _eReps.erase(_eReps.begin() + index);
}

int KROhkSurfRep::FindERep(const KROhkEdgeRep* edgeRep, int* index) const {
  for (size_t i = 0; i < _eReps.size(); ++i)
    if (_eReps[i].edgeRep == edgeRep) {
      if (index) *index = static_cast<int>(i);
      return 1;
    }
  if (index) *index = -1;
  return 0;
}

// Each vertex rep is listed once, in order of first appearance; points without one are skipped.
std::vector<KROhkVertexRep*> KROhkSurfRep::GetVReps() const {
  std::vector<KROhkVertexRep*> reps;
  for (const KROhkAccuPt* p : _accuPts)
    if (p->GetVRep() && std::find(reps.begin(), reps.end(), p->GetVRep()) == reps.end()) reps.push_back(p->GetVRep());
  return reps;
}

// Takes the point off the list without deleting it, which leaves it usable for the merge in
// GatherCoincidentThkPoints.
void KROhkSurfRep::RemoveAccuPt(const KROhkAccuPt* point) {
  _accuPts.erase(std::remove(_accuPts.begin(), _accuPts.end(), point), _accuPts.end());
}

// Returns a direction closed with G1, or -1. With wish 0, v is considered only if u is open: when
// u is closed in position only the answer is -1, even if v is G1. With wish 1 only v is
// considered.
int KROhkSurfRep::GetClosedDirection(int wish) const {
  if (wish != 0 && wish != 1) KROhkFail(5204, kUnit);
  if (!_attribute) return -1;
  int direction = 1;
  if (wish == 0 && _attribute->GetClosureLevel(0) > 0) direction = 0;
  return _attribute->GetClosureLevel(direction) >= KROOffSurAtt::ClosedG1 ? direction : -1;
}

// ---------------------------------------------------------------- iso-curves

void KROOffSurAtt::ImportUntouched(KROhkContext* context) {
  KROhkChainMaster* chain = context->GetChain(KROhkContext::OfSur);
  for (KROhkAlgoElt* e = KROhkAlgoElt::Next(chain, nullptr); e; e = KROhkAlgoElt::Next(chain, e)) {
    KROOffSurAtt* att = Cast(e);
    if (!att) continue;
    // A seam side is imported only on request, with its own surface and edge curve.
    for (int side = 0; side < 4; ++side)
      if (att->GetSeamImportRequest(side))
        KROhkImport::ImportUntouchedTpts(context, att->GetSeamSurface(side), 0, att->GetSeamEdgeCurve(side));
    bool iso = false;
    // A single iso-curve of kinds 0 to 5 is enough to import on the initial surface. Normal lines,
    // kind 6, do not count.
    for (int kind = 0; kind <= 5; ++kind) iso = iso || att->GetNbIsoCurves(kind) > 0;
    if (iso) KROhkImport::ImportUntouchedTpts(context, att->GetInitSurface(), 0, nullptr);
  }
}

// Kinds 0 to 3 have one slot each, so a new curve replaces the old one. Kinds 4 and 5 collect
// curves with their value, kind 6 collects curves by index, and other kinds are ignored.
void KROOffSurAtt::AddIsoCurve(KROhkIsoCurve* curve, int kind, double value) {
  if (kind >= 0 && kind <= 3)
    _borders[kind] = curve;
  else if (kind == 4 || kind == 5)
    _lines[kind - 4].emplace_back(value, curve);
  else if (kind == 6)
    _normalLines.push_back(curve);
}

KROhkIsoCurve* KROOffSurAtt::GetIsoCurve(int kind, double value, int index) const {
  if (kind >= 0 && kind <= 3) return _borders[kind];
  if (kind == 4 || kind == 5) {
    // Lines are matched within the context's tolerance, not the KROEpsg used for offset values.
    // The first line close enough is returned.
    const double tolerance = GetContext()->GetTolerance();
    for (const auto& line : _lines[kind - 4])
      if (std::fabs(line.first - value) < tolerance) return line.second;
    return nullptr;
  }
  if (kind == 6 && index >= 0 && index < static_cast<int>(_normalLines.size()))
    return _normalLines[static_cast<size_t>(index)];
  return nullptr;
}

// Passing -1 clears kinds 0 to 5. Normal lines are not affected by any argument.
void KROOffSurAtt::ResetIsoCurves(int kind) {
  for (int k = 0; k <= 5; ++k) {
    if (kind != -1 && kind != k) continue;
    if (k <= 3)
      _borders[k] = nullptr;
    else
      _lines[k - 4].clear();
  }
}

int KROOffSurAtt::GetNbIsoCurves(int kind) const {
  if (kind >= 0 && kind <= 3) return _borders[kind] ? 1 : 0;
  if (kind == 4 || kind == 5) return static_cast<int>(_lines[kind - 4].size());
  return kind == 6 ? static_cast<int>(_normalLines.size()) : 0;
}
