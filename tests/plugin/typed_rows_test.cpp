// Each registration row's C++ signature against the Xojo types of its
// declaration, and the typed rows (calls/) against what the host received, so
// that a function compiled with other types than it is declared with, or a
// registration no sweep reaches, fails here.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "calls/calls.h"
#include "host/declaration.h"
#include "plugin/tables.h"
#include "support/host_test.h"

namespace {

std::string Text(const Signature& s) {
  std::string out = BoundaryTypeName(s.result);
  out += "(";
  for (uint32_t i = 0; i < s.count; ++i) {
    if (i) out += ", ";
    out += BoundaryTypeName(s.params[i]);
  }
  return out + ")";
}

std::string Text(BoundaryType result, const std::vector<BoundaryType>& params) {
  return Text(Signature{result, static_cast<uint32_t>(params.size()), params.data()});
}

// What a declaration asks of its function: the receiver (if any), then the
// parameters; a setter also takes the value and returns nothing.
void ExpectRowMatches(const char* declaration, const RowTypes& types, bool receiver_first,
                      BoundaryType receiver) {
  SCOPED_TRACE(declaration);
  std::string error;
  auto d = host::ParseDeclaration(declaration, &error);
  ASSERT_TRUE(d) << error;
  std::vector<BoundaryType> params;
  if (receiver_first) params.push_back(receiver);
  for (const host::DeclParam& p : d->params) params.push_back(host::ParamBoundaryType(p));
  const BoundaryType result = host::ResultBoundaryType(*d);
  EXPECT_EQ(Text(types.function), Text(result, params));
  if (types.setter.params != nullptr) {
    params.push_back(result);
    EXPECT_EQ(Text(types.setter), Text(BoundaryType::Void, params)) << "(the setter)";
  }
}

TEST(TypedRows, EveryMethodRowHasTheTypesOfItsDeclaration) {
  for (size_t i = 0; i < kMemoryblockMethodCount; ++i) {
    ExpectRowMatches(memoryblockMethods[i].declaration, kMemoryblockMethodTypes[i], true,
                     BoundaryType::MemoryBlock);
    EXPECT_EQ(memoryblockMethods[i].setterFunction != nullptr,
              kMemoryblockMethodTypes[i].setter.params != nullptr);
  }
  for (size_t i = 0; i < kGlobalsMethodCount; ++i) {
    ExpectRowMatches(globalsMethods[i].declaration, kGlobalsMethodTypes[i], false,
                     BoundaryType::Void);
  }
  for (size_t i = 0; i < kMemMethodCount; ++i) {
    ExpectRowMatches(MemMethods[i].declaration, kMemMethodTypes[i], true, BoundaryType::Object);
  }
}

TEST(TypedRows, PropertyRowsHaveTheTypesOfTheirProperties) {
  for (size_t i = 0; i < kMemPropertyCount; ++i) {
    SCOPED_TRACE(MemProperties[i].name);
    const auto type = host::BoundaryTypeFor(MemProperties[i].type);
    ASSERT_TRUE(type);
    EXPECT_EQ(Text(kMemPropertyTypes[i].function),
              Text(*type, {BoundaryType::Object, BoundaryType::Int64}));
    EXPECT_EQ(MemProperties[i].setter, nullptr);
  }
  ASSERT_EQ(host::BoundaryTypeFor(DebuggingSharedProperties[0].type), BoundaryType::Boolean);
  EXPECT_EQ(Text(kDebuggingPropertyTypes[0].function), Text(BoundaryType::Boolean, {}));
  // A shared Boolean's setter takes the value as one signed byte.
  EXPECT_EQ(Text(kDebuggingPropertyTypes[0].setter),
            Text(BoundaryType::Void, {BoundaryType::Int8}));
}

// Every function and setter the host received, in either form, is the
// function of exactly one typed entry, and every entry finds its function.
class TypedEntries : public HostVersionTest {};

TEST_P(TypedEntries, ReachEveryRegisteredFunctionOnce) {
  std::multiset<REALproc> registered;
  for (const host::Registration& r : h().registrations()) {
    if (r.kind != "method" && r.kind != "global" && r.kind != "property") continue;
    if (r.function != nullptr) registered.insert(r.function);
    if (r.setter != nullptr) registered.insert(r.setter);
  }
  std::multiset<REALproc> reached;
  const bool module_form = h().form() == "module";
  for (const calls::Entry& e : calls::All()) {
    SCOPED_TRACE(e.declaration);
    // Debugging comes only with the modules, once in each.
    if (std::string_view(e.declaration) == "Debugging" && !module_form) continue;
    REALproc fn = calls::Function(h(), e);
    ASSERT_NE(fn, nullptr);
    reached.insert(fn);
    if (std::string_view(e.declaration) == "Debugging") reached.insert(fn);
  }
  EXPECT_EQ(reached, registered);
}

INSTANTIATE_TEST_SUITE_P(Forms, TypedEntries, ::testing::Values(2012.0, 2019.1, 3000.0),
                         HostVersionName);

}  // namespace
