#ifndef KROFilletTritg_h
#define KROFilletTritg_h
// The initialisation of a tritangent fillet: a ball of unknown radius
// touching three face sets, the left and the right set on either side and
// the guide set between them (a full round over the guide faces). It lists
// the three supports (left, guide, right), orients them, makes the
// tritangent macro tool, asks the ribbon framework for the first steps
// touching the three sets and seeds the blend ribbon with the first
// solution that has steps inside the sets.
//
// Errors (TopologicalOperatorsInternalError): 0x2000f a null domain, an
// empty guide or right set on the left domain; 0x20002 a face outside its
// set's domain; 0x20008 a domain that is neither a solid's shell nor a
// skin, or three sets not all of one kind. KROTopOpIntError 28
// "TopOpIntRibbonInitialization" when the seeded solution is not
// continuous.
#include <cstdint>

#include "KROBody.h"
#include "KROBrepOpsExport.h"
#include "KRODomain.h"
#include "KROFace.h"
#include "KRORawColl.h"
#include "KRORibInit.h"

class KRO_BREPOPS_EXPORT KROFilletTritg : public KRORibInit {
 public:
  // One face set: its body, its shell and its faces (empty: every face of
  // the shell).
  struct FaceSet {
    KROBody* body = nullptr;
    KRODomain* domain = nullptr;
    KROListPtrKROFace faces;
  };

  // The sets are copied; the orientations (when given, one per support)
  // are kept on a skin when one of them is neither 0 nor 2, dropped on a
  // solid.
  KROFilletTritg(KROBody* body, const FaceSet& left, const FaceSet& guide, const FaceSet& right,
                 KROPLXJournalList* journal, const KRORawCollint* orientations,
                 KROBody::KROPropagationTypePr3 propagation);
  // The initialisation owns its ribbons: never copied.
  KROFilletTritg(const KROFilletTritg&) = delete;
  KROFilletTritg& operator=(const KROFilletTritg&) = delete;
  ~KROFilletTritg() override;

  // Checks the sets (an empty one becomes every face of its shell), lists
  // the support bodies and domains (left, guide, right) and orients the
  // supports: given orientations are kept (tuning 0); on one shell, with
  // E a first edge of a left face on a guide face and E' a first edge of a
  // guide face on a right face, o1 from E's convexity between the left and
  // the guide face, o2 = o1 * their good orientation along E, o3 = o2 *
  // the guide and right faces' along E' (each relative factor times the
  // two faces' sides in the shell), tuning 0. Where a pair shares no edge
  // (or the shells differ): (1, 1, 1) and the tuning 1, both signs then
  // tried by the search.
  void InitLocals(KROListPtrKROBody& bodies, KROListPtrKRODomain& domains, KRORawCollint& orientations,
                  int& tuning);
  void Init() override;
  // The supports are not followed through a journal: nothing.
  void Update(KROBody* body, KROPLXJournalList* journal, KROCellHashTable* table) override;
  // A body (domain) of the sets found among `bodies` (`domains`) becomes
  // `body` (the domain at the same position of `otherDomains`).
  void UpdateSupports(const KROListPtrKROBody& bodies, KROBody* body, const KROListPtrKRODomain& domains,
                      const KROListPtrKRODomain& otherDomains) override;
  // A step inside its supports whose side supports lie in the left and the
  // right set (the guide set is only searched).
  bool IsMatching(KROTopRibNuplet* nuplet) override;

  const FaceSet& GetLeft() const { return _left; }
  const FaceSet& GetGuide() const { return _guide; }
  const FaceSet& GetRight() const { return _right; }
  const KRORawCollint& GetGivenOrientations() const { return _given; }
  int GetOrientationTuning() const { return _tuning; }

 private:
  // The set's faces checked against its domain; appends its body and
  // domain; an empty set becomes every face of its domain.
  void CheckSet(FaceSet& set, bool maySpanLeft, KROListPtrKROBody& bodies, KROListPtrKRODomain& domains);

  FaceSet _left, _guide, _right;
  KRORawCollint _given;
  KROBody::KROPropagationTypePr3 _propagation;
  int _tuning = 1;
};

#endif
