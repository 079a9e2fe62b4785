#ifndef KROOffSurAtt_h
#define KROOffSurAtt_h
// The offset-surface attribute of a thickness run: one per initial surface
// (a surface carrying input faces), recorded on it under the context's
// surface-offset key (chain "OfSur"). It knows the closure of the surface,
// the untouched faces lying on it, the seam edge curves of a closed surface
// and one surface rep per signed offset value met on its touched faces.
//
// Offset values are told apart with KROEpsg: two values are the same when
// they differ by less, a value is zero when its size is below it.
#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

#include "KROBrepOpsExport.h"
#include "KROMathBox.h"
#include "KROSurClosure.h"
#include "KROSurLimits.h"
#include "KROhkAlgoElt.h"

class KROEdgeCurve;
class KROFace;
class KROMaxOffset;
class KROSurfaceClosure;
class KROSurParam;
class KROSurface;
class KROhkContext;
class KROhkIsoCurve;
class KROhkSurfRep;

class KRO_BREPOPS_EXPORT KROOffSurAtt : public KROhkAlgoElt {
 public:
  // Creation modes: made for a face of the input, or for an auxiliary
  // surface of the homotopy (its surface reps then start as Work).
  enum Mode { ForInput = 1, ForHomotopy = 3 };
  // Closure levels per direction.
  enum Closure { Open = 0, ClosedG0 = 1, ClosedG1 = 2 };

  // Records the attribute on the surface. A plane stays open in both
  // directions and refers to its maximal limits; another surface is closed
  // with tangent continuity (level 2) in every direction it reports a
  // closure in, and refers to its current limits when closed somewhere.
  // A null surface, or one that already carries an attribute of the run,
  // is an internal error.
  KROOffSurAtt(KROhkContext* context, KROSurface* initial, int16_t creationMode = ForInput);
  // Takes the record off the surface, forgets itself in its surface reps
  // (unless they go as a whole) and hands the initial surface to the
  // context's removal without dependencies (the input keeps it).
  ~KROOffSurAtt() override;
  KROOffSurAtt(const KROOffSurAtt&) = delete;
  KROOffSurAtt& operator=(const KROOffSurAtt&) = delete;

  static KROOffSurAtt* Find(const KROhkContext* context, const KROSurface* surface);
  static KROOffSurAtt* Cast(KROhkAlgoElt* element);

  KROSurface* GetInitSurface() const { return _initSurf; }
  int16_t GetCreationMode() const { return _creationMode; }
  // Direction 0 (u) or 1 (v); another direction answers Open.
  int16_t GetClosureLevel(int direction) const;
  // 1 when the level of the direction exceeds `level`; the closure the
  // surface reports in that direction (when closed) goes to `closure`.
  int IsClosed(int direction, int level, KROSurClosure* closure = nullptr) const;
  // The parameter facing p across the closure of the direction (p on one
  // of its borders): 1 with it when the direction is closed, else 0. A
  // surface that declares the closure pairs its borders by the period;
  // otherwise the closure found over the reference limits answers.
  int GetClosureReport(int direction, const KROSurParam& p, KROSurParam& report) const;
  const KROSurLimits& GetReferenceLimits() const { return _refLimits; }

  // 2 not set, 1 matter on the left only, -1 on the right only, 0 both.
  int16_t GetCompilInitSides() const { return _compilInitSides; }
  void UpdateCompilInitSides(int16_t side);

  // Untouched faces (offset exactly 0, no touch code) and the union of
  // their parameter boxes.
  void AppendUntouchedFace(KROFace* face);
  void RemoveUntouchedFace(KROFace* face);
  int GetNbUntouchedFaces() const { return static_cast<int>(_untouched.size()); }
  // Index below the count, else an internal error.
  KROFace* GetUntouchedFace(int index) const;
  // The count; with `faces`, a copy of the faces in their order (an empty
  // list when there are none).
  int GetUntouchedFaces(std::vector<KROFace*>* faces) const;
  // The untouched box, widened by the box of the zero-offset surface rep
  // unless `alone` is set.
  void GetUntouchedBox(KROSurLimits& box, int alone = 0) const;
  // The 3D box of the initial surface over that widened box (empty when it
  // is), cached until the untouched faces or the zero-offset rep change.
  const KROMathBox& GetUntouchedMathBox();

  // Surface reps by signed offset value. Recording a rep again with its
  // value does nothing; the rep with another value, or another rep with
  // the value, is an internal error.
  void AppendSurfRep(KROhkSurfRep* rep, double value);
  int GetNbSurfReps() const { return static_cast<int>(_reps.size()); }
  KROhkSurfRep* GetSurfRepAt(int index) const;
  double GetValueAt(int index) const;
  // 1 with the rep's value (and index), 0 with value 0 when not recorded.
  int GetOffsetValue(const KROhkSurfRep* rep, double& value, int* index = nullptr) const;
  // The rep of the value; with `create`, made when missing (on the initial
  // surface for a zero value, without surface otherwise; Work for an
  // attribute of the homotopy) and recorded.
  KROhkSurfRep* GetSurfRep(double value, int create);
  // The surface of the rep of the value, null when no rep or no surface.
  KROSurface* FindOffset(double value) const;
  // 1 when the rep of the value exists and is Degener.
  int IsNotOffsetable(double value) const;
  // Every rep in Work or Final with its surface, then the initial surface
  // with a null rep when untouched faces lie on it and no rep has offset
  // 0. A listed rep without surface is an internal error.
  int GetOffsetSurfaces(std::vector<KROSurface*>& surfaces, std::vector<KROhkSurfRep*>& reps) const;
  // Builds the offset surface of a rep without one (unless Degener) over
  // its UV box: an empty box, or a value past the curvature limit while
  // degeneracy is allowed, turns the rep Degener; past the limit when it
  // is not allowed raises KROTopOpInError 15 "TopOpInOffsetValue". A box
  // thinner than the run's resolution in a direction is widened by it on
  // both sides there, within the closure limits (the maximal limits
  // without them). The rep's surface, old or new, is then set on it.
  void UpdateSurfRep(KROhkSurfRep* rep);
  // Hands every offset surface built (not the initial one) to the
  // context's removal without dependencies.
  void RemoveOffsetSurfaces();
  // Called by a surface rep that goes.
  void ForgetSurfRep(const KROhkSurfRep* rep);

  // The box between the seam edge curves of a face on the closed surface
  // and, per limit side (0, 1 low, high u; 2, 3 low, high v), the seam's
  // edge curve, the surface across it and its sign.
  void SetClosureEdgeCurves(const KROSurLimits& limits, KROEdgeCurve* const curves[4],
                            KROSurface* const surfaces[4], const int16_t sides[4]);
  const KROSurLimits* GetClosureLimits() const { return _closureLimits.get(); }
  KROEdgeCurve* GetSeamEdgeCurve(int side) const { return side >= 0 && side < 4 ? _seam[side].curve : nullptr; }
  KROSurface* GetSeamSurface(int side) const { return side >= 0 && side < 4 ? _seam[side].surface : nullptr; }
  int16_t GetSeamSign(int side) const { return side >= 0 && side < 4 ? _seam[side].sign : 0; }
  int16_t GetSeamImportRequest(int side) const { return side >= 0 && side < 4 ? _seam[side].importRequest : 0; }
  void SetSeamImportRequest(int side, int16_t flag);

  // Iso-curves on which thick points stopped, by kind: 0-3 the border
  // of that side (0, 1 low, high u; 2, 3 low, high v), 4 lines of constant
  // u and 5 of constant v at their parameter value, 6 normal lines. The
  // attribute lists them; the run's chain of initial edge-curve objects
  // owns them. Another kind is ignored.
  void AddIsoCurve(KROhkIsoCurve* curve, int kind, double value);
  // Kinds 0-3 the border; 4, 5 the first line whose value is within the
  // run's tolerance of the value; 6 the normal line at the index; null
  // when none.
  KROhkIsoCurve* GetIsoCurve(int kind, double value, int index) const;
  // Forgets the iso-curves of kind 0 to 5, or of all of them for -1 (the
  // normal lines stay).
  void ResetIsoCurves(int kind);
  int GetNbIsoCurves(int kind) const;

  // Imports the thick points of the untouched faces of every attribute of
  // the run (newest first): on the seam surface of each seam whose import
  // is requested, with the seam's edge curve as filter, then on the
  // initial surface when the attribute has an iso-curve along a border or
  // a line of constant u or v.
  static void ImportUntouched(KROhkContext* context);

  // The curvature-limit operator of the initial surface, made on first
  // need.
  KROMaxOffset* GetMaxOffset();
  KROMaxOffset* FindMaxOffset() const { return _maxOffset.get(); }

  void Dump(KROPLXOutput& output, int level, int flags) const override;

 private:
  struct Seam {
    KROEdgeCurve* curve = nullptr;
    KROSurface* surface = nullptr;
    int16_t sign = 0;
    int16_t importRequest = 0;
  };
  KROhkSurfRep* ZeroRep() const;

  KROSurface* _initSurf;
  int16_t _closure[2] = {Open, Open};
  // The closure found where the surface declares none (null when open or
  // declared).
  std::unique_ptr<KROSurfaceClosure> _closureReport[2];
  KROSurLimits _refLimits;
  int16_t _compilInitSides = 2;
  std::vector<KROFace*> _untouched;
  KROSurLimits _untouchedBox;
  bool _boxValid = false;
  KROMathBox _untouchedMathBox;
  std::unique_ptr<KROSurLimits> _closureLimits;
  Seam _seam[4];
  std::vector<KROhkSurfRep*> _reps;
  std::vector<double> _values;
  std::unique_ptr<KROMaxOffset> _maxOffset;
  int16_t _creationMode;
  KROhkIsoCurve* _borders[4] = {nullptr, nullptr, nullptr, nullptr};
  std::vector<std::pair<double, KROhkIsoCurve*>> _lines[2];
  std::vector<KROhkIsoCurve*> _normalLines;
};

#endif
