// Migration of a set of elements of one older model.
#include "KROM2PyxTransfer.h"

#include <algorithm>

#include "KROLegacyRoutines.h"
#include "KROM2PyxZimCommon.h"
#include "NOVRAModel.h"

namespace {

// Collects element numbers in a chained hash table, then migrates them one workspace at a time,
// with a separate engine for each. Add fills the table and ignores repeats, Run groups the entries
// by workspace and stores the resulting bodies back in them, and GetBody reads those. The engines
// outlive Run, because the later queries for cells and failures are answered by them.
const int kInlineDimension = 24;

// The model's current workspace, made current again when the guard ends.
class KeepWorkspace {
 public:
  KeepWorkspace(NOVRAModel* model, int workspace) : _model(model), _workspace(workspace) {}
  // Also runs when a transfer throws, so the caller gets its workspace back either way.
  ~KeepWorkspace() {
    if (_model && _model->GetCurrentWorkspace() != _workspace)
      if (NOVRAEntity* e = _model->EntityFromJele(_workspace)) _model->ChangeWsp(e);
  }
  KeepWorkspace(const KeepWorkspace&) = delete;
  KeepWorkspace& operator=(const KeepWorkspace&) = delete;

 private:
  NOVRAModel* _model;
  int _workspace;
};

}  // namespace

// Raises n until none of the listed primes below it divides it, starting again from 2 after each
// step: 24 passes 25, 26, 27 and 28 and gives 29. The result need not be prime, as 2021 = 43 * 47
// is accepted.
long KROM2PyxTransfer::UpToNiceModulo(int n) {
  static const int primes[] = {2, 3, 5, 7, 11, 13, 17, 19};
  long m = n;
  for (bool divided = true; divided;) {
    divided = false;
    for (int p : primes)
      if (p < m && m % p == 0) {
        divided = true;
        ++m;
        break;
      }
  }
  return m;
}

KROM2PyxTransfer::KROM2PyxTransfer(NOVRAModel* model, KROGeoFactory* factory, int sizeHint)
    : _model(model), _factory(factory) {
  // A hint up to 23 gives 24 buckets, and 24 gives 29. The table is thus never empty, which the
  // modulo in Find and Insert relies on.
  const long dimension = sizeHint <= kInlineDimension - 1 ? kInlineDimension : UpToNiceModulo(sizeHint);
  _heads.assign(static_cast<size_t>(dimension), -1);
  _entries.reserve(static_cast<size_t>(dimension));
}

KROM2PyxTransfer::~KROM2PyxTransfer() = default;

int KROM2PyxTransfer::Find(int element) const {
  // The second modulo keeps the bucket non-negative for a negative element: with 24 buckets, -5
  // gives 19.
  const long bucket = ((element % static_cast<long>(_heads.size())) + static_cast<long>(_heads.size())) %
                      static_cast<long>(_heads.size());
  for (int i = _heads[static_cast<size_t>(bucket)]; i >= 0; i = _entries[static_cast<size_t>(i)].next)
    if (_entries[static_cast<size_t>(i)].element == element) return i;
  return -1;
}

// Does not look for duplicates; Add does so beforehand.
void KROM2PyxTransfer::Insert(int element, KROBody* body) {
  const long n = static_cast<long>(_heads.size());
  const size_t bucket = static_cast<size_t>(((element % n) + n) % n);
  const int index = static_cast<int>(_entries.size());
  // Appended before the chain is walked, since growing the vector would invalidate a link pointer
  // into it.
  _entries.push_back({element, body, -1});
  // Linked at the end of the bucket's chain.
  int* link = &_heads[bucket];
  while (*link >= 0) link = &_entries[static_cast<size_t>(*link)].next;
  *link = index;
}

void KROM2PyxTransfer::ReAllocate() {
  std::vector<Entry> old;
  old.swap(_entries);
  // Buckets depend on the table size, so every entry is linked anew, in its old order and with its
  // body; 24 buckets become 53.
  _heads.assign(static_cast<size_t>(UpToNiceModulo(2 * static_cast<int>(_heads.size()))), -1);
  _entries.reserve(_heads.size());
  for (const Entry& e : old) Insert(e.element, e.body);
}

void KROM2PyxTransfer::Add(int element) {
  if (Find(element) >= 0) return;
  if (_entries.size() >= _heads.size()) ReAllocate();
  Insert(element, nullptr);
}

// Null means either an unknown element or one with no body so far.
KROBody* KROM2PyxTransfer::GetBody(int element) const {
  const int i = Find(element);
  return i < 0 ? nullptr : _entries[static_cast<size_t>(i)].body;
}

void KROM2PyxTransfer::Run() {
  int32_t error = 0;
  double t1 = 0, t2 = 0, t3 = 0, t4 = 0, t5 = 0;
  KRO_ZIM_CHECK(girtol(_model, t1, t2, t3, t4, t5, error), error, "girtol");
  int32_t current = 0;
  KRO_ZIM_CHECK(gircur(_model, current, error), error, "gircur");
  KRO_ZIM_CHECK(giuchg(_model, error), error, "giuchg");
  std::vector<int> workspaceOf;
  std::vector<int> workspaces;
  for (const Entry& e : _entries) {
    int32_t w = 0;
    // A failure here raises before any engine is made or workspace switched.
    KRO_ZIM_CHECK(recwsp(e.element, w), 0, "recwsp");
    workspaceOf.push_back(w);
    if (std::find(workspaces.begin(), workspaces.end(), w) == workspaces.end()) workspaces.push_back(w);
  }
  KeepWorkspace keep(_model, current);
  for (int w : workspaces) {
    std::vector<int> elements;
    for (size_t i = 0; i < _entries.size(); ++i)
      if (workspaces.size() == 1 || workspaceOf[i] == w) elements.push_back(_entries[i].element);
    if (w != _model->GetCurrentWorkspace())
      if (NOVRAEntity* e = _model->EntityFromJele(w)) _model->ChangeWsp(e);
    _engines.emplace_back(new KROM2PyxEngineZim(_model, _factory, t2));
    // Kept parallel to _engines: GetResult picks the engine by the index of its workspace.
    _workspaces.push_back(w);
    KROListPtrKROBody bodies;
    _engines.back()->Transfer(elements, bodies);
    // The body list counts from 1 and the elements from 0; elements beyond a shorter list keep
    // their former body.
    for (size_t i = 0; i < elements.size() && static_cast<int>(i) < bodies.Size(); ++i) {
      const int at = Find(elements[i]);
      if (at >= 0) _entries[static_cast<size_t>(at)].body = bodies[static_cast<int>(i) + 1];
    }
  }
}

int KROM2PyxTransfer::GetUnsuccessfullJeles(std::vector<int>& elements, KROListPtrKROGeometry& geometries) {
  int count = 0;
  for (auto& engine : _engines) count += engine->GetUnsuccessfullJeles(elements, geometries);
  return count;
}

void KROM2PyxTransfer::GetResult(int element, KROListPtrKROCell& cells) {
  int32_t error = 0, w = 0;
  giuchg(_model, error);
  // An element whose workspace cannot be read leaves the cells as they were.
  if (recwsp(element, w) != 0) return;
  for (size_t i = 0; i < _workspaces.size(); ++i)
    if (_workspaces[i] == w) return _engines[i]->GetResult(element, cells);
}

void KROM2PyxTransfer::LeastTransferDone() {
  for (auto& engine : _engines) engine->LeastTransferDone();
}
