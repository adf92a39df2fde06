#include "tools/formats/html_format.h"

#include <libxml/HTMLtree.h>
#include <libxml/tree.h>

#include <memory>
#include <string_view>
#include <ostream>

#include "editor/verb_flags.h"
#include "tools/model/dictionary_order.h"
#include "tools/model/reader_text.h"
#include "tools/model/tool_error.h"

namespace tools {
namespace {

constexpr const char* kStyle = R"(
body { font-family: Georgia, "DejaVu Serif", serif; line-height: 1.35; max-width: 46em; margin: 1em auto; padding: 0 1em; }
h1 { font-size: 1.5em; margin: 0 0 .2em; }
.count { margin: 0 0 .8em; color: #444; }
.key { display: flex; flex-wrap: wrap; gap: .1em 1.2em; margin: 0 0 1.2em; padding: 0; font-size: .85em; }
.key div { break-inside: avoid; }
.key dt, .key dd { display: inline; margin: 0; }
.key dt { font-style: italic; margin-right: .3em; }
.entry { margin: 0 0 .7em; break-inside: avoid; page-break-inside: avoid; }
.headword { display: inline; font-size: 1.05em; margin: 0 .4em 0 0; }
.flags abbr { font-style: italic; font-size: .85em; white-space: nowrap; text-decoration: none; border-bottom: 1px dotted #888; cursor: help; margin-right: .35em; }
.definition, .note { margin: .1em 0 0; white-space: pre-wrap; overflow-wrap: anywhere; }
.note { margin-left: 1em; font-size: .9em; color: #333; }
@page { size: A4; margin: 18mm 15mm; }
@media print {
  body { max-width: none; margin: 0; padding: 0; font-size: 10pt; }
  .entries { column-count: 2; column-gap: 8mm; }
  .flags abbr { border-bottom: none; }
}
)";

const xmlChar* X(const char* text) { return reinterpret_cast<const xmlChar*>(text); }

[[noreturn]] void Fail() { throw ToolError("the HTML page could not be written (out of memory)"); }

xmlNodePtr Checked(xmlNodePtr node) {
  if (node == nullptr) Fail();
  return node;
}

// An element under `parent`; `text`, when given, becomes its content as
// plain text (the serializer escapes it).
xmlNodePtr Element(xmlNodePtr parent, const char* name, const std::string* text = nullptr) {
  xmlNodePtr node = Checked(xmlNewChild(parent, nullptr, X(name), nullptr));
  if (text != nullptr) Checked(xmlAddChild(node, Checked(xmlNewText(X(text->c_str())))));
  return node;
}
xmlNodePtr Element(xmlNodePtr parent, const char* name, const std::string& text) { return Element(parent, name, &text); }

void Attribute(xmlNodePtr node, const char* name, const std::string& value) {
  if (xmlSetProp(node, X(name), X(value.c_str())) == nullptr) Fail();
}

void Space(xmlNodePtr parent) { Checked(xmlAddChild(parent, Checked(xmlNewText(X(" "))))); }

struct DocFree {
  void operator()(xmlDocPtr doc) const { xmlFreeDoc(doc); }
};

constexpr std::string_view kEntriesEnd = "</main>";
constexpr int kFlushSize = 1 << 16;

// The whole document as HTML; characters outside ASCII as references.
std::string Serialized(xmlDocPtr doc) {
  xmlChar* memory = nullptr;
  int size = 0;
  htmlDocDumpMemoryFormat(doc, &memory, &size, 1);
  if (memory == nullptr || size < 0) Fail();
  std::string text(reinterpret_cast<const char*>(memory), static_cast<std::size_t>(size));
  xmlFree(memory);
  return text;
}

void Drain(xmlBufferPtr buffer, std::ostream& out) {
  out.write(reinterpret_cast<const char*>(xmlBufferContent(buffer)), xmlBufferLength(buffer));
  xmlBufferEmpty(buffer);
}

}  // namespace

void WriteHtmlTo(const ExportSource& source, const Cp437Codec& codec, const ExportSettings& settings,
                 std::ostream& out) {
  std::unique_ptr<xmlDoc, DocFree> doc(htmlNewDocNoDtD(nullptr, nullptr));
  if (!doc) Fail();
  if (xmlCreateIntSubset(doc.get(), X("html"), nullptr, nullptr) == nullptr) Fail();  // <!DOCTYPE html>
  xmlNodePtr html = Checked(xmlNewDocNode(doc.get(), nullptr, X("html"), nullptr));
  xmlDocSetRootElement(doc.get(), html);
  // The page's own words (title, key) are English; the data says its
  // languages where it stands.
  Attribute(html, "lang", "en");

  xmlNodePtr head = Element(html, "head");
  Attribute(Element(head, "meta"), "charset", "utf-8");
  xmlNodePtr viewport = Element(head, "meta");
  Attribute(viewport, "name", "viewport");
  Attribute(viewport, "content", "width=device-width, initial-scale=1");
  xmlNodePtr generator = Element(head, "meta");
  Attribute(generator, "name", "generator");
  Attribute(generator, "content", std::string("verbtool (verbed) ") + VERBED_VERSION);
  Element(head, "title", std::string(kHtmlTitle));
  Element(head, "style", std::string(kStyle));

  const auto entries = ExitPassOrder(source.entries());
  std::size_t shown = 0;
  for (const auto& record : entries)
    if (IsReadersEntry(record)) ++shown;

  xmlNodePtr body = Element(html, "body");
  xmlNodePtr top = Element(body, "header");
  Element(top, "h1", std::string(kHtmlTitle));
  Attribute(Element(top, "p", std::to_string(shown) + (shown == 1 ? " entry" : " entries")), "class", "count");
  // The key to the flag labels, for paper, where nothing hovers.
  xmlNodePtr key = Element(top, "dl");
  Attribute(key, "class", "key");
  for (int flag = 0; flag < editor::kFlagCount; ++flag) {
    xmlNodePtr item = Element(key, "div");
    Element(item, "dt", std::string(editor::FlagAbbreviation(flag)));
    Element(item, "dd", editor::FlagName(flag));
  }

  xmlNodePtr list = Element(body, "main");
  Attribute(list, "class", "entries");

  // The page around the entries, serialized once; the entries go between
  // its two halves one at a time, so that a long list is never held as one
  // tree.  The cut is at the one end tag of <main>: the frame holds no data,
  // and data can never hold a "<", which the serializer escapes.
  const std::string frame = Serialized(doc.get());
  const std::size_t cut = frame.rfind(kEntriesEnd);
  if (cut == std::string::npos) Fail();
  out.write(frame.data(), static_cast<std::streamsize>(cut));

  std::unique_ptr<xmlBuffer, decltype(&xmlBufferFree)> buffer(xmlBufferCreate(), xmlBufferFree);
  if (!buffer) Fail();
  for (const auto& record : entries) {
    if (!IsReadersEntry(record)) continue;
    xmlNodePtr entry = Element(list, "article");
    Attribute(entry, "class", "entry");
    xmlNodePtr headword = Element(entry, "h2", ReaderText(record.Verb, codec));
    Attribute(headword, "class", "headword");
    Attribute(headword, "lang", settings.lang);
    if ((static_cast<uint16_t>(record.Flags) & editor::kFlagBits) != 0) {
      xmlNodePtr flags = Element(entry, "span");
      Attribute(flags, "class", "flags");
      for (int flag = 0; flag < editor::kFlagCount; ++flag) {
        if (!editor::FlagSet(record.Flags, flag)) continue;
        if (flags->children != nullptr) Space(flags);
        Attribute(Element(flags, "abbr", std::string(editor::FlagAbbreviation(flag))), "title", editor::FlagName(flag));
      }
    }
    const std::string definition = ReaderText(record.Definition, codec);
    const std::string note = ReaderText(source.NoteOf(record), codec);
    for (const auto& [text, kind] : {std::pair{&definition, "definition"}, std::pair{&note, "note"}}) {
      if (text->empty()) continue;
      xmlNodePtr paragraph = Element(entry, "p", *text);
      Attribute(paragraph, "class", kind);
      Attribute(paragraph, "lang", settings.meta_lang);
    }

    if (htmlNodeDump(buffer.get(), doc.get(), entry) < 0) Fail();
    xmlUnlinkNode(entry);
    xmlFreeNode(entry);
    if (xmlBufferLength(buffer.get()) >= kFlushSize) Drain(buffer.get(), out);
  }
  Drain(buffer.get(), out);
  out.write(frame.data() + cut, static_cast<std::streamsize>(frame.size() - cut));
}

}  // namespace tools
