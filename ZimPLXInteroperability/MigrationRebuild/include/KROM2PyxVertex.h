#ifndef KROM2PyxVertex_h
#define KROM2PyxVertex_h
// The migration object of an intermediate vertex: the newer vertex the
// edges meeting there share, made on demand or given once by a v-edge.
#include "KROM2PyxEngine.h"
#include "KROM2PyxExport.h"

class KROMMMObject;
class KROVertex;

class KRO_M2PYX_EXPORT KROM2PyxVertex : public KROM2PyxMigrObject {
 public:
  KROM2PyxVertex(KROM2PyxEngine* engine, KROMMMObject* vertex, unsigned id);
  ~KROM2PyxVertex() override;
  // Nothing: a vertex is made through the edges that meet there.
  void Migrate(KROBody* body) override;
  // Appends the vertex (null included).
  void GetResultingCells(KROListPtrKROCell& cells) override;
  // The vertex, made in the working body on a new empty macro point of the
  // implicit factory when none is set yet.
  KROVertex* GetVertex();
  // Without a vertex the given one becomes it; another vertex than the one
  // set raises KROInteropInternalError 0x20001.
  void CheckVertex(KROVertex* vertex);
  // Sets the vertex, no check.
  void ReplaceVertex(KROVertex* vertex) { _vertex = vertex; }
  KROVertex* PeekVertex() const { return _vertex; }

 private:
  KROVertex* _vertex = nullptr;
};

#endif
