// A fixed ring queue of rail indices for the breadth-first searches over the network. It holds every
// rail of a full map at once, so a search that queues each rail once never loses one.
#pragma once
#include <cstdint>
#include <vector>

#include "world/map.h"

class TTurn {
 public:
  static constexpr int32_t Capacity = MaxRails;

  TTurn() : Items(Capacity + 1) {}
  void Init() { Head = Tail = 0; }
  // False (and nothing queued) when the queue is full.
  [[nodiscard]] bool Put(int32_t item) {
    const int32_t next = (Tail + 1) % Slots;
    if (next == Head) return false;
    Items[Tail] = item;
    Tail = next;
    return true;
  }
  // Leaves `item` unchanged when the queue is empty.
  bool Get(int32_t& item) {
    if (Empty()) return false;
    item = Items[Head];
    Head = (Head + 1) % Slots;
    return true;
  }
  bool Empty() const { return Head == Tail; }
  void Done() {}

  int32_t Head = 0;
  int32_t Tail = 0;

 private:
  static constexpr int32_t Slots = Capacity + 1;  // one slot stays free to tell full from empty
  std::vector<int32_t> Items;
};
