// The compiled model: the model record with its header characteristics, and the node tree that the
// compiler builds, the optimiser rewrites and the interpreter runs.
#pragma once
#include <array>
#include <cstdint>
#include <string>
#include <vector>

struct TModel;
struct TModelNode;

using TNodeProc = void (*)(TModelNode*);
using ARModelNode = std::vector<TModelNode*>;
using APModel = std::vector<TModel*>;

// Node kinds; statement kinds carry the keyword code of the compiler's tables.
enum : uint8_t {
  nkFresh = 0, nkRunChilds = 1, nkInitProps = 2, nkVertex = 3, nkFloatConst = 4, nkFloatExpr = 5,
  nkPointConst = 6, nkPointExpr = 7, nkModelRef = 8, nkReturnColor = 9, nkBack = 10, nkFront = 11,
  nkFrontBack = 12, nkCont = 13, nkContPart = 14, nkContDir = 15, nkContNum = 16, nkCmpFlt = 17,
  nkCodeColor = 18, nkLightColor = 19, nkNightColor = 20, nkMainColor = 21, nkWindowColor = 22,
  nkSelLColor = 23, nkSelWColor = 24, nkPrimitive = 25, nkFixedPrimitive = 26, nkGlass = 27,
  nkDoorCount = 44, nkDoorType = 45, nkWindowMask = 46, nkPushPop = 51, nkTranslate = 53,
  nkScale = 54, nkTransform = 55, nkRotate = 56, nkShow = 57,
};

// A 256-bit set of codes: door/position codes of a cont's contDir, route codes of its contNum.
struct TCondSet {
  std::array<uint64_t, 4> Bits{};
  void Set(int32_t code) { if (code >= 0 && code < 256) Bits[code >> 6] |= uint64_t{1} << (code & 63); }
  // Codes outside 0..255 (a speed-sign tram's route digit is -1) are never in the set.
  bool Has(int32_t code) const { return code >= 0 && code < 256 && (Bits[code >> 6] >> (code & 63)) & 1; }
  bool Empty() const { return (Bits[0] | Bits[1] | Bits[2] | Bits[3]) == 0; }
};

struct TModelNode {
  ARModelNode Args;       // statements of a block, or the operands of an expression or command
  std::string Name = "NP";
  TNodeProc Proc = nullptr;  // nullptr for constants and arguments
  bool Listed = false;    // already put into a statement list (after its operands)
  bool Const = false;     // value known at load time
  bool IsArg = false;     // a free argument: the caller gives its value
  int32_t Index = 0;      // position in the owning model's Nodes; negative for the static nodes
  bool Unreferenced = false;
  uint8_t Kind = nkFresh;
  // The variant part, kept as separate fields in this build.
  float Value[3] = {0, 0, 0};  // number: Value[0]; point: the language's (x, z, y)
  int32_t Mode = 0;            // drawing mode of a primitive block (0, 1, 4, 7, 9)
  TCondSet CondSet;            // codes of a cont part
  bool Pass = false;           // contFlt: the conditions passed
  TModel* Model = nullptr;     // model references and model calls
  bool Resolved = false;       // call: the optimiser has resolved it
  bool HasArgs = false;        // call: written with fixed arguments
};

struct TAxleEntry {
  int32_t Position;  // 0-based character index in Arrangement
  uint8_t Kind;      // 0 'T', 1 'W', 2 'V' after the main letter, 3 'V' before it, 4 '-' before a car
};

struct TModel {
  int32_t Index = 0;
  bool Running = false;
  bool Visiting = false;
  std::string Name, Folder, SubFolder;
  std::string PanelName, GameName;
  TModelNode* Root = nullptr;
  int32_t NodeCount = 0;
  ARModelNode Nodes;      // owns its nodes; may be longer than NodeCount
  ARModelNode Args;       // argument nodes in declaration order
  std::string Signature;  // 'p' point, 'f' number, 'm' model per argument
  bool Standalone = false;
  bool LoadedAsPart = false;
  std::string ValuesText;
  std::string Arrangement;
  std::vector<TAxleEntry> Axles;
  int32_t CPositions[2] = {0, 0};
  double TrumBasis[3] = {}, BogieBasis[3] = {}, DriverDist[3] = {}, Capacity[3] = {}, DoorWidth[3] = {};
  double FLen[3] = {}, BLen[3] = {}, AWidth[3] = {}, CWidth[3] = {};
  std::string BogieName[3];
  std::string AModel, CModel;
  int32_t CarsPerUnit = 0;
  int32_t APerVagon = 0;
  int32_t AType = 0, CType = 0;
  double Width = 0, MaxSpeed = 0, Power = 0;
  int32_t Color = 0;
  bool FullDoors = false, DoubleSided = false, Part = false, SMU = false, OnlyNew = false;
  bool IsCab = false, Cargo = false, Static = false, IsExtraCar = false, OwnBasis = false;
  bool ReturnColor = false;
  // What the header reading met: a text without a single word, and the "end" of the header. A
  // header that never ends takes the whole text, so the model has neither values nor statements.
  bool EmptyText = false;
  bool HeaderEnded = false;
  // Drawing faults already posted for this load of the model: each is shown once, not every frame.
  bool FaultReported = false;
  bool DepthReported = false;
};

// Node kinds whose children the tree walks descend into.
inline bool IsContainerKind(uint8_t kind) {
  return kind == nkRunChilds || kind == nkReturnColor || kind == nkCont || kind == nkContPart ||
         kind == nkPrimitive || kind == nkPushPop;
}

TModelNode* NewNode(TModel& model);
void AppendNode(ARModelNode& list, TModelNode* node);
// Makes dst an independent copy of src (dst keeps its Index); only the static nodes stay shared.
void CopyModel(const TModel& src, TModel& dst);
// Frees every node and empties the arrays (the first half of disposing a model).
void ClearModel(TModel& model);
void DisposeModel(TModel* model);
bool AllArgsConst(const ARModelNode& list);
std::string FormatValue(float v);  // 3 decimals, '.' as decimal point, no leading blanks
std::string NodeValueText(const TModelNode& node);
