// Bookkeeping services of the topological operator: removal of bodies,
// merging of vertices, clean-up of unused objects, dumps, and the booleans
// handed to the intersection engine.
#include <string>
#include <vector>

#include "KROBody.h"
#include "KROBoundedCellsIterator.h"
#include "KROCell.h"
#include "KRODomain.h"
#include "KROGeoFactory.h"
#include "KROKernelErrors.h"
#include "KROMacroPoint.h"
#include "KROPLXJournal.h"
#include "KROPLXJournalList.h"
#include "KROPLXOutput.h"
#include "KROPoint.h"
#include "KROTopCutting.h"
#include "KROTopEngineRegistry.h"
#include "KROTopologicalOperator.h"
#include "KROVertex.h"

// ------------------------------------------------------------------ removal

int KROTopologicalOperator::RemoveBody(KROBody* body, int mode) {
  // A null body gives 0 instead of raising an error. Otherwise the body's own factory does the
  // removal, and the operator's factory stands in only when the body has none.
  if (!body) return 0;
  KROGeoFactory* factory = body->GetFactory() ? body->GetFactory() : _factory;
  return factory->Remove(body, mode);
}

void KROTopologicalOperator::ResetBoxes(KROBody* body) {
  if (!body) KRORaiseTopObIn("TopObInNull", "the body whose boxes are reset is null");
}

// Removes objects whose tag is greater than the body's, repeating whole passes until one removes
// nothing, because each removal can drop the last use of another object. With a body tagged 40,
// object 41 is a candidate and 40 is not. The result counts successful removal calls, so objects
// freed along with a removed one are not in it.
int KROTopologicalOperator::CleanNewerUnused(KROBody* body) {
  if (!body) KRORaiseTopObIn("TopObInNull", "the body to clean after is null");
  KROGeoFactory* factory = body->GetFactory() ? body->GetFactory() : _factory;
  const int32_t first = body->GetPersistentTag();
  int removed = 0;
  for (bool again = true; again;) {
    again = false;
    // By tags: a removal may free other objects of the list.
    KROGeometryVector objects;
    factory->GetObjects(objects);
    std::vector<int32_t> tags;
    for (KROGeometry* o : objects)
      if (o && o->GetPersistentTag() > first) tags.push_back(o->GetPersistentTag());
    for (int32_t tag : tags) {
      // The object is looked up again by tag because a pointer from the list may dangle after an
      // earlier removal in this pass.
      KROGeometry* o = factory->GetObjectByTag(tag);
      if (!o) continue;
      // Objects still in use, objects of mode 1 and bodies stay. An object skipped for its uses
      // gets another chance in the next pass, if this one removes something.
      if (o->GetUseCount() != 0 || o->GetMode() == 1 || dynamic_cast<KROBody*>(o)) continue;
      if (factory->Remove(o, 1)) {
        ++removed;
        again = true;
      }
    }
  }
  return removed;
}

// ------------------------------------------------------------------ merging vertices

int KROTopologicalOperator::CanMergeVertices(const KROVertex* kept, const KROVertex* merged) const {
  // A vertex cannot merge with itself here, whereas MergeVertices accepts that case and does
  // nothing.
  if (!kept || !merged || kept == merged) return 0;
  if (!kept->IsValid() || !merged->IsValid()) return 0;
  return (kept->IsModifiable() && merged->IsModifiable()) ? 1 : 0;
}

void KROTopologicalOperator::MergeVertices(KROVertex* kept, KROVertex* merged, int /*flag*/) {
  if (!kept || !merged) KRORaiseTopObIn("TopObInNull", "a vertex to merge is null");
  if (kept == merged) return;
  // Tested before the first change, so a refusal leaves both vertices as they were.
  if (!kept->IsModifiable() || !merged->IsModifiable())
    KRORaiseTopObIn("TopObInFrozen", "a vertex to merge belongs to a frozen body");

  // The uses of the merged vertex in the boundaries of edges and faces,
  // read before anything changes.
  struct Use {
    KROCell* cell;
    KRODomain* domain;
    int16_t side;
    KROGeometry* geometry;
  };
  // Holds one entry per side, with the geometry read while the merged vertex still bounds the
  // cell; once it is detached, that link can no longer be asked for.
  std::vector<Use> uses;
  KROBoundedCellsIterator* it = merged->CreateBoundedCellsIterator(nullptr);
  int16_t orientation = 0;
  KRODomain* domain = nullptr;
  while (KROCell* cell = it->Next(&orientation, &domain)) {
    if (orientation != 0) {
      uses.push_back({cell, domain, orientation, merged->GetGeometryOnCell(cell, orientation)});
    } else {
      // Orientation 0 stands for both sides, as on a closed edge E, which gives the two entries
      // (E, 1) and (E, -1), each with its own geometry.
      for (int16_t s : {int16_t(1), int16_t(-1)})
        uses.push_back({cell, domain, s, merged->GetGeometryOnCell(cell, s)});
    }
  }
  delete it;

  if (_journal && _journalReporting && _vertexReporting) {
    KROListPtrKROGeometry oldObjects, newObjects;
    oldObjects.Append(merged);
    newObjects.Append(kept);
    _journal->Report(KROPLXJournal::Absorption, oldObjects, newObjects);
  }

  // Same sides, same geometry on each cell: edges keep their parameters.
  KROCell* previous = nullptr;
  KRODomain* previousDomain = nullptr;
  for (const Use& u : uses) {
    // Entries of one cell and domain that follow each other need a single removal. The closed edge
    // above is detached once here, then bounded twice by the kept vertex in the next loop.
    if (u.cell != previous || u.domain != previousDomain) u.cell->RemoveBoundingCell(merged, u.domain);
    previous = u.cell;
    previousDomain = u.domain;
  }
  // Runs after all removals, so no cell is bounded by both vertices on account of a half-finished
  // exchange.
  for (const Use& u : uses) u.cell->AddBoundingCell(kept, u.side, u.domain, u.geometry);

  // The points of the merged vertex join the point of the kept one.
  KROPoint* keptPoint = kept->GetPoint();
  KROPoint* mergedPoint = merged->GetPoint();
  if (!keptPoint) {
    // With no point of its own, the kept vertex takes over the merged vertex's point object
    // itself.
    if (mergedPoint) kept->SetPoint(mergedPoint);
  } else if (mergedPoint && mergedPoint != keptPoint) {
    // A point the kept vertex shares with other cells (a duplicate's vertex
    // shares its original's) stays as it is: the kept vertex gets a macro
    // point of its own holding what the shared one holds.
    if (keptPoint->GetUseCount() > 1) {
      KROPoint* own = _factory->CreateMacroPoint();
      const int shared = keptPoint->GetNbRepresentations();
      for (int i = 1; i <= shared; ++i) own->AttachPoint(keptPoint->GetRepresentation(i));
      // A point without representations is itself the geometry to hold, so it is attached directly
      // to the new macro point.
      if (shared == 0) own->AttachPoint(keptPoint);
      kept->SetPoint(own);
      keptPoint = own;
    }
    // Gathers what to attach: a merged point holding A and B gives A and B, while one with no
    // representations gives itself.
    std::vector<KROPoint*> points;
    const int n = mergedPoint->GetNbRepresentations();
    for (int i = 1; i <= n; ++i) points.push_back(mergedPoint->GetRepresentation(i));
    if (n == 0) points.push_back(mergedPoint);
    for (KROPoint* p : points) {
      // Skips what is already held, and also a point that holds the kept one, since attaching it
      // would make the two contain each other.
      if (!p || p == keptPoint || keptPoint->HasRepresentation(p) || p->HasRepresentation(keptPoint)) continue;
      keptPoint->AttachPoint(p);
    }
  }

  // Isolated vertices of the working body.
  if (_body) {
    for (int32_t i = 1; i <= _body->GetNbDomains(); ++i) {
      KRODomain* d = _body->GetDomain(i);
      // Domains with an owning cell are boundaries, whose uses were exchanged above; only free
      // vertex domains are handled here.
      if (!d || d->GetLowDimension() != 0 || d->GetOwningCell()) continue;
      int16_t o = 1;
      const int32_t rank = d->GetCellRank(merged, &o);
      if (rank <= 0) continue;
      d->RemoveCell(merged);
      // The rank was read before the removal, so the kept vertex lands in the same place. A domain
      // that already holds it gets no second entry and just loses the merged one. An orientation
      // of 2 is inserted as 1.
      if (!d->Owns(kept)) d->InsertAt(rank, kept, o == 2 ? int16_t(1) : o);
    }
  }

  KROGeoFactory* factory = merged->GetFactory() ? merged->GetFactory() : _factory;
  // Comes last, when the uses collected above have passed to the kept vertex.
  factory->Remove(merged, 0);
}

// ------------------------------------------------------------------ dump

namespace {

const char* CellKind(int16_t dim) {
  switch (dim) {
    case 0:
      return "Vertex";
    case 1:
      return "Edge";
    case 2:
      return "Face";
    case 3:
      return "Volume";
  }
  return "Cell";
}

// Continues the line begun by DumpCell, which ends it. Coordinates are added only when the
// geometry is a point.
void DumpGeometryOf(const KROCell* cell, KROPLXOutput& out) {
  int16_t o = 1;
  KROGeometry* g = cell->GetGeometry(&o);
  if (!g) {
    out << " no geometry";
    return;
  }
  out << " geometry " << g->IsA() << " " << g->GetPersistentTag() << " ori " << o;
  if (const KROPoint* p = dynamic_cast<const KROPoint*>(g)) {
    double x = 0, y = 0, z = 0;
    p->GetCoord(x, y, z);
    out << " at (" << x << ", " << y << ", " << z << ")";
  }
}

// Declared ahead because DumpDomain and DumpCell call each other down the topology.
void DumpCell(const KROCell* cell, int16_t orientation, int depth, KROPLXOutput& out);

void DumpDomain(const KRODomain* d, int depth, KROPLXOutput& out) {
  // Two spaces per level: a body's domain is at depth 1, its cells at 2 and their domains at 3,
  // hence 2, 4 and 6 spaces.
  const std::string indent(static_cast<size_t>(2 * depth), ' ');
  out << indent << "Domain " << d->GetPersistentTag() << " dim " << d->GetLowDimension() << "/"
      << d->GetHighDimension() << " location " << d->GetLocation() << " : " << d->GetNbCellUses() << " use(s)"
      << (d->IsClosed() ? " closed" : "") << "\n";
  // Goes through uses, not distinct cells, so a cell used twice is printed twice with everything
  // below it.
  for (int32_t i = 1; i <= d->GetNbCellUses(); ++i) {
    int16_t o = 1;
    const KROCell* c = d->GetCell(i, &o);
    if (c) DumpCell(c, o, depth + 1, out);
  }
}

void DumpCell(const KROCell* cell, int16_t orientation, int depth, KROPLXOutput& out) {
  const std::string indent(static_cast<size_t>(2 * depth), ' ');
  out << indent << CellKind(cell->GetDimension()) << " " << cell->GetPersistentTag() << " ori " << orientation;
  DumpGeometryOf(cell, out);
  out << "\n";
  for (int32_t i = 1; i <= cell->GetNbDomains(); ++i)
    if (const KRODomain* d = cell->GetDomain(i)) DumpDomain(d, depth + 1, out);
}

}  // namespace

void KROTopologicalOperator::Dump(const KROGeometry* object, KROPLXOutput* stream) const {
  // Without a stream, the text goes to the standard output stream.
  KROPLXOutput& out = stream ? *stream : KROPLXOutput::std_out;
  if (!object) {
    out << "NULL" << "\n";
    return;
  }
  if (const KROBody* b = dynamic_cast<const KROBody*>(object)) {
    out << "Body " << b->GetPersistentTag() << " : " << b->GetNbDomains() << " domain(s)" << "\n";
    for (int32_t i = 1; i <= b->GetNbDomains(); ++i)
      if (const KRODomain* d = b->GetDomain(i)) DumpDomain(d, 1, out);
  } else if (const KRODomain* d = dynamic_cast<const KRODomain*>(object)) {
    DumpDomain(d, 0, out);
  } else if (const KROCell* c = dynamic_cast<const KROCell*>(object)) {
    // A cell dumped by itself has no domain to give its orientation, so 1 is printed.
    DumpCell(c, 1, 0, out);
  } else {
    out << object->IsA() << " " << object->GetPersistentTag() << "\n";
  }
}

// ------------------------------------------------------------------ booleans

namespace {
// Shared path of the three booleans: it refuses null bodies before the engine starts, then passes
// the operation code (1 union, 2 intersection, 3 difference) and both bodies in the caller's
// order.
KROBody* RunBoolean(KROTopologicalOperator& op, int32_t operation, KROBody* first, KROBody* second) {
  if (!first || !second) KRORaiseTopObIn("TopObInNull", "a body of the boolean is null");
  return kro_topoops::KROTopBoolean(op, operation, first, second);
}
}  // namespace

KROBody* KROTopologicalOperator::Union(KROBody* first, KROBody* second) { return RunBoolean(*this, 1, first, second); }
KROBody* KROTopologicalOperator::Inter(KROBody* first, KROBody* second) { return RunBoolean(*this, 2, first, second); }
KROBody* KROTopologicalOperator::Diff(KROBody* first, KROBody* second) { return RunBoolean(*this, 3, first, second); }
