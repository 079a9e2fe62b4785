/*
 * Operators that place a point relative to a loop of pcurves on a surface or relative to a volume,
 * given either as faces bounded by pcurves or as a volume cell, and one that finds a loop's
 * orientation. Constructors check and store the input; Run does the classification through
 * KROClassifier2D or the point-in-volume functions. Position getters call CheckRun, so Run comes
 * first. Setting a new point or box clears the run state, while classifiers built in a constructor
 * are reused.
 */
#include "KROPositionOperators.h"

#include <cmath>
#include <memory>

#include "KROFace.h"
#include "KROGeoFactory.h"
#include "KROGeomAlgosCores.h"
#include "KROGeomAlgosErrors.h"
#include "KROPCurve.h"
#include "KROSurface.h"
#include "KROVolume.h"

using kro_platform::KROBoundaryElement;
using kro_platform::KROClassifier2D;

namespace {

// The elements of one loop, checked: pcurves present, on one surface.
std::vector<KROBoundaryElement> LoopElements(int count, KROPCurve* const pcurves[], const KROCrvParam starts[],
                                             const KROCrvParam ends[], const KROSurface** surface) {
  if (count <= 0 || !pcurves || !starts || !ends) KRORaiseGeoOpIn("GeoOpInNoElement", "the loop has no element");
  std::vector<KROBoundaryElement> els;
  for (int i = 0; i < count; ++i) {
    if (!pcurves[i]) KRORaiseGeoOpIn("GeoOpInNullPCurve", "a pcurve of the loop is null");
    const KROSurface* s = pcurves[i]->GetSurface();
    // Callers pass in a null surface, so the first pcurve fixes the one the rest must share.
    // Surfaces are compared by address: two equal surfaces held as separate objects are refused.
    if (!*surface) *surface = s;
    if (s != *surface) KRORaiseGeoOpIn("GeoOpInSurface", "the pcurves of the loop lie on different surfaces");
    KROBoundaryElement el;
    el.pcurve = pcurves[i];
    el.start = starts[i].GetParam();
    el.end = ends[i].GetParam();
    els.push_back(el);
  }
  return els;
}

}  // namespace

// ---- point in loop

KROPositionPtLoop::KROPositionPtLoop(KROGeoFactory* factory, const KROSurParam& uv, int count,
                                     KROPCurve* const pcurves[], const KROCrvParam starts[], const KROCrvParam ends[],
                                     double tolerance)
    : KROGeoOperator(factory), _classifier(nullptr), _uv(uv) {
  const KROSurface* s = nullptr;
  std::vector<KROBoundaryElement> els = LoopElements(count, pcurves, starts, ends, &s);
  // Zero or a negative value keeps the operator's own tolerance. This must precede the classifier,
  // which is constructed with the result.
  if (tolerance > 0.0) SetTolerance(tolerance);
  for (int i = 0; i < count; ++i) _pcurves.push_back(pcurves[i]);
  // Held by a unique_ptr until the loop is in: if AddLoop throws, this object's destructor does
  // not run, and a raw member would leak.
  std::unique_ptr<KROClassifier2D> c(new KROClassifier2D(s, GetTolerance()));
  c->AddLoop(els);
  _classifier = c.release();
}

KROPositionPtLoop::~KROPositionPtLoop() { delete _classifier; }

void KROPositionPtLoop::SetUV(const KROSurParam& uv) {
  _uv = uv;
  SetRun(false);
}

void KROPositionPtLoop::SetBoxUV(const KROSurLimits& box) {
  _box = box;
  SetRun(false);
}

void KROPositionPtLoop::Run() {
  _element = -1;
  // A non-empty box rejects points without asking the classifier. There is no margin, so the box
  // must hold the whole loop and its tolerance band, or points on the loop would be given -1.
  if (!_box.IsEmpty() && !_box.IsContaining(_uv, 0.0)) {
    _position = -1;
  } else {
    const int c = _classifier->Classify(_uv, &_element, &_param);
    _position = c;
  }
  SetRun(true);
}

int KROPositionPtLoop::GetPosition() const {
  CheckRun();
  return _position;
}

// Needs no Run: the constructor has already added the loop, and it is the only one, at index 0.
int KROPositionPtLoop::GetOrientation() const { return _classifier->GetLoopOrientation(0); }

int KROPositionPtLoop::GetPositionOnFrontier(int& element, KROCrvParam& param) const {
  CheckRun();
  // Unless the point is on the loop and an element was found, `element` and `param` are left
  // untouched. The index counts in the order of the constructor's arrays.
  if (_position != 0 || _element < 0) return 0;
  element = _element;
  param = KROCrvParam(_param, _pcurves[static_cast<size_t>(_element)]);
  return 1;
}

// ---- orientation of a loop

KROOrientationLoop::KROOrientationLoop(KROGeoFactory* factory, int count, KROPCurve* const pcurves[],
                                       const KROCrvParam starts[], const KROCrvParam ends[])
    : KROGeoOperator(factory) {
  const KROSurface* s = nullptr;
  std::vector<KROBoundaryElement> els = LoopElements(count, pcurves, starts, ends, &s);
  for (const KROBoundaryElement& el : els) {
    // The element holds its pcurve as const, but the pointer came in as non-const, so the cast
    // only restores what the caller gave.
    _pcurves.push_back(const_cast<KROPCurve*>(el.pcurve));
    _starts.push_back(el.start);
    _ends.push_back(el.end);
  }
}

void KROOrientationLoop::Run() {
  // front() is valid because LoopElements refuses an empty loop.
  KROClassifier2D c(_pcurves.front()->GetSurface(), GetTolerance());
  std::vector<KROBoundaryElement> els;
  for (size_t i = 0; i < _pcurves.size(); ++i) {
    KROBoundaryElement el;
    el.pcurve = _pcurves[i];
    el.start = _starts[i];
    el.end = _ends[i];
    els.push_back(el);
  }
  c.AddLoop(els);
  _orientation = c.GetLoopOrientation(0);
  SetRun(true);
}

int KROOrientationLoop::GetOrientation() const {
  CheckRun();
  return _orientation;
}

// ---- point in a region of pcurve faces

struct KROPositionPtVol::Face {
  // `face.classifier` points to this object, so the two must live together. Copies of `face` are
  // usable only while this entry exists.
  std::unique_ptr<KROClassifier2D> classifier;
  kro_platform::KROVolumeFace face;
};

KROPositionPtVol::KROPositionPtVol(KROGeoFactory* factory, int nbFaces, const int edgeCounts[],
                                   KROPCurve* const pcurves[], const KROCrvParam starts[], const KROCrvParam ends[],
                                   const KROSurLimits* faceBoxes, const KROMathPoint& point, double tolerance)
    : KROGeoOperator(factory), _point(point) {
  if (nbFaces <= 0 || !edgeCounts) KRORaiseGeoOpIn("GeoOpInNoFace", "the region has no face");
  if (tolerance > 0.0) SetTolerance(tolerance);
  // The boundary test uses at least the factory resolution's order: below
  // it, distances are noise.
  const double tol = GetTolerance();
  {
    // The edges of all faces lie one after another in the arrays. With edge counts {4, 3}, the
    // first face takes entries 0 to 3 and the second 4 to 6.
    int first = 0;
    for (int f = 0; f < nbFaces; ++f) {
      const int n = edgeCounts[f];
      // Reset for each face: faces may lie on different surfaces, but the edges of one face may
      // not.
      const KROSurface* s = nullptr;
      std::vector<KROBoundaryElement> els = LoopElements(n, pcurves + first, starts + first, ends + first, &s);
      _faces.push_back(std::make_unique<Face>());
      Face* face = _faces.back().get();
      face->classifier.reset(new KROClassifier2D(s, tol));
      // Split the elements into loops where one closes on its first start.
      std::vector<KROBoundaryElement> loop;
      KROMathPoint loopStart;
      const double closeTol = std::max(tol, factory->GetResolution(0));
      for (const KROBoundaryElement& el : els) {
        if (loop.empty()) loopStart = el.pcurve->EvalPoint(el.start);
        loop.push_back(el);
        // Closure is measured between points in space, so the elements of a loop must be
        // consecutive and in order. Four edges of a square followed by a one-edge circle give two
        // loops, closed at the fourth and fifth elements.
        if (el.pcurve->EvalPoint(el.end).DistanceTo(loopStart) <= closeTol) {
          face->classifier->AddLoop(loop);
          loop.clear();
        }
      }
      // Elements left over without closing are still added as a loop, not dropped.
      if (!loop.empty()) face->classifier->AddLoop(loop);
      face->face.surface = s;
      face->face.classifier = face->classifier.get();
      // A given box takes precedence. A null array or an empty box falls back to the classifier's
      // own box, read after all loops are in.
      if (faceBoxes && !faceBoxes[f].IsEmpty())
        face->face.box = faceBoxes[f];
      else
        face->face.box = face->classifier->GetBox();
      first += n;
    }
  }
}

// Defaulted here, where Face is a complete type, as deleting through the unique_ptr requires.
KROPositionPtVol::~KROPositionPtVol() = default;

void KROPositionPtVol::SetPoint(const KROMathPoint& point) {
  _point = point;
  SetRun(false);
}

void KROPositionPtVol::Run() {
  std::vector<kro_platform::KROVolumeFace> faces;
  // The copies carry pointers to classifiers that _faces goes on owning.
  for (const std::unique_ptr<Face>& f : _faces) faces.push_back(f->face);
  _position = kro_platform::KROPointInVolume(faces, _point, GetTolerance());
  SetRun(true);
}

int KROPositionPtVol::GetPosition() const {
  CheckRun();
  return _position;
}

// ---- point in a volume cell

KROPositionPtVolOperator::KROPositionPtVolOperator(KROGeoFactory* factory, const KROMathPoint& point,
                                                   KROVolume* volume)
    : KROGeoOperator(factory), _point(point), _volume(volume) {
  if (!volume) KRORaiseGeoOpIn("GeoOpInNullVolume", "the volume is null");
}

void KROPositionPtVolOperator::SetPoint(const KROMathPoint& point) {
  _point = point;
  SetRun(false);
}

void KROPositionPtVolOperator::Run() {
  // Cleared so that a face found for an earlier point cannot be reported for this one.
  _face = nullptr;
  const int p = kro_platform::KROPointInVolumeCell(_volume, _point, GetTolerance(), &_face, &_uv);
  // The sign is turned round and the boundary gets its own code: 1 becomes -1, -1 becomes 1 and 0
  // becomes 2. KROPositionPtVol, by contrast, passes on its function's result unchanged.
  _position = p > 0 ? -1 : (p < 0 ? 1 : 2);
  SetRun(true);
}

int KROPositionPtVolOperator::GetPosition() const {
  CheckRun();
  return _position;
}

int KROPositionPtVolOperator::GetBoundaryInformation(KROFace*& face, KROSurParam& uv) const {
  CheckRun();
  // Only a boundary position with a known face fills the outputs; otherwise they keep the caller's
  // values.
  if (_position != 2 || !_face) return 0;
  face = const_cast<KROFace*>(_face);
  uv = _uv;
  return 1;
}

KROPositionPtVolOperator* KROCreatePositionPtVolOperator(KROGeoFactory* factory, const KROMathPoint& point,
                                                         KROVolume* volume) {
  // Only constructs the operator; the caller must call Run before asking for a position.
  return new KROPositionPtVolOperator(factory, point, volume);
}
