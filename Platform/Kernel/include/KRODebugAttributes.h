#ifndef KRODebugAttributes_h
#define KRODebugAttributes_h
#include <cstdint>

#include "KROKernelExport.h"
#include "KROPLXAttribute.h"

class KROEdge;
class KROPLXOutput;
class KROSurface;
class KROVertex;

// Debug attributes of an operator's run: hung on an input vertex or edge,
// they name the representation the run made of that cell (its number and
// the object, opaque to the kernel) and how to dump it, for a display to
// show beside the cell. They do not follow duplication (local) and are not
// saved. The call-backs may be null (nothing is dumped, no side is told).
using KRODebugDumpCallback = void (*)(const void* rep, KROPLXOutput& out);
using KRODebugNbSidesCallback = int (*)(const void* rep);
// A side: its value, and the surface it is on (null when none).
using KRODebugSideCallback = int (*)(const void* rep, int index, KROSurface** surface);

class KRO_KERNEL_EXPORT KROAttribVertexRep : public KROPLXAttribute {
 public:
  KROAttribVertexRep(KROVertex* vertex, int32_t number, const void* rep, KRODebugDumpCallback dump);
  KROVertex* GetVertex() const { return _vertex; }
  int32_t GetNumber() const { return _number; }
  const void* GetRep() const { return _rep; }
  // The representation's dump through the call-back.
  void Dump(KROPLXOutput& out) const;
  int IsLocal() const override { return 1; }
  const KROPLXAttrId* GetPLXAttrId() const override { return &_UAID; }
  static KROPLXAttrId _UAID;

 private:
  KROVertex* _vertex;
  int32_t _number;
  const void* _rep;
  KRODebugDumpCallback _dump;
};

class KRO_KERNEL_EXPORT KROAttribEdgeRep : public KROPLXAttribute {
 public:
  // shown: the object whose number a display writes on the wire (the rep
  // again, or null for none).
  KROAttribEdgeRep(KROEdge* edge, int32_t number, const void* rep, KRODebugDumpCallback dump,
                   KRODebugNbSidesCallback nbSides, KRODebugSideCallback side, const void* shown);
  KROEdge* GetEdge() const { return _edge; }
  int32_t GetNumber() const { return _number; }
  const void* GetRep() const { return _rep; }
  const void* GetShown() const { return _shown; }
  void Dump(KROPLXOutput& out) const;
  // The sides the representation tells (0 without call-back) and each of
  // them, index from 0, with its surface (2 and no surface without
  // call-back or out of range).
  int GetNbSides() const;
  int GetSide(int index, KROSurface** surface = nullptr) const;
  int IsLocal() const override { return 1; }
  const KROPLXAttrId* GetPLXAttrId() const override { return &_UAID; }
  static KROPLXAttrId _UAID;

 private:
  KROEdge* _edge;
  int32_t _number;
  const void* _rep;
  KRODebugDumpCallback _dump;
  KRODebugNbSidesCallback _nbSides;
  KRODebugSideCallback _side;
  const void* _shown;
};

#endif
