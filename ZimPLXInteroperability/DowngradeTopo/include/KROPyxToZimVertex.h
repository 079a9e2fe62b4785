#ifndef KROPyxToZimVertex_h
#define KROPyxToZimVertex_h
// Converters of vertices and of the domains of isolated vertices.
#include "KROPyxToZimAssociation.h"

class KRODomain;
class KROVertex;

// The older point of a vertex's point, bound as "KROPoint".
class KRO_DOWNGRADETOPO_EXPORT PyxToZimVertex : public PyxToZimAssociation {
 public:
  PyxToZimVertex(KROGeoFactory* factory, KROVertex* vertex, KROGeoFactory* zimFactory, int key,
                 KROListPtrPyxToZimAssociation& list);
  ~PyxToZimVertex() override;
  void Convert() override;
  void CollectSubObjects() override {}
};

// A vertex in a face or in a volume: the older point of its vertex, no
// element of its own. Its vertex (the domain's first cell) is its only
// sub-object; a domain without exactly one cell, or whose vertex gave not
// exactly one point, raises PyxToZimGeometryInternalError 0x20001.
class KRO_DOWNGRADETOPO_EXPORT PyxToZimVertexDomain : public PyxToZimAssociation {
 public:
  PyxToZimVertexDomain(KROGeoFactory* factory, KRODomain* domain, KROGeoFactory* zimFactory, int key,
                       KROListPtrPyxToZimAssociation& list);
  ~PyxToZimVertexDomain() override;
  void Convert() override;
  void CollectSubObjects() override;
};

#endif
