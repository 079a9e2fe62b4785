#ifndef KROhkVolRep_h
#define KROhkVolRep_h
// Volume reps: one region of space of a thickness run, its boundary
// grouped into shell reps (the first one the external shell, the others
// cavities), the face reps that are the only image of an initial face,
// the lump it goes to and whether it is matter of the result. Bounded by
// the face reps of its shells, it bounds nothing.
//
// The volume rep owns its shell reps, never the face or edge reps.
#include <cstdint>
#include <vector>

#include "KROBrepOpsExport.h"
#include "KROhkCellRep.h"

class KROBody;
class KRODisconnectCell;
class KRODisconnectEngine;
class KRODomain;
class KROVolume;
class KROhkEdgeRep;
class KROhkFaceRep;
class KROhkShellRep;
class KROhkSwallowTest;
class KROhkVertexRep;

class KRO_BREPOPS_EXPORT KROhkVolRep : public KROhkCellRep {
 public:
  // A volume rep of the run's "VolRep" chain for a region of the 3D
  // disconnect (not owned), not judged (-1), without lump or shells.
  explicit KROhkVolRep(KROhkContext* context, KRODisconnectCell* region = nullptr);
  KROhkVolRep(const KROhkVolRep&) = delete;
  KROhkVolRep& operator=(const KROhkVolRep&) = delete;
  ~KROhkVolRep() override;
  static KROhkVolRep* Cast(KROhkAlgoElt* element);
  void Dump(KROPLXOutput& output, int level, int flags) const override;

  int16_t GetDimension() const override { return 3; }
  int32_t GetStatus() const override { return 0; }
  // The face reps of its shells in order, each with its side in its shell,
  // flag 1 on the first face rep of each shell.
  int32_t GetNbBoundingCells() const override;
  KROhkCellRep* NextBoundingCell(KROhkCellRepIter*& iter, int16_t* orientation = nullptr,
                                 int16_t* flag = nullptr) const override;
  int32_t GetNbIncidentCells() const override { return 0; }
  KROhkCellRep* NextIncidentCell(KROhkCellRepIter*& iter, int16_t* orientation = nullptr,
                                 int16_t* flag = nullptr) const override;

  // The shell reps of the region's skin cells: one per boundary of the
  // region (the first external, the others cavities), each face rep with
  // the side the engine gives it; a face rep lying inside the region
  // without bounding it goes.
  void SetShellsAndFaces(KRODisconnectEngine* engine);
  KRODisconnectCell* GetRegion() const { return _region; }
  // Shells: given once, each shell rep then names this volume rep.
  void SetShells(KROhkShellRep* const* shellReps, int32_t count);
  // Takes the shell rep out, the others keeping their order.
  void RemoveShellRep(const KROhkShellRep* shellRep);
  // The shell reps that name this volume rep forget it (and go with
  // `remove`), unless the shell reps go as a whole; no shell is left.
  void ClearShells(int16_t remove);
  int32_t GetNbShells() const { return static_cast<int32_t>(_shells.size()); }
  KROhkShellRep* GetShellRep(int32_t index) const;
  // Its shells (deleted) and single images go.
  void Clean();

  // Face reps that are the only image of one of their initial faces;
  // without `allowTwice` one already there is not added again.
  void AddSingleImageFRep(KROhkFaceRep* faceRep, int16_t allowTwice);
  int32_t GetNbSingleFaces() const { return static_cast<int32_t>(_singleFaces.size()); }

  // -1 not judged, 0 rejected, 1 kept uncertified, 2 kept and certified.
  int16_t GetIncludedInResult() const { return _includedInResult; }
  void SetIncludedInResult(int16_t value) { _includedInResult = value; }
  // 0 unassigned, else the lump 1..n.
  int32_t GetLumpNumber() const { return _lumpNumber; }
  void SetLumpNumber(int32_t number) { _lumpNumber = number; }
  KROhkVertexRep* GetCommonAncestorVRep() const { return _commonAncestorVRep; }
  void SetCommonAncestorVRep(KROhkVertexRep* vertexRep) { _commonAncestorVRep = vertexRep; }

  // Selection (KROhkVolRepSelect.cpp), over the run's volume reps.
  // Each face rep that is the only image of one of its initial faces
  // among the shells of the volume reps goes to its volume rep's list.
  static void InitSingleImageFReps(KROhkContext* context);
  // A volume rep (every one for a negative filter, else those judged as
  // the filter says) with a shell whose face reps all descend from one
  // vertex rep records it: the number of records.
  static int32_t SetCommonAncestors(KROhkContext* context, int16_t filter);
  // Judges every volume rep not judged yet: rejected when the face reps
  // of its shells contradict their guessed matter sides (trust levels 4,
  // 3, then 2) or none votes; certified with a single-image face rep, or
  // after a vertex's matter behaviour. A face rep the swallow test finds
  // inside the matter (when one is given) votes for the volume rep on
  // either side. Answers the number left uncertified.
  static int32_t SelectVolumes(KROhkContext* context, KROhkSwallowTest* swallowed = nullptr);
  // Numbers the lumps: kept volume reps joined across their face reps
  // share one. Answers the number of lumps.
  static int32_t InitLumps(KROhkContext* context);
  void PropagateLumpNumber();
  // Where more than two boundary faces of the kept matter meet at a final
  // edge rep, keeps one candidate volume rep (a volume rep over a vertex
  // volume, the lump's best) and rejects the others: their number.
  static int32_t SolveNonManifoldEdges(KROhkContext* context);
  // Merges the neighbouring kept volume reps of each lump (Stick): 1 when
  // every merge tried succeeded.
  static int16_t SimplifyLumps(KROhkContext* context, int32_t nbLumps);
  // The volume rep of the two (sharing face reps) merged, null when their
  // common face reps do not allow it. The operands keep no shell.
  static KROhkVolRep* Stick(KROhkVolRep* a, KROhkVolRep* b);
  // Kept volume reps of a common ancestor vertex rep are rejected: their
  // number.
  static int32_t RemoveVertexVolumes(KROhkContext* context);

  // One lump of the result body per lump number of the kept volume reps
  // not yet instantiated, holding their volumes: the number of lumps made.
  static int32_t InstanciateLumps(KROhkContext* context, KROBody* body);
  // The volume in the result body, made on the first call: its shell reps'
  // shells (the first external, the others cavities) with their faces.
  KROVolume* InstanciateVolRep(KROBody* body, KRODomain* lump);
  KROVolume* GetVolume() const { return _volume; }

 private:
  KROVolume* _volume = nullptr;
  KRODisconnectCell* _region;
  int32_t _lumpNumber = 0;
  std::vector<KROhkShellRep*> _shells;
  std::vector<KROhkFaceRep*> _singleFaces;
  std::vector<KROhkEdgeRep*> _singleEdges;
  KROhkVertexRep* _commonAncestorVRep = nullptr;
  int16_t _includedInResult = -1;
};

#endif
