// The reference's HTML page, and the check of what a browser made of it.
#pragma once

#include <string>
#include <vector>

#include "tools/reference/reference.h"

namespace reference {

// The whole page: styles, the search box (also filled from ?q= on load) and
// every page's intro and entries.
std::string BuildPage(const std::vector<Page>& pages, const std::string& version);

// Checks the DOM a browser serialised after loading the page with `query` in
// its ?q= parameter: every entry is there, exactly those matching the query
// are shown (all of them for an empty query), and the count says so. The
// problems found, none when it passes.
std::vector<std::string> CheckDom(const std::vector<Page>& pages, const std::string& dom,
                                  const std::string& query);

}  // namespace reference
