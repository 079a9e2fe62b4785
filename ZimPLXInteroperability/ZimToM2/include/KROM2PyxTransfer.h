#ifndef KROM2PyxTransfer_h
#define KROM2PyxTransfer_h
// The migration of a set of elements of one older model in one run: the
// elements are grouped by workspace, each group migrated with an engine of
// its own while its workspace is the model's current one, and the body made
// for each element kept.
#include <memory>
#include <vector>

#include "KROListPtr.h"
#include "KROM2PyxEngineZim.h"
#include "KROMigrationInputExport.h"

class KROBody;
class KROCell;
class KROGeoFactory;
class KROGeometry;
class NOVRAModel;

class KRO_MIGRATIONINPUT_EXPORT KROM2PyxTransfer {
 public:
  // A table of 24 entries for a size hint up to 23, else of
  // UpToNiceModulo(sizeHint); it grows as elements are added.
  KROM2PyxTransfer(NOVRAModel* model, KROGeoFactory* factory, int sizeHint = 0);
  // Deletes the engines it made (the bodies stay in the factory).
  ~KROM2PyxTransfer();
  KROM2PyxTransfer(const KROM2PyxTransfer&) = delete;
  KROM2PyxTransfer& operator=(const KROM2PyxTransfer&) = delete;

  // Stores the element once.
  void Add(int element);
  // Migrates every stored element, workspace by workspace (in the order the
  // elements first name them), with one new engine each; the model's
  // current workspace is made current again at the end, also when an error
  // leaves. The bodies made so far stay recorded.
  void Run();
  // The body of the element; null when it is not stored, not migrated or
  // gave none.
  KROBody* GetBody(int element) const;
  int Size() const { return static_cast<int>(_entries.size()); }
  // Every engine's failures, in engine order; answers their count.
  int GetUnsuccessfullJeles(std::vector<int>& elements, KROListPtrKROGeometry& geometries);
  // The cells made from the element, from the engine of its workspace.
  void GetResult(int element, KROListPtrKROCell& cells);
  void LeastTransferDone();
  int GetNbEngines() const { return static_cast<int>(_engines.size()); }
  // Number of buckets (and of entries before the table grows).
  int GetDimension() const { return static_cast<int>(_heads.size()); }
  // The smallest m >= n that no prime up to 19 smaller than m divides.
  static long UpToNiceModulo(int n);

 private:
  struct Entry {
    int element;
    KROBody* body;
    int next;  // index of the next entry of the bucket, -1 at the end
  };
  int Find(int element) const;  // entry index, -1 when not stored
  void Insert(int element, KROBody* body);
  void ReAllocate();

  std::vector<int> _heads;  // first entry of each bucket, -1 when empty
  std::vector<Entry> _entries;
  std::vector<std::unique_ptr<KROM2PyxEngineZim>> _engines;
  std::vector<int> _workspaces;
  NOVRAModel* _model;
  KROGeoFactory* _factory;
};

#endif
