/*
 * Writes the page in two passes over the entries. The first counts the entries shown and gathers
 * the flags in use, because the head with its count and key goes out before them; the second
 * writes an article for each entry shown. Text passes through a glyph table straight into room
 * reserved in the output buffer, so every reservation must cover the longest text that may follow.
 * Settings add letter headings, a reversal index and a script that lays the entries out in sheets,
 * and the head takes in the matching styles.
 */
#include "tools/formats/html_format.h"

#include <array>
#include <bit>
#include <memory>
#include <ostream>
#include <string_view>

#include "editor/verb_flags.h"
#include "tools/model/collation.h"
#include "tools/model/dictionary_order.h"
#include "tools/model/markup_text.h"
#include "tools/model/output_buffer.h"
#include "tools/model/reader_text.h"
#include "tools/model/reversal_index.h"
#include "tools/model/tool_error.h"

namespace tools {
namespace {

// White space in definitions and notes is kept by pre-wrap, so their own line breaks show;
// overflow-wrap breaks a long word that would run out of its column. The page-break rules say the
// same as the break rules under their older name.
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

// The letter headings of a page in a language's order.
constexpr const char* kLetterStyle =
    ".letter { font-size: 1.3em; margin: .6em 0 .3em; break-after: avoid; page-break-after: avoid; }\n";

// --paged: the entries laid out into A4 sheets by the page itself, since
// the browser sets no running head from content.  Each sheet has a head
// line of its first and last headword (the guide words) and its number; an
// entry that would reach into a third column starts the next sheet.
constexpr const char* kPagedStyle =
    "@page { size: A4; margin: 0; }\n"
    ".sheet { box-sizing: border-box; width: 210mm; height: 297mm; padding: 12mm 15mm 15mm; overflow: hidden; "
    "break-after: page; page-break-after: always; font-size: 10pt; }\n"
    ".sheet:last-child { break-after: auto; page-break-after: auto; }\n"
    ".guide { display: flex; justify-content: space-between; border-bottom: 1px solid #888; margin: 0 0 4mm; "
    "font-weight: bold; white-space: nowrap; }\n"
    ".sheet-body { height: 258mm; column-count: 2; column-gap: 8mm; column-fill: auto; }\n"
    ".sheet.tall { height: auto; overflow: visible; } .sheet.tall .sheet-body { height: auto; column-count: 1; }\n"
    "@media screen { .sheet { margin: 1em auto; box-shadow: 0 0 4px #888; } body { max-width: none; } }\n"
    "@media print { body { margin: 0; padding: 0; } }\n";

// Empties main and puts its children back one at a time, measuring each in place, since an element
// has no size outside the document. A piece that overflows moves to a new sheet only if something
// stands before it; alone, it would overflow there as well, so its sheet is made tall instead. A
// tall sheet 2.5 sheets high counts as 3 pages, so the next number is 3 higher. The 0.01 taken off
// keeps a rounding error from adding a page. If the script does not run, the entries stay a plain
// list.
constexpr const char* kPagedScript = R"js(
(function () {
  var main = document.querySelector("main.entries");
  var header = document.querySelector("body > header");
  var pieces = Array.prototype.slice.call(main.children);
  main.textContent = "";
  main.className = "sheets";
  var sheet, body, number = 0;
  function newSheet() {
    sheet = document.createElement("section");
    sheet.className = "sheet";
    var guide = document.createElement("div");
    guide.className = "guide";
    ["first", "number", "last"].forEach(function (part) {
      var span = document.createElement("span");
      span.className = part;
      guide.appendChild(span);
    });
    body = document.createElement("div");
    body.className = "sheet-body";
    sheet.appendChild(guide);
    sheet.appendChild(body);
    main.appendChild(sheet);
    number += 1;
    if (number === 1 && header) body.appendChild(header);
  }
  function overflows(element) {
    var box = body.getBoundingClientRect(), at = element.getBoundingClientRect();
    return at.right > box.right + 1 || at.bottom > box.bottom + 1;
  }
  newSheet();
  pieces.forEach(function (piece, i) {
    if (!piece) return;  // taken along with the heading before it
    body.appendChild(piece);
    // A letter heading goes with the entry after it.
    var next = pieces[i + 1];
    var check = piece;
    if (piece.classList.contains("letter") && next) { body.appendChild(next); check = next; }
    if (overflows(check) && body.children.length > (check === piece ? 1 : 2)) {
      var moved = check === piece ? [piece] : [piece, next];
      newSheet();
      moved.forEach(function (m) { body.appendChild(m); });
    }
    // An entry longer than a sheet holds gets a sheet of its own that runs
    // on over as many pages as it needs: cut off, its text would be lost.
    if (overflows(check)) {
      sheet.classList.add("tall");
      newSheet();
    }
    if (check !== piece) pieces[i + 1] = null;
  });
  if (!body.children.length) { main.removeChild(sheet); number -= 1; }
  // The numbers of the printed pages: a tall sheet takes as many as its height.
  var page = 1, pageHeight = main.querySelector(".sheet:not(.tall)") ?
      main.querySelector(".sheet:not(.tall)").getBoundingClientRect().height : 1122;
  Array.prototype.forEach.call(main.querySelectorAll(".sheet"), function (one) {
    one.querySelector(".guide .number").textContent = String(page);
    page += one.classList.contains("tall") ?
        Math.max(1, Math.ceil(one.getBoundingClientRect().height / pageHeight - 0.01)) : 1;
    var words = one.querySelectorAll("article .headword");
    if (!words.length) return;
    one.querySelector(".guide .first").textContent = words[0].textContent;
    one.querySelector(".guide .last").textContent = words[words.length - 1].textContent;
  });
})();
)js";

// In print the index starts on a new page and runs in three columns, with each index entry kept
// unbroken.
constexpr const char* kIndexStyle =
    ".index { margin: 1.5em 0 0; }\n"
    ".index-entry { margin: 0 0 .15em; break-inside: avoid; }\n"
    ".index-word { font-weight: bold; }\n"
    "@media print { .index { break-before: page; column-count: 3; column-gap: 6mm; } }\n";

// The page is written directly, laid out as libxml2's HTML serializer lays
// it out (a line break after a block element that a sibling element
// follows, none after an inline one).  Through a tree and the serializer,
// building and dumping every entry cost fifty times what reading the files
// does.  Text is escaped as the serializer escapes it: &, < and > as
// entities; the glyphs hold no character that HTML refuses.

void WriteHead(OutputBuffer& buffer, std::size_t shown, uint16_t used_flags, const ExportSettings& settings) {
  // Escaped once and used twice, in the title element and in the heading. An empty setting takes
  // the default title.
  const std::string title = EscapeMarkup(settings.title.empty() ? kHtmlTitle : settings.title);
  buffer.Append("<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n");
  buffer.Append("<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">\n");
  buffer.Append("<meta name=\"generator\" content=\"");
  buffer.Append(EscapeMarkup(std::string("verbtool (verbed) ") + VERBED_VERSION));
  buffer.Append("\">\n<title>");
  buffer.Append(title);
  // The style sheet is the element's raw text.
  buffer.Append("</title>\n<style>");
  // The order of the style sheets matters: of two equal rules the later wins, so the zero page
  // margin of kPagedStyle replaces the 18mm by 15mm set in kStyle.
  buffer.Append(kStyle);
  if (!settings.collate.empty()) buffer.Append(kLetterStyle);
  if (settings.paged) buffer.Append(kPagedStyle);
  if (settings.index) buffer.Append(kIndexStyle);
  buffer.Append("</style>\n</head>\n<body>\n<header><h1>");
  buffer.Append(title);
  buffer.Append("</h1>\n<p class=\"count\">");
  buffer.AppendNumber(shown);
  buffer.Append(shown == 1 ? " entry" : " entries");
  if (!settings.data_date.empty()) {
    buffer.Append(", data of <time datetime=\"");
    buffer.Append(EscapeMarkup(settings.data_date));
    buffer.Append("\">");
    buffer.Append(EscapeMarkup(settings.data_date));
    buffer.Append("</time>");
  }
  buffer.Append("</p>\n");
  // The key to the flag labels, for paper, where nothing hovers: only the
  // flags that some entry shown has.
  if (!settings.show_flags || used_flags == 0) {
    // Both ways out of this function leave main open; WriteHtmlTo closes it after the last entry.
    buffer.Append("</header><main class=\"entries\">");
    return;
  }
  buffer.Append("<dl class=\"key\">\n");
  for (int flag = 0; flag < editor::kFlagCount; ++flag) {
    // Bit n stands for flag n, so used_flags of 5 (binary 101) lists flags 0 and 2.
    if ((used_flags & (1u << flag)) == 0) continue;
    buffer.Append("<div>\n<dt>");
    buffer.Append(EscapeMarkup(editor::FlagAbbreviation(flag)));
    buffer.Append("</dt>\n<dd>");
    buffer.Append(EscapeMarkup(editor::FlagName(flag)));
    buffer.Append("</dd>\n</div>\n");
  }
  buffer.Append("</dl></header><main class=\"entries\">");
}

// The reversal index, in the order of the definitions' language (ICU's
// root order where the tag names no language ICU knows).
void WriteIndex(OutputBuffer& buffer, EntrySpan entries, const Cp437Codec& codec, const GlyphTable& glyphs,
                const ExportSettings& settings) {
  std::string error;
  std::unique_ptr<Collation> order = Collation::Create(settings.meta_lang, error);
  // English order is tried when none can be made for the definitions' language, and just a second
  // failure ends the export. The stop words are still chosen by the original tag.
  if (!order) order = Collation::Create("en", error);
  if (!order) throw ToolError("the index: " + error);
  const std::vector<IndexWord> index = BuildReversalIndex(entries, codec, *order, StopWords(settings.meta_lang));
  buffer.Append("<section class=\"index\">\n<h2 class=\"index-title\">Index</h2>\n");
  // The opening tags are the same for every word, so they are built and escaped once before the
  // loop.
  const std::string word_start = "<p class=\"index-entry\"><span class=\"index-word\" lang=\"" +
                                 EscapeMarkup(settings.meta_lang) + "\">";
  const std::string verbs_start = "</span> <span class=\"index-verbs\" lang=\"" + EscapeMarkup(settings.lang) + "\">";
  for (const IndexWord& word : index) {
    // An upper bound for one line: the two openings, each text byte at its longest glyph, and 2
    // bytes per verb for ", ". The 32 covers the 12 bytes of the closing tags and line break. The
    // writes below do not check for space, so anything added to the line must be added here too.
    std::size_t room = word_start.size() + verbs_start.size() + 32 + word.word.size() * GlyphTable::kRoomPerByte;
    for (const auto& verb : word.verbs) room += 2 + verb.size() * GlyphTable::kRoomPerByte;
    char* at = buffer.Reserve(room);
    at = Put(at, word_start);
    at = glyphs.Write(at, word.word);
    at = Put(at, verbs_start);
    for (std::size_t k = 0; k < word.verbs.size(); ++k) {
      if (k > 0) at = Put(at, ", ");
      at = glyphs.Write(at, word.verbs[k]);
    }
    buffer.Commit(Put(at, "</span></p>\n"));
  }
  buffer.Append("</section>\n");
}

}  // namespace

void WriteHtmlTo(const ExportSource& source, const Cp437Codec& codec, const ExportSettings& settings,
                 std::ostream& out) {
  // The exit pass order is the starting point; a collation, if asked for, then puts these entries
  // in its own order.
  EntryList entries = ExitPassOrder(source.ReadAllEntries());
  std::unique_ptr<Collation> collation;
  if (!settings.collate.empty()) {
    std::string error;
    collation = Collation::Create(settings.collate, error);
    // Thrown before the output buffer exists, so a collation that cannot be made leaves nothing
    // written to out.
    if (!collation) throw ToolError("--collate: " + error);
    entries = collation->Order(entries, codec);
  }
  std::size_t shown = 0;
  uint16_t used_flags = 0;
  for (const EntryView record : entries.records()) {
    // This test must agree with the two skips in the second pass, or the count in the head would
    // differ from the entries on the page.
    if (!IsReadersEntry(record)) continue;
    ++shown;
    // The mask drops bits that are no flag, which have no label to show. The casts are there
    // because the operators widen their operands to int.
    used_flags = static_cast<uint16_t>(used_flags | (static_cast<uint16_t>(record.Flags()) & editor::kFlagBits));
  }

  // Quotes can stay as they are because glyph text is written between tags, not inside an
  // attribute value.
  const GlyphTable glyphs = MarkupGlyphs(codec, MarkupQuotes::kKeep);
  // The page's own words (title, key) are English; the data says its
  // languages where it stands.
  const std::string headword = "<article class=\"entry\"><h2 class=\"headword\" lang=\"" + EscapeMarkup(settings.lang) + "\">";
  // The language tags go into attributes, so they are escaped here, once for the whole page.
  const std::string definition = "<p class=\"definition\" lang=\"" + EscapeMarkup(settings.meta_lang) + "\">";
  const std::string note = "<p class=\"note\" lang=\"" + EscapeMarkup(settings.meta_lang) + "\">";
  std::array<std::string, editor::kFlagCount> labels;
  // Room for the fixed parts of the fullest entry: all three openings, and in the loop below each
  // label with a space, as if all flags were set. The 128 covers the closing tags, the flags span
  // and the line breaks, 52 bytes at most. A longer tag in the entry loop must be counted here.
  std::size_t fixed_room = headword.size() + definition.size() + note.size() + 128;
  for (int flag = 0; flag < editor::kFlagCount; ++flag) {
    auto& label = labels[static_cast<std::size_t>(flag)];
    // The full name stands in the title attribute and shows on hover, the abbreviation in the
    // text. Both are escaped here because Put copies bytes unchanged.
    label = "<abbr title=\"" + EscapeMarkup(editor::FlagName(flag)) + "\">" + EscapeMarkup(editor::FlagAbbreviation(flag)) + "</abbr>";
    fixed_room += label.size() + 1;
  }

  OutputBuffer buffer(out);
  WriteHead(buffer, shown, used_flags, settings);
  std::string scratch, letter;
  for (const EntryView record : entries.records()) {
    // IsReadersEntry, the verb trimmed once.
    if (record.IsDeleted()) continue;
    const std::string_view verb = ReaderBytes(record.Verb());
    // Skipping comes before the heading test, so a letter whose entries are all deleted or blank
    // gets no heading.
    if (verb.empty()) continue;
    // In a language's order, a heading where the first letter changes.
    if (collation) {
      std::string initial = collation->Initial(record.Verb(), codec);
      // The letter starts empty, so the first entry with an initial gets a heading. A heading is
      // written at each change, which relies on the collation keeping entries of one letter
      // together.
      if (initial != letter) {
        letter = std::move(initial);
        buffer.Append("<h2 class=\"letter\">");
        buffer.Append(EscapeMarkup(letter));
        buffer.Append("</h2>\n");
      }
    }
    // A part switched off becomes an empty view, so below it is treated just like a part the entry
    // does not have.
    const std::string_view meaning = settings.show_definition ? ReaderBytes(record.Definition()) : std::string_view();
    // The note may lie in scratch, which is reused for each entry, so remark must be written
    // before the next NoteOf call.
    const std::string_view remark =
        settings.show_note ? ReaderBytes(source.NoteOf(record, scratch)) : std::string_view();
    const bool flagged = settings.show_flags && (static_cast<uint16_t>(record.Flags()) & editor::kFlagBits) != 0;
    // One reservation serves the whole article. From here to Commit the code writes through a bare
    // pointer without asking for more room.
    char* at = buffer.Reserve(fixed_room + (verb.size() + meaning.size() + remark.size()) * GlyphTable::kRoomPerByte);
    at = Put(at, headword);
    at = glyphs.Write(at, verb);
    at = Put(at, "</h2>");
    // A line break follows the heading only if something comes after it in the article; an entry
    // with a headword alone closes at once.
    if (flagged || !meaning.empty() || !remark.empty()) *at++ = '\n';
    if (flagged) {
      at = Put(at, "<span class=\"flags\">");
      bool first = true;
      // The set flags' bits, lowest first.
      const auto set_flags = static_cast<unsigned>(static_cast<uint16_t>(record.Flags()) & editor::kFlagBits);
      // Each step clears the lowest set bit. For 6 (binary 110) it writes label 1, goes on with 4,
      // writes label 2 and stops at 0. The space goes before each label but the first, so none
      // trails.
      for (unsigned bits = set_flags; bits != 0; bits &= bits - 1) {
        if (!first) *at++ = ' ';
        first = false;
        at = Put(at, labels[static_cast<std::size_t>(std::countr_zero(bits))]);
      }
      at = Put(at, "</span>");
    }
    if (!meaning.empty()) {
      at = Put(at, definition);
      at = glyphs.Write(at, meaning);
      at = Put(at, "</p>");
      // The break separates definition and note; after a definition that ends the article there is
      // none.
      if (!remark.empty()) *at++ = '\n';
    }
    if (!remark.empty()) {
      at = Put(at, note);
      at = glyphs.Write(at, remark);
      at = Put(at, "</p>");
    }
    // Commit takes the end of what was written, since the reservation is usually larger than the
    // text.
    buffer.Commit(Put(at, "</article>"));
  }
  buffer.Append("</main>\n");
  // The index stands after main is closed. The paging script takes just the children of main, so
  // the index stays outside the sheets.
  if (settings.index) WriteIndex(buffer, entries.records(), codec, glyphs, settings);
  if (settings.paged) {
    // The script runs as soon as the browser reaches it, so it must come after main, whose entries
    // it moves. Its text goes out raw, because entities are not decoded inside a script element.
    buffer.Append("<script>");
    buffer.Append(kPagedScript);
    buffer.Append("</script>\n");
  }
  buffer.Append("</body>\n</html>\n");
  buffer.Flush();
}

}  // namespace tools
