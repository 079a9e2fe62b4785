// The translation of a list of newer objects into an older model.
#include "KROPyxToZimTranslate.h"

#include <map>
#include <memory>
#include <vector>

#include "KROAttributeStore.h"
#include "KROBody.h"
#include "KRODowngradeErrors.h"
#include "KROEdge.h"
#include "KROFace.h"
#include "KROGeoFactory.h"
#include "KROGeometry.h"
#include "KROLegacyBridge.h"
#include "KROLegacyRoutines.h"
#include "KROPCurve.h"
#include "KROLegacySolidBuild.h"
#include "KROPyxToZimAssociation.h"
#include "KROPyxToZimBind.h"
#include "KROPyxToZimRaise.h"
#include "KROPyxToZimGeom.h"
#include "KROPyxToZimSurface.h"
#include "KROPyxToZimTopology.h"
#include "KROSurface.h"
#include "KROVertex.h"
#include "NOVRAModel.h"

namespace {

// The result code of a refusal the translation turns into a null entry, 0
// for any other error.
int HandledCode(KROError* error) {
  auto* internal = dynamic_cast<PyxToZimGeometryInternalError*>(error);
  if (!internal) return 0;
  switch (static_cast<unsigned>(internal->GetId())) {
    case PyxToZimElementTooSmall:
      return 3;
    case PyxToZimPointTooSmall:
      return 4;
    case PyxToZimFaceCreation:
      return 5;
    default:
      return 0;
  }
}

// The converters of one call, deleted with the marks they put.
struct Converters {
  KROListPtrPyxToZimAssociation list;
  int key = 0;
  ~Converters() {
    for (int i = 1; i <= list.Size(); ++i) {
      if (KROGeometry* object = list[i]->GetNewerObject()) object->DeleteAttribute(key);
      delete list[i];
    }
  }
};

// The elements each call in progress erases when it ends, by key.
thread_local std::map<int, std::vector<int32_t>*> tErasable;

// A call's erasable elements, erased together on every way out (before
// the converters go).
struct Erasable {
  Erasable(int k, KROGeoFactory* zimFactory) : key(k), model(GetNOVRAMnum(zimFactory)) { tErasable[key] = &elements; }
  ~Erasable() {
    tErasable.erase(key);
    int32_t error = 0;
    if (NOVRAModel* m = NOVRAModel::FromNumber(model)) KROLegacyEraseAll(m, elements, error);
  }
  Erasable(const Erasable&) = delete;
  Erasable& operator=(const Erasable&) = delete;
  int key;
  int32_t model;
  std::vector<int32_t> elements;
};

}  // namespace

std::vector<int32_t>* PyxToZimErasable(int key) {
  const auto it = tErasable.find(key);
  return it == tErasable.end() ? nullptr : it->second;
}

KROListPtrKROBaseUnknown PyxToZimGeometryTranslate(KROGeoFactory* factory, KROListPtrKROBaseUnknown& objects,
                                                   int oneResultPerBody, int buildMode, KROGeoFactory* zimFactory,
                                                   int& code) {
  Converters converters;
  converters.key = KROGiveUniqueAttributeKey();
  Erasable erasable(converters.key, zimFactory);
  KROListPtrKROBaseUnknown results;
  // Whatever is refused later: the references handed out so far go back.
  struct Handout {
    KROListPtrKROBaseUnknown& results;
    bool kept = false;
    ~Handout() {
      if (kept) return;
      for (int i = 1; i <= results.Size(); ++i)
        if (results[i]) results[i]->Release();
    }
  } handout{results};
  int errorCode = 0;
  short warning = 0;
  std::vector<KROGeometry*> plain;
  // Creation pass.
  for (int i = 1; i <= objects.Size(); ++i) {
    KROBaseUnknown* object = objects[i];
    auto* geometry = dynamic_cast<KROGeometry*>(object);
    if (!geometry) continue;
    if (auto* body = dynamic_cast<KROBody*>(geometry)) {
      if (!FindAssociation(converters.key, converters.list, body)) {
        auto* made = new PyxToZimBody(factory, body, zimFactory, converters.key, buildMode, converters.list);
        converters.list.Append(made);
        body->PutAttribute(converters.key, static_cast<int32_t>(converters.list.Size()));
        made->CollectSubObjects();
      }
    } else if (dynamic_cast<KROFace*>(geometry) || dynamic_cast<KROEdge*>(geometry) ||
               dynamic_cast<KROVertex*>(geometry) || dynamic_cast<KROPCurve*>(geometry) ||
               dynamic_cast<KROSurface*>(geometry)) {
      if (!FindAssociation(converters.key, converters.list, geometry))
        CreateAssociation(factory, zimFactory, converters.key, geometry, converters.list, buildMode);
      if (auto* surface = dynamic_cast<PyxToZimSurface*>(FindAssociation(converters.key, converters.list, geometry)))
        surface->MarkAsFace();
    } else {
      plain.push_back(geometry);
    }
  }
  // Geometry pass.
  std::vector<KROGeometry*> plainResults;
  for (KROGeometry* geometry : plain) {
    KRO_TRY {
      int element = 0;
      plainResults.push_back(PyxToZimGeom(factory, geometry, zimFactory, element));
    }
    KRO_CATCH(KROError, e) {
      const int handled = HandledCode(e);
      if (!handled) KRO_RETHROW;
      errorCode = handled;
      plainResults.push_back(nullptr);
      e->Flush();
    }
    KRO_ENDTRY
  }
  size_t nextPlain = 0;
  // Plain results not handed out are released.
  struct PlainKeeper {
    std::vector<KROGeometry*>& results;
    size_t& next;
    ~PlainKeeper() {
      for (size_t i = next; i < results.size(); ++i)
        if (results[i]) results[i]->Release();
    }
  } plainKeeper{plainResults, nextPlain};
  // Completion pass.
  for (int i = 1; i <= converters.list.Size(); ++i) converters.list[i]->Complete();
  // Conversion pass.
  for (int i = 1; i <= objects.Size(); ++i) {
    auto* geometry = dynamic_cast<KROGeometry*>(objects[i]);
    if (!geometry) continue;
    PyxToZimAssociation* converter = FindAssociation(converters.key, converters.list, geometry);
    if (!converter) {
      KROGeometry* r = nextPlain < plainResults.size() ? plainResults[nextPlain++] : nullptr;
      results.Append(r);
      continue;
    }
    KRO_TRY {
      converter->Convert();
      KROListPtrKROGeometry made = converter->GetResults();
      converter->PropagateDone();
      if (converter->GetWarning()) warning = 1;
      if (dynamic_cast<KROBody*>(geometry)) {
        if (oneResultPerBody && made.Size() != 1) {
          auto* error = new PyxToZimGeometryInternalError(PyxToZimMissingTopology);
          error->Throw(__FILE__, __LINE__);
        }
        // Every result of a body, one reference each for the caller.
        for (int k = 1; k <= made.Size(); ++k) {
          if (made[k]) made[k]->AddRef();
          results.Append(made[k]);
        }
      } else if (dynamic_cast<KROFace*>(geometry) && converter->GetZimNumbers().size() > 1) {
        // A face split at its surface's seam lines: one older skin of its
        // older faces (all with the face's side), for one entry.
        const std::vector<int>& numbers = converter->GetZimNumbers();
        const std::vector<int32_t> faces(numbers.begin(), numbers.end());
        const int32_t model = GetNOVRAMnum(zimFactory);
        int32_t skin = 0, error = 0;
        if (int32_t answer = gcwski(NOVRAModel::FromNumber(model), static_cast<int32_t>(faces.size()), faces.data(),
                                    nullptr, 1, skin, error))
          PyxToZimRaiseCreation(answer, __FILE__, __LINE__);
        results.Append(PyxToZimBind(skin, "KROShell", model));
      } else {
        KROGeometry* first = made.Size() > 0 ? made[1] : nullptr;
        // One reference per entry for the caller.
        if (first) first->AddRef();
        results.Append(first);
      }
    }
    KRO_CATCH(KROError, e) {
      const int handled = HandledCode(e);
      if (!handled) KRO_RETHROW;
      errorCode = handled;
      results.Append(static_cast<KROBaseUnknown*>(nullptr));
      e->Flush();
    }
    KRO_ENDTRY
  }
  handout.kept = true;
  code = errorCode ? errorCode : warning;
  return results;
}
