// String maps and text utilities shared by both programs: a byte-keyed map built as a 256-way trie,
// a splitter into runs of non-separator bytes, whole-file read and write, and the loader of
// key-TAB-values text files.
#pragma once
#include <array>
#include <bitset>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// A trie over the key's bytes whose nodes live in one pool (a vector), so that building and freeing
// the short-lived name maps of a compilation costs no allocation per node once the pool has grown.
// Node 0 is the root; an empty pool is the empty ("nil") map. Iteration order is byte order.
template <typename V>
class TTrie {
 public:
  static constexpr int32_t None = -1;

  struct TNode {
    bool IsSet = false;
    V Value{};
    int32_t Parent = None;
    std::array<int32_t, 256> Children;
  };

  bool IsNil() const { return Nodes.empty(); }
  void MakeRoot() { if (Nodes.empty()) NewTrieNode(None); }
  void Free() { Nodes.clear(); }  // keeps the pool's capacity for the next use

  void Put(std::string_view key, V value) {
    MakeRoot();
    int32_t n = 0;
    for (unsigned char b : key) {
      int32_t c = Nodes[n].Children[b];
      if (c == None) {
        c = NewTrieNode(n);
        Nodes[n].Children[b] = c;
      }
      n = c;
    }
    Nodes[n].Value = std::move(value);
    Nodes[n].IsSet = true;
  }

  // The value of the node the key reaches (IsSet not looked at), or the empty value.
  V Get(std::string_view key) const {
    const int32_t n = Walk(key);
    return n == None ? V{} : Nodes[n].Value;
  }
  bool Has(std::string_view key) const {
    const int32_t n = Walk(key);
    return n != None && Nodes[n].IsSet;
  }
  // The stored value of a key, or nullptr when the key is not set.
  V* Find(std::string_view key) {
    const int32_t n = Walk(key);
    return n != None && Nodes[n].IsSet ? &Nodes[n].Value : nullptr;
  }
  const V* Find(std::string_view key) const { return const_cast<TTrie*>(this)->Find(key); }

  // One iteration step: start with node = Root() and key empty; each call moves to the next set
  // node in pre-order and ascending byte order; node becomes None when there is none.
  void NextKey(int32_t& node, std::string& key) const {
    int s = 0;
    while (node != None) {
      int32_t child = None;
      int i = s;
      for (; i < 256; ++i) {
        if (Nodes[node].Children[i] != None) { child = Nodes[node].Children[i]; break; }
      }
      if (child != None) {
        node = child;
        key.push_back(static_cast<char>(i));
        if (Nodes[node].IsSet) return;
        s = 0;
      } else {
        node = Nodes[node].Parent;
        if (node == None) return;
        s = static_cast<unsigned char>(key.back()) + 1;
        key.pop_back();
      }
    }
  }
  int32_t Root() const { return Nodes.empty() ? None : 0; }
  const V& ValueAt(int32_t node) const { return Nodes[node].Value; }

 private:
  int32_t NewTrieNode(int32_t parent) {
    Nodes.emplace_back();
    TNode& n = Nodes.back();
    n.Parent = parent;
    n.Children.fill(None);
    return static_cast<int32_t>(Nodes.size() - 1);
  }
  int32_t Walk(std::string_view key) const {
    if (Nodes.empty()) return None;
    int32_t n = 0;
    for (unsigned char b : key) {
      n = Nodes[n].Children[b];
      if (n == None) return None;
    }
    return n;
  }

  std::vector<TNode> Nodes;
};

// The map of the language's tables, the configuration file and the editor: string values.
using TStringMap = TTrie<std::string>;

inline void FreeStringMap(TStringMap& map) { map.Free(); }
inline void StringMapPut(TStringMap& map, std::string_view key, std::string value) { map.Put(key, std::move(value)); }
inline void StringMapGet(const TStringMap& map, std::string_view key, std::string& value) { value = map.Get(key); }
inline bool StringMapHas(const TStringMap& map, std::string_view key) { return map.Has(key); }
// Iteration: start with node = map.Root() and key empty; node is TStringMap::None after the last key.
inline void StringMapNextKey(const TStringMap& map, int32_t& node, std::string& key) { map.NextKey(node, key); }

// One-byte codes are stored as 1-byte values (keyword tables). Pointers are never packed into
// strings in this build: maps that hold records are typed (TTrie<TModelNode*> and the like).
inline std::string CharToString(uint8_t b) { return std::string(1, static_cast<char>(b)); }
inline std::string BufferToString(const void* buffer, size_t n) { return std::string(static_cast<const char*>(buffer), n); }

// ---- splitting and files ----

struct TSplit {
  int32_t Start;  // 0-based offset of the run's first byte
  int32_t Stop;   // 0-based offset just past its last byte
  std::string Text;
};
using TSplitArr = std::vector<TSplit>;
using TByteSet = std::bitset<256>;

TByteSet MakeByteSet(std::string_view bytes);
// Parts := the maximal runs of bytes not in separators, in text order.
void SplitString(std::string_view text, const TByteSet& separators, TSplitArr& parts);

// File names are program paths (cp1251, backslashes). Failures are results, never exceptions.
bool ReadFileToString(std::string_view fileName, std::string& text);
bool WriteStringToFile(std::string_view fileName, std::string_view text);
// Lines of key TAB values: key -> the remaining fields joined by one TAB; a later line wins.
// The map becomes an empty root first, so a missing file leaves an empty (non-nil) map.
bool LoadStringMapFile(std::string_view fileName, TStringMap& map);
