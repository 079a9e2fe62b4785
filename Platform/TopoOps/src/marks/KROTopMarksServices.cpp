// The cutting-mark services of the topological operator: recording each
// mark form, removing them by the forms callers name, reading the status,
// dumping, merging repeated records and asking whether a wire cuts a shell.
//
// Arguments are all checked before the store changes. The context of a
// mark is (body holding the face or shell, body holding the cutting cell).
#include <string>
#include <vector>

#include "KROBody.h"
#include "KRODomain.h"
#include "KROEdge.h"
#include "KROFace.h"
#include "KROGeoFactory.h"
#include "KROKernelErrors.h"
#include "KROPCurve.h"
#include "KROPLXOutput.h"
#include "KROPointOnEdgeCurve.h"
#include "KROTopCutting.h"
#include "KROTopCuttingMarks.h"
#include "KROTopMarksTools.h"
#include "KROTopologicalOperator.h"
#include "KROVertex.h"

using kro_topoops::KROTopCheckArgument;
using kro_topoops::KROTopMark;

namespace {

// Only -1, 1 and 2 pass, so a side of 0 raises like other values. Callers run this before they
// touch the store, so a bad side leaves the marks as they were.
void CheckSide(int16_t side) {
  if (side != -1 && side != 1 && side != 2) KRORaiseTopObIn("TopObInSide", "the side is neither -1, 1 nor 2");
}

// The text in what goes into the raised error, so each caller words it for its own pair of cells.
void CheckBounds(const KROCell* border, const KROCell* cell, const char* what) {
  if (!kro_topoops::KROTopBounds(border, cell)) KRORaiseTopObIn("TopObInNotBounding", what);
}

// The argument check has to come first, because the dimension is then read through the pointer. A
// domain whose low dimension is 1, such as a wire, passes the first check and raises at the
// second.
void CheckShell(const KRODomain* shell, const KROGeoFactory* f) {
  KROTopCheckArgument(shell, "the shell carrying the cut", f);
  if (shell->GetLowDimension() != 2) KRORaiseTopObIn("TopObInDimension", "the domain carrying the cut is not a shell");
}

// Null is accepted here and means the caller left the item out; an object that is given must pass
// the same check as a required argument.
void CheckOptional(const KROGeometry* object, const char* what, const KROGeoFactory* f) {
  if (object) KROTopCheckArgument(object, what, f);
}

// The context of a mark written by the operator.
void SetContext(KROTopologicalOperator& op, const KROGeometry* carrier, const KROCell* cutting, KROTopMark& m) {
  // The carrier is either a face, which is itself a cell, or a shell, which is a domain. A shell
  // is represented by its first cell use, counted from 1; a shell without cell uses gives no cell,
  // and the marked body is then null.
  const KROCell* cell = dynamic_cast<const KROCell*>(carrier);
  if (!cell) {
    const KRODomain* d = dynamic_cast<const KRODomain*>(carrier);
    cell = d && d->GetNbCellUses() > 0 ? d->GetCell(1) : nullptr;
  }
  // The two lookups take the operator's bodies in opposite orders: the carrier's names the
  // operated body first, the cutting cell's names the creation body first. Swapping them could
  // change the context under which the mark is stored, and so whether it reads as active.
  m.markedBody = cell ? kro_topoops::KROTopBodyHolding(cell, op.GetBody(), op.GetCreationBody()) : nullptr;
  m.markingBody = kro_topoops::KROTopBodyHolding(cutting, op.GetCreationBody(), op.GetBody());
}

// The names are used only for the text of the report. The lying face kind has no case of its own
// and takes the default, so a newly added kind would also be printed as a lying face until it gets
// a case.
const char* KindName(int kind) {
  switch (kind) {
    case kro_topoops::KROTopMarkInside: return "inside";
    case kro_topoops::KROTopMarkBoundaryCut: return "cut of an edge";
    case kro_topoops::KROTopMarkLink: return "link";
    case kro_topoops::KROTopMarkAlong: return "along an edge";
    case kro_topoops::KROTopMarkShellCut: return "along a support edge";
    default: return "lying face";
  }
}

// An empty slot of a mark is printed as tag 0, which lets the report write the same columns for
// each kind of mark.
int32_t TagOf(const KROGeometry* g) { return g ? g->GetPersistentTag() : 0; }

// Looks through the five slots that can hold a cell, whatever the kind of the mark. The geometry
// slots and the two context bodies are not compared, so a pcurve or a body is not found this way.
// The cell must not be null, or it would match an empty slot.
bool NamesCell(const KROTopMark& m, const KROGeometry* c) {
  return m.cell == c || m.along == c || m.other == c || m.other2 == c || m.track == c;
}

// Two marks are equal when kind, cells, side and context all agree. The geometry slots are left
// out: two marks that differ only by their pcurve or their points count as repeats, and the
// geometry of the one kept is what remains.
bool SameMark(const KROTopMark& a, const KROTopMark& b) {
  return a.kind == b.kind && a.cell == b.cell && a.along == b.along && a.other == b.other && a.other2 == b.other2 &&
         a.track == b.track && a.side == b.side && a.markedBody == b.markedBody && a.markingBody == b.markingBody;
}

// A mark of a cutting edge running along an edge between two end cells,
// with the ends' points on that edge's curve; the cells are checked first.
KROTopMark AlongMark(int kind, KROEdge* cell, KROEdge* along, KROCell* first, KROCell* second,
                     KROPointOnEdgeCurve* firstPoint, KROPointOnEdgeCurve* secondPoint, int16_t side,
                     const KROGeoFactory* f) {
  CheckOptional(firstPoint, "the first point", f);
  CheckOptional(secondPoint, "the second point", f);
  CheckSide(side);
  // The mark comes back without a context and is not stored yet. The caller still has to run its
  // bounding check, then SetContext, then add it to the carrier, so an error raised in between
  // changes nothing.
  KROTopMark m;
  m.kind = kind;
  m.cell = cell;
  m.along = along;
  m.other = first;
  m.other2 = second;
  m.geometry = firstPoint;
  m.geometry2 = secondPoint;
  m.side = side;
  return m;
}

}  // namespace

// The cutting edge goes into the cell slot, which is where the removal by track and IsCutting look
// for it. The pcurve may be null, and the mark then names the edge alone.
void KROTopologicalOperator::SetCutting(KROFace* face, KROEdge* edge, KROPCurve* pcurve) {
  KROTopCheckArgument(face, "the face to cut", _factory);
  KROTopCheckArgument(edge, "the cutting edge", _factory);
  CheckOptional(pcurve, "the pcurve of the cutting edge", _factory);
  KROTopMark m;
  m.kind = kro_topoops::KROTopMarkInside;
  m.cell = edge;
  m.geometry = pcurve;
  SetContext(*this, face, edge, m);
  kro_topoops::KROTopAddMark(face, m);
}

void KROTopologicalOperator::SetCutting(KROFace* face, KROEdge* edge, int16_t side, KROVertex* vertex,
                                        KROPointOnEdgeCurve* point, KROEdge* track) {
  KROTopCheckArgument(face, "the face to cut", _factory);
  KROTopCheckArgument(edge, "the boundary edge to cut", _factory);
  KROTopCheckArgument(vertex, "the vertex cutting the edge", _factory);
  CheckOptional(point, "the point on the edge's curve", _factory);
  CheckOptional(track, "the track", _factory);
  CheckSide(side);
  CheckBounds(edge, face, "the edge to cut does not bound the face");
  KROTopMark m;
  m.kind = kro_topoops::KROTopMarkBoundaryCut;
  // The roles matter to the later lookups: the cutting vertex is the cell and the boundary edge is
  // along. Removal and status for an edge and a vertex compare these same two slots.
  m.cell = vertex;
  m.along = edge;
  m.geometry = point;
  m.track = track;
  m.side = side;
  // The marking body comes from the track when there is one, otherwise from the vertex. The cast
  // gives both branches of the conditional a common type, since an edge pointer and a vertex
  // pointer do not convert to each other.
  SetContext(*this, face, track ? static_cast<KROCell*>(track) : vertex, m);
  kro_topoops::KROTopAddMark(face, m);
}

void KROTopologicalOperator::SetCutting(KROFace* face, KROVertex* faceVertex, KROVertex* vertex, KROEdge* track) {
  KROTopCheckArgument(face, "the face to cut", _factory);
  KROTopCheckArgument(faceVertex, "the vertex of the face", _factory);
  KROTopCheckArgument(vertex, "the vertex linked to it", _factory);
  CheckOptional(track, "the track", _factory);
  CheckBounds(faceVertex, face, "the vertex does not bound the face");
  KROTopMark m;
  m.kind = kro_topoops::KROTopMarkLink;
  // A link has an order: the vertex bounding the face is the cell and the vertex joined to it is
  // other. The calls that remove or read a link compare in that order, so passing the two vertices
  // swapped finds nothing.
  m.cell = faceVertex;
  m.other = vertex;
  m.track = track;
  SetContext(*this, face, track ? static_cast<KROCell*>(track) : vertex, m);
  kro_topoops::KROTopAddMark(face, m);
}

void KROTopologicalOperator::SetCutting(KROFace* face, KROEdge* e0, int16_t side, KROEdge* track, KROVertex* first,
                                        KROVertex* second, KROPointOnEdgeCurve* firstPoint,
                                        KROPointOnEdgeCurve* secondPoint) {
  KROTopCheckArgument(face, "the face to cut", _factory);
  KROTopCheckArgument(e0, "the boundary edge", _factory);
  KROTopCheckArgument(track, "the track", _factory);
  KROTopCheckArgument(first, "the first vertex", _factory);
  KROTopCheckArgument(second, "the second vertex", _factory);
  // Here the track is the cell of the mark and its track slot is not filled. Removing by track
  // still finds it, because that call compares both slots.
  KROTopMark m =
      AlongMark(kro_topoops::KROTopMarkAlong, track, e0, first, second, firstPoint, secondPoint, side, _factory);
  CheckBounds(e0, face, "the edge does not bound the face");
  SetContext(*this, face, track, m);
  kro_topoops::KROTopAddMark(face, m);
}

void KROTopologicalOperator::SetCutting(KRODomain* shell, KROEdge* support, int16_t side, KROEdge* piece,
                                        KROCell* firstEnd, KROCell* secondEnd, KROPointOnEdgeCurve* firstPoint,
                                        KROPointOnEdgeCurve* secondPoint) {
  CheckShell(shell, _factory);
  KROTopCheckArgument(support, "the support edge", _factory);
  KROTopCheckArgument(piece, "the piece along the support edge", _factory);
  CheckOptional(firstEnd, "the first end cell", _factory);
  CheckOptional(secondEnd, "the second end cell", _factory);
  KROTopMark m = AlongMark(kro_topoops::KROTopMarkShellCut, piece, support, firstEnd, secondEnd, firstPoint,
                           secondPoint, side, _factory);
  // The support edge has to be on the border of at least one face of the shell. With faces A, B
  // and C and an edge bordering only B, bounds goes false, true, true and the mark is accepted; a
  // shell that yields no face raises.
  bool bounds = false;
  std::vector<KROFace*> faces;
  kro_topoops::KROTopFacesOf(shell, faces);
  for (KROFace* f : faces) bounds = bounds || support->IsOnBorder(f);
  if (!bounds) KRORaiseTopObIn("TopObInNotBounding", "the support edge bounds no face of the shell");
  SetContext(*this, shell, piece, m);
  // This mark is stored on the shell itself, not on its faces, so code looking for all cuts of a
  // shell has to read both.
  kro_topoops::KROTopAddMark(shell, m);
}

int KROTopologicalOperator::UnsetCutting(KROFace* face, KROCell* track) {
  KROTopCheckArgument(face, "the face whose cuts are removed", _factory);
  KROTopCheckArgument(track, "the track", _factory);
  // One cell may stand in either slot: as cell for an edge inside the face or running along a
  // border, as track for a vertex cut or a link made with that track. Both are compared so that a
  // single call clears all of these from the face.
  return kro_topoops::KROTopRemoveMarksIf(face, [track](const KROTopMark& m) {
    return m.cell == track || m.track == track;
  });
}

int KROTopologicalOperator::UnsetCutting(KRODomain* shell, KROCell* cell) {
  CheckShell(shell, _factory);
  KROTopCheckArgument(cell, "the cell whose cuts are removed", _factory);
  // A face given as the cell is handled apart, because the lying face marks are looked for on the
  // faces of the shell. The counts of the faces are added up, and marks on the shell itself are
  // not touched in this branch.
  if (cell->GetDimension() == 2) {
    std::vector<KROFace*> faces;
    kro_topoops::KROTopFacesOf(shell, faces);
    int n = 0;
    for (KROFace* f : faces)
      n += kro_topoops::KROTopRemoveMarksIf(f, [cell](const KROTopMark& m) {
        return m.kind == kro_topoops::KROTopMarkLyingFace && m.cell == cell;
      });
    return n;
  }
  // For other cells only the marks carried by the shell are examined. Since along is compared too,
  // giving a support edge removes the marks of all pieces running along it, not just one.
  return kro_topoops::KROTopRemoveMarksIf(shell, [cell](const KROTopMark& m) {
    return m.cell == cell || m.along == cell || m.track == cell;
  });
}

int KROTopologicalOperator::UnsetCutting(KROEdge* e0, KROEdge* track) {
  KROTopCheckArgument(e0, "the edge along which cuts are removed", _factory);
  KROTopCheckArgument(track, "the track", _factory);
  // No face or shell is given, so the carriers known for the factory are all visited. They are
  // first gathered in a local vector, and marks are then removed while looping over that vector.
  std::vector<KROGeometry*> carriers;
  kro_topoops::KROTopGetCarriers(_factory, carriers);
  int n = 0;
  for (KROGeometry* c : carriers)
    n += kro_topoops::KROTopRemoveMarksIf(c, [e0, track](const KROTopMark& m) {
      return (m.kind == kro_topoops::KROTopMarkAlong || m.kind == kro_topoops::KROTopMarkShellCut) && m.along == e0 &&
             m.cell == track;
    });
  return n;
}

int KROTopologicalOperator::UnsetCutting(KROFace* face, KROEdge* edge, int16_t side, KROVertex* vertex) {
  KROTopCheckArgument(face, "the face whose cuts are removed", _factory);
  KROTopCheckArgument(edge, "the edge", _factory);
  KROTopCheckArgument(vertex, "the vertex", _factory);
  CheckSide(side);
  // The kind is tested along with the cells, so a mark running along the same edge and ending at
  // this vertex stays; the call taking the edge and its track removes that one.
  return kro_topoops::KROTopRemoveMarksIf(face, [edge, vertex](const KROTopMark& m) {
    return m.kind == kro_topoops::KROTopMarkBoundaryCut && m.along == edge && m.cell == vertex;
  });
}

int KROTopologicalOperator::UnsetCutting(KROFace* face, KROVertex* faceVertex, KROVertex* vertex) {
  KROTopCheckArgument(face, "the face whose cuts are removed", _factory);
  KROTopCheckArgument(faceVertex, "the vertex of the face", _factory);
  KROTopCheckArgument(vertex, "the linked vertex", _factory);
  return kro_topoops::KROTopRemoveMarksIf(face, [faceVertex, vertex](const KROTopMark& m) {
    return m.kind == kro_topoops::KROTopMarkLink && m.cell == faceVertex && m.other == vertex;
  });
}

int KROTopologicalOperator::RetrieveCuttingStatus(KROGeometry* faceOrShell) {
  KROTopCheckArgument(faceOrShell, "the face or shell whose cuts are read", _factory);
  return kro_topoops::KROTopGetMarkStatus(faceOrShell);
}

int KROTopologicalOperator::RetrieveCuttingStatus(KROFace* face, KROEdge* edge, int16_t side, KROVertex* vertex) {
  KROTopCheckArgument(face, "the face whose cuts are read", _factory);
  KROTopCheckArgument(edge, "the edge", _factory);
  KROTopCheckArgument(vertex, "the vertex", _factory);
  CheckSide(side);
  std::vector<KROTopMark> marks;
  kro_topoops::KROTopGetMarks(face, marks);
  int status = 0;
  for (const KROTopMark& m : marks) {
    // A vertex can meet the edge in two ways: by cutting it, or by being either end of a piece
    // running along it. The kinds found are combined with a bitwise or, so a vertex with both
    // marks reports both kinds, and repeated marks do not change the result.
    if (m.kind == kro_topoops::KROTopMarkBoundaryCut && m.along == edge && m.cell == vertex) status |= m.kind;
    if (m.kind == kro_topoops::KROTopMarkAlong && m.along == edge && (m.other == vertex || m.other2 == vertex))
      status |= m.kind;
  }
  return status & 0xff;
}

int KROTopologicalOperator::RetrieveCuttingStatus(KROFace* face, KROVertex* faceVertex, KROVertex* vertex) {
  KROTopCheckArgument(face, "the face whose cuts are read", _factory);
  KROTopCheckArgument(faceVertex, "the vertex of the face", _factory);
  KROTopCheckArgument(vertex, "the linked vertex", _factory);
  std::vector<KROTopMark> marks;
  kro_topoops::KROTopGetMarks(face, marks);
  int status = 0;
  for (const KROTopMark& m : marks)
    if (m.kind == kro_topoops::KROTopMarkLink && m.cell == faceVertex && m.other == vertex) status |= m.kind;
  return status & 0xff;
}

void KROTopologicalOperator::ReportContents(KROGeometry* object, KROPLXOutput* stream) {
  KROTopCheckArgument(object, "the object whose cuts are reported", _factory);
  // A null stream sends the report to the standard output stream of the library.
  KROPLXOutput& out = stream ? *stream : KROPLXOutput::std_out;
  std::vector<KROGeometry*> carriers;
  kro_topoops::KROTopGetCarriers(_factory, carriers);
  out << "Cuttings of " << object->GetPersistentTag() << "\n";
  for (KROGeometry* c : carriers) {
    std::vector<KROTopMark> marks;
    kro_topoops::KROTopGetMarks(c, marks);
    for (const KROTopMark& m : marks) {
      // A mark is printed when the object carries it or when one of its cell slots names the
      // object. Asking for a face thus lists its own marks, and asking for an edge lists the marks
      // it takes part in on any carrier. The heading is written even if nothing follows.
      if (c != object && !NamesCell(m, object)) continue;
      out << "  on " << c->GetPersistentTag() << " : " << KindName(m.kind) << " cell " << TagOf(m.cell) << " along "
          << TagOf(m.along) << " ends " << TagOf(m.other) << " " << TagOf(m.other2) << " track " << TagOf(m.track)
          << " side " << static_cast<int>(m.side) << " context (" << TagOf(m.markedBody) << ", "
          << TagOf(m.markingBody) << ")"
          << (kro_topoops::KROTopIsContextActive(m.markedBody, m.markingBody) ? " active" : " inactive") << "\n";
    }
  }
}

int KROTopologicalOperator::EliminateCuttingRedondancies(KROVertex* vertex) {
  KROTopCheckArgument(vertex, "the vertex whose cuts are merged", _factory);
  std::vector<KROGeometry*> carriers;
  kro_topoops::KROTopGetCarriers(_factory, carriers);
  int n = 0;
  for (KROGeometry* c : carriers) {
    // The list starts empty for each carrier, so equal marks on two different faces are both kept;
    // only repeats on the same carrier are merged.
    std::vector<KROTopMark> seen;
    // The test remembers what it has let through. With three equal marks naming the vertex, the
    // first is noted in seen and kept, and the next two match it and are removed. Capturing by
    // reference keeps one shared list even if the test is copied while it is applied.
    n += kro_topoops::KROTopRemoveMarksIf(c, [&](const KROTopMark& m) {
      if (!NamesCell(m, vertex)) return false;
      for (const KROTopMark& s : seen)
        if (SameMark(s, m)) return true;
      seen.push_back(m);
      return false;
    });
  }
  return n;
}

int KROTopologicalOperator::IsCutting(KROBody* shellBody, KRODomain* shell, KRODomain* wire, int) {
  CheckOptional(shellBody, "the body of the shell", _factory);
  CheckShell(shell, _factory);
  KROTopCheckArgument(wire, "the wire", _factory);
  if (wire->GetLowDimension() != 1) KRORaiseTopObIn("TopObInDimension", "the cutting domain is not a wire");
  KROListPtrKROCell cells;
  wire->GetAllCells(cells, -1);
  // A wire cell may be the cutting cell, the track, or the vertex at the far side of a link, so
  // these three slots are compared with each cell of the wire. The list is indexed from 1.
  auto made = [&](const KROTopMark& m) {
    for (int i = 1; i <= cells.Size(); ++i)
      if (m.cell == cells[i] || m.track == cells[i] || m.other == cells[i]) return true;
    return false;
  };
  // The shell comes first and its faces after it, because cuts along support edges are carried by
  // the shell and the other forms by the faces. The first matching mark ends the search with 1;
  // the context is not consulted, so an inactive mark counts as well.
  std::vector<KROGeometry*> carriers{shell};
  std::vector<KROFace*> faces;
  kro_topoops::KROTopFacesOf(shell, faces);
  carriers.insert(carriers.end(), faces.begin(), faces.end());
  for (KROGeometry* c : carriers) {
    std::vector<KROTopMark> marks;
    kro_topoops::KROTopGetMarks(c, marks);
    for (const KROTopMark& m : marks)
      if (made(m)) return 1;
  }
  return 0;
}
