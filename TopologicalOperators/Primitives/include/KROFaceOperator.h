#ifndef KROFaceOperator_h
#define KROFaceOperator_h
#include <memory>

#include "KROGeoToTopOperator.h"

class KROEdge;
class KROFace;
class KROLoop;
class KROMathBox;
class KROPCurve;
class KROPlane;
class KROSurface;

// One face in a shell of the working body: on a whole surface (within its
// current limits), on the surface of pcurves that bound it, or on the part
// of a plane inside a box; further inner loops can be added. Every loop has
// one edge per pcurve (each with its own edge curve) and one vertex per
// junction; a loop of one closed pcurve is split into two edges at its
// middle. After a loop is filled its orientation is made to agree with its
// location (outer loops counter-clockwise in the face's parameters). Kept
// for existing callers: every construction writes a banner on the error
// stream saying that the skin operator replaces it.
class KRO_BREPOPS_EXPORT KROFaceOperator : public KROGeoToTopOperator {
 public:
  // Raises KROTopOpInError "TopOpInNull" (0) for a null surface.
  KROFaceOperator(KROGeoFactory* factory, KROSurface* surface, KROBody* target = nullptr,
                  KROBodyFreezeMode freeze = KROBodyFreezeOff, KROPLXJournalList* journal = nullptr);
  // The pcurves follow each other along the boundary, each in either
  // direction, and lie on one surface. Raises "TopOpInNull" for a count of
  // 0 or a null pcurve, KROTopOpIntError "TopOpIntBadGeometry" (16) for
  // pcurves on different surfaces.
  KROFaceOperator(KROGeoFactory* factory, int count, KROPCurve* const* pcurves, KROBody* target = nullptr,
                  KROBodyFreezeMode freeze = KROBodyFreezeOff, KROPLXJournalList* journal = nullptr);
  // Builds at once the face of the plane inside the box. Raises
  // "TopOpInNull" when the plane is null or misses the box,
  // "TopOpInInvalidGeometry" for a box that is not finite or a polygon of
  // fewer than three sides or of an area below the square of the
  // resolution; nothing is left in the factory.
  KROFaceOperator(KROGeoFactory* factory, KROPlane* plane, const KROMathBox& box, KROBody* target = nullptr,
                  KROBodyFreezeMode freeze = KROBodyFreezeOff, KROPLXJournalList* journal = nullptr);
  ~KROFaceOperator() override;
  KROFaceOperator(const KROFaceOperator&) = delete;
  KROFaceOperator& operator=(const KROFaceOperator&) = delete;

  // Builds the face once, hands the shell over and, while the log book keeps
  // journals, names the result cells (operator type 17); answers 0. A gap
  // between consecutive pcurves raises KROTopOpIntError
  // "TopOpIntBadTopology" (15).
  int Run() override;
  KROFace* GetFace() const;
  // One inner loop of the pcurves (not checked against the surface).
  void AddInternalLoop(int count, KROPCurve* const* pcurves);
  // Diagnostic: raises "TopOpIntBadTopology" when two edges of the face
  // cross or overlap (they may meet only at their end points).
  void CheckCrossing() const;

 private:
  void Init(KROSurface* surface);
  void MakeFace();
  int GetSurfaceBoundaries(KROSurface* surface, std::unique_ptr<KROPCurve*[]>& boundary);
  void FillClosedLoop(KROLoop* loop, KROPCurve* pcurve);
  void FillLoop(KROLoop* loop, int count, KROPCurve* const* pcurves);
  void FillLoopAuto(KROLoop* loop, int count, KROPCurve* const* pcurves);
  void OrientLoop(KROLoop* loop);
  void CrossingEdge(KROEdge* first, int16_t firstOrientation, KROEdge* second, int16_t secondOrientation) const;
  void WriteBanner() const;

  KROLoop* _loop = nullptr;
  KROFace* _face = nullptr;
  KROSurface* _surface = nullptr;
  std::unique_ptr<KROPCurve*[]> _boundary;
  int _count = 0;
  int _done = 0;
  int _infinite = 0;
  int _automatic = 0;
};

#endif
