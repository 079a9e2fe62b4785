#ifndef KROEdgeFilletRibbon_h
#define KROEdgeFilletRibbon_h
// The fillet and chamfer requests along a chain of edges: an edge ribbon
// (the tangent chain of the support body through the first edge, with the
// radii placed on its edges) of fillet kind, and of chamfer kind with the
// rule that puts the chamfer's reference face first.
//
// Errors (TopologicalOperatorsInternalError): 0x20020 a null radius
// specification or one not located on a usable edge (and the edge ribbon's
// own refusals); 0x2000f requests of different kinds, or constant requests
// of the same chain with other radii, met by Contains; 0x20002 a pair of
// faces both reference faces of a chamfer.
#include <cstdint>

#include "KROBlendParams.h"
#include "KROBrepOpsExport.h"
#include "KRODynTypes.h"
#include "KROEdgeRibbon.h"
#include "KROTopRibPool.h"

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
  ~KROEdgeFilletRibbon() override = default;

  KROEdgeFilletRibbon* CastToEdgeFilletRibbon() { return this; }
  // Whether this request covers the other (one of its chains holds the
  // other's edges): a variable request covers any request of its kind; a
  // constant one only a request of the same radii, position by position,
  // exactly. Another kind, another count of radii or another radius of a
  // covered request: 0x2000f.
  bool Contains(KROEdgeRibbon* other) override;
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
