// The effect's addressable memory: blocks of MemoryBlockSize doubles keyed by
// the upper bits of a 32-bit address. Header-only so that the memory-block
// transforms can use it without depending on the rest of the runtime.
#pragma once

#include <cstdint>
#include <map>
#include <vector>

constexpr int MemoryBlockSize = 65536;

class CMorvaneMemory {
 public:
  // The double at memory address index; creates its block on first touch. The
  // pointer stays valid until Clear or destruction, and the caller may use the
  // doubles up to the end of the block: MemoryBlockSize - BlockOffset(index).
  double* GetPointer(int index) {
    std::vector<double>& block = Blocks[BlockKey(index)];
    if (block.size() != static_cast<std::size_t>(MemoryBlockSize)) block.resize(MemoryBlockSize, 0.0);
    return block.data() + BlockOffset(index);
  }

  void Clear() { Blocks.clear(); }

  // Floor division by 65536, so negative addresses live in negative blocks.
  static int BlockKey(int index) { return static_cast<int>(static_cast<int32_t>(index) >> 16); }
  static int BlockOffset(int index) { return static_cast<int>(static_cast<uint32_t>(index) & 0xFFFFu); }

  std::map<int32_t, std::vector<double>> Blocks;
};
