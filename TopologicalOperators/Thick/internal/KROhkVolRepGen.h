#ifndef KROhkVolRepGen_h
#define KROhkVolRepGen_h
// The 3D rebuild of a thickness run's volume: the active face reps (trust
// level 2 and above) handed to the region engine as skin cells, one
// connection per edge rep (and per untouched input edge when the untouched
// edges get no edge rep), and one volume rep per region the engine finds,
// with its shell reps.
//
// KROhkDisconnect3D answers the engine's questions in space: whether a
// face rep lies inside the region bounded by others (a point inside it
// against the others, by ray casting), and whether a region holds matter
// (from the guessed matter sides of face reps that keep their ancestor's
// topology when they agree, else from the sign of the region's volume).
#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

#include "KROBrepOpsExport.h"
#include "KRODisconnectEngine.h"
#include "KROhkTraceSwitches.h"

class KROBody;
class KRODomain;
class KROhkContext;
class KROhkFaceRep;

class KRO_BREPOPS_EXPORT KROhkDisconnect3D : public KRODisconnectEngine, public KROhkDisconnect3DSwitches {
 public:
  KROhkDisconnect3D(KROhkContext* context, KROBody* body);
  KROhkDisconnect3D(const KROhkDisconnect3D&) = delete;
  KROhkDisconnect3D& operator=(const KROhkDisconnect3D&) = delete;
  ~KROhkDisconnect3D() override;

  // 1 when a point inside the tested face rep lies inside the region the
  // container face reps bound (special case 14), else 0 (on their
  // boundary included).
  long IsContainedCB(void* tested, long count, void** containers) const override;
  // 1 when the region the face reps bound holds matter (matter on the left
  // of face rep i where its flag is set): the logical answer when it
  // decides (special case 21), else the numerical one.
  long IsMatterInsideCB(long count, void** cells, int* matterToLeft) const override;
  void DumpCB(void* clientId) const override;

  // From the guessed matter sides of trusted (level 4), iso-topological
  // face reps of one input shell: 1, 0, or -1 undecided.
  int16_t IsMatterInsideLogical(long count, void** cells, const int* matterToLeft) const;
  // 1 when the region's signed volume is positive, else 0.
  int16_t IsMatterInsideNumerical(long count, void** cells, const int* matterToLeft) const;

 private:
  double CalculateVolume(long count, void** cells, const int* matterToLeft) const;
  bool Traces() const;

  KROhkContext* _context;
  KROBody* _body;
};

class KRO_BREPOPS_EXPORT KROhkVolRepGen {
 public:
  // On the run context and the domain being rebuilt (whose untouched
  // edges may give connections).
  KROhkVolRepGen(KROhkContext* context, KRODomain* domain);
  KROhkVolRepGen(const KROhkVolRepGen&) = delete;
  KROhkVolRepGen& operator=(const KROhkVolRepGen&) = delete;
  ~KROhkVolRepGen();

  // Deletes the engine; the references go.
  void Clean();
  // Hands the active face reps and their connections to a new engine,
  // disconnects, makes one volume rep per region (with its shell reps) and
  // deletes the engine. Answers the number of regions.
  int32_t Run();
  // Every face rep of trust level 2 and more becomes a skin cell.
  int32_t CreateFaceSkinCells();
  // One connection per input edge of the domain without touch code nor
  // edge rep: the active face reps of its faces, each with its side.
  int32_t CreateUntouchedEdgesConnectors();
  // One connection per final edge rep: the active face reps beside its
  // p-curve reps (beside its input edge when it has none), each with its
  // side against the edge rep.
  int32_t CreateERepsConnectors();
  KROhkDisconnect3D* GetEngine() const { return _engine.get(); }
  void SetEngine(std::unique_ptr<KROhkDisconnect3D> engine);

 private:
  // A connection under construction: skin cells and their flags (1 for a
  // face rep on side 1).
  struct Connector {
    std::vector<KROSkinCell*> cells;
    std::vector<int> flags;
  };
  static int32_t AddToConnector(KROSkinCell* cell, int16_t side, Connector& connector, int16_t search);
  int32_t Give(Connector& connector);
  KROSkinCell* SkinCellOf(KROhkFaceRep* faceRep) const;

  KROhkContext* _context;
  KRODomain* _domain;
  std::unique_ptr<KROhkDisconnect3D> _engine;
  // The skin cell of each active face rep.
  std::unordered_map<const KROhkFaceRep*, KROSkinCell*> _skinCells;
};

#endif
