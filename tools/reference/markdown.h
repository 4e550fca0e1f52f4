// Markdown to HTML for the reference page, by md4c (CommonMark and GitHub's
// tables). Built only where md4c is found on the build machine.
#pragma once

#include <functional>
#include <string>

namespace reference {

// Maps a link target, or the text of a code span, to a target on the page;
// "" keeps the text without a link.
using LinkMap = std::function<std::string(const std::string&)>;

// A block of Markdown; headings moved `heading_offset` levels down.
std::string RenderMarkdown(const std::string& markdown, const LinkMap& link, const LinkMap& member,
                           int heading_offset);
// One paragraph's inline content, without the <p> around it.
std::string RenderInline(const std::string& markdown, const LinkMap& link, const LinkMap& member);

}  // namespace reference
