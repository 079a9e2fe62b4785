#ifndef KROPlanarRibMaker_h
#define KROPlanarRibMaker_h
// A relimitation ribbon from a vertex of a skin to its border, along a
// plane. When a relimitation ribbon stops at a vertex of the skin to
// relimit without meeting another ribbon, the skin still has to be cut from
// that vertex on: the maker builds, through the vertex, a planar shell
// spanned by a plane vector (by default the direction pointing inside the
// fillet there, GetFilletInsideDirection) and a second direction (by
// default the skin's normal there), and a relimitation ribbon between the
// skin (the given support) and that plane.
//
// Calling order: construct; optionally SetSecondDirection,
// ForceCircularity, SetEndingShellFunction, AddStoppingEdges, SetExit;
// SetInit; Run; optionally WasExitReached, TrimRib; GetRib; destroy. The
// maker owns its ribbon until GetRib, its macro tool and its second
// direction; destroyed, it removes the planar shell from the other body and
// the factory, so the caller keeps it as long as the ribbon needs the
// plane.
#include <memory>

#include "KROBlendParams.h"
#include "KROBrepOpsExport.h"
#include "KROCell.h"
#include "KROEdge.h"
#include "KROFace.h"
#include "KROListPtr.h"
#include "KROMathVector.h"
#include "KRORawColl.h"
#include "KROSupContact.h"

class KROBody;
class KRODomain;
class KROMathPoint;
class KRORlmMacroTool;
class KRORlmRib;
class KROSurParam;
class KROTopRib;
class KROVertex;

class KRO_BREPOPS_EXPORT KROPlanarRibMaker {
 public:
  // The support (its body and domain) at position 1 or 2 (else 0x20018),
  // the body receiving the planar shell, the plane vector and the
  // direction (+1 or -1, else 0x20013) the ribbon propagates in.
  KROPlanarRibMaker(KROBody* supportBody, KRODomain* supportDomain, int supportPosition, KROBody* otherBody,
                    const KROMathVector& planeVector, int direction);
  virtual ~KROPlanarRibMaker();
  // The maker owns its ribbon, macro tool and exit contacts: not copied.
  KROPlanarRibMaker(const KROPlanarRibMaker&) = delete;
  KROPlanarRibMaker& operator=(const KROPlanarRibMaker&) = delete;

  // The vertex the ribbon starts at, the skin face there, the contact's
  // link cell and the support's orientation.
  void SetInit(KROVertex* vertex, KROFace* face, KROCell* link, int orientation);
  // The contact the ribbon is to stop at.
  void SetExit(KROVertex* vertex, KROFace* face, KROCell* link, KROCell* base, int contactType);
  void SetExit(const KROSupContact& contact);
  // A second call raises 0x20018.
  void SetSecondDirection(const KROMathVector& direction);
  // The ribbon will be circular (a KROCircRib, whose normal is the plane's):
  // it rolls on only over faces the plane cuts along circles of the radius
  // met first, and records where it stopped. Only support 1 rolls on a
  // circular ribbon: with the skin at position 2 it stays on its first
  // face.
  void ForceCircularity() { _forceCircularity = true; }
  void SetEndingShellFunction(KROEndShellFunction function) { _endingShell = function; }
  void AddStoppingEdges(const KROListPtrKROFace& faces, const KROListPtrKROEdge& edges, const KRORawCollint& values);

  // Builds the planar shell, the macro tool and the ribbon's first nuplet
  // and, with `propagate`, continues the ribbon; once.
  void Run(bool propagate);
  // Whether the ribbon's end nuplet in its direction ends at the exit
  // vertex (without exit, 0x20018).
  bool WasExitReached() const;
  // The ribbon; the caller takes it over. With forced circularity it is a
  // KROCircRib.
  KRORlmRib* GetRib();
  // Ends the ribbon at the first nuplet whose contact at its end reaches a
  // free border of the support body.
  void TrimRib();

  KRODomain* GetPlanarShell() const { return _domains[_other]; }
  KROFace* GetPlanarFace() const { return static_cast<KROFace*>(_faces[_other]); }
  const KROMathVector& GetPlaneVector() const { return _planeVector; }
  KRORlmMacroTool* GetMacroTool() const { return _macroTool.get(); }

  // The direction D in which the fillet lies at V on its support surface
  // at position s (tangent to its circular isos), and a second vector Q of
  // that surface, read on the ribbon's nuplet `index` (brought back to the
  // exported range). A support that is not a face, or a surface without
  // circular isos, raises 0x20018; so does a surface on which the search
  // for a point with non-degenerate derivatives takes more than
  // KROPlanarRibMaker::kInsideSearchBound steps.
  static void GetFilletInsideDirection(KROTopRib* ribbon, int index, KROVertex* vertex, int supportPosition,
                                       KROMathVector& inside, KROMathVector& second);
  // The default ending-shell function: the part of the plane through P
  // spanned by U and W inside the support body's box, as a skin of the
  // other body. Null bodies or U parallel to W raise KROTopOpIntError 23
  // before anything is made.
  static void CreatePlanarShell(const KROMathPoint& point, const KROMathVector& first, const KROMathVector& second,
                                int reversed, KROBody* supportBody, KROBody* otherBody, KRODomain*& shell,
                                KROFace*& face, KROSurParam& param, KROMathVector& vector);

  // The bound on the steps of the inside-direction search.
  static constexpr int kInsideSearchBound = 100;

 private:
  KROBody* _bodies[2] = {nullptr, nullptr};
  KRODomain* _domains[2] = {nullptr, nullptr};
  int _position = 1;
  int _s = 0;
  int _other = 1;
  KROMathVector _planeVector;
  std::unique_ptr<KROMathVector> _second;
  bool _forceCircularity = false;
  KROEndShellFunction _endingShell;
  KROListPtrKROFace _stopFaces;
  KROListPtrKROEdge _stopEdges;
  KRORawCollint _stopValues;
  int _orientations[2] = {1, 1};
  KROCell* _faces[2] = {nullptr, nullptr};
  KROVertex* _vertices[2] = {nullptr, nullptr};
  KROCell* _links[2] = {nullptr, nullptr};
  KROVertex* _exitVertex = nullptr;
  std::unique_ptr<KROSupContact[]> _exit;
  std::unique_ptr<KRORlmMacroTool> _macroTool;
  std::unique_ptr<KRORlmRib> _rib;
  int _direction;
  bool _ownsRib = false;
  bool _hasRun = false;
};

KRO_DECLARE_LISTPTR(KROPlanarRibMaker);

#endif
