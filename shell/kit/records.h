// A game's world records as one list: a game names them once in its world
// header, as an X-macro list (GAME_RECORDS(X), X(name) for each record),
// and whatever copies, compares or lists the world goes over that list:
//
//   struct World {
//     GAME_RECORDS(RECORD_FIELD)      // one field per record, of its value
//   };                                // (an atomic's value, not the atomic)
//   #define TAKE(name) record_read(world.name, ::name);
//   GAME_RECORDS(TAKE)                // the records into the copy
//   static const RecordRow rows[] = {GAME_RECORDS(RECORD_ROW)};
//                                     // name, address and size of each
//
// The records are fixed-size globals (a value, a record, an array of them)
// or the lock-free atomics the audio thread reads; these helpers copy their
// bytes, and an atomic's value with a relaxed load or store.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstring>

// What a record holds: its own type, or an atomic's value type.
template <class T>
struct RecordValue {
  using type = T;
};
template <class T>
struct RecordValue<std::atomic<T>> {
  using type = T;
};

// One field of a copy of the world, named and typed as the record.
#define RECORD_FIELD(name) RecordValue<decltype(::name)>::type name;

// A record's name, address and size, for a table of them.
struct RecordRow {
  const char* name;
  const void* address;
  size_t size;
};
#define RECORD_ROW(name) {#name, (const void*)&::name, sizeof ::name},

// The record's value into `out` (of the record's own type or array type).
template <class T>
inline void record_read(T& out, const T& record) {
  std::memcpy((void*)&out, (const void*)&record, sizeof(T));
}
template <class T>
inline void record_read(T& out, const std::atomic<T>& record) {
  out = record.load(std::memory_order_relaxed);
}

// `value` into the record.
template <class T>
inline void record_write(T& record, const T& value) {
  std::memcpy((void*)&record, (const void*)&value, sizeof(T));
}
template <class T>
inline void record_write(std::atomic<T>& record, const T& value) {
  record.store(value, std::memory_order_relaxed);
}
