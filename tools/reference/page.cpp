// The reference as one HTML page: every family page in order, each entry a
// <section class="entry"> that the search box shows or hides. Styles and
// script are inside the page; it loads nothing.
#include "tools/reference/page.h"

#include <map>

namespace reference {

namespace {

constexpr const char* kStyle = R"css(
:root { --ink: #1d2329; --muted: #5b6670; --rule: #d8dee4; --code: #f4f6f8; --accent: #0b5cad; }
* { box-sizing: border-box; }
body { margin: 0; font: 16px/1.5 system-ui, -apple-system, "Segoe UI", sans-serif; color: var(--ink); }
header { position: sticky; top: 0; background: #fff; border-bottom: 1px solid var(--rule);
         padding: .6rem 1.2rem; display: flex; gap: 1rem; align-items: center; flex-wrap: wrap; z-index: 1; }
header h1 { font-size: 1.15rem; margin: 0; }
#q { flex: 1; min-width: 14rem; font: inherit; padding: .35rem .6rem; border: 1px solid var(--rule); border-radius: 4px; }
#count { color: var(--muted); font-size: .9rem; }
.layout { display: flex; }
nav { width: 16rem; flex: none; padding: 1rem 1.2rem; border-right: 1px solid var(--rule);
      position: sticky; top: 3.2rem; align-self: flex-start; max-height: calc(100vh - 3.2rem); overflow: auto; }
nav a { display: block; color: var(--accent); text-decoration: none; padding: .15rem 0; }
main { flex: 1; min-width: 0; padding: 0 1.6rem 4rem; max-width: 62rem; }
section.page > h1 { font-size: 1.6rem; margin: 2rem 0 .6rem; border-bottom: 2px solid var(--rule); }
section.entry { border-top: 1px solid var(--rule); padding-top: .4rem; margin-top: 1.4rem; }
section.entry > h2 { font: 600 1rem/1.4 ui-monospace, SFMono-Regular, Menlo, Consolas, monospace;
                     overflow-wrap: anywhere; margin: .6rem 0; }
code, pre { font-family: ui-monospace, SFMono-Regular, Menlo, Consolas, monospace; font-size: .9em; }
code { background: var(--code); padding: 0 .2em; border-radius: 3px; }
pre { background: var(--code); padding: .6rem .8rem; overflow: auto; border-radius: 4px; }
pre code { background: none; padding: 0; }
pre.text { border-left: 3px solid var(--rule); }
table { border-collapse: collapse; margin: .6rem 0; }
th, td { border: 1px solid var(--rule); padding: .25rem .6rem; text-align: left; vertical-align: top; }
a { color: var(--accent); }
[hidden] { display: none !important; }
@media (max-width: 48rem) { nav { display: none; } }
)css";

constexpr const char* kScript = R"js(
(function () {
  var input = document.getElementById('q');
  var count = document.getElementById('count');
  var entries = Array.prototype.slice.call(document.querySelectorAll('section.entry'));
  var pages = Array.prototype.slice.call(document.querySelectorAll('section.page'));
  function apply() {
    var q = input.value.trim().toLowerCase();
    var shown = 0;
    entries.forEach(function (e) {
      var match = q === '' || e.getAttribute('data-search').indexOf(q) !== -1;
      e.hidden = !match;
      if (match) shown++;
    });
    pages.forEach(function (p) {
      var intro = p.querySelector('.intro');
      if (intro) intro.hidden = q !== '';
      p.hidden = q !== '' && !p.querySelector('section.entry:not([hidden])');
    });
    count.textContent = shown + ' of ' + entries.length + ' entries';
  }
  var params = new URLSearchParams(window.location.search);
  if (params.has('q')) input.value = params.get('q');
  input.addEventListener('input', function () {
    apply();
    var url = new URL(window.location.href);
    if (input.value) url.searchParams.set('q', input.value); else url.searchParams.delete('q');
    try { window.history.replaceState(null, '', url); } catch (err) { /* file: URLs in some browsers */ }
  });
  apply();
})();
)js";

}  // namespace

std::string BuildPage(const std::vector<Page>& pages, const std::string& version) {
  // Links between the Markdown pages become links inside this page.
  std::map<std::string, std::string> page_anchor;
  for (const Page& p : pages) page_anchor[p.file] = "page-" + p.anchor;
  auto link = [&](const std::string& target) -> std::string {
    if (target.rfind("http://", 0) == 0 || target.rfind("https://", 0) == 0) return target;
    if (!target.empty() && target[0] == '#') return target;
    const size_t hash = target.find('#');
    const std::string file = target.substr(0, hash);
    const auto it = page_anchor.find(file.substr(file.find_last_of('/') + 1));
    if (it == page_anchor.end() || file.find("..") != std::string::npos) return "";
    return hash == std::string::npos ? "#" + it->second : target.substr(hash);
  };
  size_t total = 0;
  for (const Page& p : pages) total += p.entries.size();
  std::string nav, body;
  for (const Page& p : pages) {
    nav += "<a href=\"#page-" + EscapeHtml(p.anchor) + "\">" + EscapeHtml(p.title) + "</a>\n";
    body += "<section class=\"page\" id=\"page-" + EscapeHtml(p.anchor) + "\">\n<h1>" +
            EscapeHtml(p.title) + "</h1>\n<div class=\"intro\">\n" +
            MarkdownToHtml(p.intro, link, 1) + "</div>\n";
    for (const Entry& e : p.entries) {
      body += "<section class=\"entry\" id=\"" + EscapeHtml(e.anchor) + "\" data-entry=\"" +
              EscapeHtml(e.heading) + "\" data-search=\"" + EscapeHtml(SearchText(p, e)) +
              "\">\n<h2>" + EscapeHtml(e.heading) + "</h2>\n" + MarkdownToHtml(e.body, link, 2) +
              "</section>\n";
    }
    body += "</section>\n";
  }
  return "<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n"
         "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">\n"
         "<title>MemoryBlockJQX " +
         EscapeHtml(version) + " reference</title>\n<style>" + kStyle +
         "</style>\n</head>\n<body>\n<header>\n<h1>MemoryBlockJQX " + EscapeHtml(version) +
         " reference</h1>\n<input id=\"q\" type=\"search\" placeholder=\"Filter by name or "
         "declaration, e.g. FindBytes\" aria-label=\"Filter the entries\" autofocus>\n"
         "<span id=\"count\">" +
         std::to_string(total) + " entries</span>\n</header>\n<div class=\"layout\">\n<nav>\n" +
         nav + "</nav>\n<main>\n" + body + "</main>\n</div>\n<script>" + kScript +
         "</script>\n</body>\n</html>\n";
}

}  // namespace reference
