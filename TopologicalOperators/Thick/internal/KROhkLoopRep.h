#ifndef KROhkLoopRep_h
#define KROhkLoopRep_h
// Loop reps: the composite graph edges the 2D rebuild chains end to end on
// one offset surface to bound a face rep (the first loop of a face rep is
// its outer loop). Each component is a graph edge with an orientation (1
// forwards, -1 backwards); a component may be a loop rep itself, so every
// walk over the p-curve reps of a loop is depth first. Consecutive
// components chain (the end vertex rep of one is the start of the next),
// and a closed loop chains its last component to its first. The loop rep
// owns neither its components nor its face rep.
#include <cstdint>
#include <vector>

#include "KROBrepOpsExport.h"
#include "KROCrvParam.h"
#include "KROhkGEdge.h"

class KROBody;
class KROLoop;
class KROPCurve;
class KROSurParam;

class KRO_BREPOPS_EXPORT KROhkLoopRep : public KROhkGEdge {
 public:
  // An empty loop of the run's "LRep" chain, open or closed not decided,
  // orientation not computed.
  explicit KROhkLoopRep(KROhkContext* context);
  KROhkLoopRep(const KROhkLoopRep&) = delete;
  KROhkLoopRep& operator=(const KROhkLoopRep&) = delete;
  // Clean.
  ~KROhkLoopRep() override;
  static KROhkLoopRep* Cast(KROhkAlgoElt* element);
  void Dump(KROPLXOutput& output, int level, int flags) const override;

  // -1 not decided, 0 open, 1 closed.
  int16_t IsClosed() const override { return _isClosed; }
  KROhkPCurveRep* GetPCurveRep() override { return nullptr; }
  // Whether one of the loop's p-curve reps is contained in `other`. The
  // relative orientation is that of the first contained rep (of the last
  // one examined when the neighbours are asked for: `first` and `last`
  // then get the p-curve reps just before and just after the first
  // contained one, wrapping round a closed loop, with their orientations
  // in the loop).
  int16_t Contains(KROhkGEdge* other, int16_t& relativeOrientation, KROhkGEdge*& first, KROhkGEdge*& last,
                   int16_t& firstOrientation, int16_t& lastOrientation) override;
  // Every p-curve rep of `other` is in the loop, all with one relative
  // orientation (differing ones are an internal error).
  int16_t IsSameAs(KROhkGEdge* other, int16_t& relativeOrientation) override;
  KROhkVertexRep* GetEndVRep(int end, KROhkGEdge*& edge, int16_t& orientation) override;
  int32_t GetNbComponents() const override { return static_cast<int32_t>(_components.size()); }
  // The component at the index (null, orientation 0, outside the loop).
  KROhkGEdge* GetComponent(int32_t index, int16_t& orientation) override;
  int32_t GetNbPCReps() const override;
  KROhkPCurveRep* GetPCRep(int32_t index, int16_t& orientation) override;
  KROhkPCurveRep* GetLastPCRep(int16_t& orientation) override;
  // The depth-first walk: the first call (empty stack, no previous) pushes
  // the loop; the walk ends with the stack empty and null.
  KROhkPCurveRep* NextPCRep(KROhkPCIter& stack, KROhkPCurveRep* previous, int16_t& orientation) override;
  // The owning face rep too, then its own sides and every component's.
  void ReplaceFRep(KROhkFaceRep* oldRep, KROhkFaceRep* newRep) override;

  // Adds the component at the end. `closureRequest` 1 asks a closed loop,
  // -1 an open one, other values leave it to the ends; `orientation` 0
  // leaves the orientation to the ends. Without `allowClosed` a closed
  // loop or a closed component is refused. A failed append leaves the
  // loop as it was.
  void Append(KROhkGEdge* component, int16_t orientation, int16_t closureRequest, int16_t allowClosed);
  // Inserts at the position; the loop's closure and orientation become the
  // flags given.
  void Insert(KROhkGEdge* component, int16_t orientation, int32_t position, int16_t closed, int16_t ccw);
  // The component's index (its orientation out), -1 when absent.
  int32_t Find(const KROhkGEdge* component, int16_t& orientation) const;
  // The component (which must be in the loop) replaced in place by its
  // own components, in the order and orientation it walks them.
  void ReplaceComponent(KROhkGEdge* component);
  void SetCCW(int16_t ccw) { _ccw = ccw; }
  // 1 counter-clockwise, -1 clockwise, 2 undecided, 0 for an open loop or
  // one without surface; computed when not known.
  int16_t GetCCW();
  // The orientation as known, 0 when not computed.
  int16_t GetKnownCCW() const { return _ccw; }
  KROhkFaceRep* GetOwningFRep() const { return _owningFRep; }
  void SetOwningFRep(KROhkFaceRep* faceRep) { _owningFRep = faceRep; }
  // Every orientation negated, and a known orientation with them.
  void Reverse();
  // The initial faces of the p-curve reps on the sides where the face rep
  // lies, added to it.
  void CollectInitialFaces(KROhkFaceRep* faceRep);
  // The p-curves of the loop in walking order with their parameters in
  // walking direction, and the surface rep of the first when asked.
  void GetPCurves(std::vector<KROPCurve*>& pcurves, std::vector<KROCrvParam>& starts,
                  std::vector<KROCrvParam>& ends, KROhkSurfRep** surfRep = nullptr);
  // A UV point against the loop: -2 for a loop not closed, -1 outside, 0
  // on it (its p-curve rep and parameter there when asked), 1 inside a
  // counter-clockwise loop, 2 inside a clockwise one.
  int16_t Position(const KROSurParam& uv, KROhkPCurveRep** pcRep = nullptr, KROCrvParam* param = nullptr);
  // The start of the first component in its orientation; null for an open
  // loop.
  KROhkVertexRep* GetStartVRep();
  // Turns a closed loop so that the component whose first p-curve rep is
  // the first or last p-curve rep of `start` comes first.
  void SetClosure(KROhkGEdge* start);
  // Leaves the owning face rep (which forgets all its loops) and empties
  // the loop.
  void Clean();
  KROLoop* GetLoop() const { return _loop; }
  // The loop in the face of the owning face rep, made once (the same loop
  // afterwards): a loop of the result body with the given orientation (1
  // outer, -1 another), holding the edges of its p-curve reps' edge reps
  // in walking order, each on the side the walk runs it (1 along the edge
  // rep, -1 against it, 2 neither) with the p-curve, then completed. An
  // owning face rep without a face is an internal error.
  KROLoop* Instanciate(KROBody* resultBody, int16_t orientation);

 private:
  int16_t _isClosed = -1;
  std::vector<int16_t> _ori;
  std::vector<KROhkGEdge*> _components;
  int16_t _ccw = 0;
  KROhkFaceRep* _owningFRep = nullptr;
  KROLoop* _loop = nullptr;
};

#endif
