#ifndef KROManThick_h
#define KROManThick_h
// The driver of a thickness run on one domain: it runs the stages in their
// order (offset surfaces, vertex homotopy, edge offsets, face reps, the
// volume rebuild, or the skin rebuild and the skin's border mapping) and
// makes the domain's result body. The homotopy of one vertex alone (RunOnOneVertex) and the run
// through the face reps (RunThroughFaceReps) are debugging entries.
#include <cstdint>
#include <memory>

#include "KROBrepOpsExport.h"
#include "KROMathBox.h"

class KROBody;
class KRODomain;
class KROPLXJournalInfo;
class KROPLXJournalList;
class KROSurface;
class KROVertex;
class KROhkContext;
class KROhkEdgeOff;
class KROhkFRepGen;
class KROhkHomotp;
class KROhkOffSur;
class KROhkVertexRep;
class KROLumpNonIso;
class KROhkBorderMapping;
class KROhkShellRep;
class KROhkSkinRebuild;

class KRO_BREPOPS_EXPORT KROManThick {
 public:
  // A domain starts from empty chains of vertex reps, edge reps, thick
  // points and accumulation points; otherwise an internal error.
  KROManThick(KROhkContext* context, KRODomain* domain);
  ~KROManThick();
  KROManThick(const KROManThick&) = delete;
  KROManThick& operator=(const KROManThick&) = delete;

  // The conversion of a vertex attribute's short value into a vertex
  // rep's matter behaviour (1 matter, -1 void).
  typedef int16_t (*VertexBehaviourFct)(int16_t value, KROhkContext* context);

  // Builds the offset-surface stage (unless MakeOffSur made it), prepares
  // the input (edges' touch codes, directional surfaces on offset borders,
  // initial edge-curve objects), runs the vertex homotopy, the edge stage
  // and the face-rep generation; a volume domain then goes through the
  // volume rebuild (KROLumpNonIso) into a new result body of the input's
  // factory: its lumps instantiated, the body completed and its faces
  // simplified (GetResult), its faces reported in the journal when one is
  // given (SetJournal). A rebuild that keeps no lump after a partial
  // generation of the face reps runs again on all of them; when that
  // fails too, KROTopOpInError 15 "TopOpInOffsetValue" (point 304, the
  // surface's tag written to the error output) when InvestigateOffsetPb
  // names a surface, else KROTopOpIntError 22
  // "TopOpIntShellCurrentVersion" (point 305). A skin domain goes through
  // the skin rebuild (KROhkSkinRebuild, the same passes) into one skin
  // shell of the result body, which the body checker must pass (306), and
  // maps its border (GetBorderMapping, reported in the journal). The
  // stages stay until Clean (the tests and timings read them). Stages left by RunOnOneVertex (or by an
  // earlier Run) are cleaned first, so that the run starts from an empty
  // domain; the reps RunOnOneVertex answered go. Any error cleans the
  // stages, ends the domain (Clean) and removes the result
  // body before it is raised again: the chains are empty but for the
  // initial edge reps and the input carries none of the stages'
  // attributes (its offsets and touch codes, put before the run, stay
  // until the context goes).
  void Run();
  // The stages of Run up to the face reps (generated as Run's first pass
  // does), kept for the caller; no rebuild, no result. Errors clean as
  // Run's do.
  void RunThroughFaceReps();
  // The journal of the calling operator (not owned; null: none), the
  // journal type of its offset faces with the information copied into each
  // of their reports (may be null) and its offset marker key (0: none):
  // Run reports there every face of the result that is not its own
  // ancestor face (KROhkFaceRep::ReportInJournal).
  void SetJournal(KROPLXJournalList* journal, int16_t offsetType, const KROPLXJournalInfo* info,
                  int32_t markerKey) {
    _journal = journal;
    _offsetType = offsetType;
    _journalInfo = info;
    _markerKey = markerKey;
  }
  // Gives every free border edge of a skin domain the extrapolation value,
  // with propagation (nothing for a solid domain).
  void SetBorderExtrapolation(double value);
  // The body a skin domain's shell goes into (null, the default: a new
  // body of the input's factory). A failed run leaves a given body to its
  // owner.
  void SetResultBody(KROBody* body) { _target = body; }
  // The result body of the last Run (owned by the factory), null before.
  KROBody* GetResult() const { return _result; }
  KROLumpNonIso* GetLumpNonIso() const { return _lumpNonIso.get(); }
  KROhkSkinRebuild* GetSkinRebuild() const { return _skinRebuild.get(); }
  // The border mapping of a skin domain's last Run (null otherwise); Take
  // hands it to the caller.
  KROhkBorderMapping* GetBorderMapping() const { return _borderMapping.get(); }
  std::unique_ptr<KROhkBorderMapping> TakeBorderMapping();
  // The homotopy of one vertex of the domain alone: the offset-surface
  // stage, the preparation and the homotopy stage are made on the first
  // call (the homotopy without its initial reps: only the vertices asked
  // for get one) and kept for the next calls, which reuse the offset
  // surfaces built by the first. Answers the vertex's rep; a vertex of
  // untouched faces only gets a final rep without thick points. A later
  // Run starts again from an empty domain.
  KROhkVertexRep* RunOnOneVertex(KROVertex* vertex);
  KROhkHomotp* GetHomotp() const { return _homotp.get(); }
  // The calling operator's vertex attribute giving vertices their matter
  // behaviour (0: none), with its conversion (null: the value as it is);
  // the homotopy reads it when it makes its initial reps.
  void SetVertexBehaviourKey(int32_t key, VertexBehaviourFct convert = nullptr) {
    _vertexKey = key;
    _vertexConvert = convert;
  }
  int32_t GetVertexBehaviourKey() const { return _vertexKey; }
  VertexBehaviourFct GetVertexBehaviourFct() const { return _vertexConvert; }
  // Builds the offset-surface stage when it is not there yet.
  KROhkOffSur* MakeOffSur();
  // Deletes the stages (edge stage, face reps, volume rebuild, homotopy,
  // offset surfaces) and the boxes; when one of the stages was built, ends
  // the domain in the context (every chain but the initial edge reps
  // emptied). The result body stays.
  void Clean();

  KROhkContext* GetContext() const { return _context; }
  KRODomain* GetDomain() const { return _domain; }
  KROhkOffSur* GetOffSur() const { return _offSur.get(); }
  // 1 when a surface rep ended without offset surface.
  int16_t GetOffsetFailure() const { return _offsetFailure; }
  void SetOffsetFailure(int16_t flag) { _offsetFailure = flag; }
  KROhkEdgeOff* GetEdgeOff() const { return _edgeOff.get(); }
  // The edge reps the edge stage made in the last Run.
  int32_t GetNbEdgeReps() const { return _nbEdgeReps; }
  // The face-rep generation of the run (kept with the other stages), and
  // the number of face reps it answered.
  KROhkFRepGen* GetFRepGen() const { return _fRepGen.get(); }
  int32_t GetNbFaceReps() const { return _nbFaceReps; }
  // The domain's bounding box, built once.
  const KROMathBox& GetDomainBox();
  // That box inflated by the largest offset of the offset-surface stage
  // when it exceeds KROEpsg, built once.
  const KROMathBox& GetInflatedDomainBox();
  // After a failed rebuild, when an offset surface could not be made
  // (GetOffsetFailure): the surface of a moved face of the domain whose
  // offset passes its curvature limit (its surface rep degenerate), else
  // that of a moved face left without offset surface. Answers whether
  // one was found.
  bool InvestigateOffsetPb(KROSurface*& surface);

 private:
  KROhkContext* _context;
  KRODomain* _domain;
  std::unique_ptr<KROMathBox> _domainBox;
  std::unique_ptr<KROMathBox> _inflatedBox;
  std::unique_ptr<KROhkOffSur> _offSur;
  std::unique_ptr<KROhkHomotp> _homotp;
  std::unique_ptr<KROhkEdgeOff> _edgeOff;
  std::unique_ptr<KROhkFRepGen> _fRepGen;
  std::unique_ptr<KROLumpNonIso> _lumpNonIso;
  std::unique_ptr<KROhkSkinRebuild> _skinRebuild;
  std::unique_ptr<KROhkBorderMapping> _borderMapping;
  KROBody* _result = nullptr;
  KROBody* _target = nullptr;
  KROPLXJournalList* _journal = nullptr;
  int16_t _offsetType = 23;
  const KROPLXJournalInfo* _journalInfo = nullptr;
  int32_t _markerKey = 0;
  int32_t _nbFaceReps = 0;
  // The stages before the face reps.
  void RunStagesBeforeFaceReps();
  // One face-rep generation (total or partial): the former one's volume
  // and shell reps go first.
  void GenerateFaceReps(int16_t total);
  // The volume rebuild's passes into the result body: true when lumps are
  // left.
  bool RebuildVolume();
  // Refuses (KROTopOpIntError 14 "TopOpIntNotImplemented", point 309) a
  // skin with a moved inner edge between uses of one closed surface (a
  // seam, or two faces covering the surface), whose offset is not built.
  void CheckSkinSeams();
  // The skin rebuild's passes: true with the shell rep of the result.
  bool RebuildSkin(KROhkShellRep*& shellRep);
  // The result's faces reported in the journal given (none: nothing).
  void ReportFaces(KROPLXJournalList* journal);
  // The touch codes of the edges, the directional surfaces on offset
  // borders and the initial edge-curve objects, once.
  void PrepareInput();

  int16_t _offsetFailure = 0;
  int32_t _nbEdgeReps = 0;
  bool _prepared = false;
  int32_t _vertexKey = 0;
  VertexBehaviourFct _vertexConvert = nullptr;
};

#endif
