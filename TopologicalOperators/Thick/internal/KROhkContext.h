#ifndef KROhkContext_h
#define KROhkContext_h
// Context of one thickness run on one body: the chains of the run's
// bookkeeping objects, its options and tolerance, the input body and its
// dimension. The stages of each domain fill the chains; EndWorkingWithDomain
// empties them (but for the initial edge reps, kept across domains).
//
// Bad bodies: a wire or point body raises KROTopOpInError 9
// "TopOpInInvalidShellOperand", domains of mixed dimensions or of
// dimension 4 and more 7 "TopOpInInvalidDimension".
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "KROBrepOpsExport.h"
#include "KROPLXFormol.h"
#include "KROhkAlgoElt.h"
#include "KROhkPilot.h"

class KROBody;
class KROGeoFactory;
class KROGeometry;
class KROhkDbgPilot;
class KROhkVertexRep;
class KROhkVisualDebug;
class KROPLXOutput;

class KRO_BREPOPS_EXPORT KROhkContext {
 public:
  enum Chain {
    OfSur = 0, ItECrv, SRep, VRep, VRBk, IERep, ERep, ERBk, ECvRp, Tp, AcPt, FRep,
    DgPt, Skbv, MErp, VolRep, PCRep, LRep, Sector, GAcPt, ShellRep, Subset, Anomaly, TriSurPt,
    NbChains
  };
  // The options are read from debugPilot, the process-wide one when null;
  // so are the chains' dump outputs: the named value "ClassOutput" (a file
  // name after an optional "append " or "replace ") is the common output,
  // and "<chain name>Output" a chain's own ("console": the standard trace
  // stream). Files are only ever created new in the debug directory
  // (KROCreateDebugFile), whatever the mode; a name that cannot be made
  // there leaves the chain without output.
  // The pilot's named values "KROThickDisconnect2DTracesOn",
  // "KROThickDisconnect3DTracesOn" and "KROThicknessJournalTracesOn" set
  // the process-wide trace switches of the disconnections and of the edge
  // reps' journal reports, and "ShowAddr" the switch with which dumps write
  // addresses (KROhkShowAddr); a value not named keeps its switch.
  KROhkContext(KROBody* body, int16_t optionMode = 1, KROhkDbgPilot* debugPilot = nullptr);
  // Deletes the initial edge reps and every other element left, and takes
  // the run's attributes off the cells of the input body and their
  // surfaces. Then the run's own geometry goes: every geometric object
  // (not topology) that the factory made while the context lived and that
  // nothing uses once the locks are released (no result references it),
  // newest first. Objects that existed before the context are never
  // taken, even when only the run's objects used them.
  virtual ~KROhkContext();
  KROhkContext(const KROhkContext&) = delete;
  KROhkContext& operator=(const KROhkContext&) = delete;

  // Chain 0..23, null for any other index.
  KROhkChainMaster* GetChain(int index);
  static int GetNbChains() { return NbChains; }
  // Deletes the objects of the finished domain: every chain but "IERep" is
  // emptied and restarts its numbering at 1.
  void EndWorkingWithDomain();
  // Consistency: factory and body, number of domains, dimension, and the
  // root of each main chain belonging to this context.
  virtual void Check(int depth) const;
  // The context's fields, one labelled line each (addresses as the debug
  // pilot's "ShowAddr" asks: tags by default).
  void Dump(KROPLXOutput& output) const;
  // On the standard trace stream, each after its heading line: the chains
  // of thick points, surface reps, vertex reps, skin-border vertex reps,
  // edge reps, multi edge reps, face reps, shell reps and volume reps; then
  // the input body's cells with the run's attributes.
  void DumpAll() const;

  KROGeoFactory* GetFactory() const { return _factory; }
  KROBody* GetInitialBody() const { return _body; }
  int32_t GetNbDomains() const { return _nbDomains; }
  int16_t GetBodyDimension() const { return _dimension; }
  // Factory resolution times the ResolutionFactor option.
  double GetTolerance() const { return _tolerance; }
  const KROhkPilot& GetPilot() const { return _pilot; }
  // The options as the calling operator sets them before a run.
  KROhkPilot& GetPilot() { return _pilot; }
  // The run's visual-debug object, made with the context.
  KROhkVisualDebug* GetVisualDebug() const { return _visualDebug.get(); }

  // Geometry that the run's objects reference is locked until the context
  // is destroyed (a null object is ignored); releasing a reference does
  // nothing, so locked geometry stays for the whole run.
  void LockGeometry(KROGeometry* geometry) { _locks.lock(geometry); }
  void UnlockGeometry(const KROhkAlgoElt* element, KROGeometry* geometry) const {
    (void)element;
    (void)geometry;
  }
  int IsGeometryLocked(const KROGeometry* geometry) const { return _locks.IsLocked(geometry); }
  // 1 when the object is a live object of the run's factory (a stale
  // pointer answers 0 without being read).
  int IsValidObject(const KROGeometry* object) const;
  // Removes a valid object from the factory: with its dependencies, what
  // only it used goes too, even when something still uses the object;
  // without, the object goes only when nothing uses it any more (so the
  // input's geometry is never taken). Answers the factory's answer, 0 for
  // an object that is not valid.
  int RemoveObject(KROGeometry* object, int withDependencies);
  // The factory's last tag when the context was made: every object of a
  // greater tag was made during the run.
  int32_t GetFirstRunTag() const { return _firstRunTag; }

  // Attribute keys of the run, fresh for each context.
  enum Key {
    FaceOffsetKey = 0, EdgeExtrapolKey, SurfaceOffsetKey, InitECrvKey, ImageSurfaceKey, TouchedKey, SRepKey,
    FRepKey, VRepKey, InitERepKey, ERepKey, ECrvRepKey, NormalSurfKey, NbKeys
  };
  int32_t GetKey(Key key) const { return _keys[key]; }

  // The vertex rep the edge-offset stage is working on (null outside it):
  // no other rep may absorb it meanwhile.
  KROhkVertexRep* GetEdgeStageVRep() const { return _edgeStageVRep; }
  void SetEdgeStageVRep(KROhkVertexRep* rep) { _edgeStageVRep = rep; }

 private:
  // Destroyed after the chains are emptied, so that elements may still
  // read the geometry they locked while they go.
  KROPLXFormol _locks;
  // The chains' dump outputs and the files under them, destroyed after the
  // chains.
  std::vector<std::unique_ptr<FILE, int (*)(FILE*)>> _classFiles;
  std::vector<std::unique_ptr<KROPLXOutput>> _classOutputs;
  std::unique_ptr<KROhkChainMaster> _chains[NbChains];
  KROhkPilot _pilot;
  std::unique_ptr<KROhkVisualDebug> _visualDebug;
  KROGeoFactory* _factory = nullptr;
  KROBody* _body = nullptr;
  int32_t _nbDomains = 0;
  int16_t _dimension = 0;
  double _tolerance = 0;
  int32_t _keys[NbKeys] = {};
  int32_t _firstRunTag = 0;
  KROhkVertexRep* _edgeStageVRep = nullptr;
  // The unit's debug level when the context was made.
  int16_t _dbg = 0;

  // Removes the run's unused geometry (see the destructor).
  void RemoveRunGeometry();
  // Sets the process-wide trace switches from the pilot (see the
  // constructor).
  static void ReadTraceSwitches(KROhkDbgPilot* pilot);
  // Attaches the chains' dump outputs (see the constructor).
  void InitClassOutput(KROhkDbgPilot* pilot);
  // An output on a new file of the debug directory, owned by the context;
  // null when the file cannot be made.
  KROPLXOutput* OpenClassOutput(const std::string& name);
};

// The element as an element of the run's chain (null for null, for an
// element without context or of another chain).
template <class T>
T* KROhkCastInChain(KROhkAlgoElt* element, KROhkContext::Chain chain) {
  if (!element || !element->GetContext()) return nullptr;
  return element->GetChain() == element->GetContext()->GetChain(chain) ? static_cast<T*>(element) : nullptr;
}

#endif
