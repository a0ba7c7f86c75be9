// The model library: every compiled model of a run lives in ModelList and in the cache of loaded
// instances by key; models are found through a fixed folder search order and loaded on demand.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "models/model.h"
#include "models/string_map.h"

extern APModel ModelList;                      // owns the models; TModel::Index is the position
extern TTrie<std::vector<TModel*>> ModelCache;  // key -> instances in load order; nullptr = a failed load

TModel* NewModel();
void DeleteModel(int32_t index);
void FreeAllModels();

// Folder\SubFolder\Name, leaving out empty parts.
std::string ModelCacheKey(std::string_view folder, std::string_view subFolder, std::string_view name);
void AddModelToCache(TModel* model);  // under the model's own key

// Loaded models only, never loads. subFolder "*" searches the whole list.
TModel* FindModelInstance(const std::string& name, const std::string& subFolder, const std::string& folder,
                          bool partsOnly, const ARModelNode& args, bool generic);
// Resolves a reference through the folder search order, loading files on demand.
TModel* FindModel(const std::string& name, const std::string& subFolder, const std::string& folder,
                  const ARModelNode& args, bool noSpecialise);
void SplitModelPath(std::string_view path, std::string& name, std::string& subFolder, std::string& folder);
bool HasRecursion(const TModelNode* node);

// Compiles every model of the current map folder (only while PreloadModels is set).
void LoadAllModels();
