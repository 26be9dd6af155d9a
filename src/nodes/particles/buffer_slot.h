// A geometry-buffer handle a node owns: copying a node (the editor's clone
// assigns the source to a freshly made node) keeps the copy's own buffer
// instead of taking the source's, so two nodes never fill one buffer.
#pragma once

struct BufferSlot {
  int handle = -1;
  int capacity = 0;  // what the buffer holds, where its owner tracks that

  BufferSlot() = default;
  BufferSlot(const BufferSlot&) {}
  BufferSlot& operator=(const BufferSlot&) { return *this; }
};
