#include "tools/formats/lift_format.h"

#include <libxml/xmlwriter.h>

#include <memory>
#include <ostream>

#include "editor/verb_flags.h"
#include "tools/model/reader_text.h"
#include "tools/model/tool_error.h"

namespace tools {
namespace {

// libxml2's text writer into a memory buffer; any failure of the library
// (it fails only when memory runs out) ends the export.
class XmlText {
 public:
  XmlText() : buffer_(xmlBufferCreate(), xmlBufferFree) {
    if (!buffer_) Fail();
    writer_.reset(xmlNewTextWriterMemory(buffer_.get(), 0));
    if (!writer_) Fail();
    Check(xmlTextWriterSetIndent(writer_.get(), 1));
    Check(xmlTextWriterSetIndentString(writer_.get(), Name("  ")));
    Check(xmlTextWriterStartDocument(writer_.get(), "1.0", "UTF-8", nullptr));
  }

  void Start(const char* element) { Check(xmlTextWriterStartElement(writer_.get(), Name(element))); }
  void End() { Check(xmlTextWriterEndElement(writer_.get())); }
  void Attribute(const char* name, const std::string& value) {
    Check(xmlTextWriterWriteAttribute(writer_.get(), Name(name), Name(value.c_str())));
  }
  // Text content, escaped by the writer.
  void Text(const std::string& text) { Check(xmlTextWriterWriteString(writer_.get(), Name(text.c_str()))); }

  // Hands what is written so far to `out`, so the buffer stays small.
  void Drain(std::ostream& out) {
    Check(xmlTextWriterFlush(writer_.get()));
    const xmlChar* content = xmlBufferContent(buffer_.get());
    out.write(reinterpret_cast<const char*>(content), xmlBufferLength(buffer_.get()));
    xmlBufferEmpty(buffer_.get());
  }
  void Finish(std::ostream& out) {
    Check(xmlTextWriterEndDocument(writer_.get()));
    Drain(out);
  }

 private:
  struct WriterFree {
    void operator()(xmlTextWriterPtr writer) const { xmlFreeTextWriter(writer); }
  };
  static const xmlChar* Name(const char* text) { return reinterpret_cast<const xmlChar*>(text); }
  [[noreturn]] static void Fail() { throw ToolError("the LIFT document could not be written (out of memory)"); }
  static void Check(int result) {
    if (result < 0) Fail();
  }

  std::unique_ptr<xmlBuffer, decltype(&xmlBufferFree)> buffer_;
  std::unique_ptr<xmlTextWriter, WriterFree> writer_;
};

// <element><form lang="..."><text>...</text></form></element>
void MultiText(XmlText& xml, const char* element, const std::string& lang, const std::string& text) {
  xml.Start(element);
  xml.Start("form");
  xml.Attribute("lang", lang);
  xml.Start("text");
  xml.Text(text);
  xml.End();
  xml.End();
  xml.End();
}

}  // namespace

void WriteLiftTo(const ExportSource& source, const Cp437Codec& codec, const ExportSettings& settings,
                 std::ostream& out) {
  XmlText xml;
  xml.Start("lift");
  xml.Attribute("version", "0.15");
  xml.Attribute("producer", std::string("verbtool (verbed) ") + VERBED_VERSION);
  const auto& entries = source.entries();
  for (std::size_t i = 0; i < entries.size(); ++i) {
    const auto& record = entries[i];
    if (!IsReadersEntry(record)) continue;
    xml.Start("entry");
    // The entry's number in the verb list, which the editor's "go to" uses.
    xml.Attribute("id", "entry-" + std::to_string(i + 1));
    MultiText(xml, "lexical-unit", settings.lang, ReaderText(record.Verb, codec));
    for (int flag = 0; flag < editor::kFlagCount; ++flag) {
      if (!editor::FlagSet(record.Flags, flag)) continue;
      xml.Start("trait");
      xml.Attribute("name", editor::FlagName(flag));
      xml.Attribute("value", kLiftFlagValue);
      xml.End();
    }
    xml.Start("sense");
    xml.Start("grammatical-info");
    xml.Attribute("value", kLiftPartOfSpeech);
    xml.End();
    const std::string definition = ReaderText(record.Definition, codec);
    if (!definition.empty()) MultiText(xml, "definition", settings.meta_lang, definition);
    xml.End();
    const std::string note = ReaderText(source.NoteOf(record), codec);
    if (!note.empty()) MultiText(xml, "note", settings.meta_lang, note);
    xml.End();
    xml.Drain(out);
  }
  xml.End();
  xml.Finish(out);
}

}  // namespace tools
