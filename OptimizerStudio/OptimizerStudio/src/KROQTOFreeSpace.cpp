// The free space in a region of an assembly, kept as a 3dmap document and as
// a shape of the root product.
#include "KROQTOFreeSpace.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "KRO3DMAPDocument.h"
#include "KROPrdProduct.h"
#include "KROQTOResultSupport.h"
#include "KROQTOUtilities.h"
#include "KROSiIn3DMap.h"
#include "KROSpatialMapErrors.h"
#include "KROSurfacicRep.h"

namespace {

// The region lists a low and a high bound per axis in turn. The tests are strict, so boxes that
// merely touch still meet: x from 0 to 10 against a region x from 10 to 20 gives true.
bool Meets(const double low[3], const double high[3], const double region[6]) {
  for (int k = 0; k < 3; ++k)
    if (high[k] < region[2 * k] || low[k] > region[2 * k + 1]) return false;
  return true;
}

// An unset or empty variable falls back to the current directory, so path has a last character to
// test; /tmp gives /tmp/FreeSpace.3dmap.
std::string ResultPath() {
  const char* folder = std::getenv("QBL_ZRT_TMP");
  std::string path = folder && *folder ? folder : ".";
  if (path.back() != '/') path += '/';
  return path + "FreeSpace.3dmap";
}

// The map's budget error becomes E_OUTOFMEMORY; another message, or an exception that carries no
// error, becomes E_FAIL.
HRESULT FromMapError(const KROErrorThrow& e) {
  const KROError* error = e.Get();
  return error && std::strcmp(error->GetMsgId(), "SiMapOverBudget") == 0 ? E_OUTOFMEMORY : E_FAIL;
}

bool IsEmptyRep(const KROErrorThrow& e) {
  const KROError* error = e.Get();
  return error && std::strcmp(error->GetMsgId(), "SiMapEmptyRep") == 0;
}

}  // namespace

HRESULT KROQTOComputeFreeSpace(KROPrdProduct* root, const std::vector<KROPrdProduct*>& products, double accuracy,
                               const double region[6], const std::string& resultName, int type,
                               KRO3DMAPDocument** document) {
  // Cleared before the arguments are checked, so that the caller finds null after each failure
  // below.
  if (document) *document = nullptr;
  if (!root || !region || !std::isfinite(accuracy) || accuracy <= 0 || (type != 1 && type != 2) ||
      resultName.empty())
    return E_INVALIDARG;
  for (int k = 0; k < 3; ++k)
    if (!std::isfinite(region[2 * k]) || !std::isfinite(region[2 * k + 1]) || !(region[2 * k] < region[2 * k + 1]))
      return E_INVALIDARG;

  // The root is left out while it shows a former result of this name.
  const bool skipRoot = kro_qto_results::ActiveShapeName(root) == resultName;

  std::unique_ptr<KROSiIn3DMap> free;
  try {
    std::vector<std::unique_ptr<KROSiIn3DMap>> maps;
    for (KROPrdProduct* product : products) {
      if (!product || (skipRoot && product == root)) continue;
      const std::unique_ptr<KRO3DBagRep> rep = product->GiveRep();
      double low[3], high[3];
      // Products whose box misses the region are dropped before a map is built for them.
      if (!rep || !KROQTORepBox(*rep, low, high) || !Meets(low, high, region)) continue;
      try {
        maps.push_back(std::make_unique<KROSiIn3DMap>(rep.get(), 1, 2, 3, accuracy, nullptr, nullptr, 1));
      } catch (const KROErrorThrow& e) {
        if (!IsEmptyRep(e)) throw;  // a product without triangles is skipped like one without representation
      }
    }
    if (maps.empty()) return E_FAIL;
    std::vector<const KROSiIn3DMap*> raw;
    for (const auto& m : maps) raw.push_back(m.get());
    // Every map is already in the root's frame: one null placement per map.
    const std::vector<const double*> placements(raw.size(), nullptr);
    // An origin followed by three edge vectors: the region {0, 10, 0, 20, 0, 30} becomes (0,0,0),
    // (10,0,0), (0,20,0), (0,0,30).
    const double box[12] = {region[0], region[2], region[4], region[1] - region[0], 0, 0,
                            0,         region[3] - region[2], 0, 0, 0, region[5] - region[4]};
    const std::unique_ptr<KROSiIn3DMap> united(KROSiIn3DMapUnion(static_cast<int>(raw.size()), raw.data(),
                                                                 static_cast<int>(placements.size()),
                                                                 placements.data(), box));
    // Type 1 or 2 is passed on as 0 or 1. The result is held outside the try block, since the maps
    // and their union go when it ends.
    if (united) free.reset(KROSiIn3DMapFreeSpace(type - 1, united.get()));
  } catch (const KROErrorThrow& e) {
    return FromMapError(e);
  }
  if (!free || free->GetCellCount() == 0) return E_FAIL;

  KRODocument* made = KRODocument::Create("3dmap", KROUnicodeString(ResultPath().c_str()));
  // The kind is checked before the static_cast; a document of another kind is released here.
  if (!made || !made->IsAKindOf("KRO3DMAPDocument")) {
    if (made) made->Release();
    return E_FAIL;
  }
  auto* result = static_cast<KRO3DMAPDocument*>(made);
  result->LoadFromMemory(*free);
  const KRO3DBagRep* shown = result->GiveRep();
  // The root gets its own copy of the document's representation, or an empty bag if there is none.
  ManageRepresentation(root, result, KROUnicodeString(resultName), 1, 0,
                       shown ? std::make_unique<KRO3DBagRep>(*shown) : std::make_unique<KRO3DBagRep>());
  // A caller that asked for the document takes over the reference and must release it; otherwise
  // it is given up here.
  if (document)
    *document = result;
  else
    result->Release();
  return S_OK;
}
