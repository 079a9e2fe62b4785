#ifndef KROBusTie_h
#define KROBusTie_h
// The bus client's adapters are built on the component model's one tie
// template (KROTieBase.h); this header stays for the hosts that include it.
#include "KROTieBase.h"

#endif
