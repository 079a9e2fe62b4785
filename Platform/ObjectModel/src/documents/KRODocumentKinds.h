#ifndef KRODocumentKinds_h
#define KRODocumentKinds_h
class KRODocument;
// A new empty document of the kind "vzm" or of a registered kind, or null.
KRODocument* KROCreateRegisteredDocument(const char* kind);
#endif
