// Replay text of the inputs of the dynamic operators.
#include "KRODynInitItem.h"

#include <string>

#include "KROCell.h"
#include "KROMathDirection.h"
#include "KROPLXOutput.h"

namespace {

// Turns fillet, chamfer and draft inputs into C++ text that rebuilds them when the log book is
// replayed. A record's writer reserves its name, calls the writers of the values it holds, which
// put their own statements on the same stream, and only then writes its own declaration from the
// texts they answered. Since the stream is shared, the order of the calls is the order of the
// statements. Enumerators are looked up in tables by their value and go straight into the argument
// lists.
KROPLXOutput& Out() { return KROPLXLogBook::GetStream(); }

// Continuation lines of a statement spanning several lines.
std::string Indent(int blanks) { return std::string(static_cast<size_t>(blanks), ' '); }

// Enumerator name at a value, empty outside the table.
KROString NameAt(int value, const char* const* names, int count) {
  // The value is the index, so a table must list its names in enumerator order from 0, and count
  // must equal its length. With two names, 0 and 1 are found and 2 or -1 gives the empty text.
  if (value < 0 || value >= count) return KROString("");
  return KROString(names[value]);
}

template <class E>
int ValueOf(E value) {
  // The explicit cast accepts scoped and unscoped enumerations alike.
  return static_cast<int>(value);
}

KROString DraftDomainTypeText(KRODynDraftDomainType value) {
  static const char* const names[] = {"KRODynDraftDomainAdd", "KRODynDraftDomainRemove", "KRODynDraftDomainReflect",
                                      "KRODynDraftDomainNeutral", "KRODynDraftDomainReflectKeepEdge"};
  // The last valid value is 4, KRODynDraftDomainReflectKeepEdge. A name added to the table needs
  // the count 5 raised with it.
  return NameAt(ValueOf(value), names, 5);
}

}  // namespace

// ---------------------------------------------------------------- fillet radii

KROString KROPLXInitItem(const KRODynFilletRadius* radius) {
  if (!radius) return KROString("NULL");
  // The name is reserved first, but its declaration comes last, after the statements for location,
  // ratio and angle that it refers to.
  const KROString name = KROPLXLogBook::GetTemporaryId("var");
  // The cast selects the writer for general objects. A radius is written without a body, hence the
  // null second argument.
  const KROString location = KROPLXInitItem(static_cast<const KROBaseUnknown*>(radius->GetLocation()), nullptr);
  // An absent ratio or direction stays "NULL", so the replayed constructor receives a null pointer
  // in its place.
  KROString ratio("NULL"), angle("NULL");
  if (radius->HasRatio()) {
    ratio = KROPLXLogBook::GetTemporaryId("var");
    // The constructor call in the replay takes the ratio by pointer, so a present value needs a
    // variable of its own; the angle below is treated the same way.
    Out() << "      double * " << ratio.c_str() << " = new double(" << radius->GetRatio() << ");" << "\n";
  }
  if (radius->HasDirection()) {
    angle = KROPLXLogBook::GetTemporaryId("var");
    Out() << "      KROAngle * " << angle.c_str() << " = new KROAngle(" << radius->GetDirection() << ");" << "\n";
  }
  const std::string in = Indent(26);
  // The statement spans four lines: the radius value here, then location, ratio and angle in the
  // constructor's argument order.
  Out() << "      KRODynFilletRadius *" << name.c_str() << "= new KRODynFilletRadius(" << radius->GetRadius() << ","
        << "\n";
  Out() << in << location.c_str() << "," << "\n";
  Out() << in << ratio.c_str() << "," << "\n";
  Out() << in << angle.c_str() << ");" << "\n";
  // The temporaries are freed after the statement that uses them. The conditions repeat those that
  // created them, so no delete is written for a "NULL" argument.
  if (radius->HasRatio()) Out() << "       delete " << ratio.c_str() << ";" << "\n";
  if (radius->HasDirection()) Out() << "       delete " << angle.c_str() << ";" << "\n";
  return name;
}

KROString KROPLXInitItem(const KROListPtrKRODynFilletRadius& radii) {
  const KROString name = KROPLXLogBook::GetTemporaryId("var");
  // Declared before the loop because each Append names it. An empty list leaves just this
  // declaration.
  Out() << "    KROLISTP(KRODynFilletRadius) " << name.c_str() << ";" << "\n";
  for (int i = 1; i <= radii.Size(); ++i) {
    // Statements alternate: for two radii the replay reads list, first radius, Append, second
    // radius, Append. The index starts at 1. The element text is appended as it stands, since a
    // radius variable is already a pointer.
    const KROString element = KROPLXInitItem(radii[i]);
    Out() << "    " << name.c_str() << ".Append(" << element.c_str() << ");" << "\n";
  }
  return name;
}

// ---------------------------------------------------------------- fillet and chamfer ribbons

KROString KROPLXInitItem(const KRODynFaceFaceFilletRibbon* ribbon, const KROBaseUnknown* body) {
  if (!ribbon) return KROString("NULL");
  const KROString name = KROPLXLogBook::GetTemporaryId("var");
  // Each input is written into its own variable before the declaration starts. Calling these
  // writers inside the output chain below would drop their statements into the middle of the
  // unfinished constructor call.
  const KROString left = KROPLXInitItem(ribbon->GetLeftSupport(), body);
  const KROString right = KROPLXInitItem(ribbon->GetRightSupport(), body);
  const KROString radii = KROPLXInitItem(ribbon->GetRadii());
  const KROString behaviour = KROPLXInitItem(ribbon->GetDefaultBehaviour());
  const KROString special = KROPLXInitItem(ribbon->GetSpecialEdges(), body);
  const std::string in = Indent(33);
  Out() << "      KRODynFaceFaceFilletRibbon " << name.c_str() << "(" << left.c_str() << "," << "\n";
  Out() << in << right.c_str() << "," << "\n";
  Out() << in << radii.c_str() << "," << "\n";
  // Default behaviour precedes the special edges here; the edge fillet ribbon takes these two the
  // other way round.
  Out() << in << behaviour.c_str() << "," << "\n";
  Out() << in << special.c_str() << ");" << "\n";
  return name;
}

KROString KROPLXInitItem(const KRODynEdgeFilletRibbon* ribbon, const KROBaseUnknown* body) {
  if (!ribbon) return KROString("NULL");
  const KROString name = KROPLXLogBook::GetTemporaryId("var");
  // Supports, radii and special edges put statements on the stream, while propagation and
  // behaviour only answer an enumerator name to be inserted below.
  const KROString support = KROPLXInitItem(ribbon->GetSupport(), body);
  const KROString radii = KROPLXInitItem(ribbon->GetRadii());
  const KROString propagation = KROPLXInitItem(ribbon->GetPropagationType());
  const KROString special = KROPLXInitItem(ribbon->GetSpecialEdges(), body);
  const KROString behaviour = KROPLXInitItem(ribbon->GetDefaultBehaviour());
  const std::string in = Indent(29);
  Out() << "      KRODynEdgeFilletRibbon " << name.c_str() << "(" << support.c_str() << "," << "\n";
  Out() << in << radii.c_str() << "," << "\n";
  Out() << in << propagation.c_str() << "," << "\n";
  Out() << in << special.c_str() << "," << "\n";
  Out() << in << behaviour.c_str() << ");" << "\n";
  return name;
}

KROString KROPLXInitItem(const KRODynRemoveFaceFilletRibbon* ribbon, const KROBaseUnknown* body) {
  if (!ribbon) return KROString("NULL");
  const KROString name = KROPLXLogBook::GetTemporaryId("var");
  const KROString left = KROPLXInitItem(ribbon->GetLeftSupport(), body);
  const KROString right = KROPLXInitItem(ribbon->GetRightSupport(), body);
  // The face to remove takes the third place in the constructor call, where the face-face ribbon
  // has its radii.
  const KROString removed = KROPLXInitItem(ribbon->GetRemoveSupport(), body);
  const std::string in = Indent(33);
  Out() << "      KRODynRemoveFaceFilletRibbon " << name.c_str() << "(" << left.c_str() << "," << "\n";
  Out() << in << right.c_str() << "," << "\n";
  Out() << in << removed.c_str() << ");" << "\n";
  return name;
}

KROString KROPLXInitItem(const KRODynChamferRibbon* ribbon, const KROBaseUnknown* body) {
  if (!ribbon) return KROString("NULL");
  const KROString name = KROPLXLogBook::GetTemporaryId("var");
  const KROString edges = KROPLXInitItem(ribbon->GetEdge(), body);
  const KROString support = KROPLXInitItem(ribbon->GetSupport(), body);
  const KROString type = KROPLXInitItem(ribbon->GetTypeChamfer());
  const KROString propagation = KROPLXInitItem(ribbon->GetPropagationType());
  const std::string in = Indent(26);
  Out() << "      KRODynChamferRibbon " << name.c_str() << "(" << edges.c_str() << "," << "\n";
  Out() << in << support.c_str() << "," << "\n";
  Out() << in << type.c_str() << "," << "\n";
  // The two values are plain numbers, so they are written in place without a temporary. Their
  // order, left before right, must be kept, since nothing in the text labels them.
  Out() << in << ribbon->GetLeftValue() << "," << "\n";
  Out() << in << ribbon->GetRightValue() << "," << "\n";
  Out() << in << propagation.c_str() << ");" << "\n";
  return name;
}

// ---------------------------------------------------------------- draft records

KROString KROPLXInitItem(const KRODynDraftDomain* domain, const KROBaseUnknown* body) {
  if (!domain) return KROString("NULL");
  // The getter fills an existing direction, so one is built first with valid components.
  KROMathDirection direction(1.0, 0.0, 0.0);
  domain->GetPullingDirection(direction);
  const KROString name = KROPLXLogBook::GetTemporaryId("DraftDomain");
  const KROString directionText = KROPLXInitItem(direction);
  // This call writes the whole nested tree: the ribbon list, each ribbon, its angle list, and each
  // angle with its faces, all ahead of the domain's own declaration.
  const KROString ribbons = KROPLXInitItem(domain->GetRibbons(), body);
  const KROString type = DraftDomainTypeText(domain->GetDomainType());
  // The cast picks the general object writer, as for the location of a fillet radius.
  const KROString neutral = KROPLXInitItem(static_cast<const KROBaseUnknown*>(domain->GetNeutral()), body);
  const std::string in = Indent(33);
  Out() << "      KRODynDraftDomain " << name.c_str() << "(" << directionText.c_str() << "," << "\n";
  Out() << in << ribbons.c_str() << "," << "\n";
  Out() << in << type.c_str() << "," << "\n";
  Out() << in << neutral.c_str() << ");" << "\n";
  return name;
}

KROString KROPLXInitItem(const KROListPtrKRODynDraftRibbon& ribbons, const KROBaseUnknown* body) {
  const KROString name = KROPLXLogBook::GetTemporaryId("var");
  Out() << "    KROLISTP(KRODynDraftRibbon) " << name.c_str() << ";" << "\n";
  for (int i = 1; i <= ribbons.Size(); ++i) {
    const KROString element = KROPLXInitItem(ribbons[i], body);
    // Ribbons are declared as named objects while the list holds pointers, hence the address sign,
    // which the radius list does without.
    Out() << "    " << name.c_str() << ".Append(&" << element.c_str() << ");" << "\n";
  }
  return name;
}

KROString KROPLXInitItem(const KRODynDraftRibbon* ribbon, const KROBaseUnknown* body) {
  if (!ribbon) return KROString("NULL");
  const KROString name = KROPLXLogBook::GetTemporaryId("DraftRibbon");
  // The angle list has to be complete in the replay before the ribbon is constructed from it.
  const KROString angles = KROPLXInitItem(ribbon->GetAngles(), body);
  Out() << "      KRODynDraftRibbon " << name.c_str() << "(" << angles.c_str() << ");" << "\n";
  return name;
}

KROString KROPLXInitItem(const KROListPtrKRODynDraftAngle& angles, const KROBaseUnknown* body) {
  const KROString name = KROPLXLogBook::GetTemporaryId("var");
  Out() << "    KROLISTP(KRODynDraftAngle) " << name.c_str() << ";" << "\n";
  for (int i = 1; i <= angles.Size(); ++i) {
    const KROString element = KROPLXInitItem(angles[i], body);
    // Angles are named objects too, so their address is appended.
    Out() << "    " << name.c_str() << ".Append(&" << element.c_str() << ");" << "\n";
  }
  return name;
}

KROString KROPLXInitItem(const KRODynDraftAngle* angle, const KROBaseUnknown* body) {
  if (!angle) return KROString("NULL");
  const KROString name = KROPLXLogBook::GetTemporaryId("DraftRibbon");
  const KROString faces = KROPLXInitItem(angle->GetFaces(), body);
  // The replay uses one of two constructors: faces and angle when the record has an angle of its
  // own, faces alone otherwise. Writing a number in the second case would give the replayed record
  // an angle the original lacks.
  if (angle->TestAngle())
    Out() << "      KRODynDraftAngle " << name.c_str() << "(" << faces.c_str() << "," << angle->GetAngle() << ");"
          << "\n";
  else
    Out() << "      KRODynDraftAngle " << name.c_str() << "(" << faces.c_str() << ");" << "\n";
  return name;
}

// ---------------------------------------------------------------- enumerator names

KROString KROPLXInitItem(KRODynEdgeCrossing value) {
  static const char* const names[] = {"KRODynRolling", "KRODynRelimit"};
  return NameAt(ValueOf(value), names, 2);
}

KROString KROPLXInitItem(KRODynLimit value) {
  static const char* const names[] = {"KROLimStart", "KROLimEnd"};
  return NameAt(ValueOf(value), names, 2);
}

KROString KROPLXInitItem(KRODynLimitType value) {
  static const char* const names[] = {"KROLimOffsetFromProfile", "KROLimUntil", "KROLimNextAlongAxis",
                                      "KROLimLastAlongAxis"};
  // Value 2 answers KROLimNextAlongAxis; 4 is already outside the table.
  return NameAt(ValueOf(value), names, 4);
}

KROString KROPLXInitItem(KRODynPropagationType value) {
  static const char* const names[] = {"KROPropagSingle", "KROPropagExtrapolated", "KROPropagClosing"};
  return NameAt(ValueOf(value), names, 3);
}

KROString KROPLXInitItem(KRODynTypeChamfer value) {
  static const char* const names[] = {"KRODynd1d2", "KRODyna1a2", "KRODynd1a1", "KRODynd1a2",
                                      "KRODyna1d2", "KRODynd2a2", "KRODynda1",  "KRODynda2"};
  // The names run on across both rows: value 3 is KRODynd1a1's successor KRODynd1a2, and value 4
  // opens the second row with KRODyna1d2.
  return NameAt(ValueOf(value), names, 8);
}

KROString KROPLXInitItem(KRODynBooleanType value) {
  static const char* const names[] = {"KROBoolNone", "KROBoolUnion", "KROBoolIntersection", "KROBoolRemoval"};
  // Value 0 is a real entry, KROBoolNone, and so differs from the empty text of an unknown value.
  return NameAt(ValueOf(value), names, 4);
}

KROString KROPLXInitItem(KROBodyFreezeMode value) {
  static const char* const names[] = {"KROBodyFreezeOff", "KROBodyFreezeOn"};
  return NameAt(ValueOf(value), names, 2);
}
