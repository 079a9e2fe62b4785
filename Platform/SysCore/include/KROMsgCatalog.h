#ifndef KROMsgCatalog_h
#define KROMsgCatalog_h
#include <string>
#include <vector>

#include "KROSysCoreExport.h"
#include "KROUnicodeString.h"

// Message catalogs: texts of messages by catalog name and key.
//
// A catalog is a UTF-8 text file <Catalog>.msgcat in the installation's
// resource folder <libdir>/../resources/msgcatalog, where <libdir> is the
// folder of the platform core library (folders added with AddSearchDirectory
// are searched first). One message per line:
//
//   # comment
//   Key = Text of the message with /p1 and /p2 put in.
//
// Blank lines and lines starting with '#' are skipped; the key is the text
// before the first '=', the message the text after it, both without the
// blanks around them. In a message, "\n" stands for a line end, "\t" for a
// tab and "\\" for a backslash. The first line of a key holds. Catalog names
// are made of letters, digits, '_', '-' and '.', without "..". Files larger
// than 1 MB and lines longer than 4096 bytes are not read.
//
// Parameters: "/p<n>" in a message stands for the n-th parameter (from 1); a
// "/p<n>" without such a parameter is left as it is.
class KRO_SYSCORE_EXPORT KROMsgCatalog {
 public:
  // The message of key in catalog with the parameters put in; when the
  // catalog has no such key, defaultText with the parameters put in (the key
  // itself when defaultText is null).
  static KROUnicodeString BuildMessage(const char* key, const char* catalog, const char* defaultText,
                                       int nbParams = 0, const KROUnicodeString* params = nullptr);
  // The raw UTF-8 message of key in catalog; 1 when found, else 0 and text untouched.
  static int GetMessage(const char* catalog, const char* key, std::string& text);
  // Puts parameters (from 1) into a message.
  static std::string Substitute(const std::string& text, const std::vector<std::string>& params);

  // The installation's catalog folder (empty when it cannot be found).
  static std::string GetResourceDirectory();
  // Searches a folder before the installation's (later additions first);
  // forgets the catalogs read so far.
  static void AddSearchDirectory(const char* directory);
  // Forgets the catalogs read so far; they are read again on the next lookup.
  static void Reset();
};

#endif
