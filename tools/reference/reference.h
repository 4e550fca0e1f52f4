// The reference as the docs/ pages write it. A family page is Markdown:
//
//   # Family title
//   intro paragraphs
//   ## MemoryBlock.Name(param as Type, ...) as Type      <- one entry
//   what it does, its parameters, result, exceptions
//   ```xojo                                              <- its example
//   ...
//   ```
//   ```text                                              <- what the example prints
//   ...
//   ```
//
// An entry heading is the declaration as the plugin registers it (in the
// class-extension form), after the owner: "MemoryBlock." for an extension
// method, "MemoryBlockJQX." for a member of the class, nothing for a global
// and for Debugging. The assigning form of a method is an entry of its own,
// "MemoryBlock.Name(params, assigns value as Type)"; a property is
// "Owner.Name as Type", followed by " (read-only)" when it has no setter.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace reference {

struct Example {
  int line = 0;        // of the opening fence of the code
  std::string code;    // the script
  std::string output;  // what it prints
  bool has_output = false;
};

struct Entry {
  std::string heading;      // as written after "## "
  std::string owner;        // "MemoryBlock", "MemoryBlockJQX", or "" for a global and Debugging
  std::string declaration;  // the heading without the owner and without " (read-only)"
  std::string name;         // "FindBytesJQX", "Size", "Debugging"
  bool property = false;
  bool read_only = false;
  bool setter = false;            // the assigning form ("assigns value as T" last)
  std::string anchor;             // the heading's anchor on its page
  std::vector<std::string> body;  // the Markdown lines after the heading
  std::vector<Example> examples;
  int line = 0;
};

struct Page {
  std::string file;   // e.g. "bit-access.md"
  std::string title;  // the "# " heading
  std::string anchor;
  std::vector<std::string> intro;  // Markdown between the title and the first entry
  std::vector<Entry> entries;
};

// Reads a page; nullopt and "FILE:LINE: reason" in *error for one that does
// not follow the layout above.
std::optional<Page> ReadPage(const std::string& path, std::string* error);

// The examples of a Markdown file that is not a family page (the README):
// every ```xojo block, with the ```text block that follows it if any.
std::vector<Example> ExamplesOf(const std::string& markdown);

// A console session: "$ command" lines, a command's standard input as a
// here-document (<<'EOF' ... EOF), then what it prints.
struct Command {
  int line = 0;
  std::string command;  // without the "$ " and the here-document
  std::string input;
  std::string output;
};
std::vector<Command> ConsoleCommandsOf(const std::string& markdown);

// The anchor a Markdown renderer gives a heading: lower case, letters,
// digits, '-' and '_' kept, blanks made '-', everything else dropped.
std::string Slug(std::string_view heading);

// The text the page's search filter looks in: owner, declaration, family
// title and the entry's prose, in lower case.
std::string SearchText(const Page& page, const Entry& e);
// The words of a query of the search box, in lower case; a word typed in
// lower case loses one ending ("ing", "ed", "es", "s", "e"), so that it finds
// its other forms.
std::vector<std::string> QueryTerms(std::string_view query);
// Whether an entry matches a query of the search box: its search text holds
// every term.
bool Matches(const Page& page, const Entry& e, std::string_view query);

std::string EscapeHtml(std::string_view text);

// A parameter of a declaration: "Dest as memoryblock=nil" gives Dest,
// memoryblock, nil.
struct Param {
  std::string name;
  std::string type;           // as declared, "()" after it for an array
  std::string default_value;  // "" when it has none
  bool assigns = false;       // the value of an assigning form
};
std::vector<Param> ParamsOf(std::string_view declaration);
// The type after the parameter list (or of a property), "" for none.
std::string ResultTypeOf(std::string_view declaration);
// A declared type in Xojo's spelling: "memoryblock" -> "MemoryBlock".
std::string XojoType(std::string_view type);

// An entry's Markdown in its parts: the description, each parameter's
// meaning, "**Result:**", "**Exceptions and neutral results:**" and
// "**Example:**" (the example and what follows it).
struct EntryParts {
  std::vector<std::string> description;
  std::vector<std::pair<std::string, std::string>> meanings;  // parameter, Markdown
  std::vector<std::string> result, exceptions, example;
};
EntryParts PartsOf(const Entry& e);
// The body's prose, without its code blocks: what a search looks in.
std::string ProseOf(const Entry& e);

// The getter declaration an assigning form belongs to: "Name(p, assigns
// value as T)" belongs to "Name(p) as T".
std::string GetterOf(std::string_view setter_declaration);

// "Name(extends ref as C, ...)": how the module form declares an extension
// method of class C.
std::string ExtendsRewrite(std::string_view declaration, std::string_view cls);

// The method and property lines that `jqxhost list` prints for what the
// pages document: "KIND<TAB>OWNER<TAB>TEXT" (without the flags), sorted.
std::vector<std::string> ExpectedListing(const std::vector<Page>& pages, bool module_form,
                                         std::vector<std::string>* errors);

}  // namespace reference
