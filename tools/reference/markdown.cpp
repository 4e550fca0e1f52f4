// Markdown to HTML by md4c (CommonMark with GitHub's tables), then three
// adjustments of its output, whose form md4c fixes: link targets mapped to
// the page's own, code spans that name a member made links to it, and
// heading levels moved down below the page's own headings.
#include "tools/reference/markdown.h"

#include <md4c-html.h>
#include <md4c.h>

#include <algorithm>

#include "tools/reference/reference.h"

namespace reference {

namespace {

void Append(const MD_CHAR* text, MD_SIZE size, void* out) {
  static_cast<std::string*>(out)->append(text, size);
}

std::string Unescape(std::string s) {
  static const std::pair<const char*, const char*> kEntities[] = {
      {"&lt;", "<"}, {"&gt;", ">"}, {"&quot;", "\""}, {"&#39;", "'"}, {"&amp;", "&"}};
  for (const auto& [from, to] : kEntities) {
    const std::string f = from;
    for (size_t at = s.find(f); at != std::string::npos; at = s.find(f, at + 1)) {
      s.replace(at, f.size(), to);
    }
  }
  return s;
}

// Every <a href="..."> with its target mapped; a link mapped to "" keeps its
// text only.
std::string MapLinks(const std::string& html, const LinkMap& link) {
  std::string out;
  size_t at = 0;
  bool dropped_open = false;
  while (at < html.size()) {
    const size_t open = html.find("<a href=\"", at);
    const size_t close = html.find("</a>", at);
    const size_t next = std::min(open, close);
    if (next == std::string::npos) {
      out.append(html, at, std::string::npos);
      break;
    }
    out.append(html, at, next - at);
    if (next == close) {
      if (!dropped_open) out += "</a>";
      dropped_open = false;
      at = close + 4;
      continue;
    }
    const size_t end = html.find('"', open + 9);
    const size_t tag_end = html.find('>', end);
    const std::string target = link(Unescape(html.substr(open + 9, end - open - 9)));
    dropped_open = target.empty();
    if (!dropped_open) {
      out +=
          "<a href=\"" + EscapeHtml(target) + "\"" + html.substr(end + 1, tag_end - end - 1) + ">";
    }
    at = tag_end + 1;
  }
  return out;
}

// <code>NAME</code> outside a link and outside <pre> becomes a link when
// `member` maps NAME to a target.
std::string LinkCode(const std::string& html, const LinkMap& member) {
  std::string out;
  size_t at = 0;
  int in_link = 0, in_pre = 0;
  while (at < html.size()) {
    const size_t lt = html.find('<', at);
    if (lt == std::string::npos) {
      out.append(html, at, std::string::npos);
      break;
    }
    out.append(html, at, lt - at);
    const size_t gt = html.find('>', lt);
    const std::string tag = html.substr(lt, gt - lt + 1);
    at = gt + 1;
    if (tag.rfind("<a ", 0) == 0) ++in_link;
    if (tag == "</a>") --in_link;
    if (tag.rfind("<pre", 0) == 0) ++in_pre;
    if (tag == "</pre>") --in_pre;
    if (tag == "<code>" && in_link == 0 && in_pre == 0) {
      const size_t end = html.find("</code>", at);
      const std::string text = html.substr(at, end - at);
      const std::string target = member(Unescape(text));
      if (!target.empty()) {
        out += "<a href=\"" + EscapeHtml(target) + "\"><code>" + text + "</code></a>";
        at = end + 7;
        continue;
      }
    }
    out += tag;
  }
  return out;
}

std::string ShiftHeadings(std::string html, int offset) {
  if (offset <= 0) return html;
  for (int level = 6; level >= 1; --level) {
    const std::string to = std::to_string(std::min(6, level + offset));
    const std::string from = std::to_string(level);
    for (const std::string& t : {std::string("<h"), std::string("</h")}) {
      const std::string f = t + from + ">";
      // Attributes: md4c writes none on headings.
      for (size_t at = html.find(f); at != std::string::npos; at = html.find(f, at + 1)) {
        html.replace(at, f.size(), t + to + "\x01>");
      }
    }
  }
  html.erase(std::remove(html.begin(), html.end(), '\x01'), html.end());
  return html;
}

}  // namespace

std::string RenderMarkdown(const std::string& markdown, const LinkMap& link, const LinkMap& member,
                           int heading_offset) {
  std::string html;
  md_html(markdown.data(), static_cast<MD_SIZE>(markdown.size()), Append, &html,
          MD_FLAG_TABLES | MD_FLAG_NOHTML, 0);
  return ShiftHeadings(LinkCode(MapLinks(html, link), member), heading_offset);
}

std::string RenderInline(const std::string& markdown, const LinkMap& link, const LinkMap& member) {
  std::string html = RenderMarkdown(markdown, link, member, 0);
  while (!html.empty() && html.back() == '\n') html.pop_back();
  if (html.rfind("<p>", 0) == 0 && html.size() >= 7 &&
      html.compare(html.size() - 4, 4, "</p>") == 0 && html.find("<p>", 3) == std::string::npos) {
    html = html.substr(3, html.size() - 7);
  }
  return html;
}

}  // namespace reference
