#ifndef KRODistanceCellBoxCache_h
#define KRODistanceCellBoxCache_h
// The top-level cells of one body (the cells its domains hold directly),
// each with its bounding box and, for faces and volumes, a cache over its
// boundary (the border edges of a face, the faces of a volume's shells),
// both computed on first use. The bodies made for the boundary caches are
// removed from the factory when their record goes.
#include <memory>
#include <vector>

#include "KROMathBox.h"

class KROBody;
class KROCell;

class KRODistanceCellBoxCache;

class KRODistanceCellBoxRecord {
 public:
  KRODistanceCellBoxRecord(KROCell* cell, KROBody* body);
  virtual ~KRODistanceCellBoxRecord();
  KRODistanceCellBoxRecord(const KRODistanceCellBoxRecord&) = delete;
  KRODistanceCellBoxRecord& operator=(const KRODistanceCellBoxRecord&) = delete;

  KROCell* GetCell() const { return _cell; }
  KROBody* GetBody() const { return _body; }
  void GetBox(KROMathBox& box);
  // Null for vertices and edges, and for a face without border.
  KRODistanceCellBoxCache* GetBoundaryCache();

 private:
  KROCell* _cell;
  KROBody* _body;
  KROMathBox _box;
  bool _boxComputed = false;
  bool _boundaryComputed = false;
  std::unique_ptr<KRODistanceCellBoxCache> _boundary;
  KROBody* _boundaryBody = nullptr;  // made for the boundary cache
};

class KRODistanceCellBoxCache {
 public:
  explicit KRODistanceCellBoxCache(KROBody* body);
  virtual ~KRODistanceCellBoxCache();
  KRODistanceCellBoxCache(const KRODistanceCellBoxCache&) = delete;
  KRODistanceCellBoxCache& operator=(const KRODistanceCellBoxCache&) = delete;

  KROBody* GetBody() const { return _body; }
  int GetCount() const { return static_cast<int>(_records.size()); }
  // Record i from 1, null outside 1..count.
  KRODistanceCellBoxRecord* GetItem(int i) const;

 private:
  KROBody* _body;
  std::vector<std::unique_ptr<KRODistanceCellBoxRecord>> _records;
};

// A temporary body holding one cell in a domain of the cell's dimension;
// the cell leaves the domain and the body and domain leave the factory
// when it goes.
class KRODistanceCellBody {
 public:
  explicit KRODistanceCellBody(KROCell* cell);
  ~KRODistanceCellBody();
  KRODistanceCellBody(const KRODistanceCellBody&) = delete;
  KRODistanceCellBody& operator=(const KRODistanceCellBody&) = delete;
  KROBody* Get() const { return _body; }

 private:
  KROCell* _cell;
  KROBody* _body;
  class KRODomain* _domain;
};

#endif
