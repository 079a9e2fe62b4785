// The optimizer's workbench: the voxel-map cache of representation files and
// the neighbour query.
#include "KROQTOWorkbench.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>
#include <memory>
#include <string>

#include "KROIComputationProgressFeedBack.h"
#include "KROPrdInterfaces.h"
#include "KROPrdProduct.h"
#include "KROQTOUtilities.h"
#include "KROSiIn3DMap.h"
#include "KROSpatialMapErrors.h"
#include "KROStorageName.h"

namespace {

struct Element {
  explicit Element(const std::string& name, float size) : storageName(name), voxelSize(size) {}
  std::string storageName;
  float voxelSize;
  bool built = false;
  std::unique_ptr<KROSiIn3DMap> map;
  // The map, built on first demand (a null one is kept too).
  const KROSiIn3DMap* Get3dmap(KROIComputationProgressFeedBack* progress) {
    if (!built) {
      map.reset(Compute3DmapFromDoc(storageName.c_str(), voxelSize));
      built = true;
    }
    if (progress) progress->StepForward(1);
    return map.get();
  }
};

struct Cache {
  std::map<std::string, std::unique_ptr<Element>> elements;
  float currentSize = 0.0f;
};

Cache& TheCache() {
  static Cache cache;
  return cache;
}

// A product shown from its current representation has none.
struct MissingRepresentation {};

enum Status { kNone = -1, kCandidate = 0, kChosen = 1, kNearSphere = 2, kNearBox = 3, kClash = 4 };

// The position of a product in the root's frame, or null for the identity.
const double* Placement(const KROPrdProduct* product, double coefficients[12]) {
  product->GetAbsolutePosition().GetCoef(coefficients);
  static const double identity[12] = {1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0};
  return std::memcmp(coefficients, identity, sizeof identity) == 0 ? nullptr : coefficients;
}

}  // namespace

void KROQTOMapCache::SetCurrentVoxSize(float size) {
  Cache& c = TheCache();
  if (!(size > 0.0f) || size == c.currentSize) return;
  c.currentSize = size;
  Clean();
}

void KROQTOMapCache::Clean() { TheCache().elements.clear(); }

int KROQTOMapCache::GetElementCount() { return static_cast<int>(TheCache().elements.size()); }

int KROQTOMapCache::GetBuiltCount() {
  int n = 0;
  for (const auto& e : TheCache().elements) n += e.second->built ? 1 : 0;
  return n;
}

long long KROQTOMapCache::SizeInByte() {
  long long n = 0;
  for (const auto& e : TheCache().elements)
    if (e.second->map) n += static_cast<long long>(e.second->map->ExportData(0, nullptr));
  return n;
}

KROQTOWorkbench::KROQTOWorkbench(KROIComputationProgressFeedBack* progress) : _progress(progress) {
  if (_progress) _progress->AddRef();
}

KROQTOWorkbench::~KROQTOWorkbench() {
  if (_progress) _progress->Release();
}

void KROQTOWorkbench::ResetInputs() {
  _lastVoxelSize = -1.0;
  _lastClearance = 0.0;
  _lastMode = -1;
  _lastChosen.clear();
}

void KROQTOWorkbench::SetListProducts(const std::vector<KROPrdProduct*>& products) {
  _chosen = products;
  HoldProducts();
}

void KROQTOWorkbench::HoldProducts() {
  std::vector<KROBaseUnknown_var> held;
  for (const std::vector<KROPrdProduct*>* list : {&_lastChosen, &_chosen, &_found})
    for (KROPrdProduct* p : *list) held.emplace_back(p);
  _held.swap(held);  // the former references go only after the new ones are taken
}

HRESULT KROQTOWorkbench::QueryNeighbours(KROPrdProduct* root, double voxelSize, double clearance,
                                         const std::vector<KROPrdProduct*>& chosen, int mode, int& count,
                                         bool fromScript) {
  count = 0;
  if (!root || !std::isfinite(voxelSize) || voxelSize <= 0 || !std::isfinite(clearance)) return E_INVALIDARG;
  _chosen.clear();
  for (KROPrdProduct* p : chosen)
    if (p) _chosen.push_back(p);
  KROQTOMapCache::SetCurrentVoxSize(static_cast<float>(voxelSize));

  const bool changed = voxelSize != _lastVoxelSize || clearance != _lastClearance || mode != _lastMode ||
                       _chosen != _lastChosen;
  _lastVoxelSize = voxelSize;
  _lastClearance = clearance;
  _lastMode = mode;
  _lastChosen = _chosen;

  HRESULT result = S_OK;
  if (changed) {
    _found.clear();
    const std::vector<KROPrdProduct*> all = root->ListDescendants(false);
    const size_t n = all.size();
    if (_progress) {
      _progress->SetProgressFeedBack(1);
      _progress->SetRange(0, static_cast<int>(n * _chosen.size()));
    }
    std::vector<int> status(n, kNone);
    std::vector<Element*> element(n, nullptr);
    // Products shown from their current representation (no representation
    // document) are mapped for each query and not cached.
    std::vector<bool> current(n, false);
    Cache& cache = TheCache();
    for (size_t i = 0; i < n; ++i) {
      KROIPrsRep_var rep(static_cast<KROBaseUnknown*>(all[i]));
      if (!rep.IsNull() && rep->IsARepresentation() == S_OK) {
        const std::string storageName = rep->GetStorageName();
        const std::string file = GetFileFromName_B(storageName);
        auto it = cache.elements.find(file);
        if (it == cache.elements.end())
          it = cache.elements.emplace(file, std::make_unique<Element>(storageName, static_cast<float>(voxelSize))).first;
        element[i] = it->second.get();
        status[i] = kCandidate;
        continue;
      }
      KROIProductContext_var context(static_cast<KROBaseUnknown*>(all[i]));
      if (!context.IsNull() && context->GetContextKind() == 2) {
        current[i] = true;
        status[i] = kCandidate;
      }
    }
    // The map of product i: a temporary one, kept in `temporary`, of the
    // current representation, else its element's (null for no triangle); a
    // missing current representation fails the query.
    auto MapOf = [&](size_t i, std::unique_ptr<KROSiIn3DMap>& temporary) -> const KROSiIn3DMap* {
      if (!current[i]) return element[i]->Get3dmap(_progress);
      KROIProductInSession_var session(static_cast<KROBaseUnknown*>(all[i]));
      const KRO3DBagRep* shown = session.IsNull() ? nullptr : session->GetCurrentShape();
      if (!shown) throw MissingRepresentation();
      KRO3DBagRep holder;
      holder.AddChild(std::make_unique<KRO3DBagRep>(*shown));
      if (_progress) _progress->StepForward(1);
      try {
        temporary = std::make_unique<KROSiIn3DMap>(&holder, 1, 2, 3, voxelSize, nullptr, nullptr, 1);
      } catch (const KROErrorThrow& e) {
        // No triangle gives no map, as for a representation document;
        // other errors (the voxel budget) end the query.
        if (!e.Get() || std::strcmp(e.Get()->GetMsgId(), "SiMapEmptyRep") != 0) throw;
      }
      return temporary.get();
    };
    for (KROPrdProduct* c : _chosen)
      for (size_t i = 0; i < n; ++i)
        if (all[i] == c && status[i] == kCandidate) status[i] = kChosen;
    // Every candidate of a query with a chosen product goes to the voxel
    // stage: the sphere and box stages keep every pair.
    const bool anyChosen = std::find(status.begin(), status.end(), kChosen) != status.end();
    for (int& s : status)
      if (anyChosen && s == kCandidate) s = kNearBox;
    try {
      for (size_t i = 0; i < n; ++i) {
        if (status[i] != kChosen) continue;
        std::unique_ptr<KROSiIn3DMap> temporary;
        const KROSiIn3DMap* cached = MapOf(i, temporary);
        if (!cached) continue;
        std::unique_ptr<KROSiIn3DMap> grown;
        if (static_cast<float>(clearance) > 0) {
          grown = std::make_unique<KROSiIn3DMap>(*cached);  // the cached map stays as it is
          grown->ExpandGrow(static_cast<float>(clearance));
        }
        const KROSiIn3DMap* mine = grown ? grown.get() : cached;
        double at[12];
        const double* placement = Placement(all[i], at);
        for (size_t j = 0; j < n; ++j) {
          if (status[j] != kNearBox) continue;
          std::unique_ptr<KROSiIn3DMap> otherTemporary;
          const KROSiIn3DMap* other = MapOf(j, otherTemporary);
          if (!other) continue;
          double otherAt[12];
          if (KROSiIn3DMapClash(mine, placement, other, Placement(all[j], otherAt)) > 0) status[j] = kClash;
        }
      }
    } catch (const KROErrorThrow& e) {
      const KROError* error = e.Get();
      result = error && std::strcmp(error->GetMsgId(), "SiMapOverBudget") == 0 ? E_OUTOFMEMORY : E_FAIL;
    } catch (const MissingRepresentation&) {
      result = E_FAIL;
    }
    if (result == S_OK) {
      for (size_t i = 0; i < n; ++i) {
        const int s = status[i];
        const bool keep = (mode == 1 && s == kClash) || (mode == 2 && (s == kChosen || s == kClash)) ||
                          (mode == 3 && (s == kCandidate || s == kNearSphere || s == kNearBox));
        if (keep) _found.push_back(all[i]);
      }
    } else {
      ResetInputs();  // a failed computation is never taken for a result
    }
    if (_progress) _progress->SetProgressFeedBack(0);
  }
  count = static_cast<int>(_found.size());
  if (fromScript) _lastChosen.clear();
  HoldProducts();
  return result;
}
