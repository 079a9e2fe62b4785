#ifndef KROServices_h
#define KROServices_h
#include "KROSysCoreExport.h"

// Port of a named network service for a protocol ("tcp" or "udp").
//
// When the environment variable KROPLT_SERVICES_FILE names a file, that file
// alone is the services database (lines "name port/protocol [aliases...]",
// '#' starts a comment); otherwise the system's services database is read.
// Answers 0 and the port in host order when the service is defined, non-zero
// (and port 0) otherwise.
KRO_SYSCORE_EXPORT int KROGetServicePort(const char* service, const char* protocol, unsigned short* port);

#endif
