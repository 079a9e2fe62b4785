// The driver of the intermediate model's transfer, registered when the
// library loads: a rebuild engine over the intermediate engine's factory
// and tolerances, one migration object per intermediate object reached from
// the top object, linked as the intermediate objects are, then the
// transfer; the objects that failed and the cells made are handed back to
// the intermediate objects.
#include <map>
#include <memory>
#include <vector>

#include "KROBody.h"
#include "KROCell.h"
#include "KROError.h"
#include "KROM2PyxBody.h"
#include "KROM2PyxEdge.h"
#include "KROM2PyxEngine.h"
#include "KROM2PyxFace.h"
#include "KROM2PyxSurface.h"
#include "KROMMMEngine.h"
#include "KROMMMObject.h"

namespace {

// The migration objects of one transfer, by intermediate object. Ids stay
// 0: the intermediate objects are their engine's, never the rebuild's.
class Builder {
 public:
  explicit Builder(KROM2PyxEngine* engine) : _engine(engine) {}

  // Looks the object up first, so one that is reached again gives the migration object already
  // made for it. Types with no case, loops among them, give null, and Transfer then makes no body;
  // loops are made inside Face, where their face is at hand.
  KROM2PyxMigrObject* Of(KROMMMObject* object) {
    if (!object) return nullptr;
    const auto found = _made.find(object);
    if (found != _made.end()) return found->second;
    switch (object->GetType()) {
      case KROMMMBodyType:
        return Body(static_cast<KROMMMBody*>(object));
      case KROMMMVolumeType: {
        // A volume alone is the one volume of a lump, which stands for the
        // volume: a failure of the lump is handed back on it.
        auto* lump = Own(new KROM2PyxLump(_engine, object, 0));
        // Volume keeps its migration object under the same intermediate object, while the lump
        // goes to _owned alone. The cells handed back for the volume therefore come from the
        // volume's migration object, not from the lump.
        lump->AddVolume(Volume(static_cast<KROMMMVolume*>(object)));
        return lump;
      }
      case KROMMMShellType:
        return Shell(static_cast<KROMMMShell*>(object));
      case KROMMMFaceType:
        return Face(static_cast<KROMMMFace*>(object));
      case KROMMMEdgeType:
        return Edge(static_cast<KROMMMEdge*>(object));
      case KROMMMSurfaceType:
        return Surface(static_cast<KROMMMSurface*>(object));
      case KROMMMWireType:
        return Wire(static_cast<KROMMMWire*>(object));
      case KROMMMCurveType:
        return Curve(static_cast<KROMMMCurve*>(object));
      case KROMMMPCurveType:
        return PCurve(static_cast<KROMMMPCurve*>(object));
      default:
        return nullptr;
    }
  }

  // The failures recorded by the rebuild, on the intermediate objects, and
  // the cells made of each.
  void HandBack(KROMMMEngine& mmm) {
    // The failed objects and their errors are read at the same index, counted from 1. The error
    // list may stay null, and a failure is then handed back without an error.
    KROListPtrKROGeometry geometry;
    KROListPtrKROError* errors = nullptr;
    if (KROM2PyxObjects* failed = _engine->GetUnsuccessfullObjects(geometry, errors))
      for (int k = 1; k <= failed->Size(); ++k) {
        // The failed list can hold objects that are no migration objects; the cast gives null for
        // them and they are skipped. A migration object without an intermediate object has nothing
        // to hand its failure to.
        auto* migration = dynamic_cast<KROM2PyxMigrObject*>((*failed)[k]);
        KROMMMObject* object = migration ? migration->GetInterface() : nullptr;
        if (object) mmm.AddUnsuccessfull(object, errors ? (*errors)[k] : nullptr, nullptr);
      }
    // Covers the objects entered by Keep. Lumps went through Own and are not visited here.
    for (auto& made : _made) {
      KROListPtrKROCell cells;
      made.second->GetResultingCells(cells);
      for (int k = 1; k <= cells.Size(); ++k)
        if (cells[k]) made.first->AddResultingCell(cells[k]);
    }
  }

 private:
  // Takes ownership and hands the pointer back in its own type, so the caller can go on linking
  // it. Use it for objects that Of must not find again.
  template <class T>
  T* Own(T* migration) {
    _owned.emplace_back(migration);
    return migration;
  }
  // Besides owning, enters the object in _made. The makers call it before they link children, so a
  // later visit to the same object finds this one instead of making a second.
  template <class T>
  T* Keep(KROMMMObject* object, T* migration) {
    _owned.emplace_back(migration);
    _made[object] = migration;
    return migration;
  }

  // Does no lookup of its own, because it is called from Of alone, which has just looked.
  KROM2PyxMigrObject* Body(KROMMMBody* object) {
    auto* body = Keep(object, new KROM2PyxBody(_engine, object, 0));
    KROMMMObjects shells, wires;
    object->GetShells(shells);
    for (int k = 1; k <= shells.Size(); ++k) {
      KROMMMObject* s = shells[k];
      // The list can mix volumes and free shells, so the type decides. Two volumes and one shell
      // give two lumps, one volume in each, and one shell added straight to the body.
      if (s->GetType() == KROMMMVolumeType) {
        auto* lump = Own(new KROM2PyxLump(_engine, nullptr, 0));
        lump->AddVolume(Volume(static_cast<KROMMMVolume*>(s)));
        body->AddLump(lump);
      } else if (s->GetType() == KROMMMShellType) {
        body->AddShell(Shell(static_cast<KROMMMShell*>(s)));
      }
    }
    object->GetWires(wires);
    for (int k = 1; k <= wires.Size(); ++k) body->AddWire(Wire(static_cast<KROMMMWire*>(wires[k])));
    return body;
  }

  KROM2PyxVolume* Volume(KROMMMVolume* object) {
    const auto found = _made.find(object);
    // The downcast holds because an intermediate volume is kept under no other type than
    // KROM2PyxVolume. The other makers lean on the same rule for their own types.
    if (found != _made.end()) return static_cast<KROM2PyxVolume*>(found->second);
    auto* volume = Keep(object, new KROM2PyxVolume(_engine, object, 0));
    KROMMMObjects shells;
    object->GetShells(shells);
    for (int k = 1; k <= shells.Size(); ++k) volume->AddShell(Shell(static_cast<KROMMMShell*>(shells[k])));
    return volume;
  }

  KROM2PyxShell* Shell(KROMMMShell* object) {
    const auto found = _made.find(object);
    if (found != _made.end()) return static_cast<KROM2PyxShell*>(found->second);
    auto* shell = Keep(object, new KROM2PyxShell(_engine, object, 0));
    KROMMMObjects faces;
    object->GetFaces(faces);
    // The orientation is read by the face's position in the list, so both must be walked with the
    // same index. Negative gives -1; zero and positive give 1.
    for (int k = 1; k <= faces.Size(); ++k)
      shell->AddFace(Face(static_cast<KROMMMFace*>(faces[k])), object->GetOrientation(k) < 0 ? -1 : 1);
    return shell;
  }

  KROM2PyxFace* Face(KROMMMFace* object) {
    const auto found = _made.find(object);
    if (found != _made.end()) return static_cast<KROM2PyxFace*>(found->second);
    auto* face = Keep(object, new KROM2PyxFace(_engine, object, 0));
    int orientation = 1;
    KROMMMSurface* surface = object->GetSurface(&orientation);
    // A face without a surface is still made and linked to its loops.
    if (surface) face->SetSurface(Surface(surface), orientation < 0 ? -1 : 1);
    KROMMMObjects loops;
    object->GetLoops(loops);
    for (int k = 1; k <= loops.Size(); ++k) {
      auto* loop = static_cast<KROMMMLoop*>(loops[k]);
      // Made without a lookup, since a loop is built for the face at hand. An edge that occurs
      // twice in the loop gives the same migration object twice, with the orientation of each
      // occurrence.
      auto* migration = Keep(loop, new KROM2PyxLoop(_engine, face, loop, 0));
      KROMMMObjects edges;
      loop->GetEdges(edges);
      for (int e = 1; e <= edges.Size(); ++e)
        migration->AddEdge(Edge(static_cast<KROMMMEdge*>(edges[e])), loop->GetOrientation(e) < 0 ? -1 : 1);
      face->AddLoop(migration);
    }
    return face;
  }

  // Two faces that meet at an edge must get the same migration object here; two objects would lose
  // the connection between them.
  KROM2PyxEdge* Edge(KROMMMEdge* object) {
    const auto found = _made.find(object);
    if (found != _made.end()) return static_cast<KROM2PyxEdge*>(found->second);
    auto* edge = Keep(object, new KROM2PyxEdge(_engine, object, 0));
    KROMMMObjects pcurves;
    object->GetPCurves(pcurves);
    for (int k = 1; k <= pcurves.Size(); ++k)
      edge->AddPCurve(PCurve(static_cast<KROMMMPCurve*>(pcurves[k])), object->GetOrientation(k) < 0 ? -1 : 1);
    return edge;
  }

  KROM2PyxPCurve* PCurve(KROMMMPCurve* object) {
    const auto found = _made.find(object);
    if (found != _made.end()) return static_cast<KROM2PyxPCurve*>(found->second);
    return Keep(object, new KROM2PyxPCurve(_engine, object, 0));
  }

  KROM2PyxSurface* Surface(KROMMMSurface* object) {
    const auto found = _made.find(object);
    if (found != _made.end()) return static_cast<KROM2PyxSurface*>(found->second);
    return Keep(object, new KROM2PyxSurface(_engine, object, 0));
  }

  KROM2PyxCurve* Curve(KROMMMCurve* object) {
    const auto found = _made.find(object);
    if (found != _made.end()) return static_cast<KROM2PyxCurve*>(found->second);
    return Keep(object, new KROM2PyxCurve(_engine, object, 0));
  }

  KROM2PyxWire* Wire(KROMMMWire* object) {
    const auto found = _made.find(object);
    if (found != _made.end()) return static_cast<KROM2PyxWire*>(found->second);
    auto* wire = Keep(object, new KROM2PyxWire(_engine, object, 0));
    KROMMMObjects curves;
    object->GetCurves(curves);
    for (int k = 1; k <= curves.Size(); ++k)
      wire->AddCurve(Curve(static_cast<KROMMMCurve*>(curves[k])), object->GetSense(k) < 0 ? -1 : 1);
    if (object->IsClosed()) wire->SetClosureOn();
    return wire;
  }

  KROM2PyxEngine* _engine;
  // Borrowed pointers for lookup and for HandBack; _owned frees them.
  std::map<KROMMMObject*, KROM2PyxMigrObject*> _made;
  std::vector<std::unique_ptr<KROM2PyxMigrObject>> _owned;
};

KROBody* Transfer(KROMMMEngine& mmm, KROMMMObject& object) {
  KROM2PyxEngine engine(mmm.GetFactory(), mmm.GetResolution(), mmm.GetConfusion());
  KROBody* body = nullptr;
  {
    Builder builder(&engine);
    KROM2PyxMigrObject* top = builder.Of(&object);
    if (top) body = engine.MakeTransfer(top, nullptr);
    // Runs whether or not a body was made, so failures reach the intermediate objects even when
    // the result is null. It needs the builder and the engine both alive.
    builder.HandBack(mmm);
    // The migration objects go before the engine they report to.
  }
  return body;
}

// The initializer runs the registration while the library's statics are set up; the comma operator
// drops the call's result and yields true.
[[maybe_unused]] const bool kRegistered = (KROMMMRegisterTransfer(&Transfer), true);

}  // namespace
