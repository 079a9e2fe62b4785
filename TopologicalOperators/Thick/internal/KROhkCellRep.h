#ifndef KROhkCellRep_h
#define KROhkCellRep_h
// The common base of the reps of a thickness run's light result model:
// vertex reps (dimension 0), edge reps (1), face reps (2) and volume reps
// (3). Each rep tells its dimension and status and walks the reps one
// dimension lower that bound it and the reps one dimension higher that it
// bounds, so that subsets, disconnections and dumps treat every kind alike.
//
// A walk keeps its state in a KROhkCellRepIter the caller owns through a
// pointer that starts null: the first Next call makes the state, each call
// answers the next rep, and the call that finds none deletes the state,
// resets the pointer and answers null. A caller that stops early deletes
// the state itself.
#include <cstdint>

#include "KROBrepOpsExport.h"
#include "KROhkAlgoElt.h"

class KRO_BREPOPS_EXPORT KROhkCellRepIter {
 public:
  enum Kind : int16_t { Incident = 0, Bounding = 1 };
  // What a kind of rep keeps between the calls of one walk, deleted with
  // the walk.
  class Walk {
   public:
    virtual ~Walk() = default;
  };

  KROhkCellRepIter(int16_t kind, int16_t dimension) : _kind(kind), _dimension(dimension) {}
  ~KROhkCellRepIter() { delete _walk; }
  KROhkCellRepIter(const KROhkCellRepIter&) = delete;
  KROhkCellRepIter& operator=(const KROhkCellRepIter&) = delete;

  int16_t GetKind() const { return _kind; }
  int16_t GetDimension() const { return _dimension; }
  // A running index, for reps that need no more.
  int32_t GetIndex() const { return _index; }
  void SetIndex(int32_t index) { _index = index; }
  Walk* GetWalk() const { return _walk; }
  // Takes the walk (deleting the former one).
  void SetWalk(Walk* walk) {
    if (walk != _walk) delete _walk;
    _walk = walk;
  }

 private:
  int16_t _kind;
  int16_t _dimension;
  int32_t _index = 0;
  Walk* _walk = nullptr;
};

class KRO_BREPOPS_EXPORT KROhkCellRep : public KROhkAlgoElt {
 public:
  KROhkCellRep(KROhkContext* context, KROhkChainMaster* chain) : KROhkAlgoElt(context, chain) {}
  KROhkCellRep(const KROhkCellRep& other) = default;
  KROhkCellRep& operator=(const KROhkCellRep&) = delete;
  ~KROhkCellRep() override = default;

  // 0 vertex rep, 1 edge rep, 2 face rep, 3 volume rep.
  virtual int16_t GetDimension() const = 0;
  // Edge reps: 0 Final, 1 Initial, 2 Dangling, -1 Dead, -2 Unknown; vertex
  // reps 0 Final, 1 Initial; face and volume reps 0.
  virtual int32_t GetStatus() const = 0;
  virtual int32_t GetNbBoundingCells() const = 0;
  // The next bounding rep, null at the end; `orientation` (when given)
  // gets its orientation relative to this rep (1, -1, 0 when it cannot be
  // told), `flag` (when given) a value of the rep's kind.
  virtual KROhkCellRep* NextBoundingCell(KROhkCellRepIter*& iter, int16_t* orientation = nullptr,
                                         int16_t* flag = nullptr) const = 0;
  virtual int32_t GetNbIncidentCells() const = 0;
  virtual KROhkCellRep* NextIncidentCell(KROhkCellRepIter*& iter, int16_t* orientation = nullptr,
                                         int16_t* flag = nullptr) const = 0;

 protected:
  // The walk's state, made on the first call of a walk.
  KROhkCellRepIter* BeginWalk(KROhkCellRepIter*& iter, int16_t kind) const {
    if (!iter) iter = new KROhkCellRepIter(kind, GetDimension());
    return iter;
  }
  // Ends the walk: the state goes, the pointer is reset; answers null.
  static KROhkCellRep* EndWalk(KROhkCellRepIter*& iter) {
    delete iter;
    iter = nullptr;
    return nullptr;
  }
  static void Put(int16_t* out, int16_t value) {
    if (out) *out = value;
  }
};

#endif
