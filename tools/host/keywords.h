// The keyword lists of the printer family's documentation: the words the host offers for each setting.
// A plug-in takes a word only in the combinations its print modes allow; --list-modes asks it which.
#pragma once
#include <string>

namespace host {

struct KeywordList {
  const char* setting;       // "media type"
  const char* plural;        // "media types"
  const char* option;        // "-t"
  const char* const* words;  // ended by a null pointer
};

extern const KeywordList kFormats;
extern const KeywordList kResolutions;
extern const KeywordList kHighSpeeds;
extern const KeywordList kWeaves;
extern const KeywordList kBins;
extern const KeywordList kMediaTypes;
extern const KeywordList kLevels;
extern const KeywordList kColourModes;
extern const KeywordList kHalftones;

bool listHas(const KeywordList& list, const std::string& word);
// Whether two words are equal but for upper and lower case.
bool equalButForCase(const std::string& a, const char* b);
// The word of the list that equals `word` but for upper and lower case, or null.
const char* sameButForCase(const KeywordList& list, const std::string& word);
// The words, separated by `separator`.
std::string joined(const KeywordList& list, const char* separator = ", ");

// " (keywords are case-sensitive)", with "; did you mean GPAPER?" when a word of the list differs only
// in case; empty for a word without letters.
std::string caseHint(const KeywordList& list, const std::string& word);

// "colour mode 'vivid' is not one of PHOTO, GRAPH, AUTO, NONE (keywords are case-sensitive)"
std::string notInList(const KeywordList& list, const std::string& word);

}  // namespace host
