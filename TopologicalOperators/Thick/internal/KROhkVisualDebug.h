#ifndef KROhkVisualDebug_h
#define KROhkVisualDebug_h
// The visual debugging of a thickness run, one per run context: debug
// records on result cells and named debug bodies of surface reps for an
// interactive viewer. Without the display switches it does nothing. The
// debug attributes of vertex and edge reps are put on their cells (and
// taken off again when the context goes); the displays themselves come
// with the rebuild, so a hook that would show something raises
// KROTopOpIntError 14.
#include <cstdint>
#include <utility>
#include <vector>

#include "KROBrepOpsExport.h"

class KROBody;
class KROGeometry;
class KROPLXAttribute;
class KROPLXOutput;
class KROSurface;
class KROVertex;
class KROhkEdgeRep;
class KROhkContext;
class KROhkSurfRep;
class KROhkVertexRep;
class KROhkX2SRebuild;

// Call-backs handed to the debug attributes: the vertex rep's dump (with
// its thick points and its single ancestor's), the edge rep's dump, the
// number of its p-curve reps and the face side of one of them relative to
// the edge rep with its offset surface (2 and none out of range).
KRO_BREPOPS_EXPORT void DumpVertexRepCallback(const void* rep, KROPLXOutput& out);
KRO_BREPOPS_EXPORT void DumpEdgeRepCallback(const void* rep, KROPLXOutput& out);
KRO_BREPOPS_EXPORT int GetNbSidesEdgeRepCallback(const void* rep);
KRO_BREPOPS_EXPORT int GetSideEdgeRepCallback(const void* rep, int index, KROSurface** surface);

class KRO_BREPOPS_EXPORT KROhkVisualDebug {
 public:
  explicit KROhkVisualDebug(KROhkContext* context) : _context(context) {}
  KROhkVisualDebug(const KROhkVisualDebug&) = delete;
  KROhkVisualDebug& operator=(const KROhkVisualDebug&) = delete;

  KROhkContext* GetContext() const { return _context; }
  // Forgets the context and the run's debug bodies (before the context
  // deletes the object).
  void Reset();
  KROBody* GetCloudBody() const { return _cloud; }
  KROBody* GetWireBody() const { return _wire; }
  KROBody* GetSkinBody() const { return _skin; }
  int16_t GetFacesAttributed() const { return _facesAttributed; }

  // True when neither of the options naming a couple of surface reps is
  // set (both -1), or when the two reps are that couple in either order.
  int IsSurfRepCoupleToDebug(const KROhkSurfRep* first, const KROhkSurfRep* second) const;
  // The debug bodies of a couple's rebuild by segments, in the run's
  // factory: "CloudForBisurf_<n>_<m>" (n, m the couple's surface-rep
  // numbers), a vertex per init or exit point at its parameters on the two
  // offset surfaces with the point's vertex-rep record, and, when some
  // live embryo's edge rep has an edge, "WireForBisurf_<n>_<m>" holding
  // those edges. Errors of the platform met while building are traced and
  // dropped. A context without factory is an internal error.
  void CreateDebugBodiesForBiSurf(KROhkX2SRebuild* rebuild);

  // Stage hooks: clouds after the homotopy (the options' cloud switch),
  // wires after the edge generation (wire display and the process-wide
  // wire switch), skins after the face reps (likewise for skins). Nothing
  // while their switches are off.
  void ShowSurfRepClouds();
  void ShowSurfRepWires();
  void ShowSurfRepSkins();

  // The debug record of a vertex rep on its vertex (the rep's own when
  // `vertex` is null), shown on the wires: a KROAttribVertexRep, unless the
  // vertex has one; nothing while the wire switch is off or there is no
  // vertex.
  void AttachVertexRepAttribute(KROhkVertexRep* vertexRep, KROVertex* vertex = nullptr);
  // The same for an edge rep on its current edge (KROAttribEdgeRep, the
  // rep shown as its number when the option ShowNumbersOnWire is 2 or
  // more).
  void AttachEdgeRepAttribute(KROhkEdgeRep* edgeRep);

 private:
  // The debug attributes put, taken off their cells by Reset.
  std::vector<std::pair<KROGeometry*, KROPLXAttribute*>> _attached;
  KROhkContext* _context;
  KROBody* _cloud = nullptr;
  KROBody* _wire = nullptr;
  KROBody* _skin = nullptr;
  int16_t _facesAttributed = 0;
};

#endif
