// Length of an edge; area and centre of gravity of faces.
#include "KRODynMassProperties2DPLX.h"

#include <memory>

#include "KROTopOpArguments.h"
#include "KROBody.h"
#include "KROBrepOpsSourcePositions.h"
#include "KROCell.h"
#include "KRODynMassProperties3DPLX.h"
#include "KROEdge.h"
#include "KROEdgeCurve.h"
#include "KROGeoFactory.h"
#include "KROMassProperties1D.h"
#include "KROTopBodyTools.h"
#include "TopologicalOperatorsInputError.h"

namespace {

namespace pos = kro_brepops_positions;

// Measures the length of an edge, and the area and centre of gravity of a set of faces. The length
// is integrated directly on the edge's curve between its vertices. The faces are first gathered
// into a temporary body, which lives as long as the calculator, and each query runs a new body
// calculator over it. The creators at the end check their arguments and return objects made with
// new.
[[noreturn]] void RaiseInvalidTopology(const KROSourcePosition& at) {
  TopologicalOperatorsInputError* e = new TopologicalOperatorsInputError(0x20002);
  e->Throw(at.file, at.line, nullptr);
}

}  // namespace

// ---- length of an edge

KRODynMassProperties1DOnEdgePLX::KRODynMassProperties1DOnEdgePLX(KROEdge* edge) : _edge(edge) {
  // The reference keeps the edge alive until the destructor releases it.
  if (_edge) _edge->AddRef();
}

KRODynMassProperties1DOnEdgePLX::~KRODynMassProperties1DOnEdgePLX() {
  if (_edge) _edge->Release();
}

double KRODynMassProperties1DOnEdgePLX::GetLengthFromParams(const KROCrvParam& first, const KROCrvParam& second) {
  KROMassProperties1D mp(_edge->GetCurve());
  return mp.GetLengthFromParams(first, second);
}

double KRODynMassProperties1DOnEdgePLX::GetLength() {
  int16_t orient = 1;
  KROEdgeCurve* curve = _edge->GetCurve(&orient);
  KROCrvParam ps, pe;
  // Both vertices must have parameters on the curve; there is no fallback to the curve's own
  // limits.
  if (!curve || !_edge->GetVerticesParamsOnEdgeCurve(&ps, &pe)) {
    RaiseInvalidTopology(pos::kMass1DNoCurve);
  }
  KROMassProperties1D mp(curve);
  // An edge running against its curve has its ends swapped: with ps = 5, pe = 2 and orient = -1
  // the length is taken from 2 to 5.
  return orient > 0 ? mp.GetLengthFromParams(ps, pe) : mp.GetLengthFromParams(pe, ps);
}

// ---- area of faces

KRODynMassProperties2DPLX::KRODynMassProperties2DPLX(const KROListPtrKROFace& faces) : _faces(faces) {
  // The list counts from 1. An empty list or a null first face leaves no body, after which GetArea
  // gives 0 and GetCenterOfGravity raises.
  if (_faces.Size() == 0 || !_faces[1]) return;
  _factory = _faces[1]->GetFactory();
  if (!_factory) RaiseInvalidTopology(pos::kMass2DNoFactory);
  KROListPtrKROCell cells;
  for (int i = 1; i <= _faces.Size(); ++i) cells.Append(_faces[i]);
  _body = KROTopBodyTools::BuildBody(_factory, cells, KROBodyFreezeOn);
  // The tag lets the destructor ask the factory whether this body still exists before removing it.
  _bodyTag = _body ? _body->GetPersistentTag() : 0;
}

KRODynMassProperties2DPLX::~KRODynMassProperties2DPLX() {
  // By its tag: the body may have gone with its faces' factory objects.
  if (_factory && _body && _factory->GetObjectByTag(_bodyTag) == _body) _factory->Remove(_body, 1);
  _body = nullptr;
  _faces.RemoveAll();
  _factory = nullptr;
}

double KRODynMassProperties2DPLX::GetArea() {
  if (!_body) return 0.0;
  // The 0.01 is a relative precision: the body calculator integrates a second time when its first
  // pass misses it. Nothing is kept between calls, so each one integrates anew.
  std::unique_ptr<KRODynMassProperties3DPLX> mp(new KRODynMassProperties3DPLX(_body, 0.01));
  return mp->GetWetArea();
}

KROMathPoint KRODynMassProperties2DPLX::GetCenterOfGravity() {
  if (!_body) RaiseInvalidTopology(pos::kMass2DNoBody);
  // Here the precision also acts as an absolute threshold: a coordinate smaller than 0.01 in size,
  // such as 0.004, comes back as 0.
  std::unique_ptr<KRODynMassProperties3DPLX> mp(new KRODynMassProperties3DPLX(_body, 0.01));
  return mp->GetCenterOfGravity();
}

// ---- creators of the newer modeler

KRODynMassProperties1DOnEdge* CreateMassProperties1DOnEdgeNUVO(const KROEdge* edge) {
  if (edge) KROTopOpCheckArgument(edge, "the edge to measure");
  // The const is cast away because the calculator counts a reference on the edge.
  return new KRODynMassProperties1DOnEdgePLX(const_cast<KROEdge*>(edge));
}

KRODynMassProperties2D* CreateMassProperties2DNUVO(const KROListPtrKROFace& faces) {
  for (int i = 1; i <= faces.Size(); ++i)
    if (faces[i]) KROTopOpCheckArgument(faces[i], "a face to measure");
  return new KRODynMassProperties2DPLX(faces);
}
