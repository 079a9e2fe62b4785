#ifndef KROhkTestFaceReps_h
#define KROhkTestFaceReps_h
// Reps laid by hand on one plane surface rep of a run on the box: vertex
// reps, edge reps between them, each with one p-curve rep, a straight line
// of the plane's parameters (no edge curve, no accumulation point).
#include <map>
#include <utility>
#include <vector>

#include "KROGeoFactory.h"
#include "KROMathPoint.h"
#include "KROMathVector.h"
#include "KROOffSurAtt.h"
#include "KROPCurve.h"
#include "KROPlane.h"
#include "KROPrimitiveFixtures.h"
#include "KROSurLimits.h"
#include "KROSurParam.h"
#include "KROhkAccuPt.h"
#include "KROhkContext.h"
#include "KROhkEdgeRep.h"
#include "KROhkGEdge.h"
#include "KROhkLoopRep.h"
#include "KROhkSurfRep.h"
#include "KROhkTestPoints.h"
#include "KROhkVertexRep.h"

namespace kro_fixtures {

struct PlaneReps : ThickRun {
  KROSurface* plane;
  KROhkSurfRep* surfRep;
  explicit PlaneReps(double z = 0.0, KROBody* (*make)(KROGeoFactory*) = Box)
      : ThickRun(make),
        plane(context.GetFactory()->CreatePlane(KROMathPoint(0, 0, z), KROMathVector(0, 0, 1))) {
    KROOffSurAtt* att = new KROOffSurAtt(&context, plane);
    surfRep = new KROhkSurfRep(&context, att, plane);
    att->AppendSurfRep(surfRep, 0.0);
    surfRep->SetStatus(KROhkSurfRep::Final);
    surfRep->ExtendUVBox(KROSurLimits(-50, 50, -50, 50, plane));
  }
  KROhkVertexRep* VRep() { return new KROhkVertexRep(&context, nullptr, 1); }
  // An edge rep from a to b whose p-curve rep on the plane runs from uvA
  // to uvB (along the edge rep), with the face-side guess given.
  KROhkPCurveRep* Edge(KROhkVertexRep* a, KROhkVertexRep* b, KROSurParam uvA, KROSurParam uvB,
                       int16_t faceSideGuess = 2, KROSurface* on = nullptr) {
    KROSurface* s = on ? on : plane;
    uvA.SetReference(s);
    uvB.SetReference(s);
    KROhkVertexRep* ends[2] = {a, b};
    KROhkEdgeRep* e = new KROhkEdgeRep(&context, ends, nullptr, nullptr, 1, nullptr, 1, nullptr);
    e->SetStatus(KROhkBasicEdgeRep::Final);
    KROPCurve* pc = context.GetFactory()->CreatePLine(uvA, uvB, s);
    KROhkPCurveRep* rep =
        new KROhkPCurveRep(&context, nullptr, pc, faceSideGuess, 2, nullptr, nullptr, 0, nullptr, 0, 0, 0);
    e->AttachPCRep(rep, 1);
    return rep;
  }
  // A closed polygon of edge reps through the UV corners (in that order),
  // its p-curve reps answered in order.
  std::vector<KROhkPCurveRep*> Polygon(const std::vector<std::pair<double, double>>& corners,
                                       int16_t faceSideGuess = 2) {
    std::vector<KROhkVertexRep*> v;
    for (size_t i = 0; i < corners.size(); ++i) v.push_back(VRep());
    std::vector<KROhkPCurveRep*> reps;
    for (size_t i = 0; i < corners.size(); ++i) {
      const size_t j = (i + 1) % corners.size();
      reps.push_back(Edge(v[i], v[j], KROSurParam(corners[i].first, corners[i].second),
                          KROSurParam(corners[j].first, corners[j].second), faceSideGuess));
    }
    return reps;
  }
  // A loop of the reps, each appended with the orientation the ends decide.
  KROhkLoopRep* Loop(const std::vector<KROhkPCurveRep*>& reps) {
    KROhkLoopRep* loop = new KROhkLoopRep(&context);
    for (KROhkPCurveRep* p : reps) loop->Append(p, 0, 0, 0);
    return loop;
  }
  // A vertex rep with an accumulation point of the surface rep at (u, v).
  KROhkVertexRep* Point(double u, double v) {
    KROhkVertexRep* r = VRep();
    KROhkAccuPt* a = new KROhkAccuPt(&context, surfRep, 1);
    a->SetSurParam(KROSurParam(u, v, plane));
    a->SetVRepField(r);
    points[r] = a;
    return r;
  }
  // An edge rep between two such vertex reps, its p-curve rep ending at
  // their points, laid on the surface rep.
  KROhkPCurveRep* Laid(KROhkVertexRep* a, KROhkVertexRep* b, int16_t faceSideGuess = 2) {
    KROhkPCurveRep* p = Edge(a, b, points.at(a)->GetSurParam(), points.at(b)->GetSurParam(), faceSideGuess);
    p->SetEndAccuPt(0, points.at(a));
    p->SetEndAccuPt(1, points.at(b));
    surfRep->AppendEdgeAndPCRep(p->GetOwningERep(), p);
    return p;
  }
  // A laid closed polygon through new points at the corners.
  std::vector<KROhkPCurveRep*> LaidPolygon(const std::vector<std::pair<double, double>>& corners,
                                           int16_t faceSideGuess = 2) {
    std::vector<KROhkVertexRep*> v;
    for (const auto& c : corners) v.push_back(Point(c.first, c.second));
    std::vector<KROhkPCurveRep*> reps;
    for (size_t i = 0; i < v.size(); ++i) reps.push_back(Laid(v[i], v[(i + 1) % v.size()], faceSideGuess));
    return reps;
  }
  std::map<KROhkVertexRep*, KROhkAccuPt*> points;
  // The same reps walked the other way round.
  KROhkLoopRep* ReversedLoop(const std::vector<KROhkPCurveRep*>& reps) {
    KROhkLoopRep* loop = new KROhkLoopRep(&context);
    for (auto it = reps.rbegin(); it != reps.rend(); ++it) loop->Append(*it, it == reps.rbegin() ? -1 : 0, 0, 0);
    return loop;
  }
};

}  // namespace kro_fixtures

#endif
