#ifndef KROhkSubset_h
#define KROhkSubset_h
// Subsets of cell reps of one dimension, elements of the run's "Subset"
// chain: the edge reps laid on one surface rep that the 2D rebuild turns
// into faces, the face reps the skin rebuild groups into shells. A subset
// holds its cells in insertion order without duplicates (membership is a
// linear search), and answers the cells that bound it, its topological
// boundary (cached), its topological closing and its connected manifold
// components (cached until a change). Four kinds fix the dimension:
// vertex reps (0D), edge reps (1D), the edge reps laid on one surface rep
// (1D on a surface rep) and face reps (2D).
//
// A subset owns its arrays only: the cells, the cached boundary and the
// component subsets are elements of their chains. What the walks keep per
// bounding cell (the cells it bounds) lives in a table of the walk; the
// bounding cell's mark slot holds its index there.
#include <cstdint>
#include <vector>

#include "KROBrepOpsExport.h"
#include "KROhkAlgoElt.h"

class KROhkCellRep;
class KROhkSurfRep;
class KROhkVertexRep;

// A filter of cells: non-zero to accept the cell (the data is the
// caller's).
typedef bool (*KROhkSubsetFilter)(KROhkAlgoElt* cell, void* data);

class KRO_BREPOPS_EXPORT KROhkSubset : public KROhkAlgoElt {
 public:
  // What GetAllBoundingCells records: for each bounding cell met (its mark
  // slot holding the index plus one), the positions in the subset of the
  // cells it bounds (a cell bounded twice, as by a seam, listed twice).
  typedef std::vector<std::vector<int32_t>> Incidences;

  KROhkSubset(KROhkContext* context, int16_t dimension);
  KROhkSubset(const KROhkSubset&) = delete;
  KROhkSubset& operator=(const KROhkSubset&) = delete;
  ~KROhkSubset() override;
  static KROhkSubset* Cast(KROhkAlgoElt* element);
  void Dump(KROPLXOutput& output, int level, int flags) const override;

  // Appends every cell of the cell chain, newest first, of status 0 that
  // the filter accepts (all without filter).
  virtual void Initialize(KROhkSubsetFilter filter, void* data);
  // Of the subset's dimension and status 0.
  virtual int16_t IsCandidate(KROhkCellRep* cell) const;
  virtual KROhkChainMaster* GetCellChain() const = 0;
  virtual KROhkChainMaster* GetBoundingCellChain() const = 0;
  // A new empty subset of the dimension (of the same kind where the kind
  // allows).
  virtual KROhkSubset* CreateSubset(KROhkContext* context, int16_t dimension) const;
  // Forgets the components.
  virtual void ClearCaches();

  int16_t GetDim() const { return _dim; }
  int32_t GetNbCellReps() const { return static_cast<int32_t>(_cells.size()); }
  // Outside 0..count-1 an internal error.
  KROhkCellRep* GetCellRep(int32_t index) const;
  int16_t Contains(const KROhkCellRep* cell) const;
  // 1 when added (absent before); a change forgets the caches.
  int16_t AddCellRep(KROhkCellRep* cell);
  // 1 when every cell of the other was added.
  int16_t AddCellReps(const KROhkSubset* other);
  int16_t RemoveCellRep(KROhkCellRep* cell);
  int16_t IsSameAs(const KROhkSubset* other) const;
  // A new subset of the cells bounding the subset's cells; with a mark
  // slot (not 0) of the bounding chain and a table, each bounding cell's
  // incident cells of the subset are recorded.
  KROhkSubset* GetAllBoundingCells(int mark, Incidences* incidences);
  // The bounding cells bounding exactly one cell of the subset (cached,
  // owned by the subset).
  KROhkSubset* GetSubsetBoundingCells();
  // Topological closing: while a boundary cell has exactly one incident
  // candidate (filter, IsCandidate, not in the subset), that candidate
  // joins. 1 when something joined.
  int16_t AddClosingCells(KROhkSubsetFilter filter, void* data);
  // The connected manifold components (the subset itself when it is one),
  // copied out; their number. A bounding cell of three or more cells of
  // one component is refused.
  int32_t GetCxManifold(std::vector<KROhkSubset*>& components);
  // "{", each cell as "name#number ", "}".
  void DumpCellReps(KROPLXOutput& output) const;

 protected:
  void Changed();

 private:
  int16_t _dim;
  KROhkSubset* _subsetBoundingCells = nullptr;
  std::vector<KROhkSubset*> _components;
  std::vector<KROhkCellRep*> _cells;
};

class KRO_BREPOPS_EXPORT KROhkSubset0D : public KROhkSubset {
 public:
  explicit KROhkSubset0D(KROhkContext* context) : KROhkSubset(context, 0) {}
  KROhkChainMaster* GetCellChain() const override;
  // Vertex reps are bounded by nothing: an internal error.
  KROhkChainMaster* GetBoundingCellChain() const override;
};

class KRO_BREPOPS_EXPORT KROhkSubset1D : public KROhkSubset {
 public:
  KROhkSubset1D(KROhkContext* context, KROhkChainMaster* cellChain) : KROhkSubset(context, 1), _cellChain(cellChain) {}
  KROhkChainMaster* GetCellChain() const override { return _cellChain; }
  KROhkChainMaster* GetBoundingCellChain() const override;
  KROhkSubset* CreateSubset(KROhkContext* context, int16_t dimension) const override;

 private:
  KROhkChainMaster* _cellChain;
};

class KRO_BREPOPS_EXPORT KROhkSubset1DOnSRep : public KROhkSubset1D {
 public:
  KROhkSubset1DOnSRep(KROhkContext* context, KROhkSurfRep* surfRep);
  void Dump(KROPLXOutput& output, int level, int flags) const override;
  // Over the edge reps laid on the surface rep, in its order.
  void Initialize(KROhkSubsetFilter filter, void* data) override;
  // And laid on the surface rep.
  int16_t IsCandidate(KROhkCellRep* cell) const override;
  KROhkSubset* CreateSubset(KROhkContext* context, int16_t dimension) const override;
  KROhkSurfRep* GetSharedSRep() const { return _sharedSRep; }

 private:
  KROhkSurfRep* _sharedSRep;
};

class KRO_BREPOPS_EXPORT KROhkSubset2D : public KROhkSubset {
 public:
  explicit KROhkSubset2D(KROhkContext* context) : KROhkSubset(context, 2) {}
  KROhkChainMaster* GetCellChain() const override;
  KROhkChainMaster* GetBoundingCellChain() const override;
  // Forgets the common ancestor only (its users decompose a complete
  // subset).
  void ClearCaches() override;
  // The vertex rep every face rep descends from, null when one has none or
  // two differ; cached.
  KROhkVertexRep* GetCommonAncestorVRep();

 private:
  bool _ancestorKnown = false;
  KROhkVertexRep* _ancestor = nullptr;
};

#endif
