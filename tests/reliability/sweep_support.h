// Calls any registered function through its typed row (calls/), with argument
// values drawn around a block's boundaries, as the host's checked calls do.
// Used by the boundary, fault and thread sweeps.
#pragma once

#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "calls/calls.h"
#include "host/declaration.h"
#include "host/host.h"

namespace sweep {

using Type = BoundaryType;

// A registered function of the MemoryBlock extension or of MemoryBlockJQX.
struct Method {
  std::string text;  // the declaration of the class-extension form
  std::string name;
  const calls::Entry* entry = nullptr;
  REALproc fn = nullptr;              // as this host registered it, in its form
  Type receiver = Type::MemoryBlock;  // Object for class methods, Void for globals
  std::vector<Type> params;           // after the receiver, in order
  std::vector<std::string> names;
  Type ret = Type::Void;
};

// Every extension method (the setter of an assigning form too) and every
// method of MemoryBlockJQX, as this host registered them in its form.
std::vector<Method> ExtensionMethods(host::Instance& h);
std::vector<Method> ClassMethods(host::Instance& h, const char* class_name);
// The global functions (no receiver).
std::vector<Method> GlobalMethods(host::Instance& h);

union Value {
  int64_t i;
  uint64_t u;
  double d;
  void* p;
  bool b;
};

// Calls m with the receiver and args between the host's checks; the result
// as raw bits (a handle result is adopted by the host as the test's).
uint64_t Invoke(host::Instance& h, const Method& m, void* receiver, const std::vector<Value>& args);
// The same without the host's checks (thread sweep: every thread its own).
uint64_t InvokeRaw(const Method& m, void* receiver, const std::vector<Value>& args);

// Argument values around a receiver of n bytes.
struct Pool {
  int64_t n = 0;
  std::vector<int64_t> integers;  // extremes, 0, 1, n-1, n, n+1, 8n, ...
  std::vector<double> doubles;
  std::vector<REALmemoryBlock> blocks;  // nil, guarded blocks of a few sizes, the receiver
  std::vector<REALstring> strings;
  std::vector<REALarray> arrays;
  std::vector<void*> pointers;   // nil and raw memory of n bytes
  std::vector<int64_t> handles;  // addresses of pointers to raw memory of n bytes
};
Pool MakePool(host::Instance& h, REALmemoryBlock receiver, int64_t n);

// The argument lists tried for one method: a baseline of small valid values,
// each parameter in turn through its pool, pairs of integers whose sum wraps,
// and random combinations.
// Value k (any number: taken modulo the pool's size) of the pool for
// parameter i of m: by its type, and from the handles for a parameter whose
// name says Handle.
Value Pick(const Method& m, size_t i, const Pool& p, size_t k);

std::vector<std::vector<Value>> ArgumentLists(const Method& m, const Pool& pool,
                                              std::mt19937_64& rng, int random_lists);

std::string Describe(const Method& m, int64_t n, const std::vector<Value>& args);

// What a crash report names: the call under way.
void SetCurrentCall(const std::string& description);
void InstallCrashReporter();

bool IsStandardException(const std::string& cls);

}  // namespace sweep
