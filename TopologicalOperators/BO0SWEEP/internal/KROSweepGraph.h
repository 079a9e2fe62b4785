#ifndef KROSweepGraph_h
#define KROSweepGraph_h
// The adjacency graph of the pieces a relimitation cuts the swept body and
// its tools into: an element per piece, a transition per contact between
// two pieces through cells they share. Path tags drive flood fills stopped
// at chosen items. Bodies are named, never owned.
#include <memory>
#include <vector>

#include "KROBrepOpsExport.h"
#include "KROListPtr.h"

class KROBody;
class KROCell;
KRO_DECLARE_LISTPTR(KROCell);

namespace kro_brepops {

class SGraphElem;
class SGraphTrans;

// The cells held by both bodies (the same objects), appended to cells.
KRO_BREPOPS_EXPORT void GetCommonCell(KROBody* body1, KROBody* body2, KROListPtrKROCell& cells);

class KRO_BREPOPS_EXPORT SGraphItem {
 public:
  enum { Element = 1, Transition = 2 };
  SGraphItem() = default;
  SGraphItem(int type, KROBody* current, KROBody* origin) : _type(type), _origin(origin), _current(current) {}
  virtual ~SGraphItem();
  SGraphItem(const SGraphItem&) = delete;
  SGraphItem& operator=(const SGraphItem&) = delete;
  virtual int GetType() const { return _type; }
  // Element: the body the piece was cut from; transition: the body whose
  // boundary separates its two pieces.
  virtual KROBody* GetOrigin() const { return _origin; }
  // Element: the piece; transition: null.
  virtual KROBody* GetCurrent() const { return _current; }
  // A tag t <= 0 is set as it is (0 then blocks propagation); a positive
  // tag is set only on an item whose tag is negative, and t + 1 goes on to
  // its neighbours still at -1.
  virtual void SetPathTag(int tag) = 0;
  int GetPathTag() const { return _pathTag; }

 protected:
  // Whether a positive tag enters this item (and so propagates).
  bool Enter(int tag);

 private:
  int _type = 0;
  KROBody* _origin = nullptr;
  KROBody* _current = nullptr;
  int _pathTag = -1;
};

class KRO_BREPOPS_EXPORT SGraphElem : public SGraphItem {
 public:
  SGraphElem(KROBody* piece, KROBody* origin) : SGraphItem(Element, piece, origin) {}
  ~SGraphElem() override;
  void SetPathTag(int tag) override;
  void AddAdjacent(SGraphTrans* transition) { _adjacent.push_back(transition); }
  int GetNbAdjacent() const { return static_cast<int>(_adjacent.size()); }
  SGraphTrans* GetAdjacent(int index) const { return _adjacent[static_cast<size_t>(index - 1)]; }
  void Dump() const;

 private:
  std::vector<SGraphTrans*> _adjacent;
};

class KRO_BREPOPS_EXPORT SGraphTrans : public SGraphItem {
 public:
  SGraphTrans(KROBody* current, KROBody* origin, SGraphElem* first, SGraphElem* second)
      : SGraphItem(Transition, current, origin), _first(first), _second(second) {}
  ~SGraphTrans() override;
  void SetPathTag(int tag) override;
  SGraphElem* GetAdjacent1() const { return _first; }
  SGraphElem* GetAdjacent2() const { return _second; }
  // Appends the cells the two pieces share.
  void GetTransCell(KROListPtrKROCell& cells) const;
  void Dump() const;

 private:
  SGraphElem* _first;
  SGraphElem* _second;
};

class KRO_BREPOPS_EXPORT SGraph {
 public:
  SGraph(int elementCapacity, int transitionCapacity);
  ~SGraph();
  SGraph(const SGraph&) = delete;
  SGraph& operator=(const SGraph&) = delete;
  // The graph owns what is added.
  void AddElem(SGraphElem* element) { _elements.emplace_back(element); }
  void AddTrans(SGraphTrans* transition) { _transitions.emplace_back(transition); }
  int GetNbElem() const { return static_cast<int>(_elements.size()); }
  SGraphElem* GetElem(int index) const { return _elements[static_cast<size_t>(index - 1)].get(); }
  int GetNbTrans() const { return static_cast<int>(_transitions.size()); }
  SGraphTrans* GetTrans(int index) const { return _transitions[static_cast<size_t>(index - 1)].get(); }
  // The first element whose piece is the body, or null.
  SGraphElem* GetElem(const KROBody* piece) const;
  void ResetPathTags();
  void Dump() const;

 private:
  std::vector<std::unique_ptr<SGraphElem>> _elements;
  std::vector<std::unique_ptr<SGraphTrans>> _transitions;
};

// The neighbours of an element through its transitions, in the order they
// were added.
class KRO_BREPOPS_EXPORT SGraphIter {
 public:
  explicit SGraphIter(SGraphElem* element) : _element(element) {}
  // The element at the other end of the next transition, written to
  // transition; null (and a null transition) at the end.
  SGraphElem* Next(SGraphTrans*& transition);

 private:
  SGraphElem* _element;
  int _last = 0;
};

}  // namespace kro_brepops

typedef KROListPtr<kro_brepops::SGraphElem> KROListPtrSGraphElem;
typedef KROListPtr<kro_brepops::SGraphTrans> KROListPtrSGraphTrans;

#endif
