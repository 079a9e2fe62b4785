// The converter family's base, and converters found and made by class.
#include "KROPyxToZimAssociation.h"

#include "KRODowngradeErrors.h"
#include "KROGeoFactory.h"
#include "KROEdge.h"
#include "KROFace.h"
#include "KROGeometry.h"
#include "KROLump.h"
#include "KROShell.h"
#include "KROLegacyBridge.h"
#include "KROPCurve.h"
#include "KROPyxToZimSurface.h"
#include "KROPyxToZimTopology.h"
#include "KROPyxToZimVertex.h"
#include "KROSurface.h"
#include "KROVertex.h"
#include "KROWire.h"
#include "KROVertexInFace.h"
#include "KROVertexInVolume.h"

namespace {

// Because this never returns, callers go on to use the pointer or number they have just tested
// without an else branch.
[[noreturn]] void RaiseInternal(unsigned id, const char* file, int line) {
  auto* error = new PyxToZimGeometryInternalError(id);
  error->Throw(file, line);
}

}  // namespace

PyxToZimAssociation::PyxToZimAssociation(KROGeoFactory* factory, KROGeometry* object, KROGeoFactory* zimFactory,
                                         int key, int buildMode, KROListPtrPyxToZimAssociation& list)
    : _list(list), _object(object), _factory(factory), _zimFactory(zimFactory), _key(key), _buildMode(buildMode) {}

// Each non-null result holds one reference that is given back here. A converter that copies
// another's results must therefore add its own reference first, as PyxToZimBody does in build mode
// 0.
PyxToZimAssociation::~PyxToZimAssociation() {
  for (int i = 1; i <= _results.Size(); ++i)
    if (_results[i]) _results[i]->Release();
}

// Marks depth first, so this converter is done only after its sub-objects are. A sub-object
// without a converter raises before the mark is set.
void PyxToZimAssociation::PropagateDone() {
  for (int i = 1; i <= _subObjects.Size(); ++i) {
    PyxToZimAssociation* sub = FindAssociation(_key, _list, _subObjects[i]);
    if (!sub) RaiseInternal(PyxToZimMiscError, __FILE__, __LINE__);
    sub->PropagateDone();
  }
  _done = 1;
}

void PyxToZimAssociation::ConvertSubObjects() {
  for (int i = 1; i <= _subObjects.Size(); ++i) {
    PyxToZimAssociation* sub = FindAssociation(_key, _list, _subObjects[i]);
    if (!sub) RaiseInternal(PyxToZimMiscError, __FILE__, __LINE__);
    // An empty result list means not yet converted, so a sub-object shared by several parents is
    // converted once. A null result also counts as converted: an edge refused as too small is not
    // tried again.
    if (sub->_results.Size() == 0) sub->Convert();
    // Read even when another parent did the conversion. The flag thus climbs from edge to face to
    // lump, where it makes PyxToZimLump build skins instead of volumes.
    if (sub->_warning) _warning = 1;
  }
}

void PyxToZimAssociation::CreateSubConverters() {
  for (int i = 1; i <= _subObjects.Size(); ++i)
    if (!FindAssociation(_key, _list, _subObjects[i]))
      CreateAssociation(_factory, _zimFactory, _key, _subObjects[i], _list, _buildMode);
}

int PyxToZimAssociation::ModelNumber() const {
  const int model = GetNOVRAMnum(_zimFactory);
  if (model == 0) RaiseInternal(PyxToZimBadArgument, __FILE__, __LINE__);
  return model;
}

// Takes over the caller's reference to bound. A null bound is still appended, while a zero element
// is not, so the two lists can differ in length and must not be paired by index.
void PyxToZimAssociation::AddResult(int element, KROGeometry* bound) {
  _results.Append(bound);
  if (element) _numbers.push_back(element);
}

// The object carries its converter's 1-based list position as an attribute under key: 3 leads to
// list[3]. A missing attribute or a position outside the list gives null.
PyxToZimAssociation* FindAssociation(int key, KROListPtrPyxToZimAssociation& list, KROGeometry* object) {
  if (!object) return nullptr;
  int32_t position = 0;
  if (!object->GetAttribute(key, position) || position < 1 || position > list.Size()) return nullptr;
  return list[position];
}

void CreateAssociation(KROGeoFactory* factory, KROGeoFactory* zimFactory, int key, KROGeometry* object,
                       KROListPtrPyxToZimAssociation& list, int buildMode) {
  PyxToZimAssociation* made = nullptr;
  if (auto* lump = dynamic_cast<KROLump*>(object)) {
    made = new PyxToZimLump(factory, lump, zimFactory, key, buildMode, list);
  } else if (auto* shell = dynamic_cast<KROShell*>(object)) {
    made = new PyxToZimShell(factory, shell, zimFactory, key, buildMode, list);
  } else if (auto* wire = dynamic_cast<KROWire*>(object)) {
    made = new PyxToZimWire(factory, wire, zimFactory, key, buildMode, list);
  } else if (auto* face = dynamic_cast<KROFace*>(object)) {
    // The position is stored on the face, not on its surface, so looking up the face finds a
    // surface converter. That is why PyxToZimShell skips infinite faces when it adds domains.
    if (face->GetInfinite() && face->GetSurface()) {
      // An unbounded face: its surface, made as for a face.
      auto* surface = new PyxToZimSurface(factory, face->GetSurface(), zimFactory, key, list);
      surface->MarkAsFace();
      made = surface;
    } else {
      made = new PyxToZimFace(factory, face, zimFactory, key, buildMode, list);
    }
  } else if (auto* edge = dynamic_cast<KROEdge*>(object)) {
    made = new PyxToZimEdge(factory, edge, zimFactory, key, buildMode, list);
  } else if (auto* pcurve = dynamic_cast<KROPCurve*>(object)) {
    made = new PyxToZimIsolatedPCurve(factory, pcurve, zimFactory, key, list);
  } else if (auto* surface = dynamic_cast<KROSurface*>(object)) {
    made = new PyxToZimSurface(factory, surface, zimFactory, key, list);
  } else if (dynamic_cast<KROVertexInVolume*>(object) || dynamic_cast<KROVertexInFace*>(object)) {
    made = new PyxToZimVertexDomain(factory, dynamic_cast<KRODomain*>(object), zimFactory, key, list);
  } else if (auto* vertex = dynamic_cast<KROVertex*>(object)) {
    made = new PyxToZimVertex(factory, vertex, zimFactory, key, list);
  }
  // An unsupported class raises nothing here; the failure shows later, when a parent looks for the
  // converter and finds null.
  if (!made) return;
  list.Append(made);
  object->PutAttribute(key, static_cast<int32_t>(list.Size()));
  // The converters of the sub-objects come after this one's place is known
  // (an edge learns its pcurves from its faces instead).
  if (!dynamic_cast<PyxToZimEdge*>(made)) made->CollectSubObjects();
}
