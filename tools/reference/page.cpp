// The reference as one HTML page: every family page in order, each entry a
// <section class="entry"> laid out as the entries of Xojo's own reference
// (usage, declaration, parameters, result, exceptions, example and output,
// notes, see also, compatibility), which the search box shows or hides.
// Styles and script are inside the page; it loads nothing.
#include "tools/reference/page.h"

#include <algorithm>
#include <cctype>
#include <map>
#include <set>

#include "tools/reference/markdown.h"

namespace reference {

namespace {

// The class names here are the ones BuildPage writes, so a class renamed on one side loses its
// style. The [hidden] rule carries !important so that the hidden attribute set by the script wins
// over any display rule above it. Inside the raw string quotes and parentheses need no escape; the
// text ends at the first )css followed by a quote.
constexpr const char* kStyle = R"css(
:root { --ink: #1d2329; --muted: #5b6670; --rule: #d8dee4; --code: #f4f6f8; --accent: #0b5cad; }
* { box-sizing: border-box; }
body { margin: 0; font: 16px/1.5 system-ui, -apple-system, "Segoe UI", sans-serif; color: var(--ink); }
header { position: sticky; top: 0; background: #fff; border-bottom: 1px solid var(--rule);
         padding: .6rem 1.2rem; display: flex; gap: 1rem; align-items: center; flex-wrap: wrap; z-index: 1; }
header h1 { font-size: 1.15rem; margin: 0; }
#q { flex: 1; min-width: 14rem; font: inherit; padding: .35rem .6rem; border: 1px solid var(--rule); border-radius: 4px; }
#count { color: var(--muted); font-size: .9rem; }
#none { font-size: 1.1rem; color: var(--muted); margin: 2rem 0; }
.layout { display: flex; }
nav { width: 16rem; flex: none; padding: 1rem 1.2rem; border-right: 1px solid var(--rule);
      position: sticky; top: 3.2rem; align-self: flex-start; max-height: calc(100vh - 3.2rem); overflow: auto; }
nav a { display: block; color: var(--accent); text-decoration: none; padding: .15rem 0; }
main { flex: 1; min-width: 0; padding: 0 1.6rem 4rem; max-width: 62rem; }
section.page > h1 { font-size: 1.6rem; margin: 2rem 0 .6rem; border-bottom: 2px solid var(--rule); }
details.intro > summary { cursor: pointer; color: var(--muted); margin: .4rem 0; }
section.entry { border-top: 1px solid var(--rule); padding-top: .4rem; margin-top: 1.4rem; }
section.entry > h2 { font-size: 1.25rem; margin: .6rem 0 .4rem; }
section.entry > h2 .kind { font-size: .85rem; font-weight: normal; color: var(--muted); margin-left: .6rem; }
section.entry h3 { font-size: 1rem; margin: 1rem 0 .3rem; }
pre.usage { background: none; border: 1px solid var(--rule); font-weight: 600; }
p.declaration code { background: none; overflow-wrap: anywhere; }
p.declaration { color: var(--muted); }
code, pre { font-family: ui-monospace, SFMono-Regular, Menlo, Consolas, monospace; font-size: .9em; }
code { background: var(--code); padding: 0 .2em; border-radius: 3px; }
pre { background: var(--code); padding: .6rem .8rem; overflow: auto; border-radius: 4px; }
pre code { background: none; padding: 0; }
figure.output { margin: .4rem 0 0; }
figure.output figcaption { font-size: .85rem; color: var(--muted); }
figure.output pre { border-left: 3px solid var(--rule); white-space: pre-wrap; overflow-wrap: anywhere; }
p.compat { font-size: .9rem; color: var(--muted); }
table { border-collapse: collapse; margin: .6rem 0; }
th, td { border: 1px solid var(--rule); padding: .25rem .6rem; text-align: left; vertical-align: top; }
td.type { white-space: nowrap; }
a { color: var(--accent); }
[hidden] { display: none !important; }
@media (max-width: 48rem) { nav { display: none; } }
)css";

// An entry matches when every term is a substring of its data-search attribute. Terms are put in
// lower case, so that attribute must be lower case too. Endings are tried in the listed order, and
// at least four letters must remain: "reversing" and "reverse" both give "revers", "bytes" gives
// "byte", while "string" stays whole. An empty query has no terms and so shows everything. At
// load, apply runs before openTarget, because a query folds the introductions and the one named by
// the URL's hash must end up open.
constexpr const char* kScript = R"js(
(function () {
  var input = document.getElementById('q');
  var count = document.getElementById('count');
  var none = document.getElementById('none');
  var entries = Array.prototype.slice.call(document.querySelectorAll('section.entry'));
  var pages = Array.prototype.slice.call(document.querySelectorAll('section.page'));
  // As the generator's QueryTerms: the words of the query; a word typed in
  // lower case loses one ending, so that "reverse" finds "reversing".
  function terms(query) {
    return query.split(/\s+/).filter(function (w) { return w !== ''; }).map(function (w) {
      if (/^[a-z]+$/.test(w) && w.length > 4) {
        var suffixes = ['ing', 'ed', 'es', 's', 'e'];
        for (var i = 0; i < suffixes.length; i++) {
          var s = suffixes[i];
          if (w.length >= s.length + 4 && w.slice(-s.length) === s) return w.slice(0, -s.length);
        }
      }
      return w.toLowerCase();
    });
  }
  function apply() {
    var q = input.value.trim().toLowerCase();
    var words = terms(input.value);
    var shown = 0;
    entries.forEach(function (e) {
      var text = e.getAttribute('data-search');
      var match = words.every(function (t) { return text.indexOf(t) !== -1; });
      e.hidden = !match;
      if (match) shown++;
    });
    // A family with matching entries keeps its introduction, folded, since
    // its entries refer to it.
    pages.forEach(function (p) {
      var intro = p.querySelector('details.intro');
      if (intro) intro.open = q === '';
      p.hidden = q !== '' && !p.querySelector('section.entry:not([hidden])');
    });
    count.textContent = shown + ' of ' + entries.length + ' entries';
    none.hidden = shown !== 0;
    none.textContent = 'No entries match \u201c' + input.value.trim() + '\u201d.';
  }
  function openTarget() {
    var t = window.location.hash ? document.getElementById(window.location.hash.slice(1)) : null;
    if (t && t.tagName === 'DETAILS') t.open = true;
  }
  var params = new URLSearchParams(window.location.search);
  if (params.has('q')) input.value = params.get('q');
  input.addEventListener('input', function () {
    apply();
    var url = new URL(window.location.href);
    if (input.value) url.searchParams.set('q', input.value); else url.searchParams.delete('q');
    try { window.history.replaceState(null, '', url); } catch (err) { /* file: URLs in some browsers */ }
  });
  window.addEventListener('hashchange', openTarget);
  apply();
  openTarget();
})();
)js";

// The size test comes first because s.size() - t.size() is unsigned and would wrap for a suffix
// longer than the string.
bool EndsWith(const std::string& s, const std::string& t) {
  return s.size() >= t.size() && s.compare(s.size() - t.size(), t.size(), t) == 0;
}

// Every line gets its newline, the last one too; an empty list gives an empty string, which
// renders to nothing.
std::string Join(const std::vector<std::string>& lines) {
  std::string s;
  for (const std::string& l : lines) s += l + "\n";
  return s;
}

// The entry's kind, as Xojo's pages name it under the title.
std::string KindOf(const Entry& e) {
  // The order of the tests decides the wording: no owner first, then property, then constructor.
  // The assigning form is therefore mentioned just for methods that have an owner.
  if (e.owner.empty()) return e.property ? "shared property" : "global method";
  if (e.property) return e.owner + (e.read_only ? " property (read-only)" : " property");
  if (e.name == "Constructor") return e.owner + " constructor";
  return e.owner + (e.owner == "MemoryBlock" ? " extension method" : " method") +
         (e.setter ? " (assigning form)" : "");
}

// How Xojo code calls the entry.
std::string UsageOf(const Entry& e) {
  // Calls are shown on a stand-alone variable name: "mb." for MemoryBlock, "buffer." for any other
  // owner, and nothing for a global.
  const std::string receiver = e.owner == "MemoryBlock" ? "mb." : e.owner.empty() ? "" : "buffer.";
  const std::string type = XojoType(ResultTypeOf(e.declaration));
  // A property that can be written gives two lines, the read and the assignment; the <pre> around
  // the usage keeps the line break.
  if (e.property) {
    std::string usage = "result = " + receiver + e.name;
    if (!e.read_only) usage += "\n" + receiver + e.name + " = value";
    return usage;
  }
  std::string args;
  bool optional = false;
  // Optional parameters open a bracket that stays open until the loop is done, with the comma
  // inside it. For a required a and optional b and c, args grows as "a", "a [, b", "a [, b [, c".
  // When the first parameter is optional it starts as "[b" without a comma.
  for (const Param& p : ParamsOf(e.declaration)) {
    // The assigned value is no argument in a call; for a setter it appears as " = value" after the
    // closing parenthesis.
    if (p.assigns) continue;
    const std::string sep = args.empty() && !optional ? "" : ", ";
    if (!p.default_value.empty()) {
      args += (args.empty() ? "[" : " [") + sep + p.name;
      optional = true;
    } else {
      args += sep + p.name;
    }
  }
  // One closing bracket is added for each opening one, all at the end, so the example above
  // becomes "a [, b [, c]]".
  if (optional)
    args += std::string(static_cast<size_t>(std::count(args.begin(), args.end(), '[')), ']');
  // A constructor creates the object, so it takes neither a receiver nor "result =". Without
  // arguments the parentheses are left out, as they are for methods below.
  if (e.name == "Constructor")
    return "Var buffer As New " + e.owner + (args.empty() ? "" : "(" + args + ")");
  const std::string call = receiver + e.name + (args.empty() ? "" : "(" + args + ")");
  // Tested before the result type, so an assigning form never reads "result = ...".
  if (e.setter) return call + " = value";
  return type.empty() ? call : "result = " + call;
}

// The entry's words for its family's introduction ("the family's
// introduction", "as described for the family") made links to it.
std::string LinkFamily(std::string html, const std::string& intro) {
  for (const char* words : {"the family's introduction", "described for the family"}) {
    const std::string w = words;
    const std::string to = "<a href=\"#" + intro + "\">" + w + "</a>";
    // The link contains the words it replaces, so the search goes on after the whole inserted
    // link; starting again at at + 1 would find the same words inside it and never end.
    for (size_t at = html.find(w); at != std::string::npos; at = html.find(w, at + to.size())) {
      html.replace(at, w.size(), to);
    }
  }
  return html;
}

}  // namespace

// Works in two passes: the first indexes all pages and entries, so that a link can point forward
// to a page not yet written; the second builds the navigation and the body side by side, and the
// return statement sets both in the HTML frame. The indexes hold pointers into `pages`, which must
// stay unchanged during the call.
std::string BuildPage(const std::vector<Page>& pages, const std::string& version,
                      const Registrations& registrations) {
  // Links between the Markdown pages become links inside this page.
  std::map<std::string, std::string> page_anchor;
  // The link lookup below uses the part of a target after its last slash, so p.file has to be a
  // bare file name to be found. The value must equal the id given to the page's section further
  // down.
  for (const Page& p : pages) page_anchor[p.file] = "page-" + p.anchor;
  // Web addresses and fragments pass unchanged. For a listed file, "guide/x.md#part" becomes
  // "#part" and "guide/x.md" becomes "#page-" with that page's anchor. Any other target gives "",
  // which makes MapLinks keep the text alone.
  const LinkMap link = [&](const std::string& target) -> std::string {
    if (target.rfind("http://", 0) == 0 || target.rfind("https://", 0) == 0) return target;
    if (!target.empty() && target[0] == '#') return target;
    const size_t hash = target.find('#');
    const std::string file = target.substr(0, hash);
    // Without a slash find_last_of returns npos, and npos + 1 wraps to 0, so the whole name is
    // used.
    const auto it = page_anchor.find(file.substr(file.find_last_of('/') + 1));
    // A path with ".." is refused even when its last part is the name of a listed page.
    if (it == page_anchor.end() || file.find("..") != std::string::npos) return "";
    // All pages share one document, so the fragment alone is enough, and element ids have to be
    // unique across all pages for it to reach the right place.
    return hash == std::string::npos ? "#" + it->second : target.substr(hash);
  };
  // Members by name: the plugin's own names everywhere, a class member's
  // plain names ("Size") on its own page only.
  std::map<std::string, std::vector<const Entry*>> by_name;
  // Keyed by the entry's address, not its name, since overloads share a name.
  std::map<const Entry*, const Page*> page_of;
  for (const Page& p : pages) {
    for (const Entry& e : p.entries) {
      // Entries of one name are kept in page order, so front() is the first form in the reference.
      by_name[e.name].push_back(&e);
      page_of[&e] = &p;
    }
  }
  // Tells names that can be recognised anywhere from plain ones that might mean something else on
  // another page.
  auto plugin_name = [](const std::string& n) {
    return EndsWith(n, "JQX") || (!n.empty() && n[0] == '_') || n == "Debugging";
  };
  // The entry a code span names: "Name", "Name(a, b)" (an overload by its
  // parameter names) or "mb.Name(...)".
  auto named = [&](std::string text, const Page* here) -> const Entry* {
    // The receiver goes first, so "mb.Name(a)" is looked up as "Name(a)".
    if (text.rfind("mb.", 0) == 0 || text.rfind("buffer.", 0) == 0)
      text = text.substr(text.find('.') + 1);
    // Without a parenthesis this is npos, and the substr below takes the whole text.
    const size_t paren = text.find('(');
    const std::string name = text.substr(0, paren);
    const auto it = by_name.find(name);
    if (it == by_name.end()) return nullptr;
    const Entry* first = it->second.front();
    // Pages are compared by address, so `here` must point at the element of `pages` itself and not
    // at a copy.
    if (!plugin_name(name) && page_of[first] != here) return nullptr;
    // Arguments matter just where a name has several forms. The span "Name(a, b)" loses its spaces
    // to become "(a,b)" and is compared with the same list built from each declaration's parameter
    // names.
    if (paren != std::string::npos && it->second.size() > 1) {
      std::string want = text.substr(paren);
      want.erase(std::remove(want.begin(), want.end(), ' '), want.end());
      for (const Entry* e : it->second) {
        std::string names = "(";
        for (const Param& p : ParamsOf(e->declaration)) {
          names += (names.size() > 1 ? "," : "") + p.name;
        }
        if (names + ")" == want) return e;
      }
    }
    // Also reached when no parameter list matches, for example when a span shows values as
    // arguments; the link then goes to the first form.
    return first;
  };
  // A name with one entry stands alone; overloads get their parameter names, with "assigns"
  // marking the assigned value, so that a getter and its setter differ in a list.
  auto label = [&](const Entry* e) {
    if (by_name[e->name].size() == 1) return e->name;
    std::string names;
    for (const Param& p : ParamsOf(e->declaration)) {
      names += (names.empty() ? "" : ", ") + (p.assigns ? std::string("assigns ") : "") + p.name;
    }
    return e->name + "(" + names + ")";
  };

  // Shown in the header until the script's first apply() writes its own count.
  size_t total = 0;
  for (const Page& p : pages) total += p.entries.size();
  std::string nav, body;
  for (const Page& p : pages) {
    // Made anew for each page because `named` resolves plain names by the page they appear on. It
    // refers to p, so it must not be kept beyond this pass of the loop.
    const LinkMap member = [&](const std::string& text) -> std::string {
      const Entry* e = named(text, &p);
      return e == nullptr ? "" : "#" + e->anchor;
    };
    nav += "<a href=\"#page-" + EscapeHtml(p.anchor) + "\">" + EscapeHtml(p.title) + "</a>\n";
    body += "<section class=\"page\" id=\"page-" + EscapeHtml(p.anchor) + "\">\n<h1>" +
            EscapeHtml(p.title) + "</h1>\n";
    // An introduction of empty lines counts as none. The Notes section and the links to the
    // family's introduction depend on this flag too, since their target would not exist.
    const bool has_intro = std::any_of(p.intro.begin(), p.intro.end(),
                                       [](const std::string& l) { return !l.empty(); });
    if (has_intro) {
      // Written open, so it can be read without the script, which folds it during a search. The
      // offset of 1 turns a top heading of the introduction into an <h2>, below the page's <h1>.
      body += "<details class=\"intro\" id=\"intro-" + EscapeHtml(p.anchor) +
              "\" open>\n<summary>About " + EscapeHtml(p.title) + "</summary>\n" +
              RenderMarkdown(Join(p.intro), link, member, 1) + "</details>\n";
    }
    // Counted by index because See also may need the neighbours at k - 1 and k + 1.
    for (size_t k = 0; k < p.entries.size(); ++k) {
      const Entry& e = p.entries[k];
      const EntryParts parts = PartsOf(e);
      // The script searches data-search and nothing else of the entry. Both data values stand in
      // quoted attributes, so quotes in them have to be escaped.
      std::string h = "<section class=\"entry\" id=\"" + EscapeHtml(e.anchor) + "\" data-entry=\"" +
                      EscapeHtml(e.heading) + "\" data-search=\"" + EscapeHtml(SearchText(p, e)) +
                      "\">\n";
      h += "<h2>" + EscapeHtml(e.name) + "<span class=\"kind\">" + EscapeHtml(KindOf(e)) +
           "</span></h2>\n";
      h += "<pre class=\"usage\"><code>" + EscapeHtml(UsageOf(e)) + "</code></pre>\n";
      h += "<p class=\"declaration\">Declaration: <code>" + EscapeHtml(e.heading) + "</code></p>\n";
      // Markdown of the entry, with its words for the family's introduction
      // made links to it.
      const std::string intro_anchor = has_intro ? "intro-" + EscapeHtml(p.anchor) : "";
      // The offset of 2 puts a top heading at <h3>, level with the entry's own parts under its
      // <h2>. LinkFamily runs last, on finished HTML, and inserts the anchor as it is, which is
      // why intro_anchor is escaped beforehand.
      auto render = [&](const std::vector<std::string>& lines) {
        const std::string html = RenderMarkdown(Join(lines), link, member, 2);
        return intro_anchor.empty() ? html : LinkFamily(html, intro_anchor);
      };
      h += render(parts.description);
      // Parameters: name, the declared type, and the meaning the page gives.
      const std::vector<Param> params = ParamsOf(e.declaration);
      h += "<h3>Parameters</h3>\n";
      // The heading is written either way, so an entry without parameters says so.
      if (params.empty()) {
        h += "<p class=\"params-none\">None.</p>\n";
      } else {
        h += "<table class=\"params\">\n<tr><th>Name</th><th>Type</th><th>Meaning</th></tr>\n";
        for (const Param& prm : params) {
          std::string meaning;
          // Meanings are matched by the exact parameter name. With no match the cell stays empty;
          // with several the last one wins.
          for (const auto& [n, m] : parts.meanings) {
            if (n == prm.name) meaning = m;
          }
          std::string type = "<code>" + EscapeHtml(XojoType(prm.type)) + "</code>";
          if (!prm.default_value.empty()) {
            type += "<br>optional, default <code>" + EscapeHtml(prm.default_value) + "</code>";
          }
          h += "<tr><td class=\"name\"><code>" + EscapeHtml(prm.name) +
               "</code></td><td class=\"type\">" + type + "</td><td>" +
               RenderInline(meaning, link, member) + "</td></tr>\n";
        }
        h += "</table>\n";
      }
      const std::string result_type = XojoType(ResultTypeOf(e.declaration));
      // A property shows its type under "Type". A method gets "Result" when the page describes one
      // or the declaration returns something. A setter's declared type is not shown, so it has
      // this part just when there is text for it.
      if (e.property) {
        h += "<h3>Type</h3>\n<p><code>" + EscapeHtml(result_type) + "</code></p>\n";
      } else if (!parts.result.empty() || (!result_type.empty() && !e.setter)) {
        h += "<h3>Result</h3>\n";
        if (!result_type.empty() && !e.setter) {
          h += "<p class=\"result-type\"><code>" + EscapeHtml(result_type) + "</code></p>\n";
        }
        h += render(parts.result);
      }
      if (!parts.exceptions.empty()) {
        h += "<h3>Exceptions and neutral results</h3>\n" + render(parts.exceptions);
      }
      // The example: the code, and what it prints under a label.
      h += "<h3>Example</h3>\n";
      std::vector<std::string> prose;
      // Prose is collected until a fence or the end, then rendered as one block, so that
      // paragraphs and lists over several lines stay whole. Clearing it keeps the same text from
      // being written twice.
      auto flush = [&] {
        h += RenderMarkdown(Join(prose), link, member, 2);
        prose.clear();
      };
      for (size_t i = 0; i < parts.example.size(); ++i) {
        const std::string& line = parts.example[i];
        // A fence is recognised at the very start of a line; an indented one counts as prose.
        if (line.rfind("```", 0) != 0) {
          prose.push_back(line);
          continue;
        }
        // The prose before the fence must be written before its code to keep the order of the
        // page.
        flush();
        const std::string info = line.substr(3);
        std::string code;
        // Moves the outer loop's index: it stops on the closing fence, which the outer ++i then
        // steps over. A fence that is never closed takes all remaining lines as code.
        for (++i; i < parts.example.size() && parts.example[i].rfind("```", 0) != 0; ++i) {
          code += parts.example[i] + "\n";
        }
        // The info string must be exactly "text" to be labelled as output; anything else, or none,
        // is example code. Both are escaped and bypass Markdown, so names inside get no links.
        if (info == "text") {
          h += "<figure class=\"output\"><figcaption>Output</figcaption><pre><code>" +
               EscapeHtml(code) + "</code></pre></figure>\n";
        } else {
          h += "<pre class=\"example\"><code>" + EscapeHtml(code) + "</code></pre>\n";
        }
      }
      // Writes the prose after the last fence, which no later fence would flush.
      flush();
      if (has_intro) {
        h += "<h3>Notes</h3>\n<p class=\"notes\">The rules of the family apply to this entry "
             "(ranges, refusals, the log): see <a href=\"#intro-" +
             EscapeHtml(p.anchor) + "\">About " + EscapeHtml(p.title) + "</a>.</p>\n";
      }
      // See also: the members the entry names or calls, its other forms, or
      // else its neighbours on the page.
      std::vector<const Entry*> related;
      // Drops null, so results of `named` can be passed unchecked, as well as the entry itself and
      // repeats. The list keeps the order of first mention.
      auto add = [&](const Entry* r) {
        if (r != nullptr && r != &e &&
            std::find(related.begin(), related.end(), r) == related.end()) {
          related.push_back(r);
        }
      };
      for (const Entry* r : by_name[e.name]) add(r);
      std::string text = Join(e.body);
      // The loop header has no step: each branch moves `at` past what it has read, or ends the
      // scan.
      for (size_t at = text.find('`'); at != std::string::npos;) {
        // Fences are tested first; otherwise their backticks would be taken for inline spans and
        // the pairing of those after them would shift.
        if (text.compare(at, 3, "```") == 0) {
          const size_t end = text.find("\n```", at + 3);
          // Without a closing fence the length is 0, so no code is scanned, and `at` becomes npos
          // below, which ends the loop.
          const std::string code = text.substr(at, end == std::string::npos ? 0 : end - at);
          // Calls in the example: ".Name(" and "Name(" of plugin names.
          for (size_t c = 0; c < code.size(); ++c) {
            if (std::isalpha(static_cast<unsigned char>(code[c])) || code[c] == '_') {
              size_t d = c;
              while (d < code.size() &&
                     (std::isalnum(static_cast<unsigned char>(code[d])) || code[d] == '_')) {
                ++d;
              }
              const std::string word = code.substr(c, d - c);
              // Plain words such as "Size" are passed over here, since in code they may belong to
              // anything. The count test must come before by_name[word], which would otherwise
              // insert an empty list whose front() is undefined.
              if (plugin_name(word) && word != "MemoryBlockJQX" && by_name.count(word) != 0) {
                // A call shows values, not parameter names, so the first form stands for all
                // overloads.
                add(by_name[word].front());
              }
              // d is at a character that cannot be part of a word, so the ++c that follows skips
              // nothing of use.
              c = d;
            }
          }
          // The 4 covers the newline and the three backticks of the closing fence.
          at = end == std::string::npos ? end : text.find('`', end + 4);
          continue;
        }
        const size_t end = text.find('`', at + 1);
        if (end == std::string::npos) break;
        add(named(text.substr(at + 1, end - at - 1), &p));
        at = text.find('`', end + 1);
      }
      // The previous entry is the fallback, and once added it rules out the next one, which
      // therefore serves just the first entry of a page. The test of k also keeps k - 1 from
      // wrapping. An entry alone on its page, with nothing related, gets no list.
      if (related.empty() && k > 0) add(&p.entries[k - 1]);
      if (related.empty() && k + 1 < p.entries.size()) add(&p.entries[k + 1]);
      if (!related.empty()) {
        h += "<h3>See also</h3>\n<ul class=\"see-also\">\n";
        for (const Entry* r : related) {
          h += "<li><a href=\"#" + EscapeHtml(r->anchor) + "\"><code>" + EscapeHtml(label(r)) +
               "</code></a></li>\n";
        }
        h += "</ul>\n";
      }
      h += "<p class=\"compat\"><strong>Compatibility:</strong> " +
           EscapeHtml(CompatibilityOf(e, registrations)) + "</p>\n";
      body += h + "</section>\n";
    }
    body += "</section>\n";
  }
  // nav and body are finished HTML and go in unescaped, as do the style and script, which must
  // therefore not contain their own closing tags. The script stands at the end of the body because
  // it looks up its elements as soon as it runs.
  return "<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n"
         "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">\n"
         "<title>MemoryBlockJQX " +
         EscapeHtml(version) + " reference</title>\n<style>" + kStyle +
         "</style>\n</head>\n<body>\n<header>\n<h1>MemoryBlockJQX " + EscapeHtml(version) +
         " reference</h1>\n<input id=\"q\" type=\"search\" placeholder=\"Search names, "
         "declarations and descriptions, e.g. FindBytes or reverse\" aria-label=\"Search the "
         "entries\" autofocus>\n<span id=\"count\">" +
         std::to_string(total) + " entries</span>\n</header>\n<div class=\"layout\">\n<nav>\n" +
         nav + "</nav>\n<main>\n<p id=\"none\" hidden>No entries match.</p>\n" + body +
         "</main>\n</div>\n<script>" + kScript + "</script>\n</body>\n</html>\n";
}

}  // namespace reference
