#ifndef KROCellLocationData_h
#define KROCellLocationData_h
// Where a point or a cell lies against a face, a shell or a volume.
//
// Location values (16-bit): -1 inside, 1 outside, 2 on the boundary, 10 not
// determined. The data keep pointers to the factory's pcurves and to the
// cells; they must not outlive them. Built once, queried many times: the
// point operators are created on the first query and reused.
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "KROBrepOpsExport.h"
#include "KROCell.h"
#include "KROCrvParam.h"
#include "KROMathBox.h"
#include "KROMathPoint.h"
#include "KROSurLimits.h"
#include "KROSurParam.h"

class KROBody;
class KROEdge;
class KROFace;
class KROGeoFactory;
class KROPCurve;
class KROPointOnEdgeCurve;
class KROPositionPtLoop;
class KROPositionPtVol;
class KROSurface;
class KROVolume;
class KROPLXOutput;

// The edges an edge lies on. An edge made where edges of two bodies lie on
// each other runs on a curve of its own, which may carry no pcurve on the
// face's surface: it takes the pcurves of the edges it lies on.
using KROEdgeHolders = std::function<std::vector<KROEdge*>(KROEdge*)>;

// The parameter on a pcurve of an edge's end point: the one the point
// knows, or else (with `project`: a pcurve borrowed from an edge the edge
// lies on, or one its edge curve took from such an edge) its projection on
// the pcurve within the resolution. A pcurve closing on the point tells
// nothing by projection (either end would do): false.
KRO_BREPOPS_EXPORT bool KROParamOnEdgePCurve(const KROPointOnEdgeCurve* p, const KROPCurve* pc, bool project,
                                             KROCrvParam& t);

// The pcurves on the surface an edge lends to an edge lying on it: those
// its curve holds, and those of its uses in faces on that surface (a face
// of a cell boolean's result may bound it with a pcurve its curve does not
// hold: one borrowed in turn from an operand's edge), each once.
KRO_BREPOPS_EXPORT std::vector<KROPCurve*> KROPCurvesLentOn(KROEdge* held, const KROSurface* surface);

class KRO_BREPOPS_EXPORT CellLocationData {
 public:
  CellLocationData(KROGeoFactory* factory, KROBody* body) : _factory(factory), _body(body) {}
  virtual ~CellLocationData();
  CellLocationData(const CellLocationData&) = delete;
  CellLocationData& operator=(const CellLocationData&) = delete;
  virtual int16_t GetLocation(const KROMathPoint& point) = 0;
  virtual int16_t GetLocation(KROCell* cell) = 0;

 protected:
  KROGeoFactory* _factory;
  KROBody* _body;
};

// A face: its loops of pcurves in its surface's parameters.
class KRO_BREPOPS_EXPORT FaceLocationData : public CellLocationData {
 public:
  // Every loop of the face.
  FaceLocationData(KROGeoFactory* factory, KROFace* face);
  // One outer loop chained from the given edges (a closed chain through
  // vertices of the body). An edge with no pcurve on the surface takes those
  // of the edges the holders name. A missing pcurve or vertex point raises
  // KROTopOpIntError 12 "TopOpIntDisconnect".
  FaceLocationData(KROGeoFactory* factory, const KROListPtrKROCell& edges, KROSurface* surface, KROBody* body,
                   const KROEdgeHolders& holders = {});
  ~FaceLocationData() override;
  int16_t GetLocation(const KROMathPoint& point) override;
  // A vertex at its point, an edge seventy per cent of the way from its first
  // vertex; 10 for any other cell.
  int16_t GetLocation(KROCell* cell) override;
  int16_t GetLocation(const KROSurParam& uv);
  KROSurface* GetSurface() const { return _surface; }

 protected:
  void FillUpWithInitialSide(int16_t side, const KROListPtrKROCell& edges, const KROEdgeHolders& holders = {});

 private:
  struct Loop;
  KROSurface* _surface = nullptr;
  std::vector<std::unique_ptr<Loop>> _loops;
};

// A shell: its faces with their pcurves and boxes.
class KRO_BREPOPS_EXPORT ShellLocationData : public CellLocationData {
 public:
  ShellLocationData(KROGeoFactory* factory, const KROListPtrKROCell& faces, const KROMathBox& box, KROBody* body);
  ~ShellLocationData() override;
  // Outside the box within KROEpsilon: 1 at once.
  int16_t GetLocation(const KROMathPoint& point) override;
  // A representative point of the cell; a face found on the boundary is
  // asked again at the high and then the low corner of its box.
  int16_t GetLocation(KROCell* cell) override;

 protected:
  void InitOperator();

 private:
  std::vector<KROFace*> _faces;
  KROMathBox _box;
  bool _initialised = false;
  std::vector<int> _edgeCounts;
  std::vector<KROPCurve*> _pcurves;
  std::vector<KROCrvParam> _starts, _ends;
  std::vector<KROSurLimits> _faceBoxes;
  // Made on the first query inside the box (the faces' outlines and
  // boxes), then moved from point to point.
  std::unique_ptr<KROPositionPtVol> _op;
};

// A volume: its shells, the outer one first.
class KRO_BREPOPS_EXPORT VolumeLocationData : public CellLocationData {
 public:
  VolumeLocationData(KROGeoFactory* factory, KROVolume* volume);
  // One outer shell made of the faces.
  VolumeLocationData(KROGeoFactory* factory, const KROListPtrKROCell& faces, KROBody* body);
  ~VolumeLocationData() override;
  int16_t GetLocation(const KROMathPoint& point) override;
  int16_t GetLocation(KROCell* cell) override;

 private:
  struct Shell;
  std::vector<std::unique_ptr<Shell>> _shells;
};

// Face data for a face cell, volume data for a volume, else null; with
// cells, the data of one loop or one shell made of them (a loop's edges
// with no pcurve on the face's surface borrowing those of their holders).
KRO_BREPOPS_EXPORT CellLocationData* BuildCellLocationData(KROGeoFactory* factory, const KROListPtrKROCell& cells,
                                                           KROCell* cell, KROBody* body,
                                                           const KROEdgeHolders& holders = {});
KRO_BREPOPS_EXPORT CellLocationData* BuildCellLocationData(KROGeoFactory* factory, KROCell* cell);
// A representative point of a cell: a vertex's point, an edge's middle, a
// point of a face inside its boundary, the centre of a volume's box.
KRO_BREPOPS_EXPORT KROMathPoint KROCellRepresentativePoint(KROCell* cell);
// Writes the cell and its border cells.
KRO_BREPOPS_EXPORT void DumpCellTree(KROPLXOutput& out, KROCell* cell);

#endif
