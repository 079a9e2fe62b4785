#ifndef KROSkinOperator_h
#define KROSkinOperator_h
#include <cstdint>
#include <memory>

#include "KROGeoToTopOperator.h"

class KROCrvLimits;
class KROFace;
class KROLoop;
class KROMathBox;
class KROPCurve;
class KROPlane;
class KROShell;
class KROSurLimits;
class KROSurface;

// A skin: faces on one surface in one shell of the working body, handed out
// by GetShell (the shell) and GetResult (the body). The skin covers a whole
// surface (within the operator's surface limits), the part of a surface
// bounded by pcurves, or the part of a plane inside a box; inner loops can
// be added.
//
// A single face is built like the face operator's, except that each pcurve
// may come with its limits and its orientation (1: the loop runs from its
// low to its high limit, -1 backwards); missing orientations are found by
// the curve arrangement within the operator's tolerance. A surface closed in
// u or v whose limits cover the whole closed range is not made into one face
// wrapping onto itself but into two (closed in one direction) or four
// (closed in both) rectangular faces sharing their cut and seam edges, each
// such edge carrying one pcurve per face. A hole in such a skin is made by
// subtracting a skin of the hole (a boolean of the platform).
//
// Errors: KROTopOpInError "TopOpInNull" (0) for a null surface, plane or
// pcurve, a count of 0, a first pcurve without surface, null required
// limits or orientations, a plane missing the box; KROTopOpIntError
// "TopOpIntBadGeometry" (16) for pcurves on different surfaces, empty
// limits, orientations other than 1 or -1, two adjacent collapsed sides of a
// closed skin; "TopOpIntBadTopology" (15) for a loop whose first and last
// pcurves (or whose consecutive pcurves) do not meet within the tolerance.
// A plane cut by a box: KROTopOpInError "TopOpInInvalidGeometry" (10) for a
// box that is not finite or a polygon of fewer than three sides or of an
// area below the square of the resolution; the kernel's errors (such as
// "GeoObInLimits" beyond the model size) converted; nothing is left in the
// factory. Any operator: KROTopOpInError "GeoObInRemoved" or
// "GeoObInForeign" for an object argument removed from its factory or made
// by none, in the constructor and in Run.
class KRO_BREPOPS_EXPORT KROSkinOperator : public KROGeoToTopOperator {
 public:
  KROSkinOperator(KROGeoFactory* factory, KROSurface* surface, KROBody* target = nullptr,
                  KROBodyFreezeMode freeze = KROBodyFreezeOff, KROPLXJournalList* journal = nullptr);
  // Pcurves in loop order, orientations found by the arrangement.
  KROSkinOperator(KROGeoFactory* factory, int count, KROPCurve* const* pcurves, KROBody* target,
                  KROBodyFreezeMode freeze, KROPLXJournalList* journal);
  // With the limits of each pcurve (null: their own limits).
  KROSkinOperator(KROGeoFactory* factory, int count, KROPCurve* const* pcurves, const KROCrvLimits* limits,
                  KROBody* target, KROBodyFreezeMode freeze, KROPLXJournalList* journal);
  // With limits (required) and orientations: the preferred form.
  KROSkinOperator(KROGeoFactory* factory, int count, KROPCurve* const* pcurves, const KROCrvLimits* limits,
                  const int16_t* orientations, KROBody* target, KROBodyFreezeMode freeze,
                  KROPLXJournalList* journal);
  // With orientations and the pcurves' own limits.
  KROSkinOperator(KROGeoFactory* factory, int count, KROPCurve* const* pcurves, const int16_t* orientations,
                  KROBody* target, KROBodyFreezeMode freeze, KROPLXJournalList* journal);
  // Builds at once the face of the plane inside the box.
  KROSkinOperator(KROGeoFactory* factory, KROPlane* plane, const KROMathBox& box, KROBody* target = nullptr,
                  KROBodyFreezeMode freeze = KROBodyFreezeOff, KROPLXJournalList* journal = nullptr);
  ~KROSkinOperator() override;
  KROSkinOperator(const KROSkinOperator&) = delete;
  KROSkinOperator& operator=(const KROSkinOperator&) = delete;

  // Builds the face or faces once, hands the shell over and, while the log
  // book keeps journals, names the result cells (operator type 19); answers 0.
  int Run() override;
  // The shell of the skin (after a hole was cut in a closed skin, the shell
  // of the new body); completes the result body in freeze mode.
  KROShell* GetShell() const;

  // One inner loop (a hole on a closed skin); builds the skin first if needed.
  void AddInternalLoop(int count, KROPCurve* const* pcurves);
  void AddInternalLoop(int count, KROPCurve* const* pcurves, const KROCrvLimits* limits);
  void AddInternalLoop(int count, KROPCurve* const* pcurves, const KROCrvLimits* limits,
                       const int16_t* orientations);

  void GetLimits(KROSurLimits& limits) const;
  // Restricts the skin to the limits; a range covering a whole closed
  // direction switches to the construction in several faces (never back).
  // The pcurves given to a pcurve constructor are replaced by the sides of
  // the limits.
  void SetLimits(const KROSurLimits& limits);
  // Recorded only.
  void ForceSkinClosureInU() { _forcedU = 1; }
  void ForceSkinClosureInV() { _forcedV = 1; }

 private:
  void InitPCurves(int count, KROPCurve* const* pcurves, const KROCrvLimits* limits, const int16_t* orientations,
                   KROBody* target, bool requireLimits, bool requireOrientations, bool banner);
  void ComputeFlags();
  void Init(KROSurface* surface);
  void Build();
  void MakeSingleFace();
  void MakeMultiFaces();
  void AddInternalLoopMultiFaces(int count, KROPCurve* const* pcurves, const KROCrvLimits* limits);
  void AddInnerLoop(int count, KROPCurve* const* pcurves, const KROCrvLimits* limits);
  int GetSurfaceBoundaries(KROSurface* surface, std::unique_ptr<KROPCurve*[]>& boundary);
  bool GetSurfaceClosureInU(KROSurface* surface) const;
  bool GetSurfaceClosureInV(KROSurface* surface) const;
  void GetCurvesOrientation(int count, KROPCurve* const* pcurves, const KROCrvLimits* limits,
                            std::unique_ptr<int16_t[]>& orientations);
  void FillClosedLoop(KROLoop* loop, KROPCurve* pcurve, const KROCrvLimits* limits);
  void FillLoop(KROLoop* loop, int count, KROPCurve* const* pcurves, const KROCrvLimits* limits);
  void OrientLoop(KROLoop* loop);
  void InvertInnerLoops();
  void ReplaceBoundary(std::unique_ptr<KROPCurve*[]> boundary, int count);
  void WriteConstructorLine(const char* arguments) const;

  KROLoop* _loop = nullptr;
  KROFace* _face = nullptr;
  std::unique_ptr<KROSurLimits> _limits;
  KROSurface* _surface = nullptr;
  std::unique_ptr<KROPCurve*[]> _boundary;
  std::unique_ptr<KROCrvLimits[]> _boundaryLimits;
  std::unique_ptr<int16_t[]> _orientations;
  int _count = 0;
  int _done = 0;
  int _closedU = 0;
  int _closedV = 0;
  int _forcedU = 0;
  int _forcedV = 0;
  int _infinite = 0;
  int _fromPCurves = 0;
  int _orientedInput = 0;
};

#endif
