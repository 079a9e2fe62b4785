// Faces written as older faces on their surfaces' older elements, bounded
// by the older edges their edges made on them.
#include <memory>
#include <vector>

#include "KROBoundaryIterator.h"
#include "KRODomain.h"
#include "KRODowngradeErrors.h"
#include "KRODowngradeRoutines.h"
#include "KROEdge.h"
#include "KROFace.h"
#include "KROLegacyGeom.h"
#include "KROLegacyRoutines.h"
#include "KROLegacyTypes.h"
#include "KROLegacySolidBuild.h"
#include "KROPCurve.h"
#include "KROPyxToZimBind.h"
#include "KROPyxToZimCheckingFace.h"
#include "KROPyxToZimEraseUses.h"
#include "KROPyxToZimRaise.h"
#include "KROPyxToZimSurface.h"
#include "KROPyxToZimTopology.h"
#include "KROSurface.h"
#include "NOVRAModel.h"

PyxToZimFace::PyxToZimFace(KROGeoFactory* factory, KROFace* face, KROGeoFactory* zimFactory, int key, int buildMode,
                           KROListPtrPyxToZimAssociation& list)
    : PyxToZimAssociation(factory, face, zimFactory, key, buildMode, list) {}

PyxToZimFace::~PyxToZimFace() = default;

void PyxToZimFace::AddDomain(int orientation, KRODomain* domain) {
  _domains.push_back(domain);
  _domainOrientations.push_back(orientation);
}

void PyxToZimFace::GetDomains(std::vector<KRODomain*>& domains, std::vector<int>& orientations) const {
  domains = _domains;
  orientations = _domainOrientations;
}

// The older face uses made for a face that gave no older face are erased,
// and with each the edge record and curve it alone used: the older model
// keeps only complete elements.
void PyxToZimEraseEdgeUses(NOVRAModel* m, const std::vector<int32_t>& uses) {
  for (int32_t use : uses) {
    NOVRAEntity* entity = m->EntityFromJele(use);
    if (!entity) continue;
    entity->MakeCurrent();
    // The use's ring 124: its edge record and the other uses of the edge.
    int32_t record = 0, others = 0;
    for (int32_t previous = 0, next = 0, guard = 0; guard < 1000; ++guard, previous = next) {
      if (lecchn(KROLegacyChainEdge, use, previous, next) || next == use || next == 0) break;
      int32_t type = 0, subtype = 0;
      lectyp(next, type, subtype);
      if (type >= KROLegacyEdgeRecord && type <= KROLegacyEdgeRecordLast)
        record = next;
      else
        ++others;
    }
    int32_t curve = 0, existing = 0, error = 0;
    if (gscted(m, use, curve, existing, error)) curve = 0;
    gieras(m, use, error);
    if (others == 0 && record) {
      gieras(m, record, error);
      if (curve) gieras(m, curve, error);
    }
  }
}


void PyxToZimFace::CollectSubObjects() {
  auto* face = static_cast<KROFace*>(_object);
  KROSurface* surface = face->GetSurface();
  if (!surface) PyxToZimRaiseInternal(PyxToZimMissingGeometry, __FILE__, __LINE__);
  _subObjects.Append(surface);
  std::unique_ptr<KROBoundaryIterator> it(face->CreateBoundaryIterator());
  std::vector<KROEdge*> edges;
  int16_t side = 0, fresh = 0;
  KRODomain* loop = nullptr;
  while (KROCell* cell = it->Next(&side, &loop, &fresh)) {
    auto* edge = dynamic_cast<KROEdge*>(cell);
    if (side == 0 || !edge || cell->GetDimension() != 1)
      PyxToZimRaiseInternal(PyxToZimMixedTopology, __FILE__, __LINE__);
    if (fresh || _loopSizes.empty()) {
      _loopSizes.push_back(1);
      _outer.push_back(loop && loop->GetLocation() == 1);
    } else {
      ++_loopSizes.back();
    }
    _sides.push_back(side);
    edges.push_back(edge);
    _subObjects.Append(edge);
  }
  it.reset();
  CreateSubConverters();
  for (size_t k = 0; k < edges.size(); ++k) {
    auto* converter = dynamic_cast<PyxToZimEdge*>(FindAssociation(_key, _list, edges[k]));
    if (!converter) PyxToZimRaiseInternal(PyxToZimMiscError, __FILE__, __LINE__);
    KROCrvParam start, end;
    KROPCurve* pcurve = edges[k]->GetGeometryOnFace(face, static_cast<int16_t>(_sides[k]), nullptr, &start, &end);
    if (!pcurve) PyxToZimRaiseInternal(PyxToZimMissingGeometry, __FILE__, __LINE__);
    converter->AddPCurve(pcurve, start, end, _sides[k], face);
  }
  auto* support = dynamic_cast<PyxToZimSurface*>(FindAssociation(_key, _list, surface));
  if (!support) PyxToZimRaiseInternal(PyxToZimMiscError, __FILE__, __LINE__);
  support->MarkAsFace();
}

void PyxToZimFace::Convert() {
  if (_results.Size() > 0) return;
  ConvertSubObjects();
  const int model = ModelNumber();
  NOVRAModel* m = NOVRAModel::FromNumber(model);
  auto* face = static_cast<KROFace*>(_object);
  PyxToZimAssociation* surface = FindAssociation(_key, _list, _subObjects[1]);
  if (!surface || surface->GetZimNumbers().size() != 1)
    PyxToZimRaiseInternal(PyxToZimMissingTopology, __FILE__, __LINE__);
  const int support = surface->GetZimNumbers().front();
  int32_t type = 0, subtype = 0;
  m->EntityFromJele(support)->MakeCurrent();
  lectyp(support, type, subtype);
  // The older edges on this face, loop by loop; an edge too small for the
  // older model (a single null result) is left out of its loop.
  std::vector<int32_t> sizes, uses;
  int skipped = 0;
  size_t k = 0;
  for (int size : _loopSizes) {
    int kept = 0;
    for (int i = 0; i < size; ++i, ++k) {
      auto* edge = dynamic_cast<PyxToZimEdge*>(FindAssociation(_key, _list, _subObjects[static_cast<int>(k) + 2]));
      if (!edge) PyxToZimRaiseInternal(PyxToZimMiscError, __FILE__, __LINE__);
      const int use = edge->GetZimEdgeOn(face, _sides[k]);
      if (!use) {
        KROListPtrKROGeometry made = edge->GetResults();
        if (made.Size() > 0 && made[1]) PyxToZimRaiseInternal(PyxToZimMissingTopology, __FILE__, __LINE__);
        ++skipped;
        continue;
      }
      uses.push_back(use);
      ++kept;
    }
    if (!kept) PyxToZimRaiseInternal(PyxToZimElementTooSmall, __FILE__, __LINE__);
    sizes.push_back(kept);
  }
  // The outer loop first, as the older face takes its loops.
  size_t outer = 0;
  for (size_t l = 0; l < _outer.size() && l < sizes.size(); ++l)
    if (_outer[l]) {
      outer = l;
      break;
    }
  if (outer > 0 && _outer.size() == sizes.size()) {
    size_t from = 0;
    for (size_t l = 0; l < outer; ++l) from += static_cast<size_t>(sizes[l]);
    std::vector<int32_t> first(uses.begin() + static_cast<std::ptrdiff_t>(from),
                               uses.begin() + static_cast<std::ptrdiff_t>(from) + sizes[outer]);
    uses.erase(uses.begin() + static_cast<std::ptrdiff_t>(from),
               uses.begin() + static_cast<std::ptrdiff_t>(from) + sizes[outer]);
    uses.insert(uses.begin(), first.begin(), first.end());
    const int32_t size = sizes[outer];
    sizes.erase(sizes.begin() + static_cast<std::ptrdiff_t>(outer));
    sizes.insert(sizes.begin(), size);
  }
  int32_t made = 0, diagnostic = 0, error = 0;
  const int32_t code = crefa2(m, static_cast<int32_t>(sizes.size()), sizes.data(), uses.data(), support, type, made,
                              diagnostic, error);
  if (code != 0 && code != 1) PyxToZimRaiseCreation(code, __FILE__, __LINE__);
  if (diagnostic != 0 && !_warning) {
    // A face the older model refuses though its own loops close is
    // accepted imperfect: a warning and no older face.
    double pointTolerance = 0, t2 = 0, t3 = 0, t4 = 0, t5 = 0;
    if (int32_t answer = girtol(m, pointTolerance, t2, t3, t4, t5, error))
      PyxToZimRaiseCreation(answer, __FILE__, __LINE__);
    if (CheckingFaceOperator(face, pointTolerance).IsMaterialClosedWithinValue() == 1) _warning = 1;
  }
  if (diagnostic == 0) {
    modtys(made, 0);
    AddResult(made, PyxToZimBind(made, "KROFace", model));
    return;
  }
  PyxToZimEraseEdgeUses(m, uses);
  if (_warning) {
    AddResult(0, nullptr);
    return;
  }
  if (skipped) PyxToZimRaiseInternal(PyxToZimElementTooSmall, __FILE__, __LINE__);
  // A face that cannot be built is refused as such (the translation turns
  // it into a null entry with its code).
  PyxToZimRaiseInternal(PyxToZimFaceCreation, __FILE__, __LINE__, diagnostic);
}
