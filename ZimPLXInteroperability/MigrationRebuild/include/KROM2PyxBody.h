#ifndef KROM2PyxBody_h
#define KROM2PyxBody_h
// The domains of the intermediate model rebuilt as newer domains: a body
// into lumps, shells and wires; a lump into volumes; a volume into a volume
// cell bounded by shells; a shell whose faces are pasted pass by pass (a
// face that fails leaves the others as connected shells); a wire through
// the wire operator. Everything is made in the engine's working body and
// added to the target body once complete; what fails is removed.
#include <vector>

#include "KROM2PyxEngine.h"
#include "KROM2PyxExport.h"

class KROFace;
class KROLump;
class KROMMMBody;
class KROMMMObject;
class KROMMMShell;
class KROMMMVolume;
class KROMMMWire;
class KROShell;
class KROWire;
class KROM2PyxCurve;
class KROM2PyxFace;
class KROM2PyxLump;
class KROM2PyxShell;
class KROM2PyxVolume;
class KROM2PyxWire;

class KRO_M2PYX_EXPORT KROM2PyxShell : public KROM2PyxMigrObject {
 public:
  KROM2PyxShell(KROM2PyxEngine* engine, KROMMMShell* shell, unsigned id);
  ~KROM2PyxShell() override;
  // orientation +1 or -1: the face's sense in the shell.
  void AddFace(KROM2PyxFace* face, int orientation);
  const std::vector<KROM2PyxFace*>& GetFaces() const { return _faces; }
  // The faces pasted into the shell in three passes (loops, v-faces,
  // faces); a face that fails is recorded with its error, unlinked and left
  // out of the later passes. Answers 1 when every face was pasted.
  int Make(KROShell* shell);
  void Migrate(KROBody* body) override;
  // The faces pasted into a partial shell, as connected shells of the
  // target body.
  void AddShellConnexDomainsInTarget(KROShell* partial);
  KROM2PyxFace* GetFatherOf(const KROFace* face) const;
  // The orientation given with the face; 0 for a face not listed.
  int GetFaceOrientation(const KROM2PyxFace* face) const;

 private:
  void RemoveFace(KROM2PyxFace* face);
  std::vector<KROM2PyxFace*> _faces;
  std::vector<int> _orientations;
};

class KRO_M2PYX_EXPORT KROM2PyxVolume : public KROM2PyxMigrObject {
 public:
  KROM2PyxVolume(KROM2PyxEngine* engine, KROMMMVolume* volume, unsigned id);
  ~KROM2PyxVolume() override;
  // The first shell is the outer one.
  void AddShell(KROM2PyxShell* shell) { _shells.push_back(shell); }
  const std::vector<KROM2PyxShell*>& GetShells() const { return _shells; }
  // A volume cell of the lump bounded by the shells that succeed; 0 (the
  // volume removed) when none does.
  int Make(KROLump* lump);
  void Migrate(KROBody* body) override;

 private:
  std::vector<KROM2PyxShell*> _shells;
};

class KRO_M2PYX_EXPORT KROM2PyxLump : public KROM2PyxMigrObject {
 public:
  KROM2PyxLump(KROM2PyxEngine* engine, KROMMMObject* lump, unsigned id);
  ~KROM2PyxLump() override;
  void AddVolume(KROM2PyxVolume* volume) { _volumes.push_back(volume); }
  const std::vector<KROM2PyxVolume*>& GetVolumes() const { return _volumes; }
  // Every volume made; 1 when all succeed (or none is listed).
  int Make(KROLump* lump);
  void Migrate(KROBody* body) override;

 private:
  std::vector<KROM2PyxVolume*> _volumes;
};

class KRO_M2PYX_EXPORT KROM2PyxWire : public KROM2PyxMigrObject {
 public:
  KROM2PyxWire(KROM2PyxEngine* engine, KROMMMWire* wire, unsigned id);
  ~KROM2PyxWire() override;
  void AddCurve(KROM2PyxCurve* curve, int orientation);
  const std::vector<KROM2PyxCurve*>& GetCurves() const { return _curves; }
  void SetClosureOn() { _closure = 1; }
  // The wire of the curves' C2 pieces (a curve against the wire gives its
  // pieces in reverse order); 0 and no wire when the operator fails.
  int Make(KROWire*& wire);
  void Migrate(KROBody* body) override;

 private:
  std::vector<KROM2PyxCurve*> _curves;
  std::vector<int> _orientations;
  short _closure = 0;
};

class KRO_M2PYX_EXPORT KROM2PyxBody : public KROM2PyxMigrObject {
 public:
  KROM2PyxBody(KROM2PyxEngine* engine, KROMMMBody* body, unsigned id);
  ~KROM2PyxBody() override;
  void AddLump(KROM2PyxLump* lump) { _lumps.push_back(lump); }
  void AddShell(KROM2PyxShell* shell) { _shells.push_back(shell); }
  void AddWire(KROM2PyxWire* wire) { _wires.push_back(wire); }
  const std::vector<KROM2PyxLump*>& GetLumps() const { return _lumps; }
  const std::vector<KROM2PyxShell*>& GetShells() const { return _shells; }
  const std::vector<KROM2PyxWire*>& GetWires() const { return _wires; }
  // Lumps, shells, wires into the target body.
  void Migrate(KROBody* body) override;

 private:
  std::vector<KROM2PyxLump*> _lumps;
  std::vector<KROM2PyxShell*> _shells;
  std::vector<KROM2PyxWire*> _wires;
};

#endif
