// The reference's HTML page, and the check of what a browser made of it.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "tools/reference/reference.h"

namespace reference {

// What the plugin registers, as `jqxhost list` prints it at a series of host
// versions (in rising order), and the platform folders of the package.
struct Registrations {
  std::vector<std::pair<std::string, std::vector<std::string>>> listings;
  std::vector<std::string> platforms;
};

// Where an entry is registered in one listing: "the class extension of
// MemoryBlock", "the module MemoryGlobalsJQX", ...; empty when it is not.
std::vector<std::string> RegisteredIn(const Entry& e, const std::vector<std::string>& listing);
// The entry's Compatibility line: the host versions that register it and in
// which form, and the platforms of the package.
std::string CompatibilityOf(const Entry& e, const Registrations& r);

// The whole page: styles, the search box (also filled from ?q= on load) and
// every page's intro and entries (built only where md4c is found).
std::string BuildPage(const std::vector<Page>& pages, const std::string& version,
                      const Registrations& registrations);

// Checks the DOM a browser serialised after loading the page with `query` in
// its ?q= parameter: every entry is there, exactly those matching the query
// are shown (all of them for an empty query), and the count says so, or that
// none match; the introduction of a family with matching entries stays
// reachable; each entry has its parameters table with the declared types,
// See also links that lead to entries of the page, the example's output
// under its label, and a Compatibility line.
// The problems found, none when it passes.
std::vector<std::string> CheckDom(const std::vector<Page>& pages, const std::string& dom,
                                  const std::string& query);

}  // namespace reference
