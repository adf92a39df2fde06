/*
 * Turns the bytes of an xlsx workbook into the rows of its first sheet. ReadXlsxFirstSheet follows
 * the relationships from the package to the workbook, and from there to the sheet and the table of
 * shared strings; each part is taken from the zip archive and parsed by an XmlPart. SheetReader
 * then walks the sheet's rows and cells, and needs the shared strings loaded first because cells
 * name them by index. Damage to the structure throws XlsxError and ends the read, while a cell
 * whose value cannot be used becomes a problem of its row.
 */
#include "tools/formats/xlsx_workbook.h"

#include <map>
#include <new>
#include <optional>
#include <utility>

#include "tools/formats/xml_library.h"
#include "tools/model/quote_input.h"
#include "tools/model/zip_archive.h"

namespace tools {
namespace {

constexpr std::size_t kMostColumns = 16384;   // XFD, the widest sheet a spreadsheet makes
constexpr std::size_t kMostRows = 1048576;
// The attribute that ties a sheet to its part is in one of these two namespaces; the second
// belongs to workbooks saved in the Strict form of Office Open XML.
constexpr std::string_view kRelationships = "http://schemas.openxmlformats.org/officeDocument/2006/relationships";
constexpr std::string_view kStrictRelationships = "http://purl.oclc.org/ooxml/officeDocument/relationships";

std::string Quoted(std::string_view name) {
  std::string text = "\"";
  text += name;
  text += '"';
  return text;
}

// One part of the workbook parsed whole.  libxml2 comes through verbtool's
// module (XmlLibrary); the tree is walked by its own fields.
class XmlPart {
 public:
  // The destructor does not run when a constructor throws, so each failing path below has to free
  // what was made so far.
  XmlPart(const std::string& bytes, std::string name) : xml_(LoadXmlLibrary()), name_(std::move(name)) {
    context_ = xml_.new_parser_context();
    if (context_ == nullptr) throw std::bad_alloc();
    // The flags forbid fetching over the network and keep libxml2 from printing its own messages;
    // the error is read from the context instead.
    doc_ = xml_.read_memory(context_, bytes.data(), static_cast<int>(bytes.size()), nullptr, nullptr,
                            XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING);
    if (doc_ == nullptr) {
      const xmlError* error = xml_.last_error(context_);
      std::string message = error != nullptr && error->message != nullptr ? error->message : "unreadable";
      while (!message.empty() && (message.back() == '\n' || message.back() == ' ')) message.pop_back();
      if (error != nullptr && error->line > 0) message += " (line " + std::to_string(error->line) + ")";
      // The error belongs to the context, so its message is copied before this.
      xml_.free_parser_context(context_);
      throw XlsxError(Quoted(name_) + " in the workbook is not well-formed XML: " + message);
    }
    // Entities would be expanded or, from a DTD never loaded, left out of
    // the text unsaid; the parts of a workbook have neither.
    if (doc_->intSubset != nullptr) {
      Free();
      throw XlsxError(Quoted(name_) + " in the workbook declares a document type, which workbooks have not");
    }
  }
  ~XmlPart() { Free(); }
  XmlPart(const XmlPart&) = delete;
  XmlPart& operator=(const XmlPart&) = delete;

  // Comments and processing instructions may stand before the root element, hence the search. The
  // nodes live only as long as this XmlPart.
  const xmlNode* Root() const {
    for (const xmlNode* node = doc_->children; node != nullptr; node = node->next)
      if (node->type == XML_ELEMENT_NODE) return node;
    return nullptr;
  }
  const std::string& name() const { return name_; }

 private:
  void Free() {
    xml_.free_doc(doc_);
    xml_.free_parser_context(context_);
  }

  const XmlLibrary& xml_;
  std::string name_;
  xmlParserCtxt* context_ = nullptr;
  xmlDoc* doc_ = nullptr;
};

// Only the local name is compared, not the namespace, so <row> and <x:row> both match "row".
bool Named(const xmlNode* node, std::string_view local_name) {
  return node->type == XML_ELEMENT_NODE && node->name != nullptr &&
         std::string_view(reinterpret_cast<const char*>(node->name)) == local_name;
}

// The element children of `node` named `local_name`, in order.
template <typename Each>
void ForEachChild(const xmlNode* node, std::string_view local_name, Each each) {
  for (const xmlNode* child = node->children; child != nullptr; child = child->next)
    if (Named(child, local_name)) each(child);
}

const xmlNode* FirstChild(const xmlNode* node, std::string_view local_name) {
  for (const xmlNode* child = node->children; child != nullptr; child = child->next)
    if (Named(child, local_name)) return child;
  return nullptr;
}

// The text of `node`'s own text children (an element of text only).
std::string TextOf(const xmlNode* node) {
  // A text can be split over several nodes, for instance around a CDATA section, so the pieces are
  // joined.
  std::string text;
  for (const xmlNode* child = node->children; child != nullptr; child = child->next)
    if ((child->type == XML_TEXT_NODE || child->type == XML_CDATA_SECTION_NODE) && child->content != nullptr)
      text += reinterpret_cast<const char*>(child->content);
  return text;
}

// The attribute `name` in the namespace `space` (empty: in none).
std::optional<std::string> Attribute(const xmlNode* node, std::string_view name, std::string_view space = {}) {
  // An attribute that is present but empty gives an empty string, and only a missing one gives
  // nullopt; callers rely on the difference.
  for (const xmlAttr* attribute = node->properties; attribute != nullptr; attribute = attribute->next) {
    if (attribute->name == nullptr || std::string_view(reinterpret_cast<const char*>(attribute->name)) != name)
      continue;
    const std::string_view href = attribute->ns != nullptr && attribute->ns->href != nullptr
                                      ? std::string_view(reinterpret_cast<const char*>(attribute->ns->href))
                                      : std::string_view();
    if (href != space) continue;
    std::string value;
    for (const xmlNode* child = attribute->children; child != nullptr; child = child->next)
      if (child->content != nullptr) value += reinterpret_cast<const char*>(child->content);
    return value;
  }
  return std::nullopt;
}

// Office text escapes a character XML cannot hold as _xHHHH_ (and a
// literal "_x" that looks like one as _x005F_).
std::string Unescaped(std::string text) {
  // "_x000A_" becomes a newline. "_x005F_x0041_" becomes "_x0041_": the first seven characters
  // give the underscore, and reading goes on after them, so the result is not unescaped a second
  // time.
  if (text.find("_x") == std::string::npos) return text;
  auto hex = [](char c) -> int {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
  };
  std::string out;
  for (std::size_t i = 0; i < text.size();) {
    // An escape is seven characters long; the size is tested before the character at i + 6 is
    // looked at.
    if (text.compare(i, 2, "_x") == 0 && i + 7 <= text.size() && text[i + 6] == '_') {
      unsigned code = 0;
      bool valid = true;
      for (std::size_t k = i + 2; k < i + 6; ++k) {
        const int digit = hex(text[k]);
        valid &= digit >= 0;
        code = code * 16 + static_cast<unsigned>(digit < 0 ? 0 : digit);
      }
      // Only a character of the Basic Multilingual Plane that is no half
      // of a surrogate pair stands for itself.
      if (valid && (code < 0xD800 || code > 0xDFFF)) {
        // The code is written as UTF-8 in one, two or three bytes: 00E9 gives C3 A9, and 20AC
        // gives E2 82 AC. Four bytes are never needed, as four hex digits end at FFFF.
        if (code < 0x80) {
          out += static_cast<char>(code);
        } else if (code < 0x800) {
          out += static_cast<char>(0xC0 | (code >> 6));
          out += static_cast<char>(0x80 | (code & 0x3F));
        } else {
          out += static_cast<char>(0xE0 | (code >> 12));
          out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
          out += static_cast<char>(0x80 | (code & 0x3F));
        }
        i += 7;
        continue;
      }
    }
    // Reached for ordinary characters and for a "_x" that is no valid escape, which stays as it
    // stands.
    out += text[i++];
  }
  return out;
}

// The text of a string item (<si>, <is>): its <t>, or the <t> of each of
// its rich text runs (<r>), without the phonetic guides (<rPh>).
std::string StringItem(const xmlNode* item) {
  // Runs are joined with nothing between them, since they differ only in their formatting.
  std::string text;
  for (const xmlNode* child = item->children; child != nullptr; child = child->next) {
    if (Named(child, "t")) {
      text += TextOf(child);
    } else if (Named(child, "r")) {
      ForEachChild(child, "t", [&](const xmlNode* t) { text += TextOf(t); });
    }
  }
  return Unescaped(std::move(text));
}

// A relationship's target as a path in the archive.
std::string Resolve(std::string_view folder, std::string_view target) {
  // With the folder "xl", "worksheets/sheet1.xml" gives "xl/worksheets/sheet1.xml" and "../a.xml"
  // gives "a.xml". A target that begins with a slash counts from the root of the archive, whatever
  // the folder. The result has no slash in front.
  std::string joined;
  if (target.starts_with('/')) {
    joined = target.substr(1);
  } else {
    joined = folder;
    if (!joined.empty()) joined += '/';
    joined += target;
  }
  std::vector<std::string> parts;
  std::size_t from = 0;
  while (from <= joined.size()) {
    std::size_t end = joined.find('/', from);
    if (end == std::string::npos) end = joined.size();
    const std::string part = joined.substr(from, end - from);
    if (part == "..") {
      // A ".." at the root has nothing to remove and is dropped, so a path cannot climb out of the
      // archive.
      if (!parts.empty()) parts.pop_back();
    } else if (!part.empty() && part != ".") {
      parts.push_back(part);
    }
    from = end + 1;
  }
  std::string path;
  for (const auto& part : parts) {
    if (!path.empty()) path += '/';
    path += part;
  }
  return path;
}

std::string FolderOf(std::string_view path) {
  const std::size_t slash = path.rfind('/');
  return slash == std::string_view::npos ? std::string() : std::string(path.substr(0, slash));
}

// `target` is already resolved to a path in the archive, so it can be handed to ZipArchive::Read
// as it is.
struct Relationship {
  std::string type, target;
};

// The relationships of `part` by id; empty when it has none.
std::map<std::string, Relationship> RelationshipsOf(ZipArchive& zip, std::string_view part) {
  // The list for "xl/workbook.xml" is "xl/_rels/workbook.xml.rels". An empty `part` stands for the
  // package itself and gives "_rels/.rels".
  std::map<std::string, Relationship> found;
  const std::string folder = FolderOf(part);
  std::string name = folder.empty() ? std::string() : folder + "/";
  name += "_rels/";
  name += part.substr(folder.empty() ? 0 : folder.size() + 1);
  name += ".rels";
  const auto bytes = zip.Read(name, kMostXlsxPartBytes);
  if (!bytes) return found;
  const XmlPart xml(*bytes, name);
  const xmlNode* root = xml.Root();
  if (root == nullptr || !Named(root, "Relationships"))
    throw XlsxError(Quoted(name) + " in the workbook is no list of relationships");
  ForEachChild(root, "Relationship", [&](const xmlNode* relationship) {
    const auto id = Attribute(relationship, "Id");
    const auto target = Attribute(relationship, "Target");
    const auto mode = Attribute(relationship, "TargetMode");
    // An external target lies outside the archive, so there is no part to read; an entry without
    // an id or a target is passed over too.
    if (!id || !target || (mode && *mode == "External")) return;
    // emplace keeps the first of two relationships with the same id.
    found.emplace(*id, Relationship{Attribute(relationship, "Type").value_or(""), Resolve(folder, *target)});
  });
  return found;
}

std::optional<std::string> TargetOfType(const std::map<std::string, Relationship>& relationships,
                                        std::string_view type_end) {
  // Only the end of the type is compared, because its beginning differs between the Transitional
  // and the Strict form. If several match, the first by the order of the ids is taken, not the
  // first in the file.
  for (const auto& [id, relationship] : relationships)
    if (relationship.type.ends_with(type_end)) return relationship.target;
  return std::nullopt;
}

// For the parts that the read cannot do without: a missing one throws, where RelationshipsOf and
// SharedStrings carry on with an empty result.
std::string ReadPart(ZipArchive& zip, const std::string& name, std::string_view what) {
  auto bytes = zip.Read(name, kMostXlsxPartBytes);
  if (!bytes) throw XlsxError(std::string("no ") + std::string(what) + " (" + name + ") in the workbook");
  return std::move(*bytes);
}

// The first sheet's part, from the workbook's list of sheets.
std::string FirstSheet(ZipArchive& zip, const std::string& workbook,
                       const std::map<std::string, Relationship>& relationships) {
  const std::string bytes = ReadPart(zip, workbook, "workbook");
  const XmlPart xml(bytes, workbook);
  const xmlNode* root = xml.Root();
  if (root == nullptr || !Named(root, "workbook")) throw XlsxError(Quoted(workbook) + " is no workbook");
  const xmlNode* sheets = FirstChild(root, "sheets");
  // The order of the workbook's list decides which sheet is first, not the names of the parts.
  const xmlNode* sheet = sheets != nullptr ? FirstChild(sheets, "sheet") : nullptr;
  if (sheet == nullptr) throw XlsxError("the workbook has no sheet");
  auto id = Attribute(sheet, "id", kRelationships);
  if (!id) id = Attribute(sheet, "id", kStrictRelationships);
  if (!id) throw XlsxError("the first sheet in " + Quoted(workbook) + " names no part");
  const auto found = relationships.find(*id);
  if (found == relationships.end())
    throw XlsxError("the first sheet in " + Quoted(workbook) + " names the relationship " + QuoteInput(*id) +
                    ", which the workbook lacks");
  return found->second.target;
}

std::vector<std::string> SharedStrings(ZipArchive& zip, const std::map<std::string, Relationship>& relationships) {
  std::vector<std::string> strings;
  const auto name = TargetOfType(relationships, "/sharedStrings");
  // A workbook may have no such table, for instance when its cells hold their text inline.
  if (!name) return strings;
  // A workbook that names a table it lacks has its string cells named as
  // problems instead.
  const auto bytes = zip.Read(*name, kMostXlsxPartBytes);
  if (!bytes) return strings;
  const XmlPart xml(*bytes, *name);
  const xmlNode* root = xml.Root();
  if (root == nullptr || !Named(root, "sst")) throw XlsxError(Quoted(*name) + " in the workbook is no table of strings");
  // A string's place in the vector is the index that cells use, so empty items are kept as well.
  ForEachChild(root, "si", [&](const xmlNode* item) { strings.push_back(StringItem(item)); });
  return strings;
}

// Takes plain digits only, without sign or blanks, and `most` itself is still allowed. The limit
// of nine digits keeps the sum below a thousand million, so it cannot overflow even in 32 bits.
std::optional<std::size_t> Number(std::string_view digits, std::size_t most) {
  if (digits.empty() || digits.size() > 9) return std::nullopt;
  std::size_t value = 0;
  for (const char c : digits) {
    if (c < '0' || c > '9') return std::nullopt;
    value = value * 10 + static_cast<std::size_t>(c - '0');
  }
  if (value > most) return std::nullopt;
  return value;
}

// The 0-based column of a reference such as "B3".
std::optional<std::size_t> ColumnOfReference(std::string_view reference) {
  // The letters count in base 26 with A as 1: "AA1" gives 1 * 26 + 1 = 27, so column 26, and XFD
  // gives 16384, so column 16383. A fourth letter or a "$" is left to Number, which refuses it, as
  // it does a reference without digits.
  std::size_t letters = 0;
  std::size_t column = 0;
  while (letters < reference.size() && letters < 3 && reference[letters] >= 'A' && reference[letters] <= 'Z')
    column = column * 26 + static_cast<std::size_t>(reference[letters++] - 'A' + 1);
  if (letters == 0 || column > kMostColumns || !Number(reference.substr(letters), kMostRows)) return std::nullopt;
  return column - 1;
}

// Gathers the rows of one worksheet. The shared strings are held by reference and must outlive the
// reader, and Read moves the rows out, so it is meant to be called once.
class SheetReader {
 public:
  SheetReader(const std::string& bytes, const std::string& name, const std::vector<std::string>& shared)
      : xml_(bytes, name), shared_(shared) {}

  std::vector<XlsxRow> Read() {
    const xmlNode* root = xml_.Root();
    if (root == nullptr || !Named(root, "worksheet")) throw XlsxError(Quoted(xml_.name()) + " is no worksheet");
    // A worksheet without <sheetData> gives no rows rather than an error.
    if (const xmlNode* data = FirstChild(root, "sheetData"))
      ForEachChild(data, "row", [&](const xmlNode* row) { Row(row); });
    return std::move(rows_);
  }

 private:
  void Row(const xmlNode* node) {
    XlsxRow row;
    if (const auto r = Attribute(node, "r")) {
      const auto number = Number(*r, kMostRows);
      if (!number || *number == 0) throw XlsxError("a row numbered " + QuoteInput(*r) + " in " + Quoted(xml_.name()));
      row.number = *number;
    } else {
      // The number may be left out in the file; the row then follows the one before it.
      row.number = last_row_ + 1;
    }
    // A number read from the file is within the limit already; this catches a counted one, such as
    // an unnumbered row after row 1048576.
    if (row.number > kMostRows) throw XlsxError("more rows than a sheet has in " + Quoted(xml_.name()));
    // Done for rows without content too, so that unnumbered rows after them are still counted
    // right.
    last_row_ = row.number;
    std::size_t next_column = 0;
    bool first = true;
    ForEachChild(node, "c", [&](const xmlNode* cell) {
      // A cell without a reference comes right after the cell before it: after "B3" (column 1) it
      // is in column 2.
      std::size_t column = next_column;
      if (const auto r = Attribute(cell, "r")) {
        const auto found = ColumnOfReference(*r);
        if (!found)
          throw XlsxError("the cell reference " + QuoteInput(*r) + " in row " + std::to_string(row.number) + " of " +
                          Quoted(xml_.name()) + " is none");
        column = *found;
      }
      // Only a cell without a reference can get this far right, when it follows one in column XFD.
      if (column >= kMostColumns) throw XlsxError("more columns than a sheet has in " + Quoted(xml_.name()));
      // Spreadsheets write a row's cells left to right, each once.
      if (!first && column < next_column)
        throw XlsxError("the cells of row " + std::to_string(row.number) + " of " + Quoted(xml_.name()) +
                        " are out of order");
      first = false;
      next_column = column + 1;
      Cell(cell, row, column);
    });
    // Rows with neither text nor problems are dropped, so a row's place in the result is not its
    // number in the sheet; use `number` for that.
    if (!row.cells.empty() || !row.problems.empty()) rows_.push_back(std::move(row));
  }

  // A formula (<f>) is taken by its result (<v>).
  void Cell(const xmlNode* cell, XlsxRow& row, std::size_t column) {
    // A cell without a type is a number. Its text is taken as the file stores it, without the
    // cell's number format, so a date comes out as its serial number.
    const std::string type = Attribute(cell, "t").value_or("n");
    const xmlNode* v = FirstChild(cell, "v");
    std::string text;
    if (type == "inlineStr") {
      const xmlNode* item = FirstChild(cell, "is");
      text = item != nullptr ? StringItem(item) : v != nullptr ? TextOf(v) : std::string();
    } else if (v == nullptr) {
      return;
    } else if (type == "s") {
      const std::string value = TextOf(v);
      // Number allows its limit itself, hence the second test: with three strings, "3" passes
      // Number but only 0 to 2 are in the table.
      const auto index = Number(value, shared_.size());
      if (!index || *index >= shared_.size()) {
        row.problems.push_back({column, "the shared string " + QuoteInput(value) + ", which the workbook lacks"});
        return;
      }
      text = shared_[*index];
    } else if (type == "b") {
      text = TextOf(v) == "1" ? "TRUE" : "FALSE";
    } else if (type == "e") {
      // Noted rather than thrown, so the rest of the sheet is still read and its other problems
      // are reported along with this one.
      row.problems.push_back({column, "the cell shows the error " + QuoteInput(TextOf(v)) + " of a formula"});
      return;
    } else if (type == "str") {
      text = Unescaped(TextOf(v));
    } else {
      text = TextOf(v);
    }
    // An empty text is treated like a cell that is not there; XlsxFields fills both with an empty
    // string.
    if (text.empty()) return;
    // Counted per cell, after the shared strings are looked up: a small sheet can name one long
    // string thousands of times, so the sizes of the parts do not limit the text held here.
    text_bytes_ += text.size();
    if (text_bytes_ > kMostXlsxTextBytes)
      throw XlsxError("the cells of the first sheet hold more than " + std::to_string(kMostXlsxTextBytes >> 20) +
                      " MiB of text; not read");
    row.cells.push_back({column, std::move(text)});
  }

  const XmlPart xml_;
  const std::vector<std::string>& shared_;
  std::vector<XlsxRow> rows_;
  std::size_t last_row_ = 0;
  std::size_t text_bytes_ = 0;
};

}  // namespace

// The reverse of ColumnOfReference. There is no digit for zero, hence the n - 1 at each step:
// column 27 has n = 28, which gives 'B', then n = 1, which gives 'A', so "AB".
std::string XlsxColumnName(std::size_t column) {
  std::string name;
  for (std::size_t n = column + 1; n > 0; n = (n - 1) / 26) name.insert(name.begin(), static_cast<char>('A' + (n - 1) % 26));
  return name;
}

std::optional<std::vector<std::string>> XlsxFields(const XlsxRow& row, std::size_t most) {
  std::vector<std::string> fields;
  if (row.cells.empty()) return fields;
  // The last cell is the rightmost, as SheetReader refuses cells out of order. Testing it before
  // the resize keeps one stray cell far to the right from making thousands of empty fields.
  if (row.cells.back().column >= most) return std::nullopt;
  fields.resize(row.cells.back().column + 1);
  // Columns without a cell stay empty: cells in columns 0 and 2 give three fields, the middle one
  // "".
  for (const auto& cell : row.cells) fields[cell.column] = cell.text;
  return fields;
}

std::vector<XlsxRow> ReadXlsxFirstSheet(std::string_view bytes) {
  try {
    ZipArchive zip(bytes);
    // OpenDocument files are zip archives too, and name their kind in this entry; without the test
    // the user would only hear of a missing workbook part.
    if (const auto mimetype = zip.Read("mimetype", 256);
        mimetype && mimetype->starts_with("application/vnd.oasis.opendocument"))
      throw XlsxError("an OpenDocument file (" + QuoteInput(*mimetype) + "), not an xlsx workbook: save it as xlsx");
    // The usual place of the workbook part, kept when the package's relationships name no other.
    std::string workbook = "xl/workbook.xml";
    if (const auto office = TargetOfType(RelationshipsOf(zip, ""), "/officeDocument")) workbook = *office;
    const auto relationships = RelationshipsOf(zip, workbook);
    const std::string sheet = FirstSheet(zip, workbook, relationships);
    // This vector has to stay alive until Read returns, as the reader only refers to it.
    const std::vector<std::string> shared = SharedStrings(zip, relationships);
    const std::string sheet_bytes = ReadPart(zip, sheet, "first sheet");
    return SheetReader(sheet_bytes, sheet, shared).Read();
  } catch (const ZipError& error) {
    // Trouble with the archive is passed on as an XlsxError, so that callers catch a single type
    // for a bad zip and a bad workbook alike.
    throw XlsxError(error.what());
  }
}

}  // namespace tools
