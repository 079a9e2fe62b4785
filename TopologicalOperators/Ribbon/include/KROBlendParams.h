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

class KRO_BREPOPS_EXPORT KROBlendParams {
 public:
  enum { NbOptions = 5 };
  // Options 1, 1, 2, 0, 0, no end-shell function, no further option, no
  // edge to keep.
  KROBlendParams();
  KROBlendParams(const KROBlendParams&) = default;
  KROBlendParams& operator=(const KROBlendParams&) = default;
  ~KROBlendParams() = default;

  // Options from 1 to NbOptions.
  int32_t GetOption(int i) const { return _options[i - 1]; }
  void SetOption(int i, int32_t value) { _options[i - 1] = value; }
  KROEndShellFunction GetEndShellFunction() const { return _endShell; }
  void SetEndShellFunction(KROEndShellFunction f) { _endShell = f; }
  void* GetFurtherOption() const { return _further; }
  void SetFurtherOption(void* option) { _further = option; }
  // Edges the edge ribbon rolls along (given to its edge propagation).
  const KROListPtrKROEdge& GetEdgesToKeep() const { return _edgesToKeep; }
  KROListPtrKROEdge& GetEdgesToKeep() { return _edgesToKeep; }

 private:
  int32_t _options[NbOptions];
  KROEndShellFunction _endShell = nullptr;
  void* _further = nullptr;
  KROListPtrKROEdge _edgesToKeep;
};

// A radius located on a cell (an edge of the chain).
class KRO_BREPOPS_EXPORT KROFilletRadius {
 public:
  KROFilletRadius(double value, KROCell* cell, void* unused1 = nullptr, void* unused2 = nullptr);
  KROCell* GetLocation() const { return _cell; }
  double GetRadius() const { return _value; }

 private:
  double _value;
  KROCell* _cell;
};
KRO_DECLARE_LISTPTR(KROFilletRadius);

#endif
