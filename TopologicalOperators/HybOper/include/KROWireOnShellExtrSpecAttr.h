#ifndef KROWireOnShellExtrSpecAttr_h
#define KROWireOnShellExtrSpecAttr_h
// Specifications of the extension of a wire lying on a shell, put on the
// free end vertex of the wire to extend: to the shell's free border, or by
// a length. Each remembers the wire and the shell (not owned). The
// extension of wires on a shell (KROExtrapolOpWireOnShell) puts them on the
// ends asked for, looks a vertex's up by the border identity first and the
// length identity second, and takes it off when the end's extension starts
// (or when the extension is deleted without having started it).
//
// Identities (class, domain, parent): "KROWireOnShellExtrSpecAttr",
// "KROWireOnShellExtrSpecAttrSchmurz", the operator specifications'
// identity; the border and the length classes' own names and domains
// ("...Schmurz"), each with the base attribute's identity as parent (the
// length identity is no kind of the border identity though the length class
// derives from the border class). The definitions are loaded when the
// library loads (the abstract class's makes no attribute, the others an
// empty one), and each domain is bound to its late type for the modeler
// (KROIPLXDomainBinder).
#include "KROBrepOpsExport.h"
#include "KROPLXAttrId.h"
#include "KROPLXAttribute.h"
#include "KROPLXAttributeDef.h"

class KROShell;
class KROWire;

class KRO_BREPOPS_EXPORT KROWireOnShellExtrSpecAttr : public KROPLXAttribute {
 public:
  KROWireOnShellExtrSpecAttr(KROWire* wire, KROShell* shell);
  ~KROWireOnShellExtrSpecAttr() override;
  KROWireOnShellExtrSpecAttr(const KROWireOnShellExtrSpecAttr&) = delete;
  KROWireOnShellExtrSpecAttr& operator=(const KROWireOnShellExtrSpecAttr&) = delete;

  const KROPLXAttributeDef* GetAttributeDef() const override;
  const KROPLXAttrId* GetPLXAttrId() const override;
  // The length to reach from the end; 0 to go to the shell's border.
  virtual double GetLengthToAchieve() const = 0;

  KROWire* GetWire() const { return _Wire; }
  KROShell* GetShell() const { return _Shell; }

  static KROPLXAttrId _UAID;
  static const KROPLXAttributeDef* const KROWireOnShellExtrSpecAttrDef;

 private:
  KROWire* _Wire;
  KROShell* _Shell;
};

// The end is extended to the shell's free border.
class KRO_BREPOPS_EXPORT KROWireOnShellExtrSpecBorderAttr : public KROWireOnShellExtrSpecAttr {
 public:
  KROWireOnShellExtrSpecBorderAttr(KROWire* wire, KROShell* shell);
  ~KROWireOnShellExtrSpecBorderAttr() override;

  const KROPLXAttributeDef* GetAttributeDef() const override;
  const KROPLXAttrId* GetPLXAttrId() const override;
  double GetLengthToAchieve() const override;

  static KROPLXAttrId _UAID;
  static const KROPLXAttributeDef* const KROWireOnShellExtrSpecBorderAttrDef;
};

// The end is extended by the length (above 0), or as far as the shell goes.
class KRO_BREPOPS_EXPORT KROWireOnShellExtrSpecLengthAttr : public KROWireOnShellExtrSpecBorderAttr {
 public:
  KROWireOnShellExtrSpecLengthAttr(KROWire* wire, KROShell* shell, double length);
  ~KROWireOnShellExtrSpecLengthAttr() override;

  const KROPLXAttributeDef* GetAttributeDef() const override;
  const KROPLXAttrId* GetPLXAttrId() const override;
  double GetLengthToAchieve() const override;

  static KROPLXAttrId _UAID;
  static const KROPLXAttributeDef* const KROWireOnShellExtrSpecLengthAttrDef;

 private:
  double _Length;
};

#endif
