/*
 * Writes the entries that IsReadersEntry accepts as one LIFT document, built in memory and
 * returned as a string. WriteLift walks the image in order and drives XmlText, which wraps
 * libxml2's writer and turns its failures into ToolError. Elements nest by the order of Start and
 * End, and an element's attributes must be written before its text or children. Finish comes last
 * and once, since it gives up the writer.
 */
#include "tools/lift_format.h"

#include <libxml/xmlwriter.h>

#include <memory>

#include "tools/flag_names.h"
#include "tools/reader_text.h"
#include "tools/tool_error.h"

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

  std::string Finish() {
    Check(xmlTextWriterEndDocument(writer_.get()));
    // Must come before the buffer is read, or output still held by the writer would be lacking.
    writer_.reset();  // flushes into the buffer
    const xmlChar* content = xmlBufferContent(buffer_.get());
    return std::string(reinterpret_cast<const char*>(content), static_cast<std::size_t>(xmlBufferLength(buffer_.get())));
  }

 private:
  struct WriterFree {
    void operator()(xmlTextWriterPtr writer) const { xmlFreeTextWriter(writer); }
  };
  static const xmlChar* Name(const char* text) { return reinterpret_cast<const xmlChar*>(text); }
  [[noreturn]] static void Fail() { throw ToolError("the LIFT document could not be written (out of memory)"); }
  // The writer's functions return a count of bytes or -1, so 0 is a success.
  static void Check(int result) {
    if (result < 0) Fail();
  }

  // Declared before writer_ so that it is destroyed after it: freeing the writer still flushes
  // into this buffer.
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

std::string WriteLift(const DataImage& image, const Cp437Codec& codec, const ExportLanguages& languages) {
  XmlText xml;
  xml.Start("lift");
  xml.Attribute("version", "0.15");
  xml.Attribute("producer", std::string("verbtool (verbed) ") + VERBED_VERSION);
  for (std::size_t i = 0; i < image.entries.size(); ++i) {
    const auto& record = image.entries[i];
    // Skipped entries keep their number: if the second is left out, the ids run entry-1, entry-3.
    if (!IsReadersEntry(record)) continue;
    xml.Start("entry");
    // The entry's number in the verb list, which the editor's "go to" uses.
    xml.Attribute("id", "entry-" + std::to_string(i + 1));
    MultiText(xml, "lexical-unit", languages.text, ReaderText(record.Verb, codec));
    for (int flag = 0; flag < kFlagCount; ++flag) {
      if (!FlagSet(record.Flags, flag)) continue;
      xml.Start("trait");
      xml.Attribute("name", FlagName(flag));
      xml.Attribute("value", kLiftFlagValue);
      xml.End();
    }
    // Written even without a definition, since it also carries the part of speech.
    xml.Start("sense");
    xml.Start("grammatical-info");
    xml.Attribute("value", kLiftPartOfSpeech);
    xml.End();
    const std::string definition = ReaderText(record.Definition, codec);
    if (!definition.empty()) MultiText(xml, "definition", languages.meta, definition);
    xml.End();
    // The sense is closed by now, so the note belongs to the entry as a whole. Like the
    // definition, it is left out when empty.
    const std::string note = ReaderText(image.NoteOf(record), codec);
    if (!note.empty()) MultiText(xml, "note", languages.meta, note);
    xml.End();
  }
  xml.End();
  return xml.Finish();
}

}  // namespace tools
