#ifndef KROhkGEdge_h
#define KROhkGEdge_h
// Graph edges of the rebuild: the boundary graph of one offset surface, in
// its parameter plane. A graph edge is a p-curve rep (the p-curve of one edge
// rep on one surface rep) or a loop rep of several; KROhkPCIter is the stack
// of a walk over composite graph edges. Sides: 1 left, -1 right, 0 both,
// 2 none.
//
// Declared only: every operation raises KROTopOpIntError 14
// "TopOpIntNotImplemented" until the rebuild is built.
#include <cstdint>

#include "KROBrepOpsExport.h"
#include "KROhkAlgoElt.h"

class KROFace;
class KROLoop;
class KROPCurve;
class KROPointOnEdgeCurve;
class KROSurLimits;
class KROSurface;
class KROhkAccuPt;
class KROhkEdgeRep;
class KROhkFaceRep;
class KROhkPCIter;
class KROhkPCurveRep;
class KROhkSkinCell2D;
class KROhkSurfRep;
class KROhkVertexRep;

class KRO_BREPOPS_EXPORT KROhkGEdge : public KROhkAlgoElt {
 public:
  KROhkGEdge(KROhkContext* context, KROhkChainMaster* chain, KROhkSkinCell2D* skinCell);
  KROhkGEdge(const KROhkGEdge&) = delete;
  KROhkGEdge& operator=(const KROhkGEdge&) = delete;
  ~KROhkGEdge() override = default;

  void Dump(KROPLXOutput& output, int level, int flags) const override;
  virtual int16_t IsClosed() const = 0;
  virtual KROhkPCurveRep* GetPCurveRep() = 0;
  virtual int16_t Contains(KROhkGEdge* other, int16_t& relativeOrientation, KROhkGEdge*& first, KROhkGEdge*& last,
                           int16_t& firstOrientation, int16_t& lastOrientation) = 0;
  virtual int16_t IsSameAs(KROhkGEdge* other, int16_t& relativeOrientation) = 0;
  virtual KROhkVertexRep* GetEndVRep(int end, KROhkGEdge*& edge, int16_t& orientation) = 0;
  virtual int32_t GetNbComponents() const = 0;
  virtual KROhkGEdge* GetComponent(int32_t index, int16_t& orientation) = 0;
  virtual int32_t GetNbPCReps() const = 0;
  virtual KROhkPCurveRep* GetPCRep(int32_t index, int16_t& orientation) = 0;
  virtual KROhkPCurveRep* GetLastPCRep(int16_t& orientation) = 0;
  virtual KROhkPCurveRep* NextPCRep(KROhkPCIter& stack, KROhkPCurveRep* previous, int16_t& orientation) = 0;
  virtual void ReplaceFRep(KROhkFaceRep* oldRep, KROhkFaceRep* newRep);

  KROhkFaceRep* GetFRepOnSurf(int side) const;
  void SetFRepOnSurf(int side, KROhkFaceRep* faceRep);
  void SetSurface(KROSurface* surface);
  int GetSideOfFRep(KROhkFaceRep* faceRep, int16_t checkAll, int16_t required = 0) const;
  static KROhkPCurveRep* AsPCurveRep(KROhkGEdge* edge);
};

class KRO_BREPOPS_EXPORT KROhkPCurveRep : public KROhkGEdge {
 public:
  KROhkPCurveRep(KROhkContext* context, KROPointOnEdgeCurve* const* endPoints, KROPCurve* pcurve,
                 int16_t faceSideGuess, int16_t volSideGuess, KROhkAccuPt* const* endAccuPts, KROFace* initFace,
                 int16_t initFaceSide, KROLoop* initLoop);
  ~KROhkPCurveRep() override = default;

  int16_t IsClosed() const override;
  KROhkPCurveRep* GetPCurveRep() override;
  int16_t Contains(KROhkGEdge* other, int16_t& relativeOrientation, KROhkGEdge*& first, KROhkGEdge*& last,
                   int16_t& firstOrientation, int16_t& lastOrientation) override;
  int16_t IsSameAs(KROhkGEdge* other, int16_t& relativeOrientation) override;
  KROhkVertexRep* GetEndVRep(int end, KROhkGEdge*& edge, int16_t& orientation) override;
  int32_t GetNbComponents() const override;
  KROhkGEdge* GetComponent(int32_t index, int16_t& orientation) override;
  int32_t GetNbPCReps() const override;
  KROhkPCurveRep* GetPCRep(int32_t index, int16_t& orientation) override;
  KROhkPCurveRep* GetLastPCRep(int16_t& orientation) override;
  KROhkPCurveRep* NextPCRep(KROhkPCIter& stack, KROhkPCurveRep* previous, int16_t& orientation) override;

  KROFace* GetInitFace(int side) const;
  KROLoop* GetInitLoop(int side) const;
  void SetInitFace(int side, KROFace* face);
  void SetInitLoop(int side, KROLoop* loop);
  int16_t HasInitFace() const;
  void SetEnd(int end, KROPointOnEdgeCurve* point, KROhkAccuPt* accuPt);
  void SetEndAccuPt(int end, KROhkAccuPt* accuPt);
  // The number of accumulation points created.
  int32_t ComputeEndAccuPts(int16_t create);
  const KROSurLimits& GetUVLimits();
  KROhkSurfRep* GetSurfRep() const;
  int16_t ComputeClosureNumber(KROhkSurfRep* surfRep);
  void CompareClosure(KROhkPCurveRep* other, int16_t& result);
  void AttachToERep(KROhkEdgeRep* edgeRep, int16_t orientation);
  void DetachFromERep();
  int16_t GetFaceSideVsERep() const;
  static int16_t IsSameERepAndEnds(KROhkPCurveRep* a, KROhkPCurveRep* b);
  static int16_t AreNotChained(KROhkGEdge* a, int sideA, KROhkGEdge* b, int sideB);
};

class KRO_BREPOPS_EXPORT KROhkPCIter {
 public:
  KROhkPCIter();
  KROhkPCIter(const KROhkPCIter&) = delete;
  KROhkPCIter& operator=(const KROhkPCIter&) = delete;
  ~KROhkPCIter() = default;

  void Push(KROhkGEdge* edge, int16_t orientation);
};

#endif
