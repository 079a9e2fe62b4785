// Position propagation against a disconnector: a flood fill over the faces
// of a shell across shared edges (the edges of a wire across shared
// vertices) that stops at disconnecting cells and reads the group's side
// from them.
#include <algorithm>
#include <memory>
#include <vector>

#include "KROBody.h"
#include "KROBoundaryIterator.h"
#include "KROCell.h"
#include "KRODomain.h"
#include "KROEdge.h"
#include "KROError.h"
#include "KROFace.h"
#include "KROFactoryTransaction.h"
#include "KROGeoFactory.h"
#include "KROSmartBodyDuplicator.h"
#include "KROTopCuttingContext.h"
#include "KROKernelErrors.h"
#include "KROTopCutting.h"
#include "KROTopCuttingMarks.h"
#include "KROTopMarksTools.h"
#include "KROTopologicalOperator.h"

using kro_topoops::KROTopCheckArgument;

namespace {

[[noreturn]] void RaiseContradiction() {
  KRO_THROW(new KROSubdPropagatePositionIntError(0x20008, "SubdPropagatePositionContradiction", "BrepKernel"));
  __builtin_unreachable();
}

// The cell of the disconnector the cell is, or lies on (null when none),
// with the recorded side of the lying.
KROCell* DisconnectorCell(KROCell* cell, KROBody* disconnector, int16_t& lyingSide) {
  lyingSide = 1;
  if (disconnector->HoldsCell(cell)) return cell;
  std::vector<KROTopEngineSupport> supports;
  kro_topoops::KROTopGetLyingOn(cell, supports);
  for (const KROTopEngineSupport& s : supports)
    if (s.cell && disconnector->HoldsCell(s.cell)) {
      lyingSide = s.side == -1 ? -1 : 1;
      return s.cell;
    }
  return nullptr;
}

// The orientation of a cell in the disconnector's domain holding it.
int16_t OrientationIn(KROBody* disconnector, const KROCell* cell) {
  for (int32_t i = 1; i <= disconnector->GetNbDomains(); ++i) {
    int16_t o = 2;
    KRODomain* d = disconnector->GetDomain(i);
    if (d && d->Owns(cell, &o) && (o == 1 || o == -1)) return o;
  }
  return 1;
}

// A side read for the group, merged into the answer.
struct Sides {
  bool any = false;
  int16_t side = 0, orientation = 0;
  void Add(int16_t s, int16_t o) {
    if (!any) {
      any = true;
      side = s;
      orientation = o;
    } else if (s != side || (s == 0 && o != orientation)) {
      RaiseContradiction();
    }
  }
};

}  // namespace

KROCell** KROTopologicalOperator::PropagatePositionVsDisconnector(KROCell* start, int& count, KRODomain* domain,
                                                                  int& position, KROBody* disconnector,
                                                                  int16_t* orientation) {
  count = 0;
  position = 10;
  if (orientation) *orientation = 0;
  KROTopCheckArgument(start, "the cell to start from", _factory);
  KROTopCheckArgument(domain, "the shell or wire", _factory);
  if (disconnector) KROTopCheckArgument(disconnector, "the disconnector", _factory);
  const int16_t dim = domain->GetLowDimension();
  if (dim != 1 && dim != 2) KRORaiseTopObIn("TopObInDimension", "the domain is neither a shell nor a wire");
  if (start->GetDimension() != dim || !domain->Owns(start))
    KRORaiseTopObIn("TopObInNotBounding", "the start cell is not a cell of the domain");
  std::vector<KROCell*> group{start};
  bool blocked = false;
  Sides sides;
  for (size_t i = 0; i < group.size(); ++i) {
    KROCell* cell = group[i];
    std::unique_ptr<KROBoundaryIterator> it(cell->CreateBoundaryIterator());
    while (KROCell* border = it->Next()) {
      if (border->GetDimension() != dim - 1) continue;
      bool stop = false;
      if (!disconnector) {
        stop = kro_topoops::KROTopHasDisconnectData(border);
        if (stop) {
          std::vector<kro_topoops::KROTopDisconnectSide> data;
          kro_topoops::KROTopGetDisconnectSides(border, data);
          for (const auto& d : data)
            if (d.piece == cell) sides.Add(d.side, d.orientation);
        }
      } else {
        int16_t lying = 1;
        KROCell* c = DisconnectorCell(border, disconnector, lying);
        stop = c != nullptr;
        if (stop && dim == 2) {
          int16_t o = 2;
          border->IsOnBorder(cell, &o);
          if (o == 1 || o == -1) sides.Add(static_cast<int16_t>(o * lying * OrientationIn(disconnector, c)), 0);
        } else if (stop) {
          // A wire's piece: the side the wire's cut gave it there.
          std::vector<kro_topoops::KROTopDisconnectSide> data;
          kro_topoops::KROTopGetDisconnectSides(border, data);
          for (const auto& d : data)
            if (d.piece == cell) sides.Add(d.side, 0);
        }
      }
      if (stop) {
        blocked = true;
        continue;
      }
      KROListPtrKROCell next;
      border->GetBnddCells(nullptr, next, dim);
      for (int k = 1; k <= next.Size(); ++k)
        if (domain->Owns(next[k]) && std::find(group.begin(), group.end(), next[k]) == group.end())
          group.push_back(next[k]);
    }
  }
  if (blocked) {
    position = sides.any ? sides.side : 0;
    if (orientation && sides.any) *orientation = sides.orientation;
  }
  KROCell** out = new KROCell*[group.size()];
  std::copy(group.begin(), group.end(), out);
  count = static_cast<int>(group.size());
  return out;
}

// ------------------------------------------------------------------ disconnectable shells

// The shell's body and the wire's body are duplicated together, so that the
// images of the shell's faces carry the marks of the images of the wire's
// cells; the image shell is cut along those marks only, and a flood fill
// from the piece on the left of the wire's first cutting edge tells whether
// the piece on its right is reached. Everything made goes again.
int KROTopologicalOperator::ShellDisconnectable(KRODomain* shell, KRODomain* wire, KROCell** leftCell,
                                                KROCell** rightCell) {
  if (leftCell) *leftCell = nullptr;
  if (rightCell) *rightCell = nullptr;
  KROTopCheckArgument(shell, "the shell", _factory);
  KROTopCheckArgument(wire, "the wire", _factory);
  if (shell->GetLowDimension() != 2) KRORaiseTopObIn("TopObInDimension", "the domain to disconnect is not a shell");
  if (wire->GetLowDimension() != 1) KRORaiseTopObIn("TopObInDimension", "the disconnecting domain is not a wire");
  std::vector<KROFace*> faces;
  kro_topoops::KROTopFacesOf(shell, faces);
  KROListPtrKROCell wireCells;
  wire->GetAllCells(wireCells, -1);
  if (faces.empty() || wireCells.Size() == 0) return 0;
  KROBody* shellBody = shell->GetNbBodies() > 0 ? shell->GetBody(1) : kro_topoops::KROTopBodyHolding(faces.front());
  KROBody* wireBody = wire->GetNbBodies() > 0 ? wire->GetBody(1) : kro_topoops::KROTopBodyHolding(wireCells[1]);
  if (!shellBody || !wireBody) return 0;

  int answer = 0;
  KROFace* found = nullptr;
  {
    KROFactoryTransaction scratch(_factory);
    KROBody* copy = _factory->CreateBody();
    std::unique_ptr<KROSmartBodyDuplicator> dup(copy->CreateSmartDuplicator(shellBody));
    if (wireBody != shellBody) dup->AddInitialBody(wireBody);
    dup->Run();
    KRODomain* image = dup->GetDuplicateDomain(shell);
    std::vector<const KROGeometry*> imageWire;
    for (int i = 1; i <= wireCells.Size(); ++i)
      if (KROGeometry* c = dup->GetDuplicate(wireCells[i])) imageWire.push_back(c);
    auto ofWire = [&](const KROGeometry* c) {
      return c && std::find(imageWire.begin(), imageWire.end(), c) != imageWire.end();
    };
    // Only the wire's marks cut the copy.
    std::vector<KROFace*> imageFaces;
    kro_topoops::KROTopFacesOf(image, imageFaces);
    for (KROFace* f : imageFaces)
      kro_topoops::KROTopRemoveMarksIf(f, [&](const kro_topoops::KROTopMark& m) {
        return !ofWire(m.cell) && !ofWire(m.track) && !ofWire(m.other);
      });
    KROTopologicalOperator op(_factory, nullptr, copy);
    KROTopCutting::ActivateCutting(copy, copy, 0);
    op.DisconnectShell(image, 1);
    // The first wire edge that bounds pieces on both sides.
    KROCell *left = nullptr, *right = nullptr;
    for (const KROGeometry* g : imageWire) {
      std::vector<kro_topoops::KROTopDisconnectSide> data;
      kro_topoops::KROTopGetDisconnectSides(dynamic_cast<const KROCell*>(g), data);
      left = right = nullptr;
      for (const auto& d : data) (d.side > 0 ? left : right) = d.piece;
      if (left && right) break;
    }
    if (left && right) {
      int n = 0, position = 0;
      std::unique_ptr<KROCell*[]> group(op.PropagatePositionVsDisconnector(left, n, image, position));
      answer = std::find(group.get(), group.get() + n, right) == group.get() + n ? 1 : 0;
      // The face of the shell the wire cuts: the source of the image face
      // the pieces came from.
      for (KROFace* f : faces) {
        KROFace* i = dynamic_cast<KROFace*>(dup->GetDuplicate(f));
        if (i && !image->Owns(i)) found = f;  // cut, hence replaced by its pieces
      }
    }
    kro_topoops::KROTopForgetCuttingData(copy);
    kro_topoops::KROTopForgetContext(copy, copy);
    op.RemoveBody(copy);
  }
  if (answer) {
    if (leftCell) *leftCell = found;
    if (rightCell) *rightCell = found;
  }
  return answer;
}
