#ifndef KROEdgeFilletRibbon_h
#define KROEdgeFilletRibbon_h
// The fillet and chamfer requests along a chain of edges: an edge ribbon
// (the tangent chain of the support body through the first edge, with the
// radii placed on its edges) of fillet kind, and of chamfer kind with the
// rule that puts the chamfer's reference face first.
//
// A fillet request carries the radius law over its chain (built when first
// needed): the law's spine replaces the chain, and the clean edges are the
// edges of a wire made on the spine in the clean-edges body.
//
// Errors (TopologicalOperatorsInternalError): 0x2000c a law asked for an
// empty chain; 0x20020 a null radius
// specification or one not located on a usable edge (and the edge ribbon's
// own refusals); 0x2000f requests of different kinds, or constant requests
// of the same chain with other radii, met by Contains; 0x20002 a pair of
// faces both reference faces of a chamfer.
#include <cstdint>
#include <memory>

#include "KROBlendParams.h"
#include "KROBrepOpsExport.h"
#include "KRODynTypes.h"
#include "KROEdgeRibbon.h"
#include "KROTopRibPool.h"
#include "KROVariableFilletLaw.h"

class KROCurve;
class KROGeoFactory;
class KROLaw;
class KROVertex;
class KROWire;

class KRO_BREPOPS_EXPORT KROEdgeFilletRibbon : public KROEdgeRibbon {
  KRO_DECLARE_CLASS_POOL(KROEdgeFilletRibbon)

 public:
  // An empty chain; constant.
  KROEdgeFilletRibbon(KROBody* support, KROBody* cleanEdgesBody, int32_t propagationType, KROBlendParams* params);
  // The chain through the specification's edge, the specification placed
  // on it (not owned); variable exactly when the specification has a
  // ratio.
  KROEdgeFilletRibbon(KROFilletRadius* radius, KROBody* support, KROBody* cleanEdgesBody, int32_t propagationType,
                      KROBlendParams* params);
  // The chain through the edge with a constant radius of its own.
  KROEdgeFilletRibbon(double radius, KROEdge* edge, KROBody* support, KROBody* cleanEdgesBody, int32_t propagationType,
                      KROBlendParams* params);
  // The clean wire leaves the clean-edges body.
  ~KROEdgeFilletRibbon() override;

  KROEdgeFilletRibbon* CastToEdgeFilletRibbon() { return this; }
  // Builds the radius law over the chain from the radius specifications
  // (one placed on a cell outside the chain is ignored by the law), the
  // chain's closure (closed when its ends meet at one vertex with tangent
  // continuity) and the wire of clean edges on the law's spine; answers
  // true. An empty chain raises 0x2000c; the law's errors (26
  // "TopOpInRibbonNullRadius" for null radii) and the wire's pass unchanged,
  // the law staying attached. Built again, the law keeps the clean edges
  // and wire of the first build.
  bool ComputeLaw(KROGeoFactory* factory);
  // For a variable request and one of its clean edges: the spine, the
  // radius law and the mapping law (the law built when missing); false for
  // a constant request or another edge, without building anything.
  bool GetSubLaw(KROGeoFactory* factory, KROEdge* edge, KROCurve*& curve, KROLaw*& radiusLaw, KROLaw*& mappingLaw);
  // The clean edges, the law built when missing with the body's factory.
  KROListPtrKROEdge GetCleanEdges(KROBody* body) override;
  KROWire* GetCleanEdgesWire() override { return _cleanWire; }
  // The start of the first clean edge, the end of the last; null without a
  // law or clean edges.
  KROVertex* GetStartVertexForCleanEdges();
  KROVertex* GetEndVertexForCleanEdges();
  KROVariableFilletLaw* GetLaw() const { return _law.get(); }
  // The law goes; the clean edges and their wire stay.
  void CleanProvi() override { _law.reset(); }
  // Whether this request covers the other (one of its chains holds the
  // other's edges): a variable request covers any request of its kind; a
  // constant one only a request of the same radii, position by position,
  // exactly. Another kind, another count of radii or another radius of a
  // covered request: 0x2000f.
  bool Contains(KROEdgeRibbon* other) override;

 private:
  std::unique_ptr<KROVariableFilletLaw> _law;
  KROWire* _cleanWire = nullptr;
};

class KRO_BREPOPS_EXPORT KROChamferRibbon : public KROEdgeRibbon {
  KRO_DECLARE_CLASS_POOL(KROChamferRibbon)

 public:
  KROChamferRibbon(KROBody* support, KROBody* cleanEdgesBody, KRODynTypeChamfer type, int32_t propagationType,
                   KROBlendParams* params);
  KROChamferRibbon(KROFilletRadius* value, KROBody* support, KROBody* cleanEdgesBody, KRODynTypeChamfer type,
                   int32_t propagationType, KROBlendParams* params);
  KROChamferRibbon(double value, KROEdge* edge, KROBody* support, KROBody* cleanEdgesBody, KRODynTypeChamfer type,
                   int32_t propagationType, KROBlendParams* params);
  ~KROChamferRibbon() override = default;

  KRODynTypeChamfer GetChamferType() const { return _type; }
  KROChamferRibbon* CastToEdgeFilletRibbon() { return this; }
  // Puts the reference face of the pair first, as the edge ribbon does,
  // with the chamfer's warning; for the type d2a2 the decision is
  // inverted (the faces are swapped when the reference face is first, and
  // when neither face is a reference face).
  bool SwapSup(KROListPtrKROFace& faces) override;

 private:
  KRODynTypeChamfer _type;
};

#endif
