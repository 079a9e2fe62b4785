#ifndef KROM2PyxSurface_h
#define KROM2PyxSurface_h
// Migration of intermediate surfaces and pcurves: their C2 decompositions,
// a surface rebuilt as one shell of its patches, pcurve pieces checked for
// folding back.
#include "KROListPtr.h"
#include "KROM2PyxEngine.h"
#include "KROM2PyxExport.h"

class KROMMMPCurve;
class KROMMMSurface;
class KROPCurve;
class KROSurface;

class KRO_M2PYX_EXPORT KROM2PyxSurface : public KROM2PyxMigrObject {
 public:
  KROM2PyxSurface(KROM2PyxEngine* engine, KROMMMSurface* surface, unsigned id);
  ~KROM2PyxSurface() override;
  // The shell of the patches added to body; a failure is recorded on this
  // object and leaves the body without it.
  void Migrate(KROBody* body) override;
  // The decomposition, patch (i, j) at i x nbV + j; sense +1 or -1. A
  // failure records this object, answers nbU = nbV = 0 and no array. The
  // array form's array is the caller's (delete[]).
  virtual void MakeC2(KROSurface**& patches, int& nbU, int& nbV, int& sense);
  virtual void MakeC2(KROListPtr<KROSurface>& patches, int& nbU, int& nbV, int& sense);

 protected:
  explicit KROM2PyxSurface(KROM2PyxEngine* engine);
};

class KRO_M2PYX_EXPORT KROM2PyxPCurve : public KROM2PyxMigrObject {
 public:
  KROM2PyxPCurve(KROM2PyxEngine* engine, KROMMMPCurve* pcurve, unsigned id);
  ~KROM2PyxPCurve() override;
  // The pieces and their sense (1 the pcurve's own); a decomposition
  // folding back on itself raises KROInteropInputError 0x20001.
  virtual void MakeC2(KROListPtr<KROPCurve>& pieces, int& sense);
  // Junctions where consecutive pieces (both longer than the engine's
  // confusion) turn back within 0.1 of pi: written on the trace; a run of
  // them not covering every piece raises KROInteropInputError 0x20001.
  void CheckQuality(const KROListPtr<KROPCurve>& pieces, int sense) const;
};

#endif
