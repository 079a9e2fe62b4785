#ifndef KROhkTestPoints_h
#define KROhkTestPoints_h
// Helpers of the thickness tests: the faces of a body, a slab whose top
// creases, a run context on a fixture body (the box [0,10]x[0,20]x[0,30],
// the cylinder r = 5, h = 10 about z), faces given offsets by their boxes,
// the final vertex reps of a run, an element's dump, and a thick point whose
// run moves nothing (its son is a copy standing at the targets, done offsets
// set to the targets, Final).
#include <cmath>
#include <string>
#include <functional>
#include <vector>

#include "KROAttributeStore.h"
#include "KROBody.h"
#include "KROFace.h"
#include "KROGeoFactory.h"
#include "KROKnotVector.h"
#include "KROMathBox.h"
#include "KROMathVector.h"
#include "KROSurface.h"
#include "KROPLXOutput.h"
#include "KROPrimitiveFixtures.h"
#include "KROSolidFixtures.h"
#include "KROManThick.h"
#include "KROhkContext.h"
#include "KROhkDbgPilot.h"
#include "KROhkPoint.h"
#include "KROhkUtilAttrib.h"
#include "KROhkUtilOffset.h"
#include "KROhkVertexRep.h"

namespace kro_fixtures {

inline std::vector<KROFace*> FacesOf(KROBody* body) {
  std::vector<KROFace*> faces;
  for (KROCell* c : CellsOf(body, 2)) faces.push_back(static_cast<KROFace*>(c));
  return faces;
}

// The face of the body lying in the plane where coordinate `axis` has the
// value; null when none.
inline KROFace* FaceInPlane(KROBody* body, int axis, double value) {
  for (KROFace* face : FacesOf(body)) {
    KROMathBox b;
    face->GetBoundingBox(b);
    if (std::fabs(b.GetMin(axis) - value) < 1e-9 && std::fabs(b.GetMax(axis) - value) < 1e-9) return face;
  }
  return nullptr;
}

inline KROBody* Box(KROGeoFactory* f) { return MakeBox(f, KROMathPoint(0, 0, 0), KROMathPoint(10, 20, 30)); }
inline KROBody* Cylinder(KROGeoFactory* f) { return MakeCylinder(f, KROMathPoint(0, 0, 0), KROMathPoint(0, 0, 10), 5.0); }

// A slab whose top creases: z = 0 over x in [0, 10], the saddle z = x y
// (a bilinear patch, larger than the face) over x in [-10, 0]; y in
// [0, 10] in both, down to z = -120. Along the crease x = 0 the saddle's
// normal (-y, 0, 1) leaves
// the plane's (0, 0, 1): the faces are tangent at (0, 0, 0), 84 degrees
// apart at (0, 10, 0). Every other edge is sharp at both ends.
// With `place`, the slab is built where it takes each point (a rigid
// motion; `local` its inverse).
inline KROBody* CreasedSlab(KROGeoFactory* f, const std::function<KROMathPoint(const KROMathPoint&)>& place,
                            const std::function<KROMathPoint(const KROMathPoint&)>& local) {
  const double L = 10, W = 10, H = 120;
  auto at = [&](const KROMathPoint& p) { return place ? place(p) : p; };
  std::vector<KROMathPoint> points = {{0, 0, 0},  {0, W, 0},  {L, 0, 0},   {L, W, 0},   {-L, 0, 0},
                                      {-L, W, -L * W},         {-L, 0, -H}, {L, 0, -H},  {L, W, -H},
                                      {-L, W, -H}};
  for (KROMathPoint& p : points) p = at(p);
  const KROKnotVector linear = KROKnotVector::Uniform(1, 1);
  // The patch reaches past the face on every side, so that no edge of the
  // face lies on a border of its surface.
  const double x0 = -2 * L, x1 = L, y0 = -W, y1 = 2 * W;
  KROSurface* saddle = f->CreateNurbsSurface(
      linear, linear,
      {at({x0, y0, x0 * y0}), at({x0, y1, x0 * y1}), at({x1, y0, x1 * y0}), at({x1, y1, x1 * y1})});
  auto params = [=](const KROMathPoint& g) {
    const KROMathPoint p = local ? local(g) : g;
    return KROSurParam((p.GetX() - x0) / (x1 - x0), (p.GetY() - y0) / (y1 - y0));
  };
  kro_test::Solid s;
  kro_test::StartSolid(f, s);
  kro_test::AddPolyhedronShellWithLoops(
      f, s, s.shell, points,
      {{{0, 2, 3, 1}}, {{4, 0, 1, 5}}, {{6, 7, 2, 0, 4}}, {{8, 9, 5, 1, 3}}, {{7, 8, 3, 2}}, {{9, 6, 4, 5}},
       {{6, 9, 8, 7}}},
      {{1, saddle, params}});
  s.body->Completed(1, "KROTestCreasedSlab");
  return s.body;
}
inline KROBody* CreasedSlab(KROGeoFactory* f) { return CreasedSlab(f, nullptr, nullptr); }

// A run context on a body of its own factory.
struct ThickRun {
  FactoryScope f;
  KROhkDbgPilot debug{1, 0};
  KROBody* body;
  KROhkContext context;
  explicit ThickRun(KROBody* (*make)(KROGeoFactory*)) : body(make(f)), context(body, 1, &debug) {}
  KROFace* FaceAt(int axis, double value) const { return FaceInPlane(body, axis, value); }
};

// Every face of the body given the offset the rule answers for its box,
// without propagation (the initial edge reps must exist).
template <class Rule>
void SetOffsetsByBox(KROhkContext& context, KROBody* body, Rule rule) {
  const int32_t visit = KROGiveUniqueAttributeKey();
  for (KROFace* face : FacesOf(body)) {
    KROMathBox box;
    face->GetBoundingBox(box);
    KROhkUtilAttrib::SetOffset(&context, face, visit, rule(box), 0);
  }
  KROhkUtilAttrib::RemoveKeyOnCells(body, 0, visit, 2);
}

// A run on a fixture body with its domain driver, every face offset by d
// along its outward normal, the offset-surface stage made.
struct OffsetFacesRun : ThickRun {
  KROManThick driver;
  OffsetFacesRun(KROBody* (*make)(KROGeoFactory*), double d) : ThickRun(make), driver(&context, body->GetDomain(1)) {
    KROhkUtilAttrib::CreateInitEdgeReps(&context, body);
    const int32_t visit = KROGiveUniqueAttributeKey();
    for (KROFace* face : FacesOf(body)) KROhkUtilAttrib::SetOffset(&context, face, visit, d, 0);
    KROhkUtilAttrib::RemoveKeyOnCells(body, 0, visit, 2);
    KROhkUtilAttrib::PropagateTouchFlagsToEdges(&context, body);
    driver.MakeOffSur();
    KROhkUtilOffset::CreateInitEdgCrvObjects(&context, body->GetDomain(1));
  }
};

// The final vertex reps of the run, newest first.
inline std::vector<KROhkVertexRep*> FinalVReps(KROhkContext& context) {
  std::vector<KROhkVertexRep*> reps;
  KROhkChainMaster* chain = context.GetChain(KROhkContext::VRep);
  for (KROhkAlgoElt* e = KROhkAlgoElt::Next(chain, nullptr); e; e = KROhkAlgoElt::Next(chain, e))
    if (KROhkVertexRep::Cast(e)->IsFinal()) reps.push_back(KROhkVertexRep::Cast(e));
  return reps;
}

// The parameter of a point on a surface, referred to the surface.
inline KROSurParam ParamOf(KROSurface* s, const KROMathPoint& p) {
  KROSurParam param;
  s->GetParamOfPoint(p, param);
  param.SetReference(s);
  return param;
}

// The offset along `outward` signed for the surface's own normal at p.
inline double Signed(KROSurface* s, const KROSurParam& p, const KROMathVector& outward, double d) {
  return KROMathVector(s->EvalNormal(p)) * outward > 0.0 ? d : -d;
}

// The offset image of the point: every surface's point moved by its done
// offset, their centre and spread.
inline KROMathPoint ImageOf(const KROhkPoint* point, double* spread = nullptr) {
  KROMathPoint centre;
  double diameter = 0.0;
  point->CheckDiameter(&centre, &diameter);
  if (spread) *spread = diameter;
  return centre;
}

// What the element's dump writes on the standard output.
inline std::string DumpOf(const KROhkAlgoElt& element) {
  KROPLXOutput::std_out.BeginCapture();
  element.Dump(KROPLXOutput::std_out, 0, 0);
  return KROPLXOutput::std_out.EndCapture();
}

class StillPoint : public KROhkPoint {
 public:
  StillPoint(KROhkContext* context, int32_t n, KROhkPoint* father = nullptr, KROhkVertexRep* vertexRep = nullptr,
             int16_t clone = 0)
      : KROhkPoint(context, father, vertexRep, n), _clone(clone) {}
  StillPoint(const StillPoint& other) : KROhkPoint(other), _clone(other._clone) {}
  void Run(int16_t) override {
    StillPoint* son = new StillPoint(*this);
    for (int i = 0; i < GetNbSurfaces(); ++i)
      son->SetSurface(i, GetSurface(i), GetSurParam(i), GetTargetOffset(i));
    son->SetStatus(Final);
    SetResult(son);
  }
  int16_t IsClone() const override { return _clone; }

 private:
  int16_t _clone;
};

}  // namespace kro_fixtures

#endif
