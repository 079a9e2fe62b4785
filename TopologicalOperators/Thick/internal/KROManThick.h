#ifndef KROManThick_h
#define KROManThick_h
// The driver of a thickness run on one domain: it runs the stages in their
// order (offset surfaces, vertex homotopy, edge offsets, rebuild). What is
// built so far: the offset-surface stage, the preparation of the input
// (touch codes of the edges, directional surfaces on offset borders, the
// edges' initial edge-curve objects), the vertex homotopy and the edge
// stage, driven through Run, which stops with KROTopOpIntError 14
// "TopOpIntNotImplemented" where the face-rep stage starts; and the
// homotopy of one vertex alone (RunOnOneVertex), a debugging entry.
#include <cstdint>
#include <memory>

#include "KROBrepOpsExport.h"
#include "KROMathBox.h"

class KRODomain;
class KROVertex;
class KROhkContext;
class KROhkEdgeOff;
class KROhkFRepGen;
class KROhkHomotp;
class KROhkOffSur;
class KROhkVertexRep;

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
  // initial edge-curve objects), runs the vertex homotopy and the edge
  // stage (the stages kept until Clean), then raises KROTopOpIntError 14
  // "TopOpIntNotImplemented" for the stages after them. Stages left by
  // RunOnOneVertex (or by an earlier Run) are cleaned first, so that the
  // run starts from an empty domain; the reps RunOnOneVertex answered go.
  // Any error before that stop cleans the stages and ends the domain
  // (Clean) before it is raised again: the chains are empty but for the
  // initial edge reps and the input carries none of the stages'
  // attributes (its offsets and touch codes, put before the run, stay
  // until the context goes).
  void Run();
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
  // Deletes the stages (edge stage, homotopy, offset surfaces) and the
  // boxes; when one of the stages was built, ends the domain in the
  // context (every chain but the initial edge reps emptied).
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

 private:
  KROhkContext* _context;
  KRODomain* _domain;
  std::unique_ptr<KROMathBox> _domainBox;
  std::unique_ptr<KROMathBox> _inflatedBox;
  std::unique_ptr<KROhkOffSur> _offSur;
  std::unique_ptr<KROhkHomotp> _homotp;
  std::unique_ptr<KROhkEdgeOff> _edgeOff;
  std::unique_ptr<KROhkFRepGen> _fRepGen;
  int32_t _nbFaceReps = 0;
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
