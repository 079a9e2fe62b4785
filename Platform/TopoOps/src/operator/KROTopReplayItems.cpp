// Replay text of lists of faces and edges and of propagation types.
#include "KROTopReplayItems.h"

#include <string>

#include "KROPLXLogBook.h"
#include "KROPLXOutput.h"

namespace {

// Declares a temporary list in the log, appends the cells to it one by one, and returns its name
// for the caller's own replay text.
template <class T>
KROString WriteList(const KROListPtr<T>& cells, const KROBaseUnknown* body, const char* type, const char* prefix) {
  const KROString name = KROPLXLogBook::GetTemporaryId(prefix);
  KROPLXLogBook::GetStream() << "    KROLISTP(" << type << ") " << name.c_str() << ";" << "\n";
  for (int i = 1; i <= cells.Size(); ++i) {
    // The element is set up before its Append line is begun, so whatever this call logs comes
    // ahead of the line that uses its name.
    const KROString element = KROPLXInitItem(static_cast<const KROBaseUnknown*>(cells[i]), body);
    KROPLXLogBook::GetStream() << "    " << name.c_str() << ".Append(" << element.c_str() << ");" << "\n";
  }
  return name;
}

}  // namespace

KROString KROPLXInitItem(const KROListPtrKROFace& faces, const KROBaseUnknown* body) {
  return WriteList(faces, body, "KROFace", "ListFace");
}

KROString KROPLXInitItem(const KROListPtrKROEdge& edges, const KROBaseUnknown* body) {
  return WriteList(edges, body, "KROEdge", "ListEdge");
}

KROString KROPLXInitItem(KROBody::KROPropagationTypePr3 type) {
  switch (type) {
    case KROBody::KROPropagationNone:
      return KROString("KROBody::KROPropagationNone");
    case KROBody::KROPropagationTangent:
      return KROString("KROBody::KROPropagationTangent");
  }
  // Any other value is written as a cast of its number, such as (KROBody::KROPropagationTypePr3)
  // 5, so it is not lost.
  return KROString("(KROBody::KROPropagationTypePr3) " + std::to_string(static_cast<int>(type)));
}
