#ifndef KRODocumentServices_h
#define KRODocumentServices_h
#include <string>

#include "KRODocument.h"

// Document kinds of other libraries. A library that brings a kind of its own
// registers it once at load: its name (also the suffix of its files), how to
// make an empty document of it, and how to read one from a file (S_OK, or a
// failure after which the document is empty). KRODocument::Create and
// KRODocumentServices::Open then know the kind. Registering a name again
// replaces the former entry; a null name or maker, and the kinds this
// library makes itself ("KROPart", "KROProduct", "vzm"), are ignored.
using KRODocumentMaker = KRODocument* (*)();
using KRODocumentLoader = HRESULT (*)(KRODocument* document, const char* path);
KRO_OBJECTMODEL_EXPORT void KRORegisterDocumentKind(const char* kind, KRODocumentMaker make,
                                                    KRODocumentLoader load);
// The product library's own product document: once registered,
// KRODocument::Create("KROProduct") makes its document (a document with a
// root product) instead of the bare kind. A null maker is ignored.
KRO_OBJECTMODEL_EXPORT void KRORegisterProductDocumentKind(KRODocumentMaker make, KRODocumentLoader load);

// The session: the documents opened from files, each once, found again by
// their path. The session holds one reference on each of its documents.
class KRO_OBJECTMODEL_EXPORT KRODocumentServices {
 public:
  // The document of the file at `path`, with one reference for the caller:
  // the one in session when the file is already open, otherwise a new one of
  // the kind named by the file's suffix ("vzm" or a registered kind), read
  // from the file and entered in the session. E_INVALIDARG for a null or
  // empty path; E_FAIL for a suffix naming no kind that can be read, or a
  // file that is missing, foreign or damaged (nothing then enters the
  // session and `document` is null).
  static HRESULT Open(const char* path, KRODocument*& document);
  // Takes the document out of the session (dropping the session's
  // reference; the caller's own references stay): S_OK; S_FALSE when the
  // document is locked, which leaves it in session; E_FAIL when it is not
  // in session.
  static HRESULT Remove(KRODocument* document);
  // The document in session whose file is `path` (the same file through
  // any spelling of its path), without a new reference; null when none.
  static KRODocument* GetDocumentInSession(const char* path);
  // Resolves a document name to a readable file: the name itself when it
  // names one; else the file of a document in session whose file name is
  // `name`; else `name` in one of the folders listed, separated by ':', in
  // the environment variable KROPLT_DOCUMENT_PATH, in their order. S_OK with
  // `path` set, or E_FAIL with `path` untouched.
  static HRESULT FindDocumentPath(const char* name, std::string& path);
  // Number of documents in session.
  static int GetSessionCount();
};

// The document in session known by `name`: its file, or the file that
// FindDocumentPath resolves the name to (a document in session by its file
// name first). Borrowed; null when no document in session is so known.
// `mode` and `flags` are the callers' values (1 and 0) and change nothing.
KRO_OBJECTMODEL_EXPORT KRODocument* PrdFindDocument(const char* name, int mode = 1, int flags = 0);

// Locks keep a document in session through Remove until as many unlocks;
// both ignore a document not in session.
KRO_OBJECTMODEL_EXPORT void KROLockDocument(KRODocument* document);
KRO_OBJECTMODEL_EXPORT void KROUnlockDocument(KRODocument* document);
#endif
