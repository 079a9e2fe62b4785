#ifndef KROCommandDictionary_h
#define KROCommandDictionary_h
#include "KROObjectModelExport.h"

// Creation functions of interactive commands, known by class name. A library
// enters its commands when it loads; the frame creates a command from the
// library and class a command header names: first through the exported
// function "fctCreate" followed by the class name, else through this
// dictionary. A creation function takes the header's argument (which may be
// null) and answers the new command, or null.
typedef void* (*KROCommandCreateFct)(void* argument);

class KRO_OBJECTMODEL_EXPORT KROFillCommandDictionary {
 public:
  KROFillCommandDictionary(const char* className, KROCommandCreateFct create);
};

// The function entered for the class, or null.
KRO_OBJECTMODEL_EXPORT KROCommandCreateFct KROFindCommandCreator(const char* className);
// The creation function of the class: the symbol "fctCreate<className>" of the
// library named (loaded as KROGetEntryPoint does), else the dictionary's.
KRO_OBJECTMODEL_EXPORT KROCommandCreateFct KROLocateCommandCreator(const char* library, const char* className);

#endif
