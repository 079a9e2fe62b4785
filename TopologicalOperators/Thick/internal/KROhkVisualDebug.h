#ifndef KROhkVisualDebug_h
#define KROhkVisualDebug_h
// The visual debugging of a thickness run, one per run context: debug
// records on result cells and named debug bodies of surface reps for an
// interactive viewer. Inert for now: without the display switches it does
// nothing; the displays themselves come with the rebuild, so a hook that
// would show something raises KROTopOpIntError 14.
#include <cstdint>

#include "KROBrepOpsExport.h"

class KROBody;
class KROVertex;
class KROhkContext;
class KROhkSurfRep;
class KROhkVertexRep;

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

  // Stage hooks: clouds after the homotopy (the options' cloud switch),
  // wires after the edge generation (wire display and the process-wide
  // wire switch), skins after the face reps (likewise for skins). Nothing
  // while their switches are off.
  void ShowSurfRepClouds();
  void ShowSurfRepWires();
  void ShowSurfRepSkins();

  // The debug record of a vertex rep on its vertex (the rep's own when
  // `vertex` is null), shown on the wires: nothing while the wire switch
  // is off or there is no vertex.
  void AttachVertexRepAttribute(KROhkVertexRep* vertexRep, KROVertex* vertex = nullptr);

 private:
  KROhkContext* _context;
  KROBody* _cloud = nullptr;
  KROBody* _wire = nullptr;
  KROBody* _skin = nullptr;
  int16_t _facesAttributed = 0;
};

#endif
