#ifndef KROhkGEdge_h
#define KROhkGEdge_h
// Graph edges of the rebuild: the boundary graph of one offset surface, in
// its parameter plane. A graph edge is a p-curve rep (the p-curve of one edge
// rep on one surface rep) or a loop rep of several; KROhkPCIter is the stack
// of a walk over composite graph edges. Sides: 1 left, -1 right, 0 both,
// 2 none.
//
// Built: the graph edge's face reps and surface, and the p-curve rep as an
// elementary graph edge with its ends, initial faces and loops, guesses,
// closure and the accumulation points at its ends, and the stack of the
// depth-first walk over composite graph edges (the loop reps are in
// KROhkLoopRep.h).
#include <cstdint>
#include <memory>

#include "KROBrepOpsExport.h"
#include "KROCrvParam.h"
#include "KROSurLimits.h"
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
class KROhkLoopRep;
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
  // Unless the loop reps go as a whole, the face reps on its sides forget
  // their loops.
  ~KROhkGEdge() override;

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

  // Side 1 the left, -1 the right, 0 the only one (two different ones
  // are an internal error).
  KROhkFaceRep* GetFRepOnSurf(int side) const;
  // Side 1, -1, or 0 for both; another side is an internal error.
  void SetFRepOnSurf(int side, KROhkFaceRep* faceRep);
  void SetSurface(KROSurface* surface) { _surface = surface; }
  KROSurface* GetSurface() const { return _surface; }
  KROhkSkinCell2D* GetSkinCell() const { return _skinCell; }
  void SetSkinCell(KROhkSkinCell2D* skinCell) { _skinCell = skinCell; }
  // 1 left, -1 right, 0 both, 2 neither (an internal error when required).
  int GetSideOfFRep(KROhkFaceRep* faceRep, int16_t checkAll, int16_t required = 0) const;
  static KROhkPCurveRep* AsPCurveRep(KROhkGEdge* edge);
  static KROhkLoopRep* AsLoopRep(KROhkGEdge* edge);

 private:
  KROhkSkinCell2D* _skinCell;
  KROSurface* _surface = nullptr;
  KROhkFaceRep* _fRepRight = nullptr;
  KROhkFaceRep* _fRepLeft = nullptr;
};

class KRO_BREPOPS_EXPORT KROhkPCurveRep : public KROhkGEdge {
 public:
  // A detached rep of the "PCRep" chain on the p-curve (required) and its
  // surface, with the end points (the p-curve's ends without), the
  // accumulation points at the ends when given, the initial face and loop
  // on the side; a closure number below 0 is computed at once. The
  // p-curve is locked for the run.
  KROhkPCurveRep(KROhkContext* context, KROPointOnEdgeCurve* const* endPoints, KROPCurve* pcurve,
                 int16_t faceSideGuess, int16_t volSideGuess, KROhkAccuPt* const* endAccuPts, KROFace* initFace,
                 int16_t initFaceSide, KROLoop* initLoop, int16_t closureNumber = -1, int16_t closureIso = 0,
                 int16_t closurePos = 0);
  // A new detached rep of the chain (no edge rep, orientation 0, no next)
  // with the other's initial faces and loops, guesses, p-curve, surface,
  // UV limits, closure data, end parameters and end accumulation points
  // (which list the copy too).
  KROhkPCurveRep(const KROhkPCurveRep& other);
  KROhkPCurveRep& operator=(const KROhkPCurveRep&) = delete;
  // Leaves its end accumulation points (unless they go as a whole) and its
  // edge rep.
  ~KROhkPCurveRep() override;
  static KROhkPCurveRep* Cast(KROhkAlgoElt* element);
  void Dump(KROPLXOutput& output, int level, int flags) const override;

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
  // How dumps print a side: L (1), R (-1), F (0), U (2), X otherwise.
  static char SideLetter(int16_t side);
  static int16_t AreNotChained(KROhkGEdge* a, int sideA, KROhkGEdge* b, int sideB);

  KROPCurve* GetPCurve() const { return _pcurve; }
  KROhkEdgeRep* GetOwningERep() const { return _owningERep; }
  int16_t GetOriVsERep() const { return _oriVsERep; }
  KROhkPCurveRep* GetNextInERep() const { return _nextInERep; }
  void SetNextInERep(KROhkPCurveRep* next) { _nextInERep = next; }
  const KROCrvParam& GetEndCrvParm(int end) const { return _endCrvParm[end & 1]; }
  KROhkAccuPt* GetEndAccuPt(int end) const { return _endAccuPt[end & 1]; }
  int16_t GetFaceSideGuess() const { return _faceSideGuess; }
  void SetFaceSideGuess(int16_t side) { _faceSideGuess = side; }
  int16_t GetVolSideGuess() const { return _volSideGuess; }
  void SetVolSideGuess(int16_t side) { _volSideGuess = side; }
  int16_t GetClosureNumber() const { return _closureNumber; }
  // Forgets the end accumulation point (its point goes).
  void ForgetEndAccuPt(const KROhkAccuPt* accuPt);

 private:
  friend class KROhkEdgeRep;
  KROhkEdgeRep* _owningERep = nullptr;
  int16_t _oriVsERep = 0;
  KROhkPCurveRep* _nextInERep = nullptr;
  KROFace* _leftInitFace = nullptr;
  KROFace* _rightInitFace = nullptr;
  KROLoop* _leftInitLoop = nullptr;
  KROLoop* _rightInitLoop = nullptr;
  int16_t _faceSideGuess = 2;
  int16_t _volSideGuess = 2;
  KROPCurve* _pcurve = nullptr;
  KROCrvParam _endCrvParm[2];
  KROhkAccuPt* _endAccuPt[2] = {nullptr, nullptr};
  bool _uvValid = false;
  KROSurLimits _uvLimits;
  int16_t _closureNumber = -1;
  int16_t _closureIso = 0;
  int16_t _closurePos = 0;
};

// The stack of a depth-first walk over a composite graph edge: each entry
// a graph edge, its orientation in the walk and the index of the component
// being visited (-1 before the first). Five entries live in the object;
// beyond, the stack grows on the heap five entries at a time.
class KRO_BREPOPS_EXPORT KROhkPCIter {
 public:
  KROhkPCIter() = default;
  KROhkPCIter(const KROhkPCIter&) = delete;
  KROhkPCIter& operator=(const KROhkPCIter&) = delete;
  ~KROhkPCIter() = default;

  // Pushed with component index -1; a null edge is an internal error.
  void Push(KROhkGEdge* edge, int16_t orientation);
  // The top's graph edge and orientation, removed; null (orientation 0)
  // when empty.
  KROhkGEdge* Pop(int16_t& orientation);
  int32_t GetSize() const { return _size; }
  int32_t GetCapacity() const { return _heap ? _capacity : kInline; }
  // The next p-curve rep of the walk with its orientation (the product of
  // the orientations down to it): the top's next component, a composite
  // one pushed and walked in turn, an exhausted top popped. Null, with
  // orientation 0, when the stack is empty.
  KROhkPCurveRep* Next(int16_t& orientation);
  // "<", each entry as "tag(orientation)#index" separated by " - ", ">";
  // an empty stack says so.
  void Dump(KROPLXOutput& output) const;

 private:
  struct Entry {
    KROhkGEdge* edge;
    int16_t orientation;
    int32_t index;
  };
  static constexpr int32_t kInline = 5;
  Entry* Entries() { return _heap ? _heap.get() : _inline; }
  const Entry* Entries() const { return _heap ? _heap.get() : _inline; }

  Entry _inline[kInline] = {};
  std::unique_ptr<Entry[]> _heap;
  int32_t _capacity = kInline;
  int32_t _size = 0;
};

#endif
