#ifndef KRODrftSelfIntersect_h
#define KRODrftSelfIntersect_h
// The crossings of a draft's relimitation ribbons where the draft ribbon
// meets itself (a closed ribbon whose ends lie on one vertex, or reflect
// steps switching between kept edges and special faces). It works on the
// relimitation driver of one side of the draft: the self-relimitation
// ribbons it makes from the crossings are closed, where one support ends
// freely, by planar end ribbons, and their exported parts are updated; the
// direction a self-relimitation ribbon leaves a crossing in is read on the
// cells the draft ribbon's own steps lie on.
#include <memory>
#include <vector>

#include "KROBrepOpsExport.h"
#include "KROSelfIntersect.h"

class KROBlendDrftRlm;
class KROPlanarRibMaker;
class KROVertex;

class KRO_BREPOPS_EXPORT KRODrftSelfIntersect : public KROSelfIntersect {
 public:
  // The side's relimitation driver; null raises 0x20002.
  explicit KRODrftSelfIntersect(KROBlendDrftRlm* driver);
  // The self-relimitation ribbons go first, then the planar end ribbon
  // makers (and with them the planes the end ribbons ran on).
  ~KRODrftSelfIntersect() override;
  KRODrftSelfIntersect(const KRODrftSelfIntersect&) = delete;
  KRODrftSelfIntersect& operator=(const KRODrftSelfIntersect&) = delete;

  // Every self-relimitation ribbon present (but one that ran on to another
  // crossing, end kind 2) whose last live step ends with exactly one
  // support free (its contact there links to no edge) is
  // carried on from that end, on the free support, by a planar ribbon
  // leaving along the track's tangent out of the ribbon; the planar ribbon
  // joins the self-relimitation ribbons with direction 1. Both supports
  // free, a free support whose track is not an edge or whose cell is not a
  // face, an end vertex off the track, or lists out of step raise 0x20002.
  void AddPlanarEndRibbons();
  // A self-relimitation ribbon run from one crossing on to the other (end
  // kind 2: a taller D-prism's drafted plane and cone cross along one
  // parabola from corner to corner, over its apex) whose track at its last
  // step, on support `support`, passes beyond the faces relimiting the
  // drafted faces between the vertices `low` and `high` (low nearer the
  // step's start; the driver's ribbons end on them there): the step is cut
  // at both, the part between them goes, and the part after `high` becomes
  // a further self-relimitation ribbon. Each piece then leaves its own
  // crossing (the first with direction 1, the second -1) and ends
  // elsewhere (end kind 1). False, nothing changed, for another ribbon or
  // step, or where the step is not cut inside; a failure once cut raises
  // 0x20002.
  bool CutAcross(int index, int32_t step, int32_t support, KROVertex* low, KROVertex* high);
  // Each self-relimitation ribbon's exported part updated over its live
  // range in its direction; 0x20002 when the directions are out of step.
  void UpdateExportedParts();
  // The direction read by the kind of crossing of the draft ribbon:
  // 0 on the neutral support (reflect: the faces to draft), the contacts
  // moved onto the face of the draft steps there; 1 the same on the faces
  // to draft of a neutral ribbon; 2 by the orientations of the two
  // relimitation steps' skin supports (the supports other than the
  // relimiting ones given, as the crossings' analysis passes them) and the
  // sharpness of the kept edge against the side. Any failure raises
  // 0x20002; another kind leaves the direction as it was.
  void ComputeSelfRelimDirection(KROSupContact* pair, KROTopRibNuplet* first, KROTopRibNuplet* second,
                                 int firstIndex, int secondIndex, int& direction) override;

  int GetNumberOfPlanarEndRibbons() const { return static_cast<int>(_makers.size()); }

 private:
  KROBlendDrftRlm* _drftDriver;
  std::vector<std::unique_ptr<KROPlanarRibMaker>> _makers;
};

#endif
