/*
 * Compiles model text into a tree of nodes in three parts: a header of characteristics up to
 * "end", named declarations up to "end", then statements. A TCompiler holds one compilation's scan
 * position, current token, block depths and name maps. Every parser reads the current token and
 * leaves the next unread token current for its caller. Expressions are hoisted into the enclosing
 * block's list ahead of the statement that uses them, so their values are computed first. Errors
 * are appended to ModelErrors, and the first one's position is kept. ModelsStartUp must run before
 * LoadModel, because it fills the keyword maps, environment nodes, property slots and angle
 * tables.
 */
#include "models/compiler.h"

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <vector>

#include "models/builtins.h"
#include "models/library.h"
#include "models/node_procs.h"
#include "models/optimiser.h"
#include "platform/text1251.h"

// Each message is preceded by the compilation's prefix and ends with CR LF. LoadModel only appends
// to this text and never clears it; ModelsShutDown clears it.
std::string ModelErrors;
// Offset of the last top-level token when the first error was reported; -1 means no error yet.
// LoadModel resets it only when its prefix is empty, so nested compilations keep the outer
// compilation's first position.
int32_t ModelErrorPos = -1;
int32_t ModelErrorLen = 0;
// Updated only by compilations with an empty prefix. An error inside a nested model therefore
// points at the outer token being read when the nested load ran.
int32_t LastTokenPos = 0;
int32_t LastTokenLen = 0;

// Each value is a one-character string whose byte is the keyword code, written by
// InitKeywordTables and read back by KeywordCode.
TStringMap StatementKeywords;
TStringMap ContWords;
TStringMap Characteristics;
// Maps each environment name to its node in EnvironmentValues; ParseFloatArg looks names up here
// after the number names.
TTrie<TModelNode*> EnvironmentNames;

// Cosine and sine of i*2π/256 for i = 0..255, filled by ModelsStartUp. For example, index 64 is a
// quarter turn: cos is about 0 and sin is 1.
float CosTable[256];
float SinTable[256];

namespace {

// ---- messages (cp1251, converted once) ----

struct TMessages {
  std::string EmptyName = platform::FromUtf8("Пустое имя.");
  std::string BadName = platform::FromUtf8("Недопустимое имя: ");
  std::string RepeatedName = platform::FromUtf8("Повторение имени: ");
  std::string NotReal = platform::FromUtf8(" не является вещественным числом");
  std::string NotInt = platform::FromUtf8(" не является целым числом");
  std::string UnknownCharacteristic = platform::FromUtf8("Неизвестная характеристика: ");
  std::string NoStandardArrangement = platform::FromUtf8("Нет стандартной компоновки с таким числом осей!");
  std::string BadArrangement = platform::FromUtf8("Недопустимая компоновка!");
  std::string ModelNotFound = platform::FromUtf8("Не удаётся найти модель ");
  std::string BadSignature = platform::FromUtf8("Неверная сигнагура у модели ");
  std::string BadSignatureNeed = platform::FromUtf8("! Надо '");
  std::string BadSignatureNot = platform::FromUtf8("', а не '");
  std::string RecursiveSignature = platform::FromUtf8("Рекурсивная сигнатура у модели ");
  std::string SubstitutedSignature = platform::FromUtf8("Ошибка в сигнатуре подменённой модели ");
  std::string PopExpected = platform::FromUtf8("Ожидалась команда pop!");
  std::string PopMisplaced = platform::FromUtf8("Неуместное использование pop!");
  std::string BlocksTooDeep = platform::FromUtf8("Превышение допустимой глубины вложенности блоков!");
  std::string NotAPoint = platform::FromUtf8(" не удаётся распознать как точку!");
  std::string LonePointName = platform::FromUtf8(" имя точки само по себе!");
  std::string OpenFailed = platform::FromUtf8("Ошибка открытия файла: ");
  std::string PointsTitle = platform::FromUtf8("Точки: ");
  std::string NumbersTitle = platform::FromUtf8("Числа: ");
};

// Function-local static, so the cp1251 conversions run once, on the first message needed, and
// never during start-up.
const TMessages& Msg() {
  static const TMessages messages;
  return messages;
}

// ---- keyword codes ----

enum : uint8_t {
  // The same numbers as in StatementKeywordTable. Flag, colour and transform statements also use
  // their code as the node Kind (MakeNode(c, code, ...)).
  kwBack = 10, kwFront = 11, kwFrontBack = 12, kwCont = 13, kwC = 18, kwLc = 19, kwNc = 20, kwMc = 21,
  kwWc = 22, kwClc = 23, kwCwc = 24, kwGlass = 27, kwV = 28, kwL = 29, kwT = 30, kwQ = 31, kwP = 32,
  kwR = 33, kwCtrl2 = 43, kwDc = 44, kwDt = 45, kwWm = 46, kwD = 47, kwDd = 48, kwCd = 49, kwW = 50,
  kwPush = 51, kwPop = 52, kwTranslate = 53, kwScale = 54, kwTransform = 55, kwRotate = 56, kwShow = 57,
};

struct TKeyword { const char* Word; uint8_t Code; };
// The codes 34..42 (f, o, n, spd0..3, ctrl0..1) have no constant here. They fall between kwR and
// kwCtrl2, so ParseStatement treats each as a call of the model with the keyword's own name.
const TKeyword StatementKeywordTable[] = {
    {"back", 10}, {"front", 11}, {"frontback", 12}, {"cont", 13}, {"c", 18}, {"lc", 19}, {"nc", 20},
    {"mc", 21}, {"wc", 22}, {"clc", 23}, {"cwc", 24}, {"glass", 27}, {"v", 28}, {"l", 29}, {"t", 30},
    {"q", 31}, {"p", 32}, {"r", 33}, {"f", 34}, {"o", 35}, {"n", 36}, {"spd0", 37}, {"spd1", 38},
    {"spd2", 39}, {"spd3", 40}, {"ctrl0", 41}, {"ctrl1", 42}, {"ctrl2", 43}, {"dc", 44}, {"dt", 45},
    {"wm", 46}, {"d", 47}, {"dd", 48}, {"cd", 49}, {"w", 50}, {"push", 51}, {"pop", 52},
    {"translate", 53}, {"scale", 54}, {"transform", 55}, {"rotate", 56}, {"show", 57},
};
// Codes 0..7 are set in a cont's direction set. ParseCont uses Find directly rather than
// KeywordCode, so the code 0 of "hd" is not read as "unknown".
const TKeyword ContWordTable[] = {
    {"hd", 0}, {"td", 1}, {"htd", 2}, {"md", 3}, {"hr", 4}, {"tr", 5}, {"htr", 6}, {"mr", 7},
};

enum : uint8_t {
  chWidth = 1, chAWidth = 2, chFLen = 4, chBLen = 5, chTrumBasis = 6, chBogieBasis = 7, chAPerVagon = 8,
  chArrangement = 9, chCapacity = 10, chDoorWidth = 11, chAType = 12, chCType = 13, chAModel = 14,
  chCModel = 15, chMaxSpeed = 16, chPower = 17, chDriverDist = 18, chPanelName = 19, chColor = 20,
  chGameName = 21, chFullDoors = 22, chDoubleSided = 23, chPart = 24, chSMU = 25, chStatic = 26,
  chOnlyNew = 27, chCargo = 28, chOwnBasis = 29, chBogieName = 30, chReturnColor = 31, chCPositions = 32,
};
const TKeyword CharacteristicTable[] = {
    {"Width", 1}, {"AWidth", 2}, {"FLen", 4}, {"BLen", 5}, {"TrumBasis", 6}, {"BogieBasis", 7},
    {"APerVagon", 8}, {"Arrangement", 9}, {"Capacity", 10}, {"DoorWidth", 11}, {"AType", 12},
    {"CType", 13}, {"AModel", 14}, {"CModel", 15}, {"MaxSpeed", 16}, {"Power", 17}, {"DriverDist", 18},
    {"PanelName", 19}, {"Color", 20}, {"GameName", 21}, {"FullDoors", 22}, {"DoubleSided", 23},
    {"Part", 24}, {"SMU", 25}, {"Static", 26}, {"OnlyNew", 27}, {"Cargo", 28}, {"OwnBasis", 29},
    {"BogieName", 30}, {"ReturnColor", 31}, {"CPositions", 32},
};

// The position in this list is the index into EnvironmentValues; InitKeywordTables stores it as
// ~i.
const char* const EnvironmentNameTable[EnvironmentValueCount] = {
    "light", "passdoorstate", "driverdoorstate", "digit1", "digit2", "time",
    "speed", "controlpos", "metersperpixel", "night", "tripdistance", "random",
};
// Slots 0 and 1 (DoorType, DoorCount) are the fixed arguments of door calls. Slots from 2 on are
// handed to window calls. No name map holds them, so model text cannot name them.
const char* const PropertySlotNames[PropertySlotCount] = {
    "DoorType", "DoorCount", "WindowColorCode", "WindowCode", "WindowMask0", "WindowMask1",
    "WindowMask2", "WindowMask3", "WindowMask4", "WindowMask5", "WindowMask6", "WindowMask7",
};

// The default for all three BogieName entries; IsStandardPartName also counts it as a standard
// part.
const char* const DefaultBogieName = "TrumBogie_1940_760";
// Coupling types -1 .. 2.
const char* const CouplingModels[4] = {"couple-1", "couple02", "couple1", "couple02"};
// Rows follow CouplingModels and are chosen by CouplingRow(type). Each row fills entries [0..2] of
// AWidth or CWidth that the header left at -1.
const double CouplingGeometry[4][3] = {{1.275, 0, 3}, {1, 0.9, 2.8}, {1.2, 0.35, 2.95}, {1.25, 0.14, 3}};

// The lowest block level at which a statement keyword is a statement; above it the keyword ends
// the block. Levels: 6 top, 5 push body, 4 cont body, 3 primitive body, 2 points body.
int KeywordLevel(uint8_t code) {
  // A cont is a statement at top level and in push bodies. Inside a cont body (level 4), another
  // cont ends that body, so "cont a ... cont b ..." gives two sibling blocks, not nested ones.
  if (code == kwCont) return 5;
  // c, lc, nc, mc, clc and cwc stay statements even inside a primitive or points body. wc (22) is
  // not in the range, so it ends a primitive body.
  if ((code >= kwC && code <= kwMc) || code == kwClc || code == kwCwc) return 2;
  // Every other keyword, including push, transforms and calls, ends primitive and points bodies
  // (levels 2 and 3) and is parsed by the enclosing block.
  return 4;
}

// Route names: a digit of RouteDigits, then optionally one suffix of RouteSuffixes (cp1251).
const std::string& RouteDigitsText() { static const std::string s = "123456789"; return s; }
// A route name's two bytes are looked up in these strings. A token can never contain a space, so
// suffix index 0 only appears for a one-byte name: "7" gives 6<<4|0 = 96, and "70" gives 6<<4|1 =
// 97.
const std::string& RouteSuffixesText() { static const std::string s = platform::FromUtf8(" 0123456789АБГ"); return s; }

// ---- numbers ----

bool IsDigit(char ch) { return ch >= '0' && ch <= '9'; }

// Decimal with '.' as the point and an optional exponent; the whole token must be the number.
bool ParseReal(std::string_view s, double& value) {
  // IsModelNumber checks the whole shape first, so a token such as "1x" is rejected even though
  // from_chars would accept its prefix.
  if (!IsModelNumber(s)) return false;
  const size_t n = s.size();
  // std::from_chars does not take a leading '+', so it is skipped: "+1.5" converts "1.5".
  // IsModelNumber has already ensured that digits follow.
  const char* first = s.data() + (s[0] == '+' ? 1 : 0);
  // Also false when the value is out of range, for example "1e999", which from_chars reports as
  // result_out_of_range.
  return std::from_chars(first, s.data() + n, value).ec == std::errc();  // '.' whatever the locale
}

bool ParseInt(std::string_view s, int32_t& value) {
  size_t i = 0;
  const size_t n = s.size();
  bool negative = false;
  // Records the sign and steps past it. A lone "-" then hits the empty check below.
  if (i < n && (s[i] == '+' || s[i] == '-')) negative = s[i++] == '-';
  if (i == n) return false;
  int64_t v = 0;
  for (; i < n; ++i) {
    if (!IsDigit(s[i])) return false;
    v = v * 10 + (s[i] - '0');
    // Keeps v far from int64 overflow on long digit runs. 2^31 itself passes, so "-2147483648"
    // negates to INT32_MIN, while "2147483648" fails the INT32_MAX check.
    if (v > int64_t{1} << 31) return false;  // out of the 32-bit range
  }
  if (negative) v = -v;
  if (v > INT32_MAX || v < INT32_MIN) return false;
  value = static_cast<int32_t>(v);
  return true;
}

// ---- the state of one compilation ----

constexpr int MaxExpressionDepth = 2000;  // deeper prefix nesting fails instead of exhausting the stack
// Nested push and cont blocks. Every pass over the tree (optimiser, library, drawing) recurses per
// block, and drawing nests this inside up to 100 model calls: the bound keeps them all on the stack.
constexpr int MaxBlockDepth = 64;

// The three name maps of a compilation. Nested compilations each take their own set; sets are kept
// for the next compilation with their pools grown, so building the maps allocates nothing new.
struct TNameMaps {
  // One set per compilation: point names, number names (declared with a leading '.') and model
  // names (declared with '@').
  TTrie<TModelNode*> Points, Numbers, Models;
};

// Released name-map sets, reused last in, first out by TakeNameMaps.
std::vector<std::unique_ptr<TNameMaps>>& SpareNameMaps() {
  static std::vector<std::unique_ptr<TNameMaps>> spare;
  return spare;
}

struct TCompiler {
  // Maps is declared before the three reference members, so it is initialised first and the
  // references bind to the set just taken.
  TCompiler(const std::string& text, TModel& model, bool asPart, const std::string& prefix)
      : Text(text), Model(model), AsPart(asPart), Prefix(prefix), Maps(TakeNameMaps()),
        PointNames(Maps->Points), NumberNames(Maps->Numbers), ModelNames(Maps->Models) {}
  // Empties the maps but keeps their grown pools, then returns the set for the next compilation,
  // nested or not.
  ~TCompiler() {
    PointNames.Free();
    NumberNames.Free();
    ModelNames.Free();
    SpareNameMaps().push_back(std::move(Maps));
  }
  static std::unique_ptr<TNameMaps> TakeNameMaps() {
    auto& spare = SpareNameMaps();
    if (spare.empty()) return std::make_unique<TNameMaps>();
    std::unique_ptr<TNameMaps> maps = std::move(spare.back());
    spare.pop_back();
    return maps;
  }
  // Text and Prefix are references. LoadModel passes fileText or source and errorPrefix, which
  // outlive the compiler.
  const std::string& Text;
  TModel& Model;
  bool AsPart;
  const std::string& Prefix;
  size_t Pos = 0;            // next byte to scan
  std::string_view Token;    // the current token
  int32_t TokenPos = 0, TokenLen = 0;
  // Current nesting of ParseFloatArg and ParsePointArg, kept by TDepthGuard and compared with
  // MaxExpressionDepth.
  int Depth = 0;
  int PushDepth = 0;         // push bodies open around the current statement
  int BlockDepth = 0;        // push and cont bodies open around the current statement
  bool Abandoned = false;    // blocks nested too deep: the rest of the text is skipped
  std::unique_ptr<TNameMaps> Maps;
  TTrie<TModelNode*>& PointNames;
  TTrie<TModelNode*>& NumberNames;
  TTrie<TModelNode*>& ModelNames;
  ARModelNode Declared;      // declared value nodes, in order
};

// ---- tokens and errors ----

bool AtEnd(const TCompiler& c) { return c.Pos >= c.Text.size(); }

// A token is a run of bytes above 32; '/' starts a comment up to the end of the line.
void NextToken(TCompiler& c) {
  const std::string& t = c.Text;
  const size_t n = t.size();
  size_t p = c.Pos;
  // Skips every byte up to 32, including control characters, and any comment that begins before
  // the token.
  while (p < n) {
    const unsigned char b = static_cast<unsigned char>(t[p]);
    if (b <= 32) {
      ++p;
    } else if (b == '/') {
      const size_t lf = t.find('\n', p);
      p = lf == std::string::npos ? n : lf + 1;
    } else {
      break;
    }
  }
  const size_t start = p;
  while (p < n && static_cast<unsigned char>(t[p]) > 32 && t[p] != '/') ++p;
  c.Pos = p;
  // At the end of the text the token is empty; the parsers treat an empty token as "no more
  // input".
  c.Token = std::string_view(t).substr(start, p - start);
  c.TokenPos = static_cast<int32_t>(start);
  c.TokenLen = static_cast<int32_t>(p - start);
  // Only a top-level compilation publishes its token position, so the reported error position
  // always refers to the edited text.
  if (c.Prefix.empty()) {
    LastTokenPos = c.TokenPos;
    LastTokenLen = c.TokenLen;
  }
}

// Every error adds a line, but only the first one since the top-level reset sets ModelErrorPos. It
// uses LastTokenPos rather than this compiler's token, which keeps nested positions in the outer
// text.
void Error(const TCompiler& c, const std::string& message) {
  ModelErrors += c.Prefix;
  ModelErrors += message;
  ModelErrors += "\r\n";
  if (ModelErrorPos < 0) {
    ModelErrorPos = LastTokenPos;
    ModelErrorLen = LastTokenLen;
  }
}

std::string Str(std::string_view s) { return std::string(s); }

// Returns 0 for an unknown word or an empty value string; no statement or characteristic uses code
// 0.
uint8_t KeywordCode(const TStringMap& map, std::string_view word) {
  const std::string* v = map.Find(word);
  return v && !v->empty() ? static_cast<uint8_t>((*v)[0]) : 0;
}

// The node is allocated through NewNode in the compiled model; the caller fills in its operands.
TModelNode* MakeNode(TCompiler& c, uint8_t kind, std::string name, TNodeProc proc) {
  TModelNode* n = NewNode(c.Model);
  n->Kind = kind;
  n->Name = std::move(name);
  n->Proc = proc;
  return n;
}

// ---- header ----

void SetHeaderDefaults(TModel& m) {
  // AWidth and CWidth start at -1, the mark SetCouplingGeometry uses for "not given in the
  // header".
  m.Width = 2.55;
  for (int k = 0; k < 3; ++k) {
    m.AWidth[k] = -1;
    m.CWidth[k] = -1;
    m.FLen[k] = m.BLen[k] = m.TrumBasis[k] = 7.5;
    m.BogieBasis[k] = 1.94;
    m.Capacity[k] = 110;
    m.DoorWidth[k] = 4.5;
    m.BogieName[k] = DefaultBogieName;
  }
  m.DriverDist[0] = 0.8; m.DriverDist[1] = 0; m.DriverDist[2] = 2;
  m.APerVagon = 4;
  m.Arrangement = "W";
  m.AType = 2;
  m.CType = -1;
  m.AModel = "couple02";
  m.CModel = "couple-1";
  m.MaxSpeed = 80;
  m.Power = 180;
  // Derived from the model name before the header is read, so PanelName and GameName can be
  // overridden in the header.
  m.PanelName = "-" + m.Name;
  m.GameName = m.Name;
  m.IsCab = !m.Name.empty() && m.Name[0] == '-';
  m.IsExtraCar = !m.Name.empty() && m.Name[0] == '=';
  m.Color = -1;
  m.FullDoors = m.DoubleSided = m.Part = m.SMU = m.Static = m.OnlyNew = m.Cargo = m.OwnBasis = false;
  m.ReturnColor = false;
  m.CPositions[0] = 3;
  m.CPositions[1] = 5;
  m.Axles.clear();
  m.CarsPerUnit = 0;
}

// On a bad token the field keeps its default and an error is reported. The token is consumed
// either way, and ReadHeader then reads the next one.
void ReadRealValue(TCompiler& c, double& field) {
  NextToken(c);
  double v;
  if (ParseReal(c.Token, v)) field = v;
  else Error(c, Str(c.Token) + Msg().NotReal);
}

void ReadIntValue(TCompiler& c, int32_t& field) {
  NextToken(c);
  int32_t v;
  if (ParseInt(c.Token, v)) field = v;
  else Error(c, Str(c.Token) + Msg().NotInt);
}

// 1 to 3 reals; leaves the token that stopped it current. fill: one value fills all three, two
// values copy the second into the third.
void ReadRealTriple(TCompiler& c, double (&field)[3], bool fill) {
  // Example: "FLen 8 9 Width" sets 8 and 9, then stops at "Width" with count 2, and fill copies 9
  // into [2]. "Width" stays current for ReadHeader.
  NextToken(c);
  double v;
  if (!ParseReal(c.Token, v)) {
    Error(c, Str(c.Token) + Msg().NotReal);
    return;
  }
  field[0] = v;
  int count = 1;
  for (; count < 3; ++count) {
    NextToken(c);
    if (!ParseReal(c.Token, v)) break;
    field[count] = v;
  }
  // With three values the stopping token has not been read yet, so it is read here. In every case
  // the caller finds an unexamined token current.
  if (count == 3) NextToken(c);
  if (fill) for (int k = count; k < 3; ++k) field[k] = field[count - 1];
}

// Types -1..2 map to rows 0..3, and anything else maps to -1. For example, type 2 gives row 3
// ("couple02").
int32_t CouplingRow(int32_t type) { return type >= -1 && type <= 2 ? type + 1 : -1; }

// header -> { characteristic values } "end"
void ReadHeader(TCompiler& c) {
  TModel& m = c.Model;
  SetHeaderDefaults(m);
  uint8_t previous = 0;
  int bogie = 0;
  NextToken(c);
  // True when the text holds nothing but blanks and comments.
  m.EmptyText = c.Token.empty();
  while (!AtEnd(c)) {
    if (c.Token == "end") break;
    const uint8_t code = KeywordCode(Characteristics, c.Token);
    bool readAhead = false;
    uint8_t next = code;
    switch (code) {
      // A word that is not a characteristic is a value of the previous word-valued keyword:
      // Arrangement, AModel, CModel or BogieName.
      case 0:  // a value of the previous keyword
        if (previous == chArrangement) m.Arrangement = Str(c.Token);
        else if (previous == chAModel) m.AModel = Str(c.Token);
        else if (previous == chCModel) m.CModel = Str(c.Token);
        else if (previous == chBogieName) {
          // Each further name fills its slot and the ones after it. In "BogieName a b", a fills
          // [0..2] and then b fills [1..2]. A fourth name is ignored.
          if (bogie <= 2) {
            for (int k = bogie; k < 3; ++k) m.BogieName[k] = Str(c.Token);
            ++bogie;
          }
        } else {
          Error(c, Msg().UnknownCharacteristic + Str(c.Token));
        }
        // Only the word-valued keywords stay active for a further word. After any other keyword, a
        // second stray word is reported as unknown.
        next = previous == chArrangement || previous == chAModel || previous == chCModel ||
                       previous == chBogieName ? previous : 0;
        break;
      case chWidth: ReadRealValue(c, m.Width); break;
      case chMaxSpeed: ReadRealValue(c, m.MaxSpeed); break;
      case chPower: ReadRealValue(c, m.Power); break;
      case chAWidth: ReadRealTriple(c, m.AWidth, false); readAhead = true; break;
      case chDriverDist: ReadRealTriple(c, m.DriverDist, false); readAhead = true; break;
      case chFLen: ReadRealTriple(c, m.FLen, true); readAhead = true; break;
      case chBLen: ReadRealTriple(c, m.BLen, true); readAhead = true; break;
      case chTrumBasis: ReadRealTriple(c, m.TrumBasis, true); readAhead = true; break;
      case chBogieBasis: ReadRealTriple(c, m.BogieBasis, true); readAhead = true; break;
      case chCapacity: ReadRealTriple(c, m.Capacity, true); readAhead = true; break;
      case chDoorWidth: ReadRealTriple(c, m.DoorWidth, true); readAhead = true; break;
      case chAPerVagon: {
        ReadIntValue(c, m.APerVagon);
        static const char* const standard[] = {"T", "W", "WV", "VWV"};
        const int32_t a = m.APerVagon;
        // a/2-1 indexes the table: 2 gives "T", 4 gives "W", 6 gives "WV" and 8 gives "VWV". Other
        // counts keep the old arrangement. LayOutAxles recounts APerVagon from the arrangement
        // anyway.
        if (a == 2 || a == 4 || a == 6 || a == 8) m.Arrangement = standard[a / 2 - 1];
        else Error(c, Msg().NoStandardArrangement);
        break;
      }
      case chAType: case chCType: {
        // The type also picks the coupling model. For example, AType 1 gives row 2 ("couple1"). An
        // unknown type gives an empty model name.
        int32_t& type = code == chAType ? m.AType : m.CType;
        ReadIntValue(c, type);
        const int32_t row = CouplingRow(type);
        (code == chAType ? m.AModel : m.CModel) = row >= 0 ? CouplingModels[row] : "";
        break;
      }
      // These keywords read nothing themselves; case 0 takes their values from the following
      // tokens.
      case chArrangement: case chAModel: case chCModel: break;
      // Restarts filling at [0], so a second BogieName keyword overrides all three entries.
      case chBogieName: bogie = 0; break;
      case chPanelName:
        NextToken(c);
        // A panel name always starts with '-': "abc" is stored as "-abc", while "-abc" is kept as
        // it is.
        m.PanelName = !c.Token.empty() && c.Token[0] == '-' ? Str(c.Token) : "-" + Str(c.Token);
        break;
      case chGameName: NextToken(c); m.GameName = Str(c.Token); break;
      case chColor: {
        int32_t rgb[3] = {0, 0, 0};
        for (int32_t& v : rgb) ReadIntValue(c, v);
        // Packed as r | g<<8 | b<<16: "0 0 255" gives 16711680. A component that fails to parse
        // counts as 0.
        m.Color = static_cast<int32_t>(static_cast<uint32_t>(rgb[0]) | static_cast<uint32_t>(rgb[1]) << 8 |
                                       static_cast<uint32_t>(rgb[2]) << 16);
        break;
      }
      case chCPositions: ReadIntValue(c, m.CPositions[0]); ReadIntValue(c, m.CPositions[1]); break;
      case chFullDoors: m.FullDoors = true; break;
      case chDoubleSided: m.DoubleSided = true; break;
      case chPart: m.Part = true; break;
      case chSMU: m.SMU = true; break;
      case chStatic: m.Static = true; break;
      case chOnlyNew: m.OnlyNew = true; break;
      case chCargo: m.Cargo = true; break;
      case chOwnBasis: m.OwnBasis = true; break;
      case chReturnColor: m.ReturnColor = true; break;
      default: break;
    }
    // The triple readers have already made the next token current; reading again would skip it.
    if (!readAhead) {
      previous = next;
      NextToken(c);
    }
  }
  // An "end" that closes the text is read but never examined; the header still has its end.
  m.HeaderEnded = c.Token == "end";
}

// Fills the coupling geometry that the header left open.
void SetCouplingGeometry(TModel& m) {
  // A given AWidth[0] is halved, while missing entries come from the table. "AWidth 2.4" with
  // AType 2 gives {1.2, 0.14, 3}, because [1] and [2] stay -1 and are then taken from row 3.
  const int32_t a = CouplingRow(m.AType);
  for (int k = 0; k < 3; ++k) {
    if (m.AWidth[k] == -1) {
      if (a >= 0) m.AWidth[k] = CouplingGeometry[a][k];  // an unknown type keeps -1
    } else if (k == 0) {
      m.AWidth[0] /= 2;
    }
  }
  // Unless CModel is "couple-1", the C side copies the finished A side, including the halved [0].
  if (m.CModel != "couple-1") {
    for (int k = 0; k < 3; ++k) m.CWidth[k] = m.AWidth[k];
  } else {
    const int32_t t = CouplingRow(m.CType);
    if (t >= 0)
      for (int k = 0; k < 3; ++k) m.CWidth[k] = CouplingGeometry[t][k];
  }
}

// arrangement -> car { "-" car }, car -> { "V" } ( "T" | "W" ) { "V" }, at most 7 characters
void LayOutAxles(TCompiler& c) {
  TModel& m = c.Model;
  const std::string& s = m.Arrangement;
  const int32_t n = static_cast<int32_t>(s.size());
  m.APerVagon = 0;
  // T and V count 2 and W counts 4, so "VWV" gives 8; any other character adds nothing.
  for (char ch : s) m.APerVagon += ch == 'T' || ch == 'V' ? 2 : ch == 'W' ? 4 : 0;
  m.CarsPerUnit = n;
  // Arrangements of 8 or more characters are rejected before any axle is laid out.
  if (n >= 8) {
    Error(c, Msg().BadArrangement);
    return;
  }
  // One entry per character: on success each character adds exactly one entry, so the vector fills
  // completely.
  m.Axles.assign(n, TAxleEntry{0, 0});
  int32_t added = 0;
  // Kinds: 0 for T, 1 for W, 3 for a V before the letter, 2 for a V after it, and 4 for the '-'
  // that starts a later car.
  auto add = [&](int32_t position, uint8_t kind) { m.Axles[added++] = TAxleEntry{position, kind}; };
  int32_t a = 0;  // 0-based start of the current car (its '-' for later cars)
  // An empty arrangement leaves Axles empty without an error.
  while (n > 0) {
    int32_t letter = a;
    while (letter < n && s[letter] != 'T' && s[letter] != 'W') ++letter;
    if (letter >= n) { Error(c, Msg().BadArrangement); return; }
    // Example "W-VT": the first car adds (0,1) and stops at '-'. The second car starts at 1 and
    // adds (3,0), then (2,3) and (1,4).
    add(letter, s[letter] == 'T' ? 0 : 1);
    for (int32_t j = letter - 1; j >= a; --j) {
      if (s[j] == 'V') add(j, 3);
      else if (j == a && s[j] == '-' && a > 0) add(j, 4);
      else { Error(c, Msg().BadArrangement); return; }
    }
    int32_t j = letter + 1;
    for (; j < n; ++j) {
      if (s[j] == 'V') add(j, 2);
      else if (s[j] == '-' && j < n - 1) break;
      else { Error(c, Msg().BadArrangement); return; }
    }
    if (j >= n) return;
    a = j;
  }
}

// ---- expressions ----

TModelNode* ParsePointArg(TCompiler& c, bool given, bool report, bool asArg);

// The copy node's single operand is the named node. It takes the named node's Model, so a copied
// model reference still carries its model.
TModelNode* WrapArgument(TCompiler& c, TModelNode* named, uint8_t kind, const char* name, TNodeProc proc) {
  TModelNode* n = MakeNode(c, kind, name, proc);
  n->Args.push_back(named);
  n->Model = named->Model;
  return n;
}

// Decrements on every return path of the parsers that create it, so the depth always matches the
// actual nesting.
struct TDepthGuard {
  explicit TDepthGuard(TCompiler& c) : C(c) { ++C.Depth; }
  ~TDepthGuard() { --C.Depth; }
  TCompiler& C;
};

bool ParseArgsBySignature(TCompiler& c, std::string_view signature, TModel* called, bool report, ARModelNode& out);

// number -> number name | environment name | float built-in { operand } | literal
TModelNode* ParseFloatArg(TCompiler& c, bool given, bool report, bool asArg) {
  // given means the caller has already made the token current; otherwise the next token is read
  // here.
  if (!given) NextToken(c);
  TDepthGuard guard(c);
  const std::string_view token = c.Token;
  // Beyond the depth limit no lookups run, and the code falls through to the literal test, which
  // reports NotReal.
  if (c.Depth <= MaxExpressionDepth) {
    if (TModelNode** named = c.NumberNames.Find(token))
      return asArg ? WrapArgument(c, *named, nkFloatExpr, "fltCopy", CopyFltProc) : *named;
    if (TModelNode** env = EnvironmentNames.Find(token))
      return asArg ? WrapArgument(c, *env, nkFloatExpr, "fltCopy", CopyFltProc) : *env;
    if (const TFloatFunctionInfo* const* f = FloatFunctions.Find(token)) {
      TModelNode* n = MakeNode(c, nkFloatExpr, (*f)->Name, (*f)->Proc);
      // Returns null at the first operand that fails, without reading any further operands.
      if (!ParseArgsBySignature(c, (*f)->Signature, nullptr, report, n->Args)) return nullptr;
      return n;
    }
  }
  double v;
  if (c.Depth > MaxExpressionDepth || !ParseReal(token, v)) {
    if (report) Error(c, Str(token) + Msg().NotReal);
    return nullptr;
  }
  // A literal becomes a constant node whose name is its printed value.
  TModelNode* n = MakeNode(c, nkFloatConst, "", nullptr);
  n->Const = true;
  n->Value[0] = static_cast<float>(v);
  n->Name = NodeValueText(*n);
  return n;
}

// point -> point name | point built-in { operand } | number number number
TModelNode* ParsePointArg(TCompiler& c, bool given, bool report, bool asArg) {
  if (!given) NextToken(c);
  TDepthGuard guard(c);
  const std::string_view token = c.Token;
  if (c.Depth <= MaxExpressionDepth) {
    if (TModelNode** named = c.PointNames.Find(token))
      return asArg ? WrapArgument(c, *named, nkPointExpr, "pntCopy", CopyPntProc) : *named;
    if (const TPointFunctionInfo* const* f = PointFunctions.Find(token)) {
      TModelNode* n = MakeNode(c, nkPointExpr, (*f)->Name, (*f)->Proc);
      if (!ParseArgsBySignature(c, (*f)->Signature, nullptr, report, n->Args)) return nullptr;
      return n;
    }
  }
  // A point that is neither a name nor a built-in is read as three numbers, starting with the
  // current token. "1 2 3" and ".w 0 0" both give pnt3Flt.
  TModelNode* x = ParseFloatArg(c, true, report, false);
  if (!x) return nullptr;
  TModelNode* y = ParseFloatArg(c, false, report, false);
  if (!y) return nullptr;
  TModelNode* z = ParseFloatArg(c, false, report, false);
  if (!z) return nullptr;
  TModelNode* n = MakeNode(c, nkPointExpr, "pnt3Flt", PointMake);
  n->Args = {x, y, z};
  return n;
}

// model -> model name of the file | model file name; checked against the expected signature
TModelNode* ParseModelArg(TCompiler& c, bool given, std::string_view expected, bool report, bool asArg) {
  if (!given) NextToken(c);
  const std::string name = Str(c.Token);
  TModelNode* node;
  // A model name declared in this text takes precedence over a model file of the same name.
  if (TModelNode** named = c.ModelNames.Find(name)) {
    node = asArg ? WrapArgument(c, *named, nkModelRef, "ModelRef", ModelRefProc) : *named;
  } else {
    TModel* found = FindModel(name, c.Model.SubFolder, c.Model.Folder, {}, true);
    if (!found) {
      if (report) Error(c, Msg().ModelNotFound + name + "!");
      return nullptr;
    }
    node = MakeNode(c, nkModelRef, "ModelRef " + name, ModelRefProc);
    node->Const = true;
    node->Model = found;
  }
  // An 'r' comes from ModelSignature meeting a model that is already being visited, meaning the
  // signature refers back to itself.
  if (expected.find('r') != std::string_view::npos) {
    if (report) Error(c, Msg().RecursiveSignature + name + ": '" + Str(expected) + "'!");
    return nullptr;
  }
  // "*" accepts any model. Otherwise the full text must match, with nested model signatures in
  // parentheses, such as "pm(pp)".
  if (expected != "*") {
    const std::string actual = node->Model ? ModelSignature(node->Model) : "";
    if (actual != expected) {
      if (report)
        Error(c, Msg().BadSignature + name + Msg().BadSignatureNeed + Str(expected) + Msg().BadSignatureNot +
                     actual + "'!");
      return nullptr;
    }
  }
  return node;
}

// The signature text of argument i of a model ("" when it has no model there).
std::string ArgumentSignature(TModel* model, size_t i) {
  // Empty when there is no model, no such argument, or the argument holds no model.
  if (!model || i >= model->Args.size() || !model->Args[i]->Model) return "";
  return ModelSignature(model->Args[i]->Model);
}

// operands -> one operand per signature letter
bool ParseArgsBySignature(TCompiler& c, std::string_view signature, TModel* called, bool report, ARModelNode& out) {
  for (size_t i = 0; i < signature.size(); ++i) {
    TModelNode* n = nullptr;
    switch (signature[i]) {
      case 'f': n = ParseFloatArg(c, false, report, false); break;
      case 'p': n = ParsePointArg(c, false, report, false); break;
      case 'm': {
        const std::string expected = called ? ArgumentSignature(called, i) : "*";
        n = ParseModelArg(c, false, expected, report, false);
        break;
      }
      // An unknown letter leaves n null, and the whole parse fails.
      default: break;
    }
    // Operands parsed before the failure remain in out.
    if (!n) return false;
    out.push_back(n);
  }
  return true;
}

// Lists an expression node once, after its operands, in front of the statement that uses it.
void Hoist(ARModelNode& list, TModelNode* n) {
  // Environment values and property slots have negative Index, so they are never listed. Constants
  // are never listed either. A named node used by several statements is listed once, at its first
  // use.
  if (n->Index < 0 || n->Listed) return;
  if (n->Kind != nkFloatExpr && n->Kind != nkPointExpr && n->Kind != nkModelRef) return;
  n->Listed = true;  // set first: a node reachable from its own operands is listed once
  for (TModelNode* operand : n->Args) Hoist(list, operand);
  list.push_back(n);
}

void HoistAll(ARModelNode& list, const ARModelNode& nodes) {
  for (TModelNode* n : nodes) Hoist(list, n);
}

// ---- declarations ----

// declarations -> { [":"] name value } "end"
void ReadDeclarations(TCompiler& c) {
  // Each entry is a name followed by one value; a leading ':' marks a model argument.
  TModel& m = c.Model;
  while (!AtEnd(c)) {
    NextToken(c);
    std::string name = Str(c.Token);
    if (name.empty()) {
      Error(c, Msg().EmptyName);
      // A text that ends before "end" arrives here with an empty token. The single space keeps
      // name[0] readable below.
      name = " ";
    }
    const bool isArg = name[0] == ':';
    if (isArg) name.erase(0, 1);
    // A rejected name's value is not read, so the value token is taken as the next name.
    if (StatementKeywords.Has(name) || FloatFunctions.Has(name) || PointFunctions.Has(name)) {
      Error(c, Msg().BadName + name);
      continue;
    }
    if (c.PointNames.Has(name) || c.NumberNames.Has(name)) {
      Error(c, Msg().RepeatedName + name);
      continue;
    }
    // Checked after the keyword tests, so ":end" also ends the declarations.
    if (name == "end") break;
    // Reached by ":" alone, whose name is empty once the colon is removed.
    if (name.empty()) {
      Error(c, Msg().EmptyName);
      continue;
    }
    TModelNode* node;
    char letter;
    TTrie<TModelNode*>* names;
    // The first character picks the kind: '.' for a number, '@' for a model, anything else for a
    // point.
    if (name[0] == '.') {
      node = ParseFloatArg(c, false, true, isArg);
      letter = 'f';
      names = &c.NumberNames;
    } else if (name[0] == '@') {
      node = ParseModelArg(c, false, "*", true, isArg);
      letter = 'm';
      names = &c.ModelNames;
    } else {
      node = ParsePointArg(c, false, true, isArg);
      letter = 'p';
      names = &c.PointNames;
    }
    // A value that fails to parse leaves the name unbound; errors have already been reported.
    if (!node) continue;
    names->Put(name, node);
    c.Declared.push_back(node);
    if (isArg) {
      m.Args.push_back(node);
      node->IsArg = true;
      // A part's value arguments come from its callers: never listed, so that a part drawn as
      // compiled (not optimised) keeps the values a call hands it. Model arguments run, to hand on
      // the model they were given.
      if (c.AsPart && node->Kind != nkModelRef) node->Listed = true;
      // One letter per argument, in order. ":a 0 0 0 :.b 1 :@c x" gives the signature "pfm".
      m.Signature += letter;
    }
  }
}

// ---- statements ----

void ParseStatements(TCompiler& c, int level, ARModelNode& list, ARModelNode& hoistList);

// Indexed by code - kwC. Codes 18..24 map to c, lc, nc, mc, wc, clc and cwc in this order.
const char* const ColorNames[] = {"CodeColor", "LightColor", "NightColor", "MainColor", "WindowColor",
                                  "SelLColor", "SelWColor"};
const TNodeProc ColorProcs[] = {CodeColorProc, LightColorProc, NightColorProc, MainColorProc,
                                WindowColorProc, SelLColorProc, SelWColorProc};

// colour -> ("c" | "lc" | "nc" | "mc" | "wc" | "wm") { number }, "glass" { point }
void ParseValueList(TCompiler& c, uint8_t code, ARModelNode& list, ARModelNode& hoistList) {
  // Glass takes points, wm and the colours take numbers. Colour nodes use their keyword code as
  // Kind.
  TModelNode* node;
  if (code == kwGlass) node = MakeNode(c, nkGlass, "glass", GlassProc);
  else if (code == kwWm) node = MakeNode(c, nkWindowMask, "WindowMask", WindowMaskProc);
  else node = MakeNode(c, code, ColorNames[code - kwC], ColorProcs[code - kwC]);
  for (;;) {
    NextToken(c);
    // Operands are read until one fails to parse. Errors are suppressed here, so a following
    // keyword simply stops the list.
    TModelNode* v = code == kwGlass ? ParsePointArg(c, true, false, false) : ParseFloatArg(c, true, false, false);
    if (!v) break;  // this token is the next statement
    Hoist(hoistList, v);
    node->Args.push_back(v);
  }
  // lc, nc and mc are padded with their last value: "lc 0.5" gives three times 0.5, and "lc 1 2"
  // gives 1 2 2. c, wc, wm and glass keep whatever count they were given.
  if (code == kwLc || code == kwNc || code == kwMc) {
    if (node->Args.empty()) return;  // a colour needs its three values: nothing to build
    while (node->Args.size() < 3) node->Args.push_back(node->Args.back());
  }
  list.push_back(node);
}

// flag -> "back" | "front" | "frontback" | "clc" | "cwc"
void ParseFlag(TCompiler& c, uint8_t code, ARModelNode& list) {
  // clc and cwc share ColorNames and ColorProcs with the colour statements but take no operands.
  static const char* const names[] = {"Back", "Front", "FrontBack"};
  static const TNodeProc procs[] = {BackProc, FrontProc, FrontBackProc};
  if (code >= kwBack && code <= kwFrontBack) list.push_back(MakeNode(c, code, names[code - kwBack], procs[code - kwBack]));
  else list.push_back(MakeNode(c, code, ColorNames[code - kwC], ColorProcs[code - kwC]));
  NextToken(c);
}

// door property -> ("dc" | "dt") number
void ParseDoorProperty(TCompiler& c, uint8_t code, ARModelNode& list, ARModelNode& hoistList) {
  // On a bad operand, the error is reported and no node is built.
  TModelNode* v = ParseFloatArg(c, false, true, false);
  if (v) {
    Hoist(hoistList, v);
    TModelNode* node = code == kwDc ? MakeNode(c, nkDoorCount, "DoorCount", DoorCountProc)
                                    : MakeNode(c, nkDoorType, "DoorType", DoorTypeProc);
    node->Args.push_back(v);
    list.push_back(node);
  }
  // Steps past the operand token, or past the bad token when parsing failed.
  NextToken(c);
}

// transform -> "translate" point | "scale" point | "transform" point point point point | "rotate" number point
void ParseTransform(TCompiler& c, uint8_t code, std::string_view word, ARModelNode& list, ARModelNode& hoistList) {
  // Indexed by code - kwTranslate: translate "p", scale "p", transform "pppp", rotate "fp".
  static const char* const signatures[] = {"p", "p", "pppp", "fp"};
  static const TNodeProc procs[] = {TranslateProc, ScaleProc, TransformProc, RotateProc};
  ARModelNode args;
  if (ParseArgsBySignature(c, signatures[code - kwTranslate], nullptr, true, args)) {
    HoistAll(hoistList, args);
    // word was copied before the operands replaced c.Token. It views the source text, so it still
    // names the keyword.
    TModelNode* node = MakeNode(c, code, Str(word), procs[code - kwTranslate]);
    node->Args = std::move(args);
    list.push_back(node);
  }
  NextToken(c);
}

// A block one level too deep: reported at its keyword, and the rest of the text is left unread.
bool BlockTooDeep(TCompiler& c) {
  // The 64th nested block is refused. Moving Pos to the end with an empty token makes every
  // parsing loop stop.
  if (c.BlockDepth < MaxBlockDepth) return false;
  Error(c, Msg().BlocksTooDeep);
  c.Pos = c.Text.size();
  c.Token = {};
  c.Abandoned = true;
  return true;
}

// push -> "push" statements "pop"
void ParsePush(TCompiler& c, ARModelNode& list) {
  if (BlockTooDeep(c)) return;
  TModelNode* node = MakeNode(c, nkPushPop, "save matrix", PushPopProc);
  NextToken(c);
  ++c.PushDepth;
  ++c.BlockDepth;
  // Body statements and their hoisted expressions go into the same node, so the expressions run
  // inside the saved matrix.
  ParseStatements(c, 5, node->Args, node->Args);
  --c.BlockDepth;
  --c.PushDepth;
  // After abandoning, the missing pop is not reported again.
  if (c.Token != "pop" && !c.Abandoned) Error(c, Msg().PopExpected);
  NextToken(c);
  list.push_back(node);
}

// primitive -> ("v" | "l" | "t" | "q" | "p") { vertex | colour }
void ParsePrimitive(TCompiler& c, uint8_t code, ARModelNode& list) {
  // The modes are the OpenGL values of the names in the same order.
  static const char* const names[] = {"GL_POINTS", "GL_LINES", "GL_TRIANGLES", "GL_QUADS", "GL_POLYGON"};
  static const int32_t modes[] = {0, 1, 4, 7, 9};
  TModelNode* node = MakeNode(c, nkPrimitive, names[code - kwV], PrimitiveProc);
  node->Mode = modes[code - kwV];
  NextToken(c);
  // The level only chooses the vertex procedure: "v" bodies (level 2) use LitVertexProc. The same
  // keywords end both levels.
  ParseStatements(c, code == kwV ? 2 : 3, node->Args, list);  // expressions run before the block begins
  list.push_back(node);
}

// vertex -> point
void ParseVertex(TCompiler& c, int level, ARModelNode& list, ARModelNode& hoistList) {
  // Copied because ParsePointArg moves the current token.
  const std::string start = Str(c.Token);
  TModelNode* p = ParsePointArg(c, true, false, false);
  if (p) {
    Hoist(hoistList, p);
    TModelNode* v = MakeNode(c, nkVertex, "glVertex3fv", level == 2 ? LitVertexProc : VertexProc);
    v->Args.push_back(p);
    list.push_back(v);
  } else {
    Error(c, start + Msg().NotAPoint);
  }
  NextToken(c);
}

// cont -> "cont" { position word | route name | number } statements
void ParseCont(TCompiler& c, ARModelNode& list) {
  // Three condition parts: route numbers, position words, and number comparisons. A part with no
  // conditions keeps the kind nkContPart.
  TModelNode* num = MakeNode(c, nkContPart, "contNum", nullptr);
  TModelNode* dir = MakeNode(c, nkContPart, "contDir", nullptr);
  TModelNode* flt = MakeNode(c, nkContPart, "contFlt", nullptr);
  bool any = false;
  NextToken(c);
  while (!c.Token.empty()) {
    int32_t code;
    // Tried in order: position word, then route code, then number. "cont 5" is therefore route
    // digit 5, with code 64, while "5.5" fails as a route and becomes a number comparison.
    if (const std::string* word = ContWords.Find(c.Token)) {
      dir->CondSet.Set(static_cast<uint8_t>((*word)[0]));
      dir->Kind = nkContDir;
      dir->Name += ' ' + Str(c.Token);
    } else if (ParseRouteCode(c.Token, code)) {
      num->CondSet.Set(code);
      num->Kind = nkContNum;
      num->Name += ' ' + Str(c.Token);
    } else if (TModelNode* e = ParseFloatArg(c, true, false, false)) {
      // Each expression is hoisted into flt's operands, followed by a cmpFlt node comparing flt
      // with it.
      Hoist(flt->Args, e);
      TModelNode* cmp = MakeNode(c, nkCmpFlt, "cmpFlt", CmpFltProc);
      cmp->Args = {flt, e};
      flt->Args.push_back(cmp);
    } else {
      break;  // the body begins
    }
    any = true;
    NextToken(c);
  }
  // A bare "cont" is consumed and has no effect; the statements that follow stay in the enclosing
  // block.
  if (!any) return;  // no condition: the statements belong to the enclosing block
  if (BlockTooDeep(c)) return;
  TModelNode* node = MakeNode(c, nkCont, "cont", ContProc);
  node->Args = {num, dir, flt};
  ++c.BlockDepth;
  ParseStatements(c, 4, node->Args, node->Args);
  --c.BlockDepth;
  list.push_back(node);
}

// The call's fixed arguments must fit the tail of the called model's signature.
bool FixedArgumentsFit(TModel* model, const ARModelNode& fixed) {
  // Fixed arguments fill the last positions. For a signature "ppff" with two fixed number slots,
  // they must match "ff". A property slot (nkFloatConst) fits 'f'.
  const std::string& s = model->Signature;
  if (s.size() < fixed.size()) return false;
  const size_t first = s.size() - fixed.size();
  for (size_t j = 0; j < fixed.size(); ++j) {
    const TModelNode* g = fixed[j];
    switch (s[first + j]) {
      case 'f': if (g->Kind != nkFloatConst && g->Kind != nkFloatExpr) return false; break;
      case 'p': if (g->Kind != nkPointConst && g->Kind != nkPointExpr) return false; break;
      case 'm':
        if (g->Kind != nkModelRef || !g->Model || ModelSignature(g->Model) != ArgumentSignature(model, first + j))
          return false;
        break;
      default: return false;
    }
  }
  return true;
}

// The call's operands are the parsed arguments followed by the fixed ones. HasArgs is set only
// when fixed arguments exist.
TModelNode* MakeCall(TCompiler& c, TModel* model, ARModelNode args, const ARModelNode& fixed) {
  TModelNode* call = MakeNode(c, nkShow, model ? "show \"" + model->Name + "\" " + std::to_string(model->Index) : "MODEL NOT FOUND",
                              ShowProc);
  call->Model = model;
  call->Args = std::move(args);
  call->Args.insert(call->Args.end(), fixed.begin(), fixed.end());
  call->HasArgs = !fixed.empty();
  return call;
}

// window call -> "w" { point }: calls the model "w" + the number of points
void ParseWindowCall(TCompiler& c, ARModelNode& list, ARModelNode& hoistList) {
  ARModelNode args;
  for (;;) {
    NextToken(c);
    if (c.Token.empty()) break;
    TModelNode* p = ParsePointArg(c, true, false, false);
    if (!p) break;  // this token is the next statement
    Hoist(hoistList, p);
    args.push_back(p);
  }
  // The number of points picks the model: three points call "w3".
  const std::string name = "w" + std::to_string(args.size());
  TModel* model = FindModel(name, c.Model.SubFolder, c.Model.Folder, {}, true);
  ARModelNode fixed;
  // Takes args.size() + 2 property slots starting at slot 2, up to 10. With three points, that is
  // slots 2..6.
  for (size_t i = 0; i < args.size() + 2 && i + 2 < PropertySlotCount; ++i) fixed.push_back(&PropertySlots[2 + i]);
  if (!model) {
    Error(c, Msg().ModelNotFound + name + "!");
  } else {
    // A window model may take fewer values than the call has: it gets the first ones, points first.
    const size_t takes = model->Args.size();
    // Example: a model taking 4 values called with 3 points keeps all 3 points and only 1 fixed
    // slot (WindowColorCode).
    if (args.size() > takes) args.resize(takes);
    if (args.size() + fixed.size() > takes) fixed.resize(takes - args.size());
  }
  list.push_back(MakeCall(c, model, std::move(args), fixed));
}

// call -> ("r" | "f" | ... | "ctrl2" | "d" | "dd" | "cd") operands | "show" name operands
void ParseCall(TCompiler& c, uint8_t code, std::string name, ARModelNode fixed, ARModelNode& list, ARModelNode& hoistList) {
  ARModelNode args;
  // A model declared with '@' is resolved at run time. Operands follow the signature of the model
  // bound now, minus the fixed tail. The call is also attached to the named node.
  if (TModelNode** named = c.ModelNames.Find(name)) {  // the model comes from the name at run time
    const std::string signature = (*named)->Model ? (*named)->Model->Signature : "";
    // The lead is the signature without its last fixed.size() letters; it is empty when fixed
    // covers the whole signature.
    const std::string lead = signature.size() > fixed.size() ? signature.substr(0, signature.size() - fixed.size()) : "";
    if (ParseArgsBySignature(c, lead, nullptr, true, args)) {
      HoistAll(hoistList, args);
      TModelNode* call = MakeCall(c, nullptr, std::move(args), fixed);
      (*named)->Args.push_back(call);
      list.push_back(call);
    }
    NextToken(c);
    return;
  }
  TModel* model = FindModel(name, c.Model.SubFolder, c.Model.Folder, {}, true);
  if (!model) {
    Error(c, Msg().ModelNotFound + name + "!");
    // An unknown model still leaves a call node in the tree. Its operands are not read here, so
    // the statement loop meets them next.
    list.push_back(MakeCall(c, nullptr, {}, {}));
    NextToken(c);
    return;
  }
  const std::string& signature = model->Signature;
  // Door calls to a model whose signature does not end in 'm' drop the trailing model references
  // and keep the door slots.
  if ((code == kwD || code == kwDd || code == kwCd) && !signature.empty() && signature.back() != 'm')
    while (!fixed.empty() && fixed.back()->Kind == nkModelRef) fixed.pop_back();
  if (!FixedArgumentsFit(model, fixed)) {
    Error(c, Msg().SubstitutedSignature + name + "!");
    // When the fixed arguments only mismatch in kind, the call is still built with the model after
    // the error.
    if (signature.size() < fixed.size()) model = nullptr;  // it would be handed more values than it takes
  }
  const std::string lead = model ? signature.substr(0, signature.size() - fixed.size()) : "";
  // Passing the model lets each 'm' operand be checked against that model's argument signature.
  if (ParseArgsBySignature(c, lead, model, true, args)) {
    HoistAll(hoistList, args);
    // Fixed nodes also go through Hoist, which skips the property slots because their Index is
    // negative.
    HoistAll(hoistList, fixed);
    list.push_back(MakeCall(c, model, std::move(args), fixed));
  }
  NextToken(c);
}

// door call -> ("d" | "dd" | "cd") operands, with the door slots and two "draww" models fixed
void ParseDoorCall(TCompiler& c, uint8_t code, ARModelNode& list, ARModelNode& hoistList) {
  const std::string name = Str(c.Token);
  // DoorType and DoorCount come first, then up to two "draww" references that must have the
  // signature "pppp".
  ARModelNode fixed = {&PropertySlots[0], &PropertySlots[1]};
  for (int i = 0; i < 2; ++i) {
    c.Token = "draww";  // not read from the text: the position stays at the keyword
    // A failed lookup reports its error and leaves that reference out, which FixedArgumentsFit
    // then judges.
    if (TModelNode* ref = ParseModelArg(c, true, "pppp", true, false)) fixed.push_back(ref);
  }
  ParseCall(c, code, name, std::move(fixed), list, hoistList);
}

void ParseStatement(TCompiler& c, uint8_t code, ARModelNode& list, ARModelNode& hoistList) {
  switch (code) {
    case kwBack: case kwFront: case kwFrontBack: case kwClc: case kwCwc: ParseFlag(c, code, list); break;
    case kwCont: ParseCont(c, list); break;
    case kwC: case kwLc: case kwNc: case kwMc: case kwWc: case kwWm: case kwGlass:
      ParseValueList(c, code, list, hoistList);
      break;
    case kwV: case kwL: case kwT: case kwQ: case kwP: ParsePrimitive(c, code, list); break;
    case kwDc: case kwDt: ParseDoorProperty(c, code, list, hoistList); break;
    case kwD: case kwDd: case kwCd: ParseDoorCall(c, code, list, hoistList); break;
    case kwW: ParseWindowCall(c, list, hoistList); break;
    case kwPush: ParsePush(c, list); break;
    case kwTranslate: case kwScale: case kwTransform: case kwRotate:
      ParseTransform(c, code, c.Token, list, hoistList);
      break;
    case kwShow:
      NextToken(c);
      ParseCall(c, code, Str(c.Token), {}, list, hoistList);
      break;
    default:  // "r" .. "ctrl2": the model of the keyword's own name
      if (code >= kwR && code <= kwCtrl2) ParseCall(c, code, Str(c.Token), {}, list, hoistList);
      else NextToken(c);
      break;
  }
}

// statements -> { statement } at one block level; a keyword of a higher level ends the block
void ParseStatements(TCompiler& c, int level, ARModelNode& list, ARModelNode& hoistList) {
  // Ends at the end of the text, or when the text was abandoned for deep nesting.
  while (!c.Token.empty()) {
    const uint8_t code = KeywordCode(StatementKeywords, c.Token);
    if (code == kwPop) {
      // Push bodies and primitive bodies return on "pop" and leave it to ParsePush, which checks
      // and consumes it.
      if (level == 5 || level <= 3) return;
      if (level == 4 && c.PushDepth > 0) return;  // a cont inside a push ends here, and so does the push
      // A "pop" at top level, or in a cont that is not inside a push, is reported and skipped.
      Error(c, Msg().PopMisplaced);
      NextToken(c);
    } else if (code != 0) {
      // For example, "push" inside a "t" body ends the triangle, and the enclosing block parses
      // the push.
      if (KeywordLevel(code) > level) return;
      ParseStatement(c, code, list, hoistList);
    } else if (level <= 3) {
      // Inside primitive bodies, any non-keyword token starts a vertex.
      ParseVertex(c, level, list, hoistList);
    } else {
      Error(c, Str(c.Token) + Msg().LonePointName);
      NextToken(c);
    }
  }
}

// ---- values dump ----

void DumpNames(const TTrie<TModelNode*>& names, std::string& out) {
  // One "name<TAB>value" line per name, in the order NextKey visits the trie.
  int32_t node = names.Root();
  std::string key;
  for (names.NextKey(node, key); node != TTrie<TModelNode*>::None; names.NextKey(node, key))
    out += key + '\t' + NodeValueText(*names.ValueAt(node)) + "\r\n";
}

}  // namespace

// ---- compiling a model ----

bool LoadModel(const std::string& source, bool isFile, TModel* model, bool asPart, const std::string& errorPrefix,
               bool dump) {
  // A nested load (non-empty prefix) keeps the outer load's first error position.
  if (errorPrefix.empty()) ModelErrorPos = -1;
  ClearModel(*model);
  // Clearing Visiting lets ModelSignature run on this model again.
  model->Running = model->Visiting = false;
  model->FaultReported = model->DepthReported = false;  // a new load reports its drawing faults anew
  std::string fileText;
  if (isFile) {
    if (!ReadFileToString(source, fileText)) {
      // Only a top-level load reports a file that cannot be read.
      if (errorPrefix.empty()) ModelErrors += Msg().OpenFailed + source;
      return false;
    }
    SplitModelPath(source, model->Name, model->SubFolder, model->Folder);
  }
  TCompiler c(isFile ? fileText : source, *model, asPart, errorPrefix);
  model->Signature.clear();
  model->Standalone = false;

  ReadHeader(c);
  // Runs after the header, since it needs AType, CType and CModel and the widths the header gave.
  SetCouplingGeometry(*model);
  // During the declarations, a model marked Part in its header is treated as a part. It is reset
  // to asPart afterwards.
  model->LoadedAsPart = model->Part || asPart;
  model->Root = nullptr;
  AddModelToCache(model);  // references to the model during its own compilation find it

  ReadDeclarations(c);
  model->LoadedAsPart = asPart;
  model->Standalone = !asPart;
  // Parts and static models get no axle layout.
  if (!model->Part && !model->Static) LayOutAxles(c);

  TModelNode* root = MakeNode(c, nkRunChilds, "RunChilds (exec args)", RunChildsProc);
  model->Root = root;
  // Declared values are listed first in the root, so named values are computed before any
  // statement.
  HoistAll(root->Args, c.Declared);
  // Property initialisation runs after the declarations and before the statements.
  if (!model->Part) root->Args.push_back(MakeNode(c, nkInitProps, "InitProps", InitPropsProc));
  NextToken(c);
  // Level 6 is the top level, where every keyword is a statement.
  ParseStatements(c, 6, root->Args, root->Args);

  // Arguments keep their declared values as defaults. Only a part leaves them non-constant, so the
  // optimiser does not fold them.
  for (TModelNode* arg : model->Args) {
    if (asPart) arg->Const = false;  // a part's arguments come from its callers
    else arg->IsArg = false;         // a model on its own draws with its declared values
  }
  // The dump shows folded values, and is built before the optimiser frees unused named nodes.
  bool dumped = false;
  auto buildDump = [&] {
    model->ValuesText = Msg().PointsTitle + "\r\n";
    DumpNames(c.PointNames, model->ValuesText);
    model->ValuesText += Msg().NumbersTitle + "\r\n";
    DumpNames(c.NumberNames, model->ValuesText);
    dumped = true;
  };
  model->ValuesText.clear();
  // The callback lets the optimiser build the dump at its chosen point; the dump is otherwise
  // built afterwards.
  if (dump) OptimiseModel(model, true, buildDump);
  else OptimiseModel(model, true);
  if (dump && !dumped) buildDump();
  // True even when errors were reported; false only when the file cannot be read.
  return true;
}

// Example: "3Б" gives digit index 2 and suffix index 12, so the code is 2<<4|12 = 44. The code may
// be set even when false is returned, as for "3x".
bool ParseRouteCode(std::string_view text, int32_t& code) {
  code = 0;
  if (text.empty()) return false;
  const size_t i = RouteDigitsText().find(text[0]);
  size_t j = 0;
  if (text.size() > 1) j = RouteSuffixesText().find(text[1]);
  if (i != std::string::npos) code = static_cast<int32_t>(i) << 4 | static_cast<int32_t>(j == std::string::npos ? 0 : j);
  // Valid names are one route digit, or a route digit followed by one suffix byte. "0" is not a
  // route digit.
  return i != std::string::npos && (text.size() == 1 || (text.size() == 2 && j != std::string::npos));
}

std::string ModelSignature(TModel* model) {
  // A model already being visited yields "r", which ParseModelArg rejects as a recursive
  // signature.
  if (model->Visiting) return "r";
  model->Visiting = true;
  std::string text;
  for (size_t i = 0; i < model->Signature.size(); ++i) {
    text += model->Signature[i];
    // Model letters carry their argument's signature: "pm" with an argument "pp" gives "pm(pp)".
    if (model->Signature[i] == 'm') text += "(" + ArgumentSignature(model, i) + ")";
  }
  model->Visiting = false;
  return text;
}

// ---- start-up ----

void InitKeywordTables() {
  // Freed first, so a repeated start-up rebuilds the maps rather than adding to them.
  StatementKeywords.Free();
  ContWords.Free();
  Characteristics.Free();
  EnvironmentNames.Free();
  // CharToString stores the code as a one-byte string, which KeywordCode reads back.
  for (const TKeyword& k : StatementKeywordTable) StatementKeywords.Put(k.Word, CharToString(k.Code));
  for (const TKeyword& k : ContWordTable) ContWords.Put(k.Word, CharToString(k.Code));
  for (const TKeyword& k : CharacteristicTable) Characteristics.Put(k.Word, CharToString(k.Code));
  for (int i = 0; i < EnvironmentValueCount; ++i) {
    TModelNode& n = EnvironmentValues[i];
    n = TModelNode{};
    n.Kind = nkFloatConst;
    n.Name = EnvironmentNameTable[i];
    // ~i gives -1..-12, a negative Index that Hoist never lists.
    n.Index = ~i;
    EnvironmentNames.Put(EnvironmentNameTable[i], &n);
  }
  for (int i = 0; i < PropertySlotCount; ++i) {
    TModelNode& n = PropertySlots[i];
    n = TModelNode{};
    n.Kind = nkFloatConst;
    n.Name = PropertySlotNames[i];
    // -13..-24, below the environment indexes, so both sets stay distinct and negative.
    n.Index = -13 - i;
  }
}

void ModelsStartUp() {
  BuiltinsStartUp();
  InitKeywordTables();
  constexpr double Pi = 3.14159265358979323846;
  // Fills the 256-step angle tables once at start-up.
  for (int i = 0; i < 256; ++i) {
    CosTable[i] = static_cast<float>(std::cos(2 * Pi * i / 256));
    SinTable[i] = static_cast<float>(std::sin(2 * Pi * i / 256));
  }
}

void ModelsShutDown() {
  // Models are freed before the keyword and built-in tables they were compiled against.
  FreeAllModels();
  BuiltinsShutDown();
  StatementKeywords.Free();
  ContWords.Free();
  Characteristics.Free();
  EnvironmentNames.Free();
  ModelErrors.clear();
}

// The default bogie and every coupling model name count as standard parts.
bool IsStandardPartName(std::string_view name) {
  if (name == DefaultBogieName) return true;
  for (const char* coupling : CouplingModels)
    if (name == coupling) return true;
  return false;
}

// Accepts "5", "-.5", "5." and "+2.5E-3". Rejects ".", "e5", "1e" and "1.2.3", because at least
// one mantissa digit and one exponent digit are required.
bool IsModelNumber(std::string_view s) {
  size_t i = 0;
  const size_t n = s.size();
  if (i < n && (s[i] == '+' || s[i] == '-')) ++i;
  size_t digits = 0;
  while (i < n && IsDigit(s[i])) ++i, ++digits;
  if (i < n && s[i] == '.') {
    ++i;
    while (i < n && IsDigit(s[i])) ++i, ++digits;
  }
  if (digits == 0) return false;
  if (i < n && (s[i] == 'e' || s[i] == 'E')) {
    ++i;
    if (i < n && (s[i] == '+' || s[i] == '-')) ++i;
    size_t e = 0;
    while (i < n && IsDigit(s[i])) ++i, ++e;
    if (e == 0) return false;
  }
  // The whole text must be consumed; trailing characters make it not a number.
  return i == n;
}
