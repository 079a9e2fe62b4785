// The older-model migration engine.
#include "KROM2PyxEngineZim.h"

#include <algorithm>
#include <vector>

#include "KROBody.h"
#include "KROCell.h"
#include "KROError.h"
#include "KROGeoFactory.h"
#include "KROGeomZimToPyx.h"
#include "KROLegacyRoutines.h"
#include "KROLegacyTypes.h"
#include "KROM2PyxObjectsZim.h"
#include "KROM2PyxZimCommon.h"
#include "NOVRAModel.h"

using namespace kro_m2pyx_zim;

// The base engine takes the tolerance and a second value a hundred times as large: 0.001 gives
// 0.1. The front is built on the same model and factory, and the curves, pcurves and surfaces
// reach it through this engine when their MakeC2 runs.
KROM2PyxEngineZim::KROM2PyxEngineZim(NOVRAModel* model, KROGeoFactory* factory, double tolerance,
                                     KROPLXJournalList*)
    : KROMMMEngine(factory, tolerance, 100 * tolerance), _model(model) {
  KROGeoFactory* f = factory;
  _front.reset(new KROGeomZimToPyx(model, f));
  Out().Print(2, "KROM2PyxEngineZim created. Tolerance:%f\n", tolerance);
}

// The order matters: first the objects, from the back of the list, then the errors whose
// references CreateObject took and nobody collected, and last the front, once no intermediate
// object is left.
KROM2PyxEngineZim::~KROM2PyxEngineZim() {
  // The objects leave the base's tables as they die; the base still lives.
  while (!_owned.empty()) _owned.pop_back();
  for (KROError* e : _failedErrors) e->Release();
  // The migration's use of the translated geometry ends here: what no body
  // uses (the C2 pieces joined into one pcurve, the pieces of a face or
  // edge that failed) leaves the factory with the front's table.
  if (_front) _front->ReleaseUnused();
}

// Answers 1 when CreateObject has a case for the element, else 0. Type and subtype are filled in
// both cases, so a caller can still trace a refused element.
int KROM2PyxEngineZim::GetAllowedType(int element, int& type, int& subtype) {
  int32_t record = 0, error = 0, t = 0, s = 0;
  int32_t err = 0;
  giuchg(_model, err);
  KRO_ZIM_CHECK(giucnz(element, record, error), error, "giucnz");
  lectyp(record, t, s);
  // Some records carry their real type in the subtype field: a subtype of 6 there becomes type 6,
  // subtype 0. TypeOf in the objects' source folds them the same way, and the two must agree.
  if (t == KROLegacyTypeInSubtype) {
    t = s;
    s = 0;
  }
  type = t;
  subtype = s;
  switch (t) {
    case 2:
    case 3:
    case 12:
    case 24:
    case 46:
      Out().Print(2, "Type %d-%d element will be translated (monopar).\n", t, s);
      return 1;
    case 4:
    case 5:
    case 6:
    case 7:
    case 13:
    case 25:
    case 47:
      Out().Print(2, "Type %d-%d element will be translated (bipar).\n", t, s);
      return 1;
    // Only three subtypes of a solid part pass; another one leaves the switch and is refused
    // below. A solid root passes with whatever subtype it has.
    case KROLegacySolidPart:
      if (s == 0 || s == 51 || s == 52) {
        Out().Print(2, "Type %d-%d element will be translated (forme resolue).\n", t, s);
        return 1;
      }
      break;
    case KROLegacySolidRoot:
      Out().Print(2, "Type %d-%d element will be translated (forme resolue).\n", t, s);
      return 1;
    default:
      break;
  }
  Out().Print(2, "Type %d-%d element won't be translated.\n", t, s);
  return 0;
}

// Null means either a type without a case or a construction that raised; only the second is
// recorded as a failure.
KROMMMObject* KROM2PyxEngineZim::CreateObject(int type, int subtype, int element) {
  KRO_TRY {
    switch (type) {
      case 4:
      case 5:
      case 25:
      case 47:
        return Adopt(new KROM2PyxSurfaceZim(this, element, 1));
      // A shell built earlier may already have made this face, so it is looked up before it is
      // made. Number 0 lets a new face build its own topology structure.
      case 6:
        return KROM2PyxFaceZim::GetFace(this, element, 0);
      case 13:
        return Adopt(new KROM2PyxShellZim(this, element, 1));
      case 2:
      case 3:
      case 46:
        return Adopt(new KROM2PyxCurveZim(this, element));
      case 12:
      case 24:
        return Adopt(new KROM2PyxCcvZim(this, element));
      case KROLegacySolidPart:
        if (subtype == 52) return Adopt(new KROM2PyxShellsZim(this, element));
        if (subtype == 51) return Adopt(new KROM2PyxWiresZim(this, element));
        return Adopt(new KROM2PyxVolumeZim(this, element));
      case KROLegacySolidRoot:
        // GetLumps answers 0 when a member is no lump and 1 for a single lump; both go on to the
        // plain volume below. Two lumps or more give a body with one volume each.
        if (subtype == KROLegacySolidSubtype) {
          // A solid of several lumps: one volume each.
          std::vector<int32_t> lumps;
          if (KROM2PyxSolidZim::GetLumps(element, lumps) > 1) return Adopt(new KROM2PyxSolidZim(this, element, lumps));
        }
        return Adopt(new KROM2PyxVolumeZim(this, element));
      case 7:
        return Adopt(new KROM2PyxVolumeZim(this, element));
      default:
        return nullptr;
    }
  }
  KRO_CATCH(KROError, e) {
    Err().Print(2, "KROM2PyxEngineZim::CreateObject: Unable to create object for jele %d type %d-%d.\n", element,
                type, subtype);
    // The added reference keeps the error alive after the handler ends. Element and error are
    // pushed together, so equal positions in the two lists belong together.
    e->AddRef();
    _failedJeles.push_back(element);
    _failedErrors.push_back(e);
    return nullptr;
  }
  KRO_ENDTRY
  return nullptr;
}

KROMMMObject* KROM2PyxEngineZim::IsAlreadyCreated(int element) const { return Find(static_cast<uint32_t>(element)); }

// An element that already has an object, for instance a face reached through a shell migrated
// before, gives null here and not its earlier body.
KROBody* KROM2PyxEngineZim::Transfer(int element, KROBody*) {
  int type = 0, subtype = 0;
  if (!GetAllowedType(element, type, subtype) || IsAlreadyCreated(element)) return nullptr;
  Out().Print(2, "KROM2PyxEngineZim: Transfert of jele %d type %d-%d\n", element, type, subtype);
  return KROMMMEngine::Transfer(CreateObject(type, subtype, element));
}

// Works in two passes: every object is created before the first is transferred. Bodies get one
// entry per element, in order, null where there is none: for 10, 99, 10 with 99 refused, the
// second 10 is found as already created and the list is body, null, null.
void KROM2PyxEngineZim::Transfer(const std::vector<int>& elements, KROListPtrKROBody& bodies) {
  // An object per element at most, whose number (its id) is at most the
  // highest one given as a rule (what an element is made of comes before
  // it): room made once.
  const int highest = elements.empty() ? 0 : *std::max_element(elements.begin(), elements.end());
  if (highest > 0) {
    ReserveObjects(static_cast<size_t>(highest));
    _owned.reserve(static_cast<size_t>(highest));
    if (_front) _front->ReserveTranslators(static_cast<size_t>(highest));
  }
  std::vector<KROMMMObject*> objects;
  for (int element : elements) {
    int type = 0, subtype = 0;
    const int allowed = GetAllowedType(element, type, subtype) && !IsAlreadyCreated(element);
    KROMMMObject* object = allowed ? CreateObject(type, subtype, element) : nullptr;
    Out().Print(2, "KROM2PyxEngineZim::Transfer(list) creation of jele %d type %d-%d -> MigrObject #%lx\n",
                element, type, subtype, static_cast<unsigned long>(reinterpret_cast<uintptr_t>(object)));
    objects.push_back(object);
  }
  for (size_t i = 0; i < objects.size(); ++i) {
    KROBody* body = nullptr;
    if (objects[i]) {
      if (Out().IsActive()) Out().Print("KROM2PyxEngineZim::Transfer(list) transfer of jele %d \n", elements[i]);
      body = KROMMMEngine::Transfer(objects[i]);
    }
    bodies.Append(body);
  }
}

// Finds the object by the element's own number first. Failing that, the element may stand for an
// edge, which is registered under its key and not under the number of a use.
void KROM2PyxEngineZim::GetResult(int element, KROListPtrKROCell& cells) {
  KROMMMObject* object = IsAlreadyCreated(element);
  if (!object) {
    int32_t record = 0, error = 0, type = 0, subtype = 0, err = 0;
    giuchg(_model, err);
    KRO_ZIM_CHECK(giucnz(element, record, error), error, "giucnz");
    lectyp(record, type, subtype);
    int edge = 0;
    // For a curve the first member of its chain is taken as an edge use, and AlreadyExists goes on
    // from that use to the key. A curve with an empty chain leaves edge at 0 and ends in the
    // message below.
    if (type == 2 || type == 3) {
      int32_t next = 0;
      if (lecchn(KROLegacyChainMembers, record, 0, next) == 0 && next) {
        int32_t number = 0;
        KRO_ZIM_CHECK(giurec(next, number, error), error, "giurec");
        edge = number;
      }
    } else if (type == 246 || type == 247 || type == KROLegacyEdgeUse) {
      edge = element;
    }
    if (edge) object = KROM2PyxEdgeZim::AlreadyExists(this, edge);
  }
  if (!object) {
    Err().Print(2, "Element has not been translated yet :%d\n", element);
    return;
  }
  object->GetResultingCells(cells);
}

// Joins the failures of creation, kept here, with those the base engine reports. The caller owns
// one reference to every error appended and must release it.
int KROM2PyxEngineZim::GetUnsuccessfullJeles(std::vector<int>& elements, KROListPtrKROGeometry& geometries,
                                             KROListPtrKROError& errors) {
  const int own = static_cast<int>(_failedJeles.size());
  elements.insert(elements.end(), _failedJeles.begin(), _failedJeles.end());
  for (KROError* e : _failedErrors) errors.Append(e);
  // The references have passed to the caller. Left in the list, they would be released a second
  // time by the destructor and reported again by the next call.
  _failedJeles.clear();
  _failedErrors.clear();
  KROMMMObjects objects;
  KROListPtrKROError modelErrors;
  const int more = GetUnsuccessfullObjects(objects, modelErrors, geometries);
  for (int i = 1; i <= objects.Size(); ++i) elements.push_back(GetJele(objects[i]));
  // The intermediate model keeps its errors: the caller gets a reference of
  // each, as of the engine's own.
  for (int i = 1; i <= modelErrors.Size(); ++i) {
    if (modelErrors[i]) modelErrors[i]->AddRef();
    errors.Append(modelErrors[i]);
  }
  return own + more;
}

// For callers that want no errors: the references handed over by the full version are released
// here.
int KROM2PyxEngineZim::GetUnsuccessfullJeles(std::vector<int>& elements, KROListPtrKROGeometry& geometries) {
  KROListPtrKROError errors;
  const int count = GetUnsuccessfullJeles(elements, geometries, errors);
  for (int i = 1; i <= errors.Size(); ++i)
    if (errors[i]) errors[i]->Release();
  return count;
}

// Gives back the id, which is the element number for most kinds but the key for an edge, and 0 for
// a pcurve or a loop as well as for null.
int KROM2PyxEngineZim::GetJele(const KROMMMObject* object) {
  return object ? static_cast<int>(object->GetId()) : 0;
}
