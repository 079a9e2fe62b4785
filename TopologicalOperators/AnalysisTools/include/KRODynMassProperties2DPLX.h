#ifndef KRODynMassProperties2DPLX_h
#define KRODynMassProperties2DPLX_h
#include <cstdint>

#include "KROBrepOpsExport.h"
#include "KRODynMassProperties1DOnEdge.h"
#include "KRODynMassProperties2D.h"
#include "KROFace.h"

class KROBody;
class KROEdge;
class KROGeoFactory;

// Length of an edge of the newer modeler (holds a reference on the edge).
class KRO_BREPOPS_EXPORT KRODynMassProperties1DOnEdgePLX : public KRODynMassProperties1DOnEdge {
 public:
  explicit KRODynMassProperties1DOnEdgePLX(KROEdge* edge);
  ~KRODynMassProperties1DOnEdgePLX() override;
  KRODynMassProperties1DOnEdgePLX(const KRODynMassProperties1DOnEdgePLX&) = delete;
  KRODynMassProperties1DOnEdgePLX& operator=(const KRODynMassProperties1DOnEdgePLX&) = delete;
  // Signed length of the edge's curve from the first parameter to the second.
  double GetLengthFromParams(const KROCrvParam& first, const KROCrvParam& second) override;
  // Length of the edge between its vertices.
  double GetLength() override;

 private:
  KROEdge* _edge;
};

// Area and centre of gravity of faces of the newer modeler: a body is built
// from the faces at construction (frozen, removed at destruction) and each
// query runs a volume calculator on it.
class KRO_BREPOPS_EXPORT KRODynMassProperties2DPLX : public KRODynMassProperties2D {
 public:
  explicit KRODynMassProperties2DPLX(const KROListPtrKROFace& faces);
  ~KRODynMassProperties2DPLX() override;
  KRODynMassProperties2DPLX(const KRODynMassProperties2DPLX&) = delete;
  KRODynMassProperties2DPLX& operator=(const KRODynMassProperties2DPLX&) = delete;
  double GetArea() override;
  KROMathPoint GetCenterOfGravity() override;

 private:
  KROGeoFactory* _factory = nullptr;
  KROBody* _body = nullptr;
  int32_t _bodyTag = 0;
  KROListPtrKROFace _faces;
};

// The newer modeler's creators (the caller deletes the answer).
extern "C" KRO_BREPOPS_EXPORT KRODynMassProperties1DOnEdge* CreateMassProperties1DOnEdgeNUVO(const KROEdge* edge);
extern "C" KRO_BREPOPS_EXPORT KRODynMassProperties2D* CreateMassProperties2DNUVO(const KROListPtrKROFace& faces);

#endif
