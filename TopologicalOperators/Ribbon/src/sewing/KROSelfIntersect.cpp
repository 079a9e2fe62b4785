// Crossings of relimitation ribbons on their skin.
#include "KROSelfIntersect.h"

#include <cmath>

#include "KROCell.h"
#include "KROEdge.h"
#include "KROMathVector.h"
#include "KRORibErrors.h"
#include "KRORibbonTolerances.h"
#include "KRORlmMacroTool.h"
#include "KRORlmRib.h"
#include "KROSupContact.h"
#include "KROSurParam.h"
#include "KROTopRibNuplet.h"
#include "KROTopRibSupport.h"
#include "KROTopologicalUtilities.h"

KROSelfIntersect::KROSelfIntersect(KROBlendRlm* driver) : _driver(driver) {
  if (!driver) KRO_RIB_RAISE(KRORibBadTopology);
}

KROSelfIntersect::~KROSelfIntersect() { KROSelfIntersect::PartialClean(); }

void KROSelfIntersect::SetMToolSelfRelim(KRORlmMacroTool* macroTool) { _macroTool.reset(macroTool); }

void KROSelfIntersect::PartialClean() {
  _ribs.clear();
  _keptFaces.clear();
  _directions.clear();
  _endKinds.clear();
  _verticesToRemove.reset();
}

bool KROSelfIntersect::CheckTwisted(KROSupContact*, KROTopRib*, KROTopRib*) { return false; }

bool KROSelfIntersect::CheckIntersectRib(KROSupContact*, KROTopRib*, KROTopRib*, bool) { return true; }

namespace {

// The face a support gives on the track face: the face itself, or the
// track face when the support is an edge bumping into it; null otherwise.
KROFace* FaceOfSupport(const KROTopRibSupport* support, KROCell* track) {
  KROCell* cell = support ? support->GetSuppCell() : nullptr;
  if (!cell) return nullptr;
  if (cell->GetDimension() == 2) return static_cast<KROFace*>(cell);
  if (cell->GetDimension() != 1) return nullptr;
  for (int i = 1; i <= support->GetNumberOfBumpers(); ++i)
    if (support->GetBumper(i) == track && track->GetDimension() == 2) return static_cast<KROFace*>(track);
  return nullptr;
}

// The tangent of the contact's base edge at its vertex.
bool BaseTangent(const KROSupContact& c, KROMathVector& t) {
  KROCell* base = c.GetBaseCell();
  if (!base || base->GetDimension() != 1 || !c.GetEndVertex()) return false;
  return EvalOnCell(c.GetEndVertex(), base, base, KROEvalVector, nullptr, &t, true) && t.Norm() > 0.0;
}

}  // namespace

void KROSelfIntersect::ComputeSelfRelimDirection(KROSupContact* pair, KROTopRibNuplet* first,
                                                 KROTopRibNuplet* second, int firstIndex, int secondIndex,
                                                 int& direction) {
  direction = 0;
  if (!pair || !first || !second) return;
  const KROSupContact& c1 = pair[0];
  const KROSupContact& c2 = pair[1];
  KROCell* track = c1.GetTrackCell();
  if (!track || track != c2.GetTrackCell()) return;
  const KROTopRibSupport* s1 = first->GetSupp(firstIndex);
  const KROTopRibSupport* s2 = second->GetSupp(secondIndex);
  KROFace* face = FaceOfSupport(s1, track);
  if (!face || face != FaceOfSupport(s2, track) || face != track) return;
  KROSurParam uv;
  KROCell* link = c1.GetLinkCell() ? c1.GetLinkCell() : face;
  if (!c1.GetEndVertex() || !GetGeometryOn(face, link, c1.GetEndVertex(), uv)) return;
  KROMathVector n, t1, t2;
  if (!EvalOnFace(uv, face, KROEvalVector, nullptr, &n)) return;
  if (!BaseTangent(c1, t1) || !BaseTangent(c2, t2)) return;
  n = n * static_cast<double>(s1->GetOrientation());
  t1 = t1 * static_cast<double>(first->GetOrientation());
  t2 = t2 * static_cast<double>(second->GetOrientation());
  const KROMathVector cross = t1 ^ t2;
  // Parallel tangents (within the angular tolerance) give no direction.
  if (cross.Norm() <= std::sin(KRORibAngularTolerance) * t1.Norm() * t2.Norm()) return;
  const double b = cross * n;
  if (b < 0.0) direction = 1;
  if (b > 0.0) direction = -1;
}
