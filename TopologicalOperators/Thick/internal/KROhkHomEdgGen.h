#ifndef KROhkHomEdgGen_h
#define KROhkHomEdgGen_h
// The homotopic edge generator of a couple of offset surfaces: the edge
// reps of the result that join, on the couple's offset surfaces, the vertex
// reps of the thick points the couple's generation data hold.
//
// The smooth input edges of the couple have their edge curve offset as a
// whole (the edge-curve offset operator on both offset surfaces, kept on
// the offset's edge-curve rep and shared) and cut at the points of the
// vertex reps lying on it. When sharp input edges remain, the two offset
// surfaces are intersected, seeded with the couple's thick points, and
// the solutions become edge reps (the rebuild by init edges, or by
// segments under PlugWithInits).
#include <cstdint>
#include <memory>
#include <vector>

#include "KROBrepOpsExport.h"
#include "KROhkEdgGen.h"

class KROEdgeCurve;
class KROEdgeCurveOffset;
class KROManThick;
class KROPCurve;
class KROPointOnEdgeCurve;
class KROhkHomEdgGenData;
class KROhkInitEdgCrv;
class KROhkVertexRep;
class KROhkX2SRebuild;
class KROhkXEdgeRebuild;

class KRO_BREPOPS_EXPORT KROhkHomEdgGen2Sur : public KROhkEdgGen {
 public:
  // One offset record of the smooth case: a parameter on the offset curve
  // J, the thick-point item there with its vertex rep, the init edges
  // arriving at and leaving it along J, and the point on J shared by the
  // records of one vertex rep.
  struct OffCrvParm {
    KROEdgeCurve* _ecrv = nullptr;
    double _parm = 0.0;
    int32_t _indTpi = -1;
    KROhkVertexRep* vRep = nullptr;
    int32_t _eit[2] = {-1, -1};
    KROPointOnEdgeCurve* _poec = nullptr;
  };

  // On the couple's generation data (not owned); the driver, when given,
  // bounds the intersection on unbounded planes.
  KROhkHomEdgGen2Sur(int32_t number, KROhkContext* context, const KROhkHomEdgGenData* data,
                     KROManThick* driver = nullptr);
  ~KROhkHomEdgGen2Sur() override;

  // GenerateEdgeReps in the mode set (1 by default, the first pass).
  void Generate() override;
  void SetMode(int16_t mode) { _mode = mode; }
  // The smooth init edges' curves offset, then, when sharp init edges
  // remain and the two surface reps have different offset surfaces, the
  // intersection case. Answers the number of edge reps made.
  int32_t GenerateEdgeReps(int16_t mode);
  // The offset of the smooth initial edge curve on the couple, cut at its
  // records into edge reps; answers their number.
  int32_t OffsetSmoothCurve(KROhkInitEdgCrv* initialCurve);
  // The intersection of the two offset surfaces through the rebuild by
  // segments (PlugWithInits) or by init edges; answers the number of edge
  // reps made (obtained, by segments).
  int32_t Generate2SurInterEdges(int16_t mode);
  void AddEdgeToRebuild(int32_t initEdge) { _edgesToRebuild.push_back(initEdge); }
  void Clean();
  void Dump(KROPLXOutput& output, int level) const override;
  int32_t GetNbMade() const { return _made; }
  const std::vector<OffCrvParm>& GetOffCrvParms() const { return _offCrvParms; }
  int32_t GetNbSmoothCurves() const { return static_cast<int32_t>(_smoothCrv.size()); }
  const KROhkXEdgeRebuild* GetERebuild() const { return _eRebuild.get(); }
  const KROhkX2SRebuild* GetX2SRebuild() const { return _x2sRebuild.get(); }

  // Every couple of the run's surface reps, walked by the couples'
  // iterator, with its generator (copy or two-surface), numbered from 1.
  // Answers the number of edge reps made.
  static int32_t GenerateAllCouples(KROhkContext* context);

 private:
  // The image pcurves of J facing the init pcurves (null when none).
  void FindSmoothOffsetPCurves(KROEdgeCurve* initial, KROEdgeCurve* offset, KROEdgeCurveOffset* op,
                               KROPCurve* const initPCurves[2], KROPCurve* imagePCurves[2]) const;
  // The parameter on J of the item's thick point: its own when its joining
  // curve is J, reported from E, else the projection of its vertex rep's
  // barycentre.
  bool TptParamOnOffset(int32_t item, const int32_t ind[2], KROEdgeCurve* initial, KROEdgeCurve* offset,
                        KROEdgeCurveOffset* op, double& param) const;
  void AddOffCrvParm(KROEdgeCurve* offset, double param, int32_t item);
  int32_t MakeSmoothSegments(KROEdgeCurve* initial, KROEdgeCurve* offset, KROEdgeCurveOffset* op,
                             int16_t relOrientation, bool extrapolationOnly);

  const KROhkHomEdgGenData* _data;
  KROManThick* _driver;
  int16_t _mode = 1;
  int32_t _made = 0;
  std::vector<KROhkInitEdgCrv*> _smoothCrv;
  std::vector<OffCrvParm> _offCrvParms;
  std::unique_ptr<KROhkXEdgeRebuild> _eRebuild;
  std::unique_ptr<KROhkX2SRebuild> _x2sRebuild;
  std::vector<int32_t> _edgesToRebuild;
};

#endif
