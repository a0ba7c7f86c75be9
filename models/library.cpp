/*
 * Keeps every compiled model of a run and resolves model references to them. ModelList owns the
 * models, and each model's Index equals its position in the list. ModelCache maps a
 * Folder\SubFolder\Name key to the instances loaded under it, with nullptr marking a failed load.
 * FindModel tries each folder of its search order through FindOrLoad, which reuses a cached
 * instance or loads the file, then may specialise it with the caller's fixed arguments.
 */
#include "models/library.h"

#include "models/compiler.h"
#include "models/folders.h"
#include "models/optimiser.h"
#include "platform/files.h"
#include "platform/text1251.h"

std::string ProgramFolder;
std::string MapFolder;
bool PreloadModels = false;

APModel ModelList;
TTrie<std::vector<TModel*>> ModelCache;

// ---- the list ----

TModel* NewModel() {
  TModel* m = new TModel;
  m->Index = static_cast<int32_t>(ModelList.size());
  ModelList.push_back(m);
  return m;
}

void DeleteModel(int32_t index) {
  if (index < 0 || index >= static_cast<int32_t>(ModelList.size())) return;
  DisposeModel(ModelList[index]);
  ModelList.erase(ModelList.begin() + index);
  // Every model after the removed one moves down by one place, so its Index is rewritten to keep
  // Index equal to position.
  for (size_t i = index; i < ModelList.size(); ++i) ModelList[i]->Index = static_cast<int32_t>(i);
}

void FreeAllModels() {
  // The cache only points at models that the list owns, so it is emptied before those models are
  // disposed.
  ModelCache.Free();
  for (TModel* m : ModelList) DisposeModel(m);
  ModelList.clear();
}

// ---- the cache ----

std::string ModelCacheKey(std::string_view folder, std::string_view subFolder, std::string_view name) {
  // Empty parts are skipped along with their separator: folder Moscow, an empty subfolder and name
  // T3 give Moscow\T3, and three empty parts give an empty key.
  std::string key;
  for (std::string_view part : {folder, subFolder, name}) {
    if (part.empty()) continue;
    if (!key.empty()) key += '\\';
    key += part;
  }
  return key;
}

void AddModelToCache(TModel* model) {
  const std::string key = ModelCacheKey(model->Folder, model->SubFolder, model->Name);
  // A key can hold several instances, a generic one and its specialised copies, kept in load
  // order.
  if (std::vector<TModel*>* list = ModelCache.Find(key)) list->push_back(model);
  else ModelCache.Put(key, {model});
}

// A failed load is kept as a nullptr entry under its key, so FindOrLoad stops before reading the
// same file again.
static void AddFailedLoad(const std::string& key) {
  if (std::vector<TModel*>* list = ModelCache.Find(key)) list->push_back(nullptr);
  else ModelCache.Put(key, {nullptr});
}

static bool HasFailedLoad(const std::string& key) {
  if (const std::vector<TModel*>* list = ModelCache.Find(key))
    for (const TModel* m : *list)
      if (!m) return true;
  return false;
}

// ---- finding loaded instances ----

// Position by position: a given node is constant exactly where the candidate's argument is fixed,
// and a constant equals the fixed value.
static bool ArgumentsMatch(const TModel& candidate, const ARModelNode& args) {
  if (candidate.Args.size() != args.size()) return false;
  for (size_t i = 0; i < args.size(); ++i) {
    const TModelNode* given = args[i];
    const TModelNode* own = candidate.Args[i];
    // A fixed value matches only an argument the candidate bound, and a free one only a still-free
    // argument; a given constant 2 fits only an own argument fixed to exactly 2, with no
    // tolerance.
    if (given->Const != !own->IsArg) return false;
    if (!given->Const) continue;
    switch (given->Kind) {
      case nkFloatConst: case nkFloatExpr:
        if ((own->Kind != nkFloatConst && own->Kind != nkFloatExpr) || own->Value[0] != given->Value[0]) return false;
        break;
      case nkPointConst: case nkPointExpr:
        if (own->Kind != nkPointConst && own->Kind != nkPointExpr) return false;
        for (int k = 0; k < 3; ++k)
          if (own->Value[k] != given->Value[k]) return false;
        break;
      case nkModelRef:
        if (own->Kind != nkModelRef || own->Model != given->Model) return false;
        break;
      default: break;
    }
  }
  return true;
}

static bool InstanceFits(const TModel& m, const std::string& name, bool partsOnly, const ARModelNode& args, bool generic) {
  if (m.Name != name || (partsOnly && !m.LoadedAsPart)) return false;
  // A generic instance is one whose arguments are all still free.
  if (generic) {
    for (const TModelNode* a : m.Args)
      if (!a->IsArg) return false;
    return true;
  }
  // With arguments only a non-standalone, specialised copy can fit; without them only a standalone
  // instance can.
  if (!args.empty()) return !m.Standalone && ArgumentsMatch(m, args);
  return m.Standalone;
}

TModel* FindModelInstance(const std::string& name, const std::string& subFolder, const std::string& folder,
                          bool partsOnly, const ARModelNode& args, bool generic) {
  // The whole list is searched in index order, and the first fitting model wins whatever its
  // folder.
  if (subFolder == "*") {
    for (TModel* m : ModelList)
      if (InstanceFits(*m, name, partsOnly, args, generic)) return m;
    return nullptr;
  }
  if (const std::vector<TModel*>* list = ModelCache.Find(ModelCacheKey(folder, subFolder, name)))
    for (TModel* m : *list)
      if (m && InstanceFits(*m, name, partsOnly, args, generic)) return m;
  return nullptr;
}

// A nil node (a model still being compiled has no root) counts as recursive.
bool HasRecursion(const TModelNode* node) {
  if (!node) return true;
  switch (node->Kind) {
    case nkRunChilds: case nkReturnColor: case nkPushPop:
      for (const TModelNode* child : node->Args)
        if (HasRecursion(child)) return true;
      return false;
    case nkCont:
      // The first three operands of a cont are its conditions, so only the statements from the
      // fourth on are walked.
      for (size_t i = 3; i < node->Args.size(); ++i)
        if (HasRecursion(node->Args[i])) return true;
      return false;
    case nkShow: {
      TModel* m = node->Model;
      if (!m) return false;
      // A call written with fixed arguments counts as recursive without the callee being examined.
      if (node->HasArgs) return true;
      // Visiting marks the models on the current walk, so a model met again through its own calls
      // ends that branch instead of looping; it is cleared for later walks.
      if (m->Visiting) return false;
      m->Visiting = true;
      const bool recursive = HasRecursion(m->Root);
      m->Visiting = false;
      return recursive;
    }
    default:
      return false;
  }
}

// ---- loading ----

// Instances being specialised inside one another: a recursive model whose constant argument never
// reaches a constant stop would otherwise specialise without end.
static int SpecialiseDepth = 0;
constexpr int MaxSpecialiseDepth = 100;

// A copy of the generic instance g with the constant arguments of the call bound; g itself past the
// nesting limit.
static TModel* Specialise(TModel* g, const ARModelNode& args) {
  // Past the limit the generic instance is returned as it is, which ends the chain of nested
  // copies.
  if (SpecialiseDepth >= MaxSpecialiseDepth) return g;
  struct TDepth {
    TDepth() { ++SpecialiseDepth; }
    ~TDepth() { --SpecialiseDepth; }
  } depth;
  TModel* c = NewModel();
  CopyModel(*g, *c);
  for (size_t i = 0; i < args.size() && i < c->Args.size(); ++i) {
    TModelNode* own = c->Args[i];
    const TModelNode* given = args[i];
    // Each argument takes the caller's constness: a fixed value becomes a constant of the copy,
    // and a free one stays an argument.
    own->Const = given->Const;
    own->IsArg = !given->Const;
    if (!given->Const) continue;
    switch (own->Kind) {
      case nkFloatConst: case nkFloatExpr: own->Value[0] = given->Value[0]; break;
      case nkPointConst: case nkPointExpr:
        for (int k = 0; k < 3; ++k) own->Value[k] = given->Value[k];
        break;
      case nkModelRef: own->Model = given->Model; break;
      default: break;
    }
  }
  OptimiseModel(c, false);
  AddModelToCache(c);
  // Marked as a part so that later partsOnly lookups in FindOrLoad can reuse it.
  c->LoadedAsPart = true;
  return c;
}

static TModel* FindOrLoad(const std::string& name, const std::string& subFolder, const std::string& folder,
                          const ARModelNode& args, bool noSpecialise) {
  const std::string key = ModelCacheKey(folder, subFolder, name);
  if (HasFailedLoad(key)) return nullptr;
  // First the generic instance, with every argument free, is looked for.
  TModel* g = FindModelInstance(name, subFolder, folder, true, {}, true);
  // A ready specialised copy is reused only for models without recursion; a recursive model is
  // specialised afresh on each lookup, within the nesting limit.
  if (g && !HasRecursion(g->Root)) {
    if (TModel* m = FindModelInstance(name, subFolder, folder, true, args, false)) return m;
  }
  if (!g) {
    TModel* s = NewModel();
    // The file is ProgramFolder\key.md; key Moscow\Trams\T3 reads
    // ProgramFolder\Moscow\Trams\T3.md.
    if (!LoadModel(ProgramFolder + "\\" + key + ".md", true, s, true, name + " ", false)) {
      DeleteModel(s->Index);
      AddFailedLoad(key);
      return nullptr;
    }
    g = s;
  }
  bool allFree = true;
  // Specialising is needed only when some given argument is not free; a call without arguments
  // gets the generic instance.
  for (const TModelNode* a : args)
    if (!a->IsArg) allFree = false;
  if (!allFree && !noSpecialise) g = Specialise(g, args);
  return g;
}

TModel* FindModel(const std::string& name, const std::string& subFolder, const std::string& folder,
                  const ARModelNode& args, bool noSpecialise) {
  struct TPlace { std::string Folder, SubFolder; };
  std::vector<TPlace> places;
  // Subfolder Trams of folder Moscow searches Moscow\Trams, Moscow\Parts, then Parts; an
  // Environment reference from Moscow searches Moscow\Environment, Moscow\Parts, Environment, then
  // Parts.
  if (subFolder == "Environment") {
    if (folder != "Environment") {
      places.push_back({folder, "Environment"});
      places.push_back({folder, "Parts"});
    }
    places.push_back({"Environment", ""});
    places.push_back({"Parts", ""});
  } else {
    if (subFolder != "Parts" && folder != "Parts") places.push_back({folder, subFolder});
    if (folder != "Parts") places.push_back({folder, "Parts"});
    places.push_back({"Parts", ""});
  }
  for (const TPlace& p : places)
    if (TModel* m = FindOrLoad(name, p.SubFolder, p.Folder, args, noSpecialise)) return m;
  return nullptr;
}

void SplitModelPath(std::string_view path, std::string& name, std::string& subFolder, std::string& folder) {
  // With ProgramFolder P: P\Moscow\Trams\T3.md gives name T3, subfolder Trams, folder Moscow;
  // P\Moscow\T3.md gives an empty subfolder and folder Moscow; P\T3.md gives folder Parts. The
  // name is empty when no dot follows the last backslash.
  const size_t slash = path.rfind('\\');
  const size_t nameStart = slash == std::string_view::npos ? 0 : slash + 1;
  const size_t dot = path.rfind('.');
  name = dot != std::string_view::npos && dot >= nameStart ? std::string(path.substr(nameStart, dot - nameStart)) : "";
  const std::string_view d = slash == std::string_view::npos ? std::string_view() : path.substr(0, slash);
  auto lastComponent = [](std::string_view f) {
    const size_t s = f.rfind('\\');
    return std::string(s == std::string_view::npos ? f : f.substr(s + 1));
  };
  if (d == ProgramFolder) {
    subFolder = "";
    folder = "Parts";
    return;
  }
  const size_t up = d.rfind('\\');
  const std::string_view p = up == std::string_view::npos ? std::string_view() : d.substr(0, up);
  if (p == ProgramFolder) {
    subFolder = "";
    folder = lastComponent(d);
  } else {
    subFolder = lastComponent(d);
    folder = lastComponent(p);
  }
}

// The listing is sorted by name bytes, so model indexes are the same on every machine.
void LoadAllModels() {
  FreeAllModels();
  // Without preloading the list is only emptied, and FindModel loads models on demand.
  if (!PreloadModels) return;
  const std::string mapFolder = ProgramFolder + "\\" + MapFolder;
  for (const platform::TFolderEntry& sub : platform::ListFolder(mapFolder)) {
    if (!sub.IsFolder) continue;
    const std::string subPath = mapFolder + "\\" + sub.Name;
    for (const platform::TFolderEntry& file : platform::ListFolder(subPath)) {
      if (file.IsFolder || file.Name.size() <= 3) continue;  // ".md" alone has no name
      if (!platform::SameText(std::string_view(file.Name).substr(file.Name.size() - 3), ".md")) continue;
      if (file.Name[0] == '-' || file.Name[0] == '=') continue;
      // Checked again before each file, so clearing PreloadModels stops the preload at the next
      // file.
      if (!PreloadModels) return;
      TModel* m = NewModel();
      if (!LoadModel(subPath + "\\" + file.Name, true, m, false, "", false))
        DeleteModel(m->Index);  // an empty record without a root would be found by name and drawn
    }
  }
}
