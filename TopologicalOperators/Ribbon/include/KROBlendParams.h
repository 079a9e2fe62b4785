#ifndef KROBlendParams_h
#define KROBlendParams_h
// Skin options of a ribbon initialisation, radius specifications located
// on cells, and the list of ribbon initialisations.
#include <cstdint>

#include "KROBrepOpsExport.h"
#include "KROCell.h"
#include "KROEdge.h"

class KROBody;
class KRODomain;
class KROFace;
class KROGeoFactory;
class KROMathPoint;
class KROMathVector;
class KRORibInit;
class KROSurParam;
KRO_DECLARE_LISTPTR(KRORibInit);

// The end-shell function of the skin options: builds a planar end shell
// (point, two vectors, flag, two bodies, output shell, face, surface
// parameter and vector).
typedef void (*KROEndShellFunction)(const KROMathPoint&, const KROMathVector&, const KROMathVector&, int, KROBody*,
                                    KROBody*, KRODomain*&, KROFace*&, KROSurParam&, KROMathVector&);

// The reconfiguration fill function of the skin options: fills a
// reconfigured fillet area of an untwisted ribbon (factory, body, the count
// of edges and faces, the edges, the faces, output face); answers a status.
typedef int32_t (*KROReconfigFillFunction)(KROGeoFactory*, KROBody*, int32_t, KROEdge**, KROFace**, KROFace*&);

// The options of one fillet or chamfer specification, by position:
// 1 segmentation (1 blend faces relimited and sewn into the result, 2 the
// ribbons delivered as a separate skin), 2 relimitation (1 the skin of a
// ribbon relimited at its ends and against its neighbours, 2 not),
// 3 maximum relimitation option (1, 2 or 4), 4 sewing (0 or 1), 5 edge
// reporting (1: the inner edges of the ribbons recorded in the report
// journal).
class KRO_BREPOPS_EXPORT KROBlendParams {
 public:
  enum { NbOptions = 5 };
  // Options 1, 1, 2, 0, 0, no end-shell function, no further option, no
  // edge to keep.
  KROBlendParams();
  // The five options in order and the end-shell function; no
  // reconfiguration fill function, no edge to keep.
  KROBlendParams(int32_t segmentation, int32_t relimitation, int32_t maxRelimitation, int32_t sewing,
                 int32_t edgeReporting, KROEndShellFunction endShell);
  // Copies hold their own list of the same edges (the edges are the body's).
  KROBlendParams(const KROBlendParams&) = default;
  KROBlendParams& operator=(const KROBlendParams&) = default;
  ~KROBlendParams() = default;

  // Options from 1 to NbOptions.
  int32_t GetOption(int i) const { return _options[i - 1]; }
  void SetOption(int i, int32_t value) { _options[i - 1] = value; }
  KROEndShellFunction GetEndShellFunction() const { return _endShell; }
  void SetEndShellFunction(KROEndShellFunction f) { _endShell = f; }
  KROReconfigFillFunction GetReconfigFillFunction() const { return _reconfigFill; }
  void SetReconfigFillFunction(KROReconfigFillFunction f) { _reconfigFill = f; }
  // Edges the edge ribbon rolls along (given to its edge propagation).
  const KROListPtrKROEdge& GetEdgesToKeep() const { return _edgesToKeep; }
  KROListPtrKROEdge& GetEdgesToKeep() { return _edgesToKeep; }

 private:
  int32_t _options[NbOptions];
  KROEndShellFunction _endShell = nullptr;
  KROReconfigFillFunction _reconfigFill = nullptr;
  KROListPtrKROEdge _edgesToKeep;
};

// A radius (for a chamfer one of its two lengths) located on a cell of the
// body (an edge of the chain, or a vertex), with an optional ratio and an
// optional direction value. The cell is not owned.
class KRO_BREPOPS_EXPORT KROFilletRadius {
 public:
  // The ratio and the direction take the pointed values, 0 when not given;
  // the flags tell which were given.
  KROFilletRadius(double value, KROCell* cell, const double* ratio = nullptr, const double* direction = nullptr);
  KROCell* GetLocation() const { return _cell; }
  double GetRadius() const { return _value; }
  double GetRatio() const { return _ratio; }
  bool HasRatio() const { return _hasRatio != 0; }
  double GetDirection() const { return _direction; }
  bool HasDirection() const { return _hasDirection != 0; }

 private:
  double _value;
  KROCell* _cell;
  double _ratio;
  double _direction;
  int32_t _hasRatio;
  int32_t _hasDirection;
};
KRO_DECLARE_LISTPTR(KROFilletRadius);

#endif
