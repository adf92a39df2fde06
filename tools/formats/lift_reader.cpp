/*
 * Turns LIFT XML into an ImportDocument in two passes over one parsed tree. LiftReader::Read
 * parses the text, refuses what it cannot use with an Issue, and lets FindLanguages fill in a
 * language the settings leave empty; this comes first, because the lookups of a form's text
 * compare against lang_ or meta_lang_. The second pass gives the entries one at a time to Entry,
 * which gathers verb, flag letters, senses and side texts into a LexiconEntry for import_. Unknown
 * children of the root or of an entry are reported through import_.Unused. Read moves document_
 * out, so one reader serves one text.
 */
#include "tools/formats/lift_reader.h"

#include <array>
#include <climits>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "editor/verb_flags.h"
#include "tools/formats/xml_library.h"
#include "tools/model/lexicon_import.h"

namespace tools {
namespace {

// Compared with the root's version attribute character for character, so a missing version or
// "0.13.1" is refused.
constexpr std::array<std::string_view, 4> kVersions = {"0.12", "0.13", "0.14", "0.15"};
// Has to stay equal to kLiftFlagValue in lift_format.h, or the flags WriteLiftTo exports would not
// be read back.
constexpr std::string_view kFlagValue = "yes";

// The deleters carry the library's address because libxml2 is called through XmlLibrary's members;
// that object must outlive what they free.
struct DocFree {
  const XmlLibrary* xml;
  void operator()(xmlDoc* doc) const { xml->free_doc(doc); }
};
struct ContextFree {
  const XmlLibrary* xml;
  void operator()(xmlParserCtxt* context) const { xml->free_parser_context(context); }
};

// The type is tested first: libxml2 names its text nodes "text", so the name alone would take them
// for <text> elements, and some other nodes have no name to compare.
bool Named(const xmlNode* node, std::string_view name) {
  return node->type == XML_ELEMENT_NODE && name == reinterpret_cast<const char*>(node->name);
}

// A missing attribute and an empty one both give an empty string; where the difference counts, use
// HasAttribute. The library allocates the value, so it is copied and then released with the
// library's own free.
std::string Attribute(const XmlLibrary& xml, const xmlNode* node, const char* name) {
  xmlChar* value = xml.get_prop(node, reinterpret_cast<const xmlChar*>(name));
  if (value == nullptr) return {};
  std::string text(reinterpret_cast<const char*>(value));
  xml.free(value);
  return text;
}

std::string LowerAscii(std::string text) {
  for (char& c : text)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return text;
}

bool HasAttribute(const XmlLibrary& xml, const xmlNode* node, const char* name) {
  return xml.has_prop(node, reinterpret_cast<const xmlChar*>(name)) != nullptr;
}

// libxml2 gives zero or a negative number where it knows no line; both become 0.
std::size_t LineOf(const XmlLibrary& xml, const xmlNode* node) {
  const long line = xml.line_number(node);
  return line > 0 ? static_cast<std::size_t>(line) : 0;
}

// Visits direct children only, in document order. A return inside the visitor ends that one visit
// and not the loop, which is why callers wanting the first match keep a flag or an optional.
template <typename Visit>
void ForEachElement(const xmlNode* parent, Visit visit) {
  for (const xmlNode* child = parent->children; child != nullptr; child = child->next)
    if (child->type == XML_ELEMENT_NODE) visit(child);
}

// Comments and processing instructions inside the text are passed over. Pieces are joined as they
// stand, without a blank between them, since markup may begin in the middle of a word.
void AppendText(const xmlNode* node, std::string& out) {
  for (const xmlNode* child = node->children; child != nullptr; child = child->next) {
    if (child->type == XML_TEXT_NODE || child->type == XML_CDATA_SECTION_NODE) {
      if (child->content != nullptr) out += reinterpret_cast<const char*>(child->content);
    } else if (child->type == XML_ELEMENT_NODE) {
      AppendText(child, out);  // <span> inside a text
    }
  }
}

// The text of a form: a line end or tab and the white space around it are
// the file's layout and become one blank; the ends are trimmed.  A run of
// blanks alone is the text's own.
std::string Normalized(std::string_view raw) {
  // For example " go\n\t up  on " first becomes " go up  on ": the run with the line end shrinks
  // to one blank, the two plain blanks stay. The trim then gives "go up  on".
  std::string text;
  for (std::size_t i = 0; i < raw.size();) {
    const char c = raw[i];
    if (c == ' ' || c == '\t' || c == '\n' || c == '\r') {
      std::size_t end = i;
      bool layout = false;
      while (end < raw.size() && (raw[end] == ' ' || raw[end] == '\t' || raw[end] == '\n' || raw[end] == '\r')) {
        layout = layout || raw[end] != ' ';
        ++end;
      }
      if (layout) text += ' ';
      else text.append(raw.substr(i, end - i));
      i = end;
    } else {
      text += c;
      ++i;
    }
  }
  // Trimming blanks alone is enough, as a tab or line end has become a blank by now.
  const std::size_t first = text.find_first_not_of(' ');
  if (first == std::string::npos) return {};
  return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

// The text of a multitext's form in `lang` (its first), or nullopt.  A
// gloss is a form itself.
std::optional<std::string> FormText(const xmlNode* form) {
  std::string raw;
  // Only the first <text> is read. A form without one gives nullopt, a form with an empty one
  // gives an empty string.
  bool found = false;
  ForEachElement(form, [&](const xmlNode* child) {
    if (!found && Named(child, "text")) {
      AppendText(child, raw);
      found = true;
    }
  });
  if (!found) return std::nullopt;
  return Normalized(raw);
}

// The tags are compared without regard to ASCII case. A matching form that has no <text> leaves
// the result unset, so a later form of the same language can still supply it.
std::optional<std::string> TextIn(const XmlLibrary& xml, const xmlNode* multitext, std::string_view lang) {
  std::optional<std::string> text;
  ForEachElement(multitext, [&](const xmlNode* form) {
    if (!text && Named(form, "form") && SameAsciiCase(Attribute(xml, form, "lang"), lang)) text = FormText(form);
  });
  return text;
}

struct Sense {
  // Points into the parsed tree, so a Sense must not outlive the document held in Read.
  const xmlNode* node = nullptr;
  std::string part_of_speech;
  std::string text;  // the definition, else the glosses
};

class LiftReader {
 public:
  LiftReader(const Cp437Codec& codec, const ImportSettings& settings)
      : xml_(LoadXmlLibrary()),
        settings_(settings),
        import_(codec, document_),
        lang_(settings.lang),
        meta_lang_(settings.meta_lang) {}

  ImportDocument Read(std::string_view text) {
    // The parser takes the length as an int; the cast below would go wrong for anything larger.
    if (text.size() > static_cast<std::size_t>(INT_MAX)) {
      document_.Issue(1, "", "larger than the 2 GiB the XML parser reads");
      return std::move(document_);
    }
    // Declared before the document so that it is freed after it, and still there when a failed
    // parse is asked for its error.
    const std::unique_ptr<xmlParserCtxt, ContextFree> context(xml_.new_parser_context(), ContextFree{&xml_});
    if (!context) throw std::bad_alloc();
    // The flags keep the parser off the network and from printing its own messages; the error is
    // still kept in the context. XML_PARSE_BIG_LINES lets line numbers pass 65535, which the
    // reported lines of long files depend on.
    const std::unique_ptr<xmlDoc, DocFree> doc(
        xml_.read_memory(context.get(), text.data(), static_cast<int>(text.size()), nullptr, nullptr,
                         XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING | XML_PARSE_BIG_LINES),
        DocFree{&xml_});
    if (!doc) {
      const xmlError* error = xml_.last_error(context.get());
      // libxml2 ends its messages with a line end, which is cut off before the text goes into the
      // issue.
      std::string message = error != nullptr && error->message != nullptr ? error->message : "unreadable";
      while (!message.empty() && (message.back() == '\n' || message.back() == ' ')) message.pop_back();
      document_.Issue(error != nullptr && error->line > 0 ? static_cast<std::size_t>(error->line) : 1, "",
                      "not well-formed XML: " + message);
      return std::move(document_);
    }
    // Entities would be expanded or, from a DTD never loaded, left out of
    // the text unsaid; LIFT files have neither.
    const xmlDtd* dtd = doc->intSubset;
    // A bare <!DOCTYPE lift> declares nothing and names nothing, so it passes.
    if (dtd != nullptr && (dtd->entities != nullptr || dtd->ExternalID != nullptr || dtd->SystemID != nullptr)) {
      document_.Issue(1, "",
                      "a document type that declares entities or names a DTD, which LIFT files have not; not read");
      return std::move(document_);
    }
    const xmlNode* root = xml_.root_element(doc.get());
    if (root == nullptr || !Named(root, "lift")) {
      document_.Issue(root != nullptr ? LineOf(xml_, root) : 1, "", "not a LIFT file: its root element is not <lift>");
      return std::move(document_);
    }
    const std::string version = Attribute(xml_, root, "version");
    bool known = false;
    for (const auto v : kVersions) known = known || version == v;
    if (!known) {
      document_.Issue(LineOf(xml_, root), "", "LIFT version \"" + version + "\"; verbtool reads 0.12 to 0.15");
      return std::move(document_);
    }
    // Runs if either language is missing, and fills only the missing one. It must be done before
    // the first Entry call.
    if (lang_.empty() || meta_lang_.empty()) FindLanguages(root);
    ForEachElement(root, [&](const xmlNode* child) {
      if (Named(child, "entry")) Entry(child);
      else if (!Named(child, "header")) import_.Unused(reinterpret_cast<const char*>(child->name));
    });
    import_.Summarize("verbs in " + (lang_.empty() ? std::string("(none)") : lang_) + ", definitions and notes in " +
                      (meta_lang_.empty() ? std::string("(none)") : meta_lang_));
    return std::move(document_);
  }

 private:
  // Where none was given: the language most lexical-units have a form in,
  // and the one most definitions and glosses are in (the first of equals).
  void FindLanguages(const xmlNode* root) {
    // Only senses directly under an entry are counted, not their subsenses. A definition counts
    // once for each language it has, a gloss once for itself.
    Tally verbs, texts;
    ForEachElement(root, [&](const xmlNode* entry) {
      if (!Named(entry, "entry")) return;
      ForEachElement(entry, [&](const xmlNode* child) {
        if (Named(child, "lexical-unit")) CountForms(child, verbs);
        if (Named(child, "sense"))
          ForEachElement(child, [&](const xmlNode* part) {
            if (Named(part, "definition")) CountForms(part, texts);
            else if (Named(part, "gloss")) texts.Add(Attribute(xml_, part, "lang"));
          });
      });
    });
    if (lang_.empty()) lang_ = verbs.Most();
    if (meta_lang_.empty()) meta_lang_ = texts.Most();
  }

  // How many times each language occurs, told apart without regard to
  // case; the first seen wins among equals.
  struct Tally {
    struct Count {
      std::string lang;  // as first seen
      std::size_t times = 0, order = 0;
    };
    // The map runs in alphabetical order, so the order of first sight has to be kept in each
    // Count.
    std::map<std::string, Count> counts;  // by the tag in small letters
    void Add(const std::string& lang) {
      Count& count = counts[LowerAscii(lang)];
      if (count.times++ == 0) {
        count.lang = lang;
        // The new key is already in the map here, so the first language gets 1, the second 2. With
        // "fr" and then "en" seen once each, Most meets "en" first but returns "fr", whose order
        // is lower.
        count.order = counts.size();
      }
    }
    std::string Most() const {
      const Count* most = nullptr;
      for (const auto& [key, count] : counts)
        if (most == nullptr || count.times > most->times || (count.times == most->times && count.order < most->order))
          most = &count;
      return most != nullptr ? most->lang : std::string();
    }
  };
  void CountForms(const xmlNode* multitext, Tally& tally) const {
    // Without this set a multitext repeating one language would weigh more than its neighbours.
    std::set<std::string> seen;  // a language once per multitext
    ForEachElement(multitext, [&](const xmlNode* form) {
      if (!Named(form, "form")) return;
      const std::string lang = Attribute(xml_, form, "lang");
      if (seen.insert(LowerAscii(lang)).second) tally.Add(lang);
    });
  }

  // Each entry is announced with import_.Read and then ends in exactly one Skip or Add.
  void Entry(const xmlNode* node) {
    import_.Read();
    LexiconEntry entry;
    entry.line = LineOf(xml_, node);
    // The attribute's presence decides, whatever its value; nothing else of a deleted entry is
    // looked at.
    if (HasAttribute(xml_, node, "dateDeleted")) return import_.Skip(SkipReason::kDeletedInFile, entry.line, {});
    std::optional<std::string> verb;
    std::string other;  // a name for an entry without the verb's form
    std::vector<Sense> senses;
    ForEachElement(node, [&](const xmlNode* child) {
      if (Named(child, "lexical-unit")) {
        // A later lexical-unit is tried only while none has given a form in lang_.
        if (!verb) verb = TextIn(xml_, child, lang_);
        ForEachElement(child, [&](const xmlNode* form) {
          // Takes the first form with any text, in whatever language, so that a skipped entry can
          // be recognised in the report.
          if (other.empty() && Named(form, "form")) other = FormText(form).value_or("");
        });
      } else if (Named(child, "trait")) {
        Trait(child, entry);
      } else if (Named(child, "sense")) {
        CollectSenses(child, senses);
      } else if (!Part(child, entry.parts, true)) {
        import_.Unused(reinterpret_cast<const char*>(child->name));
      }
    });
    // Only an absent form is skipped here; a form whose text is empty goes on to import_.Add.
    if (!verb) {
      if (other.empty()) other = Attribute(xml_, node, "id");
      if (other.empty()) other = Attribute(xml_, node, "guid");
      if (other.empty()) other = "(no lexical-unit, id or guid)";
      return import_.Skip(SkipReason::kNoVerb, entry.line, other,
                          lang_.empty() ? std::string("no lexical-unit form in the file")
                                        : "no lexical-unit form in " + lang_);
    }
    entry.verb = *verb;
    // An index equal to senses.size() means that no sense was chosen. With a part of speech asked
    // for, that skips the entry; without one, the entry simply has no definition, as when it has
    // no senses.
    const std::size_t main = ChosenSense(senses, settings_.parts_of_speech);
    if (!settings_.parts_of_speech.empty() && main == senses.size())
      return import_.Skip(SkipReason::kOtherPart, entry.line, entry.verb);
    if (main < senses.size()) {
      entry.definition = senses[main].text;
      // The chosen sense's notes and examples go in ahead of the other senses' texts, but after
      // the notes and fields of the entry itself.
      SenseParts(senses[main].node, entry.parts);
    }
    for (std::size_t k = 0; k < senses.size(); ++k) {
      if (k == main) continue;
      // Labelled with the sense's place counted from 1, subsenses and empty senses included: of
      // three senses with the second chosen, the others become parts "1" and "3".
      if (!senses[k].text.empty()) entry.parts.push_back({std::to_string(k + 1), senses[k].text});
      SenseParts(senses[k].node, entry.parts);
    }
    import_.Add(entry);
  }

  // Only a trait named exactly like a flag sets anything: "yes" adds the flag's letter, "no" is
  // accepted in silence, and another value is reported.
  void Trait(const xmlNode* node, LexiconEntry& entry) {
    const std::string name = Attribute(xml_, node, "name");
    for (int flag = 0; flag < editor::kFlagCount; ++flag) {
      if (name != editor::FlagName(flag)) continue;
      const std::string value = Attribute(xml_, node, "value");
      if (value == kFlagValue) entry.letters += editor::FlagLetter(flag);
      else if (value != "no") import_.Unused("flag trait neither yes nor no");
      return;
    }
    import_.Unused("trait");
  }

  // A sense and its subsenses, in document order.
  void CollectSenses(const xmlNode* node, std::vector<Sense>& senses) {
    Sense sense;
    sense.node = node;
    std::optional<std::string> definition;
    std::string glosses;
    ForEachElement(node, [&](const xmlNode* child) {
      if (Named(child, "grammatical-info")) {
        // The first value that is not empty stays. A subsense does not inherit it; it has only
        // what its own grammatical-info says.
        if (sense.part_of_speech.empty()) sense.part_of_speech = Attribute(xml_, child, "value");
      } else if (Named(child, "definition")) {
        if (!definition) definition = TextIn(xml_, child, meta_lang_);
        // Reached with the optional unset only if no definition so far had a form in meta_lang_;
        // once one is found, later definitions are not looked at.
        if (!definition) import_.Unused("text in another language");
      } else if (Named(child, "gloss")) {
        if (!SameAsciiCase(Attribute(xml_, child, "lang"), meta_lang_)) return import_.Unused("text in another language");
        const std::string gloss = FormText(child).value_or("");
        // Glosses "go" and "walk" become "go; walk".
        if (!gloss.empty()) glosses += (glosses.empty() ? "" : "; ") + gloss;
      }
    });
    // An empty definition counts as none, and the glosses stand in for it.
    sense.text = definition && !definition->empty() ? *definition : glosses;
    // Pushed before the subsenses are visited, so a parent comes before its children and the
    // numbering follows the document.
    senses.push_back(std::move(sense));
    ForEachElement(node, [&](const xmlNode* child) {
      if (Named(child, "sense") || Named(child, "subsense")) CollectSenses(child, senses);
    });
  }

  // The texts of a sense beside its definition: notes, examples, fields.
  void SenseParts(const xmlNode* node, std::vector<LexiconPart>& parts) {
    ForEachElement(node, [&](const xmlNode* child) {
      // These were dealt with by CollectSenses. Subsenses have a Sense of their own, so going into
      // them here would add their notes twice.
      if (Named(child, "grammatical-info") || Named(child, "definition") || Named(child, "gloss") ||
          Named(child, "sense") || Named(child, "subsense"))
        return;
      if (Named(child, "example")) return Example(child, parts);
      if (!Part(child, parts, false)) import_.Unused(reinterpret_cast<const char*>(child->name));
    });
  }

  // A note or field: "[type] text"; an untyped note of the entry (the
  // note verbed's own export writes) as its text alone, one of a sense as
  // "[note] text".
  bool Part(const xmlNode* node, std::vector<LexiconPart>& parts, bool of_entry) {
    const bool note = Named(node, "note");
    if (!note && !Named(node, "field")) return false;
    std::string type = Attribute(xml_, node, "type");
    if (type.empty() && !note) type = Attribute(xml_, node, "tag");  // 0.12's fields
    if (type.empty() && !(note && of_entry)) type = note ? "note" : "field";
    const auto text = TextIn(xml_, node, meta_lang_);
    if (!text) {
      import_.Unused("text in another language");
      // True means the element was recognised, not that its text was used; false would make the
      // caller report it again.
      return true;
    }
    parts.push_back({type, *text});
    return true;
  }

  void Example(const xmlNode* node, std::vector<LexiconPart>& parts) {
    // The example is in the verbs' language and its translations in the definitions' language,
    // giving "text = translation". With no example text the first translation stands alone, and
    // further ones follow after " = ".
    std::string text = TextIn(xml_, node, lang_).value_or("");
    ForEachElement(node, [&](const xmlNode* child) {
      if (!Named(child, "translation")) return;
      const auto translation = TextIn(xml_, child, meta_lang_);
      if (translation && !translation->empty()) text += (text.empty() ? "" : " = ") + *translation;
    });
    if (text.empty()) return import_.Unused("text in another language");
    parts.push_back({"example", text});
  }

  const XmlLibrary& xml_;
  // Held by reference, so the caller's settings must last until Read returns.
  const ImportSettings& settings_;
  // Handed to import_ in the constructor, so it has to stay declared before it.
  ImportDocument document_;
  LexiconImport import_;
  // Start as the settings' languages; FindLanguages writes to them where they are empty.
  std::string lang_, meta_lang_;
};

}  // namespace

ImportDocument ReadLift(std::string_view text, const Cp437Codec& codec, const ImportSettings& settings) {
  return LiftReader(codec, settings).Read(text);
}

bool LooksLikeLift(std::string_view text) {
  // A UTF-8 byte order mark would otherwise stand where the first "<" is expected.
  if (text.substr(0, 3) == "\xEF\xBB\xBF") text.remove_prefix(3);
  const std::size_t first = text.find_first_not_of(" \t\r\n");
  if (first == std::string_view::npos || text[first] != '<') return false;
  // After the declaration and any comments, within the first part.
  const std::string_view head = text.substr(first, 65536);
  // The character after the name must end it, so "<lift-ranges>" does not match and the search
  // goes on from the next byte. A name that ends exactly at the end of the 65536 bytes does not
  // count either.
  for (std::size_t at = head.find("<lift"); at != std::string_view::npos; at = head.find("<lift", at + 1)) {
    const std::size_t after = at + 5;
    if (after < head.size() && (head[after] == ' ' || head[after] == '>' || head[after] == '\t' ||
                                head[after] == '\n' || head[after] == '\r' || head[after] == '/'))
      return true;
  }
  return false;
}

}  // namespace tools
