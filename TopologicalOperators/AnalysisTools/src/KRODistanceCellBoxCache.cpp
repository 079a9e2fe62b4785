/*
 * Supplies the minimum-distance search with the cells of a body as records, each giving a bounding
 * box for cheap rejection and a nested cache one dimension down. Building a cache creates its
 * records at once, while boxes and boundaries wait for the first request and are then kept. A face
 * record runs the boundary operator to get its border edges, a volume record gathers its faces
 * into new skin shells, and the resulting body feeds another cache of the same kind. Cells and
 * bodies must outlive the records that point to them.
 */
#include "KRODistanceCellBoxCache.h"

#include <algorithm>

#include "KROAnalysisScratch.h"
#include "KROBody.h"
#include "KROCrvParam.h"
#include "KROEdge.h"
#include "KROEdgeCurve.h"
#include "KROError.h"
#include "KROFace.h"
#include "KROGeoFactory.h"
#include "KROHybAssembly.h"
#include "KROMacroPoint.h"
#include "KROPoint.h"
#include "KROShell.h"
#include "KROTopologicalOperator.h"
#include "KROVertex.h"

// ---------------------------------------------------------------- temporary body

KRODistanceCellBody::KRODistanceCellBody(KROCell* cell) : _cell(cell) {
  // The domain takes the cell's own dimension, so the same wrapper serves a vertex, an edge, a
  // face or a volume.
  _body = cell->GetFactory()->CreateBody();
  _domain = _body->CreateDomain(cell->GetDimension(), 3, 3);
  _domain->AddCell(cell, 1);
  _body->AddDomain(_domain);
}

KRODistanceCellBody::~KRODistanceCellBody() {
  KROGeoFactory* factory = _body->GetFactory();
  // Taken apart in the reverse order of construction: cell out of the domain, domain out of the
  // body, then both out of the factory. The cell itself is not removed from the factory.
  _domain->RemoveCell(_cell);
  _body->RemoveDomain(_domain);
  factory->Remove(_domain, 0);
  factory->Remove(_body, 0);
}

// ---------------------------------------------------------------- record

KRODistanceCellBoxRecord::KRODistanceCellBoxRecord(KROCell* cell, KROBody* body) : _cell(cell), _body(body) {}

KRODistanceCellBoxRecord::~KRODistanceCellBoxRecord() {
  // The records in this cache point to _boundaryBody, so they are destroyed before that body is
  // removed.
  _boundary.reset();
  if (_boundaryBody) {
    // The domains stay with the cells that own them; only the body goes,
    // with the domains made for it alone.
    KROGeoFactory* factory = _boundaryBody->GetFactory();
    if (_cell->GetDimension() == 3)
      kro_analysis::ReleaseBody(factory, _boundaryBody);
    else
      KROTopologicalOperator(factory).RemoveBody(_boundaryBody);
  }
}

// The box is computed once and copied out on later calls, so a change to the geometry after the
// first call is not seen. An edge without faces or curve leaves it empty, which the search reads
// as a gap of 0 and so does not reject.
void KRODistanceCellBoxRecord::GetBox(KROMathBox& box) {
  if (!_boxComputed) {
    _boxComputed = true;
    _box.SetToEmpty();
    switch (_cell->GetDimension()) {
      case 0: {
        KROPoint* p = static_cast<KROVertex*>(_cell)->GetPoint();
        if (p) {
          _box.AddInside(p->GetMathPoint());
          for (int i = 1; i <= p->GetNbRepresentations(); ++i) _box.AddInside(p->GetRepresentation(i)->GetMathPoint());
          _box.Inflate(0.01);
        }
        break;
      }
      case 1: {
        KROListPtrKROCell faces;
        _cell->GetBnddCells(_body, faces, 2);
        if (faces.Size() >= 2) {
          KROMathBox a, b;
          faces[1]->GetBoundingBox(a);
          faces[2]->GetBoundingBox(b);
          // An edge lies on both faces, hence in the overlap of their boxes: x ranges 0..4 and
          // 3..9 leave 3..4. An empty overlap falls back to the first face's box.
          _box = a.Intersection(b);
          if (_box.IsEmpty()) _box = a;
        } else if (faces.Size() == 1) {
          faces[1]->GetBoundingBox(_box);
        } else {
          KROEdge* e = static_cast<KROEdge*>(_cell);
          KROCrvParam p0, p1;
          e->GetVerticesParamsOnEdgeCurve(&p0, &p1);
          // The vertices may come in descending parameter order, so the limits are sorted first.
          const KROCrvLimits limits(std::min(p0.GetParam(), p1.GetParam()), std::max(p0.GetParam(), p1.GetParam()));
          if (KROEdgeCurve* c = e->GetCurve()) c->GetBoundingBox(_box, &limits);
        }
        break;
      }
      case 2:
        _cell->GetBoundingBox(_box);
        break;
      case 3:
        // Only the first domain contributes, which relies on that shell enclosing the others.
        for (int32_t i = 1; i <= std::min<int32_t>(_cell->GetNbDomains(), 1); ++i) {
          KRODomain* shell = _cell->GetDomain(i);
          for (int32_t k = 1; k <= shell->GetNbCellUses(); ++k) {
            KROMathBox b;
            shell->GetCell(k)->GetBoundingBox(b);
            _box.AddInside(b);
          }
        }
        break;
      default:
        break;
    }
  }
  box = _box;
}

KRODistanceCellBoxCache* KRODistanceCellBoxRecord::GetBoundaryCache() {
  if (_boundaryComputed) return _boundary.get();
  // Set before the work, so that a null answer is remembered too and a borderless face does not
  // run the operator again.
  _boundaryComputed = true;
  KROGeoFactory* factory = _cell->GetFactory();
  if (_cell->GetDimension() == 2) {
    KRODistanceCellBody shell(_cell);
    std::unique_ptr<KROHybOperator> op(
        CreateHybBoundary(factory, shell.Get(), nullptr, nullptr, KROHybPropagateAll, 1, nullptr));
    op->SetFreezeMode(0);
    bool closed = false;
    KRO_TRY { op->Run(); }
    KRO_CATCH(KROError, e) {
      // A face bounded by seams only (a whole sphere) has no border: it has
      // no boundary cache and nothing is measured against its border.
      if (std::string(e->GetMsgId()) != "TopOpInBoundaryClosedBody") KRO_RETHROW;
      closed = true;
    }
    KRO_ENDTRY
    if (!closed) _boundaryBody = op->GetResult();
  } else if (_cell->GetDimension() == 3) {
    // The faces of each shell of the volume, in a skin shell of their own.
    _boundaryBody = factory->CreateBody();
    for (int32_t i = 1; i <= _cell->GetNbDomains(); ++i) {
      KRODomain* shell = _cell->GetDomain(i);
      KRODomain* skin = _boundaryBody->CreateShell(3);
      for (int32_t k = 1; k <= shell->GetNbCellUses(); ++k) skin->AddCell(shell->GetCell(k), 1);
      _boundaryBody->AddDomain(skin);
    }
  }
  if (_boundaryBody) _boundary = std::make_unique<KRODistanceCellBoxCache>(_boundaryBody);
  return _boundary.get();
}

// ---------------------------------------------------------------- cache

KRODistanceCellBoxCache::KRODistanceCellBoxCache(KROBody* body) : _body(body) {
  if (!body) return;
  for (int32_t d = 1; d <= body->GetNbDomains(); ++d) {
    KRODomain* domain = body->GetDomain(d);
    // Numbering runs on across domains: with 3 cells in the first domain and 2 in the second, item
    // 4 is the first cell of the second.
    for (int32_t i = 1; i <= domain->GetNbCellUses(); ++i)
      _records.push_back(std::make_unique<KRODistanceCellBoxRecord>(domain->GetCell(i), body));
  }
}

KRODistanceCellBoxCache::~KRODistanceCellBoxCache() = default;

KRODistanceCellBoxRecord* KRODistanceCellBoxCache::GetItem(int i) const {
  return i >= 1 && i <= GetCount() ? _records[static_cast<size_t>(i - 1)].get() : nullptr;
}
