#ifndef KROhkShellRep_h
#define KROhkShellRep_h
// Shell reps: one closed or open sheet of face reps of a thickness result,
// each face rep with the side on which the shell's volume (or, for a skin,
// the matter) lies: 1 on the face rep's left, -1 on its right, 2 not yet
// decided. Face rep i holds the shell rep on its side i; giving a face rep
// another shell rep on that side takes it out of this one. At
// instantiation the shell rep becomes a shell of the result body.
//
// The shell rep owns its face and side arrays, never the face reps.
#include <cstdint>
#include <vector>

#include "KROBrepOpsExport.h"
#include "KROhkAlgoElt.h"

class KROBody;
class KROShell;
class KROVolume;
class KROhkContext;
class KROhkFaceRep;
class KROhkVolRep;

class KRO_BREPOPS_EXPORT KROhkShellRep : public KROhkAlgoElt {
 public:
  // An empty shell rep of the run's "ShellRep" chain, kind not set.
  explicit KROhkShellRep(KROhkContext* context);
  KROhkShellRep(const KROhkShellRep&) = delete;
  KROhkShellRep& operator=(const KROhkShellRep&) = delete;
  ~KROhkShellRep() override;
  static KROhkShellRep* Cast(KROhkAlgoElt* element);
  void Dump(KROPLXOutput& output, int level, int flags) const override;

  // The volume rep whose shell it is, null for a skin's.
  KROhkVolRep* GetVolRep() const { return _volRep; }
  void SetVolRep(KROhkVolRep* volRep) { _volRep = volRep; }
  // 1 external shell, -1 cavity, 0 not set (skin shell reps).
  int16_t GetKind() const { return _kind; }
  void SetKind(int16_t kind) { _kind = kind; }

  // Replaces the faces (a count of 0 empties the shell rep); each face rep
  // then holds the shell rep on its side, leaving any former shell rep
  // there.
  void SetFaces(KROhkFaceRep* const* faceReps, const int16_t* sides, int32_t count);
  // Takes the face rep and its side out, the others keeping their order:
  // its former position counted from 1, 0 when absent.
  int32_t RemoveFaceRep(const KROhkFaceRep* faceRep);
  int32_t GetNbFaces() const { return static_cast<int32_t>(_faceReps.size()); }
  KROhkFaceRep* GetFaceRep(int32_t index, int16_t* side = nullptr) const;
  // A new shell rep of the faces of both but their common ones (the
  // non-external shell's first), a cavity when one of them is. The two
  // shell reps are left to the caller, without the common face reps on
  // their sides.
  static KROhkShellRep* MergeShells(KROhkShellRep* a, KROhkShellRep* b, KROhkFaceRep* const* common,
                                    int32_t nbCommon);
  // 1 when a face rep has trust level 2 (no face-side guess), computed once.
  int16_t HasActiveFaceRep();
  // Works out the undecided sides across the edge reps where two face reps
  // of the shell meet, from the sides already known.
  void PropagateOrientations();
  // The shell in the result body, made on the first call with the location
  // code (1 external, -1 cavity, 3 skin): the face reps' faces, added to
  // the volume with their sides when one is given, else to the shell.
  KROShell* Instanciation(KROBody* body, int16_t location, KROVolume* volume = nullptr);
  KROShell* GetShell() const { return _shell; }
  // Whether the shell rep goes into the result: once instantiated, for a
  // skin always, for a volume when its volume rep is not rejected.
  int16_t IsInResult() const;
  // Its face reps leave it, it leaves its volume rep; the arrays go.
  void Clean();

 private:
  KROShell* _shell = nullptr;
  KROhkVolRep* _volRep = nullptr;
  int16_t _kind = 0;
  std::vector<KROhkFaceRep*> _faceReps;
  std::vector<int16_t> _volSides;
  int16_t _hasActiveFaceRep = -1;
};

#endif
