// The model compiler: turns a model text (header, declarations, statements) into a TModel with its
// node tree, registers it in the model library and hands it to the optimiser. Also owns the
// language's keyword tables and the start-up of the model-language unit.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

#include "models/model.h"
#include "models/string_map.h"

// Errors of the compilations since a caller last cleared ModelErrors: lines ending in CR LF.
extern std::string ModelErrors;
extern int32_t ModelErrorPos;  // 0-based byte offset of the first error's token, -1 = none
extern int32_t ModelErrorLen;
extern int32_t LastTokenPos;   // the last token read by a compilation without error prefix
extern int32_t LastTokenLen;

// Keyword -> one-byte code (a 1-byte string value).
extern TStringMap StatementKeywords;
extern TStringMap ContWords;
extern TStringMap Characteristics;
extern TTrie<TModelNode*> EnvironmentNames;  // -> its node of EnvironmentValues

extern float CosTable[256];  // cos and sin of 2*pi*i/256
extern float SinTable[256];

// Compiles a model file (isFile: source is its program path) or a model text (the caller then sets
// Name, Folder and SubFolder). asPart: compiled as a part of another model, its arguments stay free.
// A non-empty errorPrefix starts every error line and leaves token positions alone (nested loads).
// dump: build ValuesText. False only when the file cannot be opened.
bool LoadModel(const std::string& source, bool isFile, TModel* model, bool asPart,
               const std::string& errorPrefix, bool dump);

// Route name (digit, optional suffix) -> digit index * 16 + suffix index.
bool ParseRouteCode(std::string_view text, int32_t& code);
// A whole word that the compiler reads as a number: decimal with '.' as the point, an optional exponent.
bool IsModelNumber(std::string_view word);

// The part names that a header gives when it names no part of its own: the default bogie and the
// coupling types' models. They are the shared parts of the program folder, which a tram type may
// do without (its trams are then drawn without them).
bool IsStandardPartName(std::string_view name);

// The signature with the signatures of model arguments in brackets: "pm(ff)"; "r" for recursion.
std::string ModelSignature(TModel* model);

void InitKeywordTables();
// The unit's start-up: built-in tables, keyword tables with the environment nodes and property
// slots, then the cosine and sine tables.
void ModelsStartUp();
void ModelsShutDown();
