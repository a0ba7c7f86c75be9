// String maps and text utilities shared by both programs: a byte-keyed map built as a 256-way trie,
// a splitter into runs of non-separator bytes, whole-file read and write, and the loader of
// key-TAB-values text files.
#pragma once
#include <array>
#include <bitset>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

// A trie over the key's bytes whose nodes live in pools (vectors), so that building and freeing the
// short-lived name maps of a compilation costs no allocation per node once the pools have grown.
// Node 0 is the root; an empty pool is the empty ("nil") map. Iteration order is byte order.
//
// Keys come from files (settings, model names), so a node must not cost a 256-entry child table
// for every byte of a long key: a node with one child keeps it in the node itself, and only a node
// with two or more children gets a table (one index per key byte either way). A chain of single
// children, the whole of a long key, thus costs 16 bytes a byte. Values live in their own pool:
// only the nodes a key was put at have one.
template <typename V>
class TTrie {
 public:
  static constexpr int32_t None = -1;

  bool IsNil() const { return Nodes.empty(); }
  void MakeRoot() { if (Nodes.empty()) NewTrieNode(None); }
  // Keeps the pools' capacity for the next use, unless a long key made them larger than any
  // ordinary map needs.
  void Free() {
    Nodes.clear();
    Tables.clear();
    Values.clear();
    if (Nodes.capacity() > KeptNodes) std::vector<TNode>().swap(Nodes);
    if (Tables.capacity() > KeptTables) std::vector<TTable>().swap(Tables);
    if (Values.capacity() > KeptNodes) std::vector<V>().swap(Values);
  }

  void Put(std::string_view key, V value) {
    MakeRoot();
    int32_t n = 0;
    for (unsigned char b : key) {
      int32_t c = ChildOf(n, b);
      if (c == None) c = AddChild(n, b);
      n = c;
    }
    if (Nodes[n].Value == None) {
      Nodes[n].Value = static_cast<int32_t>(Values.size());
      Values.push_back(std::move(value));
    } else {
      Values[Nodes[n].Value] = std::move(value);
    }
  }

  // The value of the node the key reaches, or the empty value (a node no key was put at has none).
  V Get(std::string_view key) const {
    const V* v = Find(key);
    return v ? *v : V{};
  }
  bool Has(std::string_view key) const { return Find(key) != nullptr; }
  // The stored value of a key, or nullptr when the key is not set.
  V* Find(std::string_view key) {
    const int32_t n = Walk(key);
    return n != None && Nodes[n].Value != None ? &Values[Nodes[n].Value] : nullptr;
  }
  const V* Find(std::string_view key) const { return const_cast<TTrie*>(this)->Find(key); }

  // One iteration step: start with node = Root() and key empty; each call moves to the next set
  // node in pre-order and ascending byte order; node becomes None when there is none.
  void NextKey(int32_t& node, std::string& key) const {
    int s = 0;
    while (node != None) {
      int i = s;
      const int32_t child = FirstChildFrom(node, i);
      if (child != None) {
        node = child;
        key.push_back(static_cast<char>(i));
        if (Nodes[node].Value != None) return;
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
  const V& ValueAt(int32_t node) const { return Values[Nodes[node].Value]; }

  // The bytes the pools hold (for tests that bound what a long or hostile key costs).
  size_t PoolBytes() const {
    return Nodes.capacity() * sizeof(TNode) + Tables.capacity() * sizeof(TTable) + Values.capacity() * sizeof(V);
  }

 private:
  using TTable = std::array<int32_t, 256>;
  static constexpr size_t KeptNodes = 1 << 16, KeptTables = 1 << 10;
  struct TNode {
    int32_t Parent = None;
    int32_t Child = None;  // the only child, or with Branching the node's table in Tables
    int32_t Value = None;  // in Values; None: no key ends here
    uint8_t OnlyByte = 0;  // the key byte of the only child
    bool Branching = false;
  };

  int32_t NewTrieNode(int32_t parent) {
    Nodes.emplace_back();
    Nodes.back().Parent = parent;
    return static_cast<int32_t>(Nodes.size() - 1);
  }
  int32_t ChildOf(int32_t n, unsigned char b) const {
    const TNode& node = Nodes[n];
    if (node.Branching) return Tables[node.Child][b];
    return node.Child != None && node.OnlyByte == b ? node.Child : None;
  }
  int32_t AddChild(int32_t n, unsigned char b) {
    const int32_t c = NewTrieNode(n);
    TNode& node = Nodes[n];
    if (node.Branching) {
      Tables[node.Child][b] = c;
    } else if (node.Child == None) {
      node.Child = c;
      node.OnlyByte = b;
    } else {
      TTable& table = Tables.emplace_back();
      table.fill(None);
      table[node.OnlyByte] = node.Child;
      table[b] = c;
      node.Child = static_cast<int32_t>(Tables.size() - 1);
      node.Branching = true;
    }
    return c;
  }
  // The first child at a byte of at least i; i becomes its byte.
  int32_t FirstChildFrom(int32_t n, int& i) const {
    const TNode& node = Nodes[n];
    if (node.Branching) {
      const TTable& table = Tables[node.Child];
      for (; i < 256; ++i)
        if (table[i] != None) return table[i];
      return None;
    }
    if (node.Child == None || node.OnlyByte < i) return None;
    i = node.OnlyByte;
    return node.Child;
  }
  int32_t Walk(std::string_view key) const {
    if (Nodes.empty()) return None;
    int32_t n = 0;
    for (unsigned char b : key) {
      n = ChildOf(n, b);
      if (n == None) return None;
    }
    return n;
  }

  std::vector<TNode> Nodes;
  std::vector<TTable> Tables;
  std::vector<V> Values;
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
// The map becomes an empty root first, so a missing file leaves an empty (non-nil) map. With a
// filter, only the lines whose key it wants are stored: a reader that ignores unknown keys then
// keeps nothing of a damaged file but the text itself.
using TKeyFilter = std::function<bool(std::string_view key)>;
bool LoadStringMapFile(std::string_view fileName, TStringMap& map, const TKeyFilter& wanted = nullptr);
