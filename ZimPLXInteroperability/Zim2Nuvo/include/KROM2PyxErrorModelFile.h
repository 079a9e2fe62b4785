#ifndef KROM2PyxErrorModelFile_h
#define KROM2PyxErrorModelFile_h
// Error models written to files: the saver that KROM2PyxSetSaveFonction
// installs in KROM2PyxSaveErrorModel (KROM2PyxErrorModel.h).
//
// A save writes two files side by side, named after the model's name
// reduced to letters, digits, '.', '-' and '_' (KROSafeFileName), followed
// by "_" and a process-wide save count (1 for the first save):
// "<name>_<n>.NPLX", a geometry file (KROPLXContainerFile.h) holding the
// records' geometry, and "<name>_<n>.info", a text: the number of records
// with a text ("%d\n"), then, per such record in order, its length in bytes
// ("%d\n") and the text itself, whose last field "VTag" is the position
// (from 0) of the record's geometry in the geometry file (-1 when it has
// none there: no geometry, a cell, a kind the file does not hold). The
// record keeps that field.
//
// The files go to the directory named by the environment variable
// "QBL_ZRT_ERROR", else to the debug directory (KROGetDebugDirectory), never
// to a shared temporary directory. Both are created new, never through a
// symbolic link, with mode 0600; when either name is taken (a file or a link
// in the way) or the directory cannot be written, the save writes nothing
// and tells nothing, as a save that fails never disturbs the migration.
#include <string>

#include "KROLegacyDuplicateExport.h"

class KROM2PyxDebugInfos;

// The saver: writes the error model of infos under name ("ErrorModel"
// when null).
KRO_LEGACYDUPLICATE_EXPORT void KROM2PyxSaveErrorModelFile(char* name, KROM2PyxDebugInfos& infos);

// Sets KROM2PyxErrorModel to 1 and KROM2PyxSaveErrorModel to the saver
// above: error models are saved for the rest of the process.
KRO_LEGACYDUPLICATE_EXPORT void KROM2PyxSetSaveFonction();

// The directory error models go to now; empty when there is none.
KRO_LEGACYDUPLICATE_EXPORT std::string KROM2PyxErrorModelDirectory();

#endif
