#ifndef KROhkTestPoints_h
#define KROhkTestPoints_h
// Helpers of the thickness tests: the faces of a body, a run context on a
// fixture body (the box [0,10]x[0,20]x[0,30], the cylinder r = 5, h = 10
// about z), faces given offsets by their boxes, the final vertex reps of a
// run, an element's dump, and a thick point whose run moves nothing (its
// son is a copy standing at the targets, done offsets set to the targets,
// Final).
#include <cmath>
#include <string>
#include <vector>

#include "KROAttributeStore.h"
#include "KROBody.h"
#include "KROFace.h"
#include "KROGeoFactory.h"
#include "KROMathBox.h"
#include "KROPLXOutput.h"
#include "KROPrimitiveFixtures.h"
#include "KROSolidFixtures.h"
#include "KROhkContext.h"
#include "KROhkDbgPilot.h"
#include "KROhkPoint.h"
#include "KROhkUtilAttrib.h"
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

// The initial edge reps of the body, every face offset by d along its
// outward normal, the touch flags carried to the edges.
inline void OffsetEveryFace(KROhkContext& context, KROBody* body, double d) {
  KROhkUtilAttrib::CreateInitEdgeReps(&context, body);
  const int32_t visit = KROGiveUniqueAttributeKey();
  for (KROFace* face : FacesOf(body)) KROhkUtilAttrib::SetOffset(&context, face, visit, d, 0);
  KROhkUtilAttrib::RemoveKeyOnCells(body, 0, visit, 2);
  KROhkUtilAttrib::PropagateTouchFlagsToEdges(&context, body);
}

// The final vertex reps of the run, newest first.
inline std::vector<KROhkVertexRep*> FinalVReps(KROhkContext& context) {
  std::vector<KROhkVertexRep*> reps;
  KROhkChainMaster* chain = context.GetChain(KROhkContext::VRep);
  for (KROhkAlgoElt* e = KROhkAlgoElt::Next(chain, nullptr); e; e = KROhkAlgoElt::Next(chain, e))
    if (KROhkVertexRep::Cast(e)->IsFinal()) reps.push_back(KROhkVertexRep::Cast(e));
  return reps;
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
