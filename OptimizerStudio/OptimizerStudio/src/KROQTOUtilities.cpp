// The optimizer's settings and the voxel maps of representation files.
#include "KROQTOUtilities.h"

#include <unistd.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "KRO3DBoundingBoxRender.h"
#include "KRODocument.h"
#include "KRODocumentInterfaces.h"
#include "KRODocumentServices.h"
#include "KROError.h"
#include "KROFileCache.h"
#include "KROPrdInterfaces.h"
#include "KROShapeManager.h"
#include "KROStorageName.h"
#include "KROTie.h"
#include "KROPathElement.h"
#include "KROPrdProduct.h"
#include "KROSettingRepository.h"
#include "KROSiIn3DMap.h"
#include "KROSurfacicRep.h"
#include "KROVzmFile.h"

namespace {

// Shared helpers of the optimizer: typed access to its settings, voxel maps made from
// representation files, and operations on product shapes. A setting goes through one table, which
// supplies both its C type and its default. A storage name is turned into a readable file,
// directly or through its hint, then into a map that is loaded, resampled or voxelized. With the
// cache on, a stored map of the same cell size is returned at once, and a newly computed one is
// saved for the next call. The remaining functions build product paths, measure a shape and attach
// shapes to products and documents.
struct Setting {
  const char* key;
  char type;  // 'd' double, 'f' float, 'i' int
  double value;
};

// The type letter decides how GetValFromSettings casts the caller's pointer, so changing a letter
// here means changing the variable at each call with that key. Values are held as double and
// narrowed on reading: 2.0 under 'i' is given as the int 2.
const Setting kSettings[] = {
    {"Thickness1", 'd', 2.0},          {"Thickness2", 'd', -2.0},        {"Silhouette_grain", 'f', 20.0},
    {"Wrapping_grain", 'f', 20.0},     {"Wrapping_ratio", 'f', 0.1},     {"Offset", 'f', 2.0},
    {"Comp_acc", 'f', 5.0},            {"Displ_acc", 'f', 5.0},          {"Query_clearance", 'f', 0.0},
    {"Query_accuracy", 'f', 20.0},     {"Compar_type", 'i', 2},          {"Query_type", 'i', 2},
    {"FreeSpace_type", 'i', 1},        {"FreeSpace_accuracy", 'f', 10.0}, {"FreeSpace_xmin", 'd', -10.0},
    {"FreeSpace_ymin", 'd', -10.0},    {"FreeSpace_zmin", 'd', -10.0},   {"FreeSpace_xmax", 'd', 10.0},
    {"FreeSpace_ymax", 'd', 10.0},     {"FreeSpace_zmax", 'd', 10.0},
};

// The flag starts at 0, so a missing repository means no cache.
bool CacheOn() {
  KROSettingRepository* repo = KROSettingRepository::GetRepository("NOVRAPyxCache");
  int on = 0;
  if (repo) repo->ReadSetting("CacheActivation", &on);
  return on != 0;
}

std::string Extension(const std::string& file) {
  const size_t slash = file.rfind('/');
  const size_t dot = file.rfind('.');
  // A dot before the last slash belongs to a folder: "/a.b/part" has no extension, while
  // "/a.b/part.vzm" gives "vzm".
  if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return std::string();
  return file.substr(dot + 1);
}

}  // namespace

// A write of 0 reads into value; anything else stores from it. The pointer must have the type
// given by the key's letter in the table. An unknown key leaves value untouched, and so does a
// missing repository, in which case not even the table's default is delivered.
void GetValFromSettings(const char* key, void* value, int write) {
  KROSettingRepository* repo = KROSettingRepository::GetRepository("VMKOptimizer");
  if (!repo) return;
  const Setting* s = nullptr;
  for (const Setting& candidate : kSettings)
    if (key && std::strcmp(candidate.key, key) == 0) s = &candidate;
  if (s && value) {
    if (write == 0) {
      // In each case the local variable holds the table's default before ReadSetting gets it.
      switch (s->type) {
        case 'd': {
          double v = s->value;
          repo->ReadSetting(key, &v);
          *static_cast<double*>(value) = v;
          break;
        }
        case 'f': {
          float v = float(s->value);
          repo->ReadSetting(key, &v);
          *static_cast<float*>(value) = v;
          break;
        }
        default: {
          int v = int(s->value);
          repo->ReadSetting(key, &v);
          *static_cast<int*>(value) = v;
        }
      }
    } else {
      switch (s->type) {
        case 'd': repo->WriteSetting(key, *static_cast<const double*>(value)); break;
        case 'f': repo->WriteSetting(key, *static_cast<const float*>(value)); break;
        default: repo->WriteSetting(key, *static_cast<const int*>(value));
      }
    }
  }
  // Reached after a read or an unknown key as well as after a write.
  repo->Commit();
  repo->SaveRepository();
}

namespace {

// The file cache's tessellation of the document a hint names, written by
// the hint's shape manager when the cache has none; empty when the hint is
// malformed, names no listed kind, or no file can be had.
std::string FromHint(const std::string& hint) {
  std::string parts[4];
  // The first part selects the shape manager and the second names the document, so neither may be
  // empty.
  if (hint.empty() || !KROSplitHint_B(hint, parts) || parts[0].empty() || parts[1].empty()) return std::string();
  KROIShapeManager_var manager = KROAdopt(KROCreateShapeManager(parts[0].c_str()));
  if (manager.IsNull()) return std::string();
  std::string document;
  // A document that cannot be located is tried under its name as given.
  if (KRODocumentServices::FindDocumentPath(parts[1].c_str(), document) < 0) document = parts[1];
  std::string cached;
  bool found = false;
  // A failed open ends here, whereas a plain miss goes on to ask for a name to write and has the
  // manager fill that file.
  if (OpenToReadInCache(document.c_str(), "vzm", cached, found) != KROFileCacheOk) return std::string();
  if (!found && (OpenToWriteInCache(document.c_str(), "vzm", cached) != KROFileCacheOk ||
                 manager->WriteTessellation(document.c_str(), cached.c_str()) < 0))
    return std::string();
  return cached;
}

}  // namespace

// The caller owns the returned map. Null stands for every failure alike: a bad name, an unreadable
// file, an invalid cell size, an unknown extension or a shape that gives no map.
KROSiIn3DMap* Compute3DmapFromDoc(const char* storageName, float voxelSize) {
  if (!storageName || !*storageName) return nullptr;
  std::string parts[4];
  if (!KROSplitName_B(storageName, parts)) return nullptr;
  std::string path = parts[0];
  // The hint is used only when the file itself is unnamed or unreadable; the path it yields must
  // pass the same access test below.
  if (path.empty() || access(path.c_str(), R_OK) != 0) path = FromHint(parts[3]);
  const char* file = path.c_str();
  if (path.empty() || access(file, R_OK) != 0) return nullptr;
  // Written as a negated condition so that NaN is refused along with infinity, zero and negative
  // sizes.
  if (!(std::isfinite(voxelSize) && voxelSize > 0.0f)) return nullptr;
  const double h = voxelSize;
  const std::string ext = Extension(file);
  if (ext != "3dmap" && ext != "vzm") return nullptr;
  // A map of the file kept in the cache at this cell size is the answer.
  const bool cache = CacheOn();
  std::string cached;
  if (cache) {
    bool found = false;
    // An empty name is also what prevents the save at the end, so a cache that failed to open is
    // not written to.
    if (OpenToReadInCache(file, "3dmap", cached, found) != KROFileCacheOk) cached.clear();
    if (found) {
      std::unique_ptr<KROSiIn3DMap> map(CreateKROSiIn3DMapFromMarshalledDataInFile(cached.c_str()));
      // The comparison is exact. Since h is a float widened to double, 0.1f arrives as about
      // 0.100000001, and a map built with the double 0.1 does not match.
      if (map && map->GetUnitSize() == h) return map.release();
      // Otherwise the map computed below replaces it.
    }
  }
  std::unique_ptr<KROSiIn3DMap> result;
  if (ext == "3dmap") {
    std::unique_ptr<KROSiIn3DMap> map(CreateKROSiIn3DMapFromMarshalledDataInFile(file));
    if (!map) return nullptr;
    // A map file already at the wanted size is handed on as it is; otherwise a second map is
    // derived and the loaded one is freed on leaving the block.
    if (map->GetUnitSize() == h)
      result = std::move(map);
    else
      result.reset(CreateKROSiIn3DMapVoxsizeChange(map.get(), h));
  } else {
    try {
      std::unique_ptr<KRO3DBagRep> rep = KROReadVzmFile(file);
      KRO3DBagRep holder;
      holder.AddChild(std::move(rep));
      result = std::make_unique<KROSiIn3DMap>(&holder, 1, 2, 3, h, nullptr, nullptr, 1);
    } catch (const KROErrorThrow&) {
      return nullptr;  // an unreadable file, no triangle, over the budget
    }
  }
  // The outcome of the save is not looked at: the map is returned whether or not it reached the
  // cache.
  if (result && cache && !cached.empty()) result->SaveToFile(cached.c_str());
  return result.release();
}

KROPathElement* MakePathElement(KROPrdProduct* product) {
  if (!product) return nullptr;
  std::vector<KROPrdProduct*> chain;
  // Climbs from the product to the root, so the list is walked backwards below: for C under B
  // under A it holds C, B, A and the path becomes A, B, C.
  for (KROPrdProduct* p = product; p; p = p->GetFather()) chain.push_back(p);
  KROPathElement* path = new KROPathElement;
  for (auto it = chain.rbegin(); it != chain.rend(); ++it) path->AddChildElement(*it);
  return path;
}

bool KROQTORepBox(const KRO3DBagRep& bag, double low[3], double high[3]) {
  KRO3DBoundingBoxRender render(KROSupport(100, 100), KRO4x4Matrix());
  render.Draw(bag, 1);
  KROMathBox box;
  render.GetBoundingBox(box);
  // With an empty box, low and high are left unset, so callers must test the result before reading
  // them.
  if (box.IsEmpty()) return false;
  for (int k = 0; k < 3; ++k) {
    low[k] = box.GetMin(k);
    high[k] = box.GetMax(k);
  }
  return true;
}

// The bag is consumed whatever the outcome. A document without the editing interface gives
// S_FALSE, which passes a test for >= 0.
HRESULT AddRepToDocument(std::unique_ptr<KRO3DBagRep> bag, KROBaseUnknown* document) {
  if (!bag) return E_INVALIDARG;
  KROIVZMDocumentEditRep_var edit(document);
  if (edit.IsNull()) return S_FALSE;
  return edit->SetRep(std::move(bag));
}

// Puts the shape on the product under the given name, replacing one of the same name. The session,
// document and name checks all come before the first change, so those refusals leave the product
// as it was.
int ManageRepresentation(KROBaseUnknown* product, KROBaseUnknown* representation, const KROUnicodeString& name,
                         int activate, int isDefault, std::unique_ptr<KRO3DBagRep> shape) {
  KROIProductInSession_var session(product);
  if (session.IsNull()) return kManageNoSession;
  KROILinkableObject_var linkable(representation);
  if (linkable.IsNull() || !shape) return kManageNoDocument;
  const std::string text = name.ConvertToUTF8();
  // True for an empty name as well as for one made only of spaces.
  if (text.find_first_not_of(' ') == std::string::npos) return kManageEmptyName;
  KROBaseUnknown* impl = product->GetImpl(0);
  // Without a product implementation there is no owner, and both updates of the documents to save
  // are skipped.
  KRODocument* owner = impl && impl->IsAKindOf(KROPrdProduct::MetaObject())
                           ? static_cast<KROPrdProduct*>(impl)->GetDocument() : nullptr;
  KRODocument* document = linkable->GetDocument();
  if (session->IsShapeExisting(name) == S_OK) {
    // The document the former shape stood for is no longer saved with the
    // product's document (the new one is, below).
    KROILinkableObject_var former(session->GetShapeLinkable(name));
    // When the former shape stands for the same document, its registration is kept.
    if (owner && !former.IsNull() && former->GetDocument() != document)
      ForgetDocumentToSave(owner, former->GetDocument());
    session->RemoveShape(name);
  }
  if (session->AddShape(name, std::move(shape), representation) < 0) return kManageNoDocument;
  if (activate == 1) session->ActivateShape(name, 1, 1);
  if (isDefault == 1) session->SetDefaultShape(name);
  if (owner && document) SetDocumentToSave(owner, document);
  return kManageDone;
}
