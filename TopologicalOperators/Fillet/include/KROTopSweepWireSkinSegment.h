#ifndef KROTopSweepWireSkinSegment_h
#define KROTopSweepWireSkinSegment_h
// The wire-on-skin sweep segment: the segment from a guide wire to its foot
// on a skin, swept along a spine wire (see KROSweepRib.h), offered as one
// result per shell of the swept faces, each with its extract of the run's
// journal and its three characteristic numbers (the guide's side of the
// skin, the guide's sense along the spine, the face's position among the
// faces of that side and sense by their segment lengths).
//
// The skin body's first domain is the shell, the guide's and the spine's
// first domains their wires (the guide body may be the spine body: the
// guide is then the spine). A shell orientation (a guide orientation) other
// than 0 keeps only the results whose first (second) number equals it.
//
// Errors of the sweep are raised again by Run, with no result added, the
// factory holding what it held and the input bodies unchanged; a body
// without the domain it needs raises TopologicalOperatorsInternalError
// 0x20002 "BadTopology".
#include <array>
#include <cstdint>
#include <vector>

#include "KROBrepOpsExport.h"
#include "KROTopMultiResult.h"

class KROBody;
class KROGeoFactory;

class KRO_BREPOPS_EXPORT KROTopSweepWireSkinSegment : public KROTopMultiResult {
 public:
  KROTopSweepWireSkinSegment(KROGeoFactory* factory, KROBody* skin, KROBody* spine, KROBody* guide);
  ~KROTopSweepWireSkinSegment() override;
  KROTopSweepWireSkinSegment(const KROTopSweepWireSkinSegment&) = delete;
  KROTopSweepWireSkinSegment& operator=(const KROTopSweepWireSkinSegment&) = delete;

  void SetShellOrientation(int orientation) { _shellOrientation = orientation; }
  void SetGuideOrientation(int orientation) { _guideOrientation = orientation; }
  // Adds the results of one sweep; answers 0.
  int Run() override;
  // The three numbers of the result under the cursor; 0 (the numbers 0)
  // when the cursor stands on none, else 1. Every result added keeps its
  // numbers, whatever run added it.
  int GetResultInformation(int& kind, int& orientation, int& position) const;

 private:
  KROBody* _skin;
  int _shellOrientation = 0;
  KROBody* _spine;
  int _guideOrientation = 0;
  KROBody* _guide;
  std::vector<std::array<int, 3>> _information;
};

#endif
