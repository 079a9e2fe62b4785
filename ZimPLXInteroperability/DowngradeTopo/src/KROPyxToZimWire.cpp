// Wires written as older composite curves, or as edge lists for the body
// build.
#include <vector>

#include "KRODowngradeErrors.h"
#include "KROEdge.h"
#include "KROLegacyCreate.h"
#include "KROPyxToZimBind.h"
#include "KROPyxToZimRaise.h"
#include "KROPyxToZimTopology.h"
#include "KROWire.h"
#include "NOVRAModel.h"

PyxToZimWire::PyxToZimWire(KROGeoFactory* factory, KROWire* wire, KROGeoFactory* zimFactory, int key, int buildMode,
                           KROListPtrPyxToZimAssociation& list)
    : PyxToZimAssociation(factory, wire, zimFactory, key, buildMode, list) {}

PyxToZimWire::~PyxToZimWire() = default;

void PyxToZimWire::CollectSubObjects() {
  // Each edge's converter makes its older curve (an edge of no face
  // registers its own curve between its vertices).
  auto* wire = static_cast<KROWire*>(_object);
  for (int32_t i = 1; i <= wire->GetNbCellUses(); ++i) {
    auto* edge = dynamic_cast<KROEdge*>(wire->GetCell(i));
    if (!edge) PyxToZimRaiseInternal(PyxToZimMixedTopology, __FILE__, __LINE__);
    _subObjects.Append(edge);
  }
  CreateSubConverters();
}

void PyxToZimWire::Convert() {
  ConvertSubObjects();
  const int model = ModelNumber();
  auto* wire = static_cast<KROWire*>(_object);
  const int n = _subObjects.Size();
  std::vector<int> elements, orientations;
  for (int i = 1; i <= n; ++i) {
    auto* edge = static_cast<KROEdge*>(_subObjects[i]);
    PyxToZimAssociation* converter = FindAssociation(_key, _list, edge);
    if (!converter) PyxToZimRaiseInternal(PyxToZimMiscError, __FILE__, __LINE__);
    const std::vector<int>& numbers = converter->GetZimNumbers();
    if (numbers.empty()) {
      // Too small for the older model: left out, unless no edge is left.
      if (elements.empty() && i == n) PyxToZimRaiseInternal(PyxToZimElementTooSmall, __FILE__, __LINE__);
      continue;
    }
    int16_t onCurve = 1, inWire = 1;
    edge->GetCurve(&onCurve);
    wire->GetCell(i, &inWire);
    elements.push_back(numbers[0]);
    orientations.push_back(onCurve * inWire);
  }
  const int k = static_cast<int>(elements.size());
  if (_buildMode != 0) {
    _edgeList.reset(new ZimWireEdgeList(k, elements, orientations));
    return;
  }
  if (_results.Size() > 0) return;
  // One composite curve, its reversed curves flagged.
  std::vector<int32_t> reversed;
  for (int o : orientations) reversed.push_back(o < 0 ? 1 : 0);
  int32_t composite = 0, error = 0;
  if (int32_t code = gcwccv(NOVRAModel::FromNumber(model), k, elements.data(), reversed.data(), composite, error))
    PyxToZimRaiseCreation(code, __FILE__, __LINE__);
  AddResult(composite, PyxToZimBind(composite, "KROWire", model));
}
