// Converters of vertices and of vertex domains.
#include "KROPyxToZimVertex.h"

#include "KRODomain.h"
#include "KRODowngradeErrors.h"
#include "KROPoint.h"
#include "KROPyxToZimBind.h"
#include "KROPyxToZimGeom.h"
#include "KROVertex.h"

namespace {

[[noreturn]] void RaiseInternal(unsigned id, const char* file, int line) {
  auto* error = new PyxToZimGeometryInternalError(id);
  error->Throw(file, line);
}

}  // namespace

// The converter takes no build mode, so the base gets 0 in that place.
PyxToZimVertex::PyxToZimVertex(KROGeoFactory* factory, KROVertex* vertex, KROGeoFactory* zimFactory, int key,
                               KROListPtrPyxToZimAssociation& list)
    : PyxToZimAssociation(factory, vertex, zimFactory, key, 0, list) {}

PyxToZimVertex::~PyxToZimVertex() = default;

void PyxToZimVertex::Convert() {
  // A vertex reached several times is converted once: later calls find the result and make no
  // second older point.
  if (_results.Size() > 0) return;
  int model = ModelNumber();
  auto* vertex = static_cast<KROVertex*>(_object);
  const int element = TranslatePyxCartesianPoint(vertex->GetPoint(), model);
  AddResult(element, PyxToZimBind(element, "KROPoint", model));
}

PyxToZimVertexDomain::PyxToZimVertexDomain(KROGeoFactory* factory, KRODomain* domain, KROGeoFactory* zimFactory,
                                           int key, KROListPtrPyxToZimAssociation& list)
    : PyxToZimAssociation(factory, domain, zimFactory, key, 0, list) {}

PyxToZimVertexDomain::~PyxToZimVertexDomain() = default;

// Only the domain's first cell is taken. A domain without cells leaves the list empty, and Convert
// then raises PyxToZimMiscError.
void PyxToZimVertexDomain::CollectSubObjects() {
  auto* domain = static_cast<KRODomain*>(_object);
  if (domain->GetNbCellUses() > 0) _subObjects.Append(domain->GetCell(1));
  CreateSubConverters();
}

void PyxToZimVertexDomain::Convert() {
  if (_results.Size() > 0) return;
  // This must come first: the vertex's number and result read below exist only once its own
  // converter has run.
  ConvertSubObjects();
  if (_subObjects.Size() != 1) RaiseInternal(PyxToZimMiscError, __FILE__, __LINE__);
  PyxToZimAssociation* vertex = FindAssociation(_key, _list, _subObjects[1]);
  if (!vertex || vertex->GetZimNumbers().size() != 1 || vertex->GetResults().Size() != 1)
    RaiseInternal(PyxToZimMiscError, __FILE__, __LINE__);
  // The vertex's point, held once more by the domain.
  KROGeometry* point = vertex->GetResults()[1];
  if (point) point->AddRef();
  // No new older element is made. The domain reports the number its vertex already has, so both
  // converters name the same older point.
  AddResult(vertex->GetZimNumbers()[0], point);
}
