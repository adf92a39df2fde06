/*
 * Turns the arguments of one run into an Options record and hands it to the function that does the
 * chosen command's work. Run wraps the whole, holding messages back to escape them; RunCommand
 * answers --help and --version, has ParseCommandLine fill and check the record, then picks the
 * branch for the command. The order matters: the branches index the operands and dereference
 * looked-up formats without a test, relying on the checks made after parsing. Errors travel as
 * exceptions up to RunCommand, which turns them into a message and an exit status.
 */
#include "tools/verbtool.h"

#include <ostream>
#include <sstream>

#include <CLI/CLI.hpp>

#include "tools/commands/check_command.h"
#include "tools/commands/compact_command.h"
#include "tools/commands/diff_command.h"
#include "tools/commands/export_command.h"
#include "tools/commands/find_command.h"
#include "tools/commands/git_merge_driver.h"
#include "tools/commands/git_setup_command.h"
#include "tools/commands/import_command.h"
#include "tools/commands/merge_command.h"
#include "tools/commands/replace_command.h"
#include "tools/commands/stats_command.h"
#include "tools/formats/export_formats.h"
#include "tools/model/collation.h"
#include "tools/model/language_tag.h"
#include "tools/model/quote_input.h"
#include "tools/model/tool_error.h"

namespace tools {
namespace {

// A command line that cannot be carried out as written. RunCommand catches it around
// ParseCommandLine alone; the handlers around the commands themselves take ToolError and
// std::bad_alloc, so code run from there must not throw this type.
class UsageError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// The names for the missing command message, kept by hand: a command added in ParseCommandLine has
// to be added here too. git-textconv and git-merge-driver are left out because git runs them, not
// the user.
std::string CommandNames() {
  return "export, import, check, find, replace, stats, compact, diff, merge, conflicts or git-setup";
}

// The flush is part of the test. Buffered text may meet a full disk or a closed pipe only when it
// is flushed, and without the flush such a run would still return kExitOk.
int Print(const std::string& text, std::ostream& out, std::ostream& err) {
  if (out << text && out.flush()) return kExitOk;
  err << kProgram << ": write error on standard output\n";
  return kExitTrouble;
}

// The command line through CLI11.  Options of the whole program (-C) may
// also follow the command; each command's own options belong to it alone.
void ParseCommandLine(const std::vector<std::string>& args, Verbtool::Options& options) {
  CLI::App app{"", kProgram};
  app.set_help_flag();  // --help is answered before parsing, with our own text
  app.add_option("-C,--directory", options.folder);
  // Zero is allowed so that a missing command passes the parser and gets the message further down,
  // which lists the names. The upper bound of one is why the first chosen subcommand can be taken
  // as the command.
  app.require_subcommand(0, 1);

  // A format may stand in the table once for each of its layouts; a repeated name changes nothing
  // in a membership test.
  std::vector<std::string> format_names;
  for (const auto& format : ExportFormats()) format_names.emplace_back(format.name);

  // The app owns its subcommands and options. The pointers kept here and below are for the checks
  // after the parse, which ask count() whether an option was given, something its value alone
  // cannot tell.
  CLI::App* export_command = app.add_subcommand("export")->fallthrough();
  export_command->add_option("--format", options.format)
      ->check(CLI::IsMember(format_names).description(""));
  const CLI::Option* layout = export_command->add_option("--layout", options.layout)
                                  ->check(CLI::IsMember({"entries", "dump"}).description(""));
  // A CLI11 validator accepts a value by returning an empty string; other text is the error, and
  // it ends up in the ParseError caught below. The tag is quoted because it may hold any bytes.
  const CLI::Validator language_tag(
      [](const std::string& tag) {
        return IsLanguageTag(tag) ? std::string() : QuoteInput(tag) + " is not a language tag (such as de or en-GB)";
      },
      "");
  const CLI::Option* lang = export_command->add_option("--lang", options.export_settings.lang)->check(language_tag);
  const CLI::Option* meta_lang =
      export_command->add_option("--meta-lang", options.export_settings.meta_lang)->check(language_tag);
  // The test is to create the collation itself, so a locale that cannot be used is refused before
  // a command starts. A ToolError from here is no ParseError: it passes the catch below and is
  // handled in RunCommand.
  const CLI::Validator collation_locale(
      [](const std::string& tag) {
        std::string error;
        return Collation::Create(tag, error) ? std::string() : error;
      },
      "");
  const CLI::Option* export_collate =
      export_command->add_option("--collate", options.export_settings.collate)->check(collation_locale);
  const CLI::Option* title = export_command->add_option("--title", options.export_settings.title);
  const CLI::Option* paged = export_command->add_flag("--paged", options.export_settings.paged);
  const CLI::Option* index = export_command->add_flag("--index", options.export_settings.index);
  // The raw list, split only once the parse is over. CLI11 writes to it through a reference, so it
  // has to outlive app.parse.
  std::string fields;
  const CLI::Option* fields_option = export_command->add_option("--fields", fields);
  CLI::App* import_command = app.add_subcommand("import")->fallthrough();
  import_command->add_flag("-f,--force", options.force);
  import_command->add_flag("--update", options.update);
  import_command->add_flag("--map-text", options.import_settings.map_text);
  // A vector option would by default swallow the arguments that follow it. With extra arguments
  // off, each --pos takes one value, so in "--pos noun words.lift" the file is left for FILE;
  // take_all gathers the values of repeated --pos options.
  import_command->add_option("--pos", options.import_settings.parts_of_speech)->take_all()->allow_extra_args(false);
  import_command->add_option("--lang", options.import_settings.lang)->check(language_tag);
  import_command->add_option("--meta-lang", options.import_settings.meta_lang)->check(language_tag);
  // The commands with operands share this one vector, which works because a run has a single
  // command. Being a vector it accepts any number of operands, in the order given, so the counts
  // are checked after the parse.
  import_command->add_option("FILE", options.operands);
  app.add_subcommand("check")->fallthrough();
  app.add_subcommand("compact")->fallthrough()->add_flag("--notes", options.notes);
  CLI::App* find_command = app.add_subcommand("find")->fallthrough();
  find_command->add_option("--verb", options.verb_pattern);
  find_command->add_option("--text", options.text_pattern);
  find_command->add_option("--flags", options.flags);
  find_command->add_flag("--deleted", options.deleted);
  find_command->add_flag("--no-deleted", options.no_deleted);
  find_command->add_flag("-i,--ignore-case", options.ignore_case);
  find_command->add_flag("--count", options.count);
  // find keeps its locale in the export settings too. The option object is its own, though, so the
  // html and layout check on export's --collate below does not touch it.
  find_command->add_option("--collate", options.export_settings.collate)->check(collation_locale);
  // A width of 0 cannot be asked for: in Options it stands for no --width given, which means the
  // terminal's width.
  find_command->add_option("--width", options.width)->check(CLI::Range(std::size_t{1}, std::size_t{100000}));
  CLI::Option* find_format = find_command->add_option("--format", options.list_format)
                                 ->check(CLI::IsMember({"table", "tsv", "csv", "json"}).description(""));
  CLI::App* replace_command = app.add_subcommand("replace")->fallthrough();
  // The filter options are bound to the same fields as find's, so FilterOptionsOf serves both
  // commands. A filter added to one has to be added to the other, and to the has_ lines below if
  // it needs one.
  replace_command->add_option("--verb", options.verb_pattern);
  replace_command->add_option("--text", options.text_pattern);
  replace_command->add_option("--flags", options.flags);
  replace_command->add_flag("--deleted", options.deleted);
  replace_command->add_flag("--no-deleted", options.no_deleted);
  replace_command->add_flag("-i,--ignore-case", options.ignore_case);
  replace_command->add_option("--field", options.replace_field)
      ->check(CLI::IsMember({"verb", "definition", "note"}).description(""));
  replace_command->add_flag("--first", options.first);
  replace_command->add_flag("-n,--dry-run", options.dry_run);
  // Takes the REPLACEMENT as well: operand 0 is the expression and operand 1 the text put in its
  // place.
  replace_command->add_option("RE", options.operands);
  CLI::App* stats_command = app.add_subcommand("stats")->fallthrough();
  // list_format is shared by find, stats and diff but starts as "table", which this command does
  // not know. The option is kept so that the default can be set to "text" after the parse.
  CLI::Option* stats_format =
      stats_command->add_option("--format", options.list_format)->check(CLI::IsMember({"text", "json"}).description(""));

  CLI::App* diff_command = app.add_subcommand("diff")->fallthrough();
  diff_command->add_option("FOLDER", options.operands);
  CLI::Option* diff_format =
      diff_command->add_option("--format", options.list_format)->check(CLI::IsMember({"text", "json"}).description(""));
  CLI::App* merge_command = app.add_subcommand("merge")->fallthrough();
  merge_command->add_option("-o,--output", options.out_folder);
  merge_command->add_option("FOLDER", options.operands);
  app.add_subcommand("conflicts")->fallthrough();
  app.add_subcommand("git-setup")->fallthrough();
  // The commands that git runs once git-setup has named them.
  CLI::App* textconv_command = app.add_subcommand("git-textconv")->fallthrough();
  // The same field as compact's --notes. For the two git commands it tells which data file they
  // are given: the notes file when set, the list otherwise.
  textconv_command->add_flag("--notes", options.notes);
  textconv_command->add_option("FILE", options.operands);
  CLI::App* driver_command = app.add_subcommand("git-merge-driver")->fallthrough();
  driver_command->add_flag("--notes", options.notes);
  driver_command->add_option("FILE", options.operands);

  std::vector<std::string> reversed(args.rbegin(), args.rend());  // CLI11 takes them last first
  try {
    app.parse(reversed);
  } catch (const CLI::ParseError& error) {
    // Parser errors and the checks below leave as one type, so RunCommand prints them all in the
    // same way, with the hint to --help.
    throw UsageError(error.what());
  }
  // Reached by -C with an empty argument, for instance from an unset shell variable in quotes;
  // without -C the folder is "." and passes.
  if (options.folder.empty()) throw UsageError("the folder given with -C is empty");
  const auto chosen = app.get_subcommands();
  if (chosen.empty()) throw UsageError("missing command (" + CommandNames() + ")");
  options.command = chosen.front()->get_name();
  // Asked by count and not by looking at the string, so that an empty pattern given on purpose
  // differs from no pattern. The subcommand that was not chosen counts 0, hence one line can ask
  // both.
  options.has_verb = find_command->count("--verb") > 0 || replace_command->count("--verb") > 0;
  options.has_text = find_command->count("--text") > 0 || replace_command->count("--text") > 0;
  options.has_flags = find_command->count("--flags") > 0 || replace_command->count("--flags") > 0;
  if (options.deleted && options.no_deleted) throw UsageError("--deleted and --no-deleted exclude each other");
  // Must come after the parse: only now is it known which command runs and whether the user chose
  // a format.
  if (options.command == "stats" && stats_format->count() == 0) options.list_format = "text";
  if (options.command == "diff" && diff_format->count() == 0) options.list_format = "text";
  // None, one or two folders are fine; RunCommand puts the -C folder in when there is none. The
  // message names the first operand too many.
  if (options.command == "diff" && options.operands.size() > 2)
    throw UsageError("extra operand '" + options.operands[2] + "'");
  if (options.command == "merge" && options.operands.size() != 3)
    throw UsageError("merge needs three folders: BASE OURS THEIRS");
  if (options.command == "git-textconv" && options.operands.size() != 1) throw UsageError("git-textconv needs one FILE");
  if (options.command == "git-merge-driver" && options.operands.size() != 4)
    throw UsageError("git-merge-driver needs the files BASE OURS THEIRS and the PATH");
  // find_format is asked by count because list_format holds "table" even when no --format was
  // given.
  if (options.count && find_format->count() > 0) throw UsageError("--count prints a number: it takes no --format");
  if (options.command == "replace") {
    // A value outside the three names was refused by the parser already, so only a missing --field
    // is left to catch. ReplaceQueryOf relies on this when it dereferences the field it looks up.
    if (options.replace_field.empty()) throw UsageError("replace needs --field=verb, definition or note");
    // Exactly two, since ReplaceQueryOf reads operands 0 and 1 unchecked. With three, the third is
    // named as extra; with one or none, the message says what is missing.
    if (options.operands.size() != 2)
      throw UsageError(options.operands.size() < 2 ? "replace needs the regular expression RE and the REPLACEMENT"
                                                   : "extra operand '" + options.operands[2] + "'");
  }
  if (options.command == "import") {
    if (options.operands.empty()) throw UsageError("import needs the FILE to read (- for standard input)");
    if (options.operands.size() > 1) throw UsageError("extra operand '" + options.operands[1] + "'");
    // The options refused here go with a plain import; --map-text is not among them and works with
    // --update too.
    if (options.update && (options.force || !options.import_settings.parts_of_speech.empty() ||
                           !options.import_settings.lang.empty() || !options.import_settings.meta_lang.empty()))
      throw UsageError("--update takes no --force, --pos, --lang or --meta-lang");
  }
  // Done for every command, not just export, because the format checks below do not ask which
  // command runs. With the default filled in, they let the other commands pass.
  if (options.format.empty()) options.format = ExportFormats().front().name;
  // lang and meta_lang are export's options; import's options of the same names are separate
  // objects, so "import --lang=de" does not end here.
  if ((lang->count() > 0 || meta_lang->count() > 0) && options.format != "lift" && options.format != "html")
    throw UsageError("--lang and --meta-lang are for the lift and html formats");
  if ((title->count() > 0 || fields_option->count() > 0 || paged->count() > 0 || index->count() > 0) &&
      options.format != "html")
    throw UsageError("--title, --fields, --paged and --index are for the html format");
  // For other formats the layout decides, and an empty layout stands for the format's default. So
  // "--format=tsv --collate=de" picks the dump and is refused with the hint, while "--format=csv
  // --collate=de" picks the entries and passes.
  if (export_collate->count() > 0 && options.format != "html") {
    const ExportFormat* picked = FindExportFormat(options.format, options.layout);
    if (picked != nullptr && picked->layout == "dump")
      throw UsageError("--collate orders the rows of the entries layout; the dump keeps the data files' order, "
                       "byte for byte (use --layout=entries)");
    if (picked == nullptr || picked->layout != "entries")
      throw UsageError("--collate is for the html format and the entries layout");
  }
  if (fields_option->count() > 0) {
    auto& settings = options.export_settings;
    // All three go off first, then the listed ones come on: "flags,note" shows flags and note and
    // hides the definition. Without --fields this block is skipped and the settings keep their
    // defaults.
    settings.show_flags = settings.show_definition = settings.show_note = false;
    std::stringstream list(fields);
    for (std::string field; std::getline(list, field, ',');) {
      // "headword" is accepted but sets nothing, so "--fields=headword" leaves the other three
      // off. An empty item, as in "flags,,note", is refused like an unknown name; a comma at the
      // very end adds no item.
      if (field == "flags") settings.show_flags = true;
      else if (field == "definition") settings.show_definition = true;
      else if (field == "note") settings.show_note = true;
      else if (field != "headword")
        throw UsageError("--fields: " + QuoteInput(field) + " is not a field (headword, flags, definition, note)");
    }
  }
  // For a format with a choice of layouts the two lookups differ. The same answer twice, be it one
  // entry or null, means that --layout has nothing to choose, so it is refused even when its value
  // would fit.
  if (layout->count() > 0 && FindExportFormat(options.format, "entries") == FindExportFormat(options.format, "dump"))
    throw UsageError("--layout is for the tsv, json and csv formats");
  // Comes last so that the more exact messages above win. It also guarantees the entry that
  // RunCommand dereferences for export.
  if (FindExportFormat(options.format, options.layout) == nullptr)
    throw UsageError(options.format + " has the entries layout only");
}

// find's filters, which replace takes too.
FilterOptions FilterOptionsOf(const Verbtool::Options& options) {
  // Fields without a matching option keep the state FilterOptions gives them, which is how "no
  // filter" is told from an empty pattern. deleted has three states: true, false, or left alone
  // when neither flag was given. The two flags together were refused earlier.
  FilterOptions filters;
  if (options.has_verb) filters.verb = options.verb_pattern;
  if (options.has_text) filters.text = options.text_pattern;
  if (options.has_flags) filters.flags = options.flags;
  if (options.deleted) filters.deleted = true;
  if (options.no_deleted) filters.deleted = false;
  filters.ignore_case = options.ignore_case;
  return filters;
}

FindQuery FindQueryOf(const Verbtool::Options& options) {
  FindQuery query;
  // Assigns just the FilterOptions base of the query; the fields find adds are set one by one
  // below.
  static_cast<FilterOptions&>(query) = FilterOptionsOf(options);
  query.count = options.count;
  query.format = options.list_format;
  query.width = options.width;
  query.collate = options.export_settings.collate;
  return query;
}

ReplaceQuery ReplaceQueryOf(const Verbtool::Options& options) {
  ReplaceQuery query;
  static_cast<FilterOptions&>(query) = FilterOptionsOf(options);
  // Dereferenced without a test, as are the operands below: ParseCommandLine has let through one
  // of the three field names and exactly two operands.
  query.field = *ReplaceFieldNamed(options.replace_field);
  query.pattern = options.operands[0];
  query.replacement = options.operands[1];
  query.first = options.first;
  query.dry_run = options.dry_run;
  return query;
}

}  // namespace

std::string Verbtool::HelpText() {
  std::string formats;
  // A format with several layouts has several entries in the table. Only the entry that an empty
  // layout picks adds the name, so each name is listed once. The test compares addresses, so
  // FindExportFormat has to return pointers into this same table.
  for (const auto& format : ExportFormats())
    if (FindExportFormat(format.name, "") == &format) formats += (formats.empty() ? "" : "|") + std::string(format.name);
  // The format names and the default come from the table, so a new format shows up here by itself.
  // The other values, such as the layouts and find's formats, are typed out and must be kept in
  // step with the checks in ParseCommandLine.
  return "Usage: verbtool [-C DIR] export [--format=" + formats + "] [--layout=entries|dump]\n"
         "                               [--collate=LOCALE] [--title=TEXT] [--fields=LIST] [--paged] [--index]\n"
         "  or:  verbtool [-C DIR] import [--force] [--pos=VALUE]... [--lang=TAG] [--meta-lang=TAG] FILE\n"
         "  or:  verbtool [-C DIR] import [--update] [--map-text] FILE\n"
         "  or:  verbtool [-C DIR] check\n"
         "  or:  verbtool [-C DIR] find [FILTER...] [--format=table|tsv|csv|json] [--count] [--collate=LOCALE]\n"
         "  or:  verbtool [-C DIR] replace [FILTER...] --field=verb|definition|note [--first]\n"
         "                                [--dry-run] RE REPLACEMENT\n"
         "  or:  verbtool [-C DIR] stats [--format=text|json]\n"
         "  or:  verbtool [-C DIR] compact [--notes]\n"
         "  or:  verbtool [-C DIR] diff [--format=text|json] [A] [B]\n"
         "  or:  verbtool merge [-o OUT] BASE OURS THEIRS\n"
         "  or:  verbtool [-C DIR] conflicts\n"
         "  or:  verbtool [-C DIR] git-setup\n"
         "Work on the data files of the verbed editor, \"verblist.vrb\" and \"Verbnote.vrb\",\n"
         "in the current folder or in DIR.\n"
         "\n"
         "Commands:\n"
         "  export   write every entry and the whole notes file to standard output\n"
         "  import   build both data files from an export or a hand-written file;\n"
         "           FILE - reads standard input; TSV, JSON, CSV, XLSX, LIFT or MDF is\n"
         "           told apart by itself (or by the name: *.csv, *.xlsx, *.lift, *.mdf,\n"
         "           *.sfm)\n"
         "  check    report faults in the data files, one line per fault\n"
         "  find     print the entries that pass every filter given\n"
         "  replace  replace what RE matches in one field of the entries that pass\n"
         "           every filter, by REPLACEMENT ($1 or ${name} for a group);\n"
         "           every change checked first, the old pair kept as .bak\n"
         "  stats    count entries, flags, notes and the bytes the notes use\n"
         "  compact  sort the list and cut the deleted entries as the editor's exit\n"
         "           pass does, at any size; with --notes also drop the bytes of the\n"
         "           notes file that no entry shows\n"
         "  diff     the entries added, removed and changed from folder A (or DIR's\n"
         "           backup pair) to folder B (or DIR)\n"
         "  merge    merge two dictionaries that grew from BASE, entry by entry, into\n"
         "           OUT (OURS when not given); conflicts keep ours and are listed\n"
         "  conflicts  show again the conflicts the last merge into DIR kept\n"
         "  git-setup  make git diff and merge the two data files in DIR's work tree\n"
         "import, compact and merge refuse to work while an editor has the folder open.\n"
         "\n"
         "Options:\n"
         "  -C, --directory=DIR  use the data files in DIR (FILE is still taken from\n"
         "                       the current folder)\n"
         "      --format=FORMAT  export as " + ExportFormatNames(" or ") + " (" +
         std::string(ExportFormats().front().name) + " is the default)\n"
         "      --layout=LAYOUT  tsv, json and csv: entries, one row per entry with the\n"
         "                       columns verb, flags, definition and note, to edit and\n"
         "                       import again (csv's default); or dump, both data files\n"
         "                       byte for byte, for backups and exact restores (tsv's\n"
         "                       and json's default)\n"
         "      --lang=TAG       lift and html: the language of the verbs (de)\n"
         "      --meta-lang=TAG  lift and html: the language of definitions and notes (en)\n"
         "      --collate=LOCALE html, the entries layout and find: entries in the\n"
         "                       alphabetical order of LOCALE, a BCP 47 tag (de,\n"
         "                       de-u-co-phonebk); without it the editor's own order\n"
         "                       (code page 437); html: with a heading where the first\n"
         "                       letter changes\n"
         "      --title=TEXT     html: the page's title (Verb dictionary)\n"
         "      --fields=LIST    html: the fields shown beside the headword, of\n"
         "                       flags,definition,note (all of them)\n"
         "      --paged          html: laid out into A4 pages by a script in the page,\n"
         "                       each headed by its first and last headword and number\n"
         "      --index          html: followed by an index of the definitions' words,\n"
         "                       each pointing to its verbs\n"
         "  -f, --force          let import replace existing data files\n"
         "      --update         import: change the entries whose verbs FILE (entries\n"
         "                       layout) names, in the columns it has, and add its new\n"
         "                       verbs; all else stays, the old pair is kept as .bak\n"
         "      --map-text       import of the entries layout: text code page 437 lacks\n"
         "                       mapped to the nearest it has (\u2019 to ', \u201C \u201D \u201E to \",\n"
         "                       \u2026 to ..., \u2013 \u2014 to -, others by ICU's transliteration)\n"
         "      --pos=VALUE      import of LIFT and MDF: only entries with a sense of this\n"
         "                       part of speech (may be given more than once)\n"
         "      --lang=TAG, --meta-lang=TAG\n"
         "                       import of LIFT: the language of the verbs and of the\n"
         "                       definitions and notes (those the file uses most)\n"
         "      --notes          compact the notes file too (kept as Verbnote.vrb.bak)\n"
         "      --help           display this help and exit\n"
         "      --version        output version information and exit\n"
         "\n"
         "Filters of find (regular expressions are PCRE2's, on the UTF-8 text):\n"
         "      --verb=RE        the verb matches RE\n"
         "      --text=RE        the definition or the note matches RE\n"
         "      --flags=SPEC     flags after + set, after - clear: +A-C\n"
         "      --deleted        only entries marked deleted; --no-deleted: none of them\n"
         "  -i, --ignore-case    match without regard to case\n"
         "      --count          print only how many entries match\n"
         "      --width=N        cut the table at N characters (default: the terminal's)\n"
         "\n"
         "Options of replace (and the filters of find, -i for RE too):\n"
         "      --field=FIELD    the field RE is replaced in: verb, definition or note\n"
         "      --first          only the first match in each field (default: all)\n"
         "  -n, --dry-run        print each change (entry, old text, new text) and\n"
         "                       write nothing\n"
         "\n"
         "Exit status: 0 when all went well; 1 when check found a fault, the import\n"
         "file has errors (nothing is written then), find or replace matched nothing,\n"
         "diff found differences or merge conflicts; 2 for a usage error, a file that\n"
         "cannot be read or written, a folder in use, or a change replace cannot make.\n"
         "\n"
         "The commands and the file format are described in verbtool(1).\n";
}

std::string Verbtool::VersionText() { return std::string(kProgram) + " (verbed) " + VERBED_VERSION + "\n"; }

int Verbtool::Run(const std::vector<std::string>& args, std::istream& in, std::ostream& out, std::ostream& err) {
  // Messages name files and repeat arguments as they were given, and those
  // may hold escape sequences: they reach the terminal escaped.
  std::ostringstream messages;
  const int status = RunCommand(args, in, out, messages);
  // Written once the command has ended, so err stays silent while it runs. What goes to out is not
  // escaped, since exported data must arrive unchanged.
  err << EscapeControls(messages.str()) << std::flush;
  return status;
}

int Verbtool::RunCommand(const std::vector<std::string>& args, std::istream& in, std::ostream& out,
                         std::ostream& err) {
  // --help and --version win wherever they stand before "--".
  for (const auto& arg : args) {
    // What follows "--" is an operand, so replace can work on the text "--help" itself. Before it,
    // the scan does not look at context: a --help standing where an option's value belongs, or
    // after an unknown command, prints the help too.
    if (arg == "--") break;
    if (arg == "--help") return Print(HelpText(), out, err);
    if (arg == "--version") return Print(VersionText(), out, err);
  }
  Options options;
  try {
    ParseCommandLine(args, options);
  } catch (const UsageError& error) {
    err << kProgram << ": " << error.what() << "\n"
        << "Try '" << kProgram << " --help' for more information.\n";
    // The hint to --help is for usage errors alone; the ToolError below is no matter of syntax and
    // brings its own status.
    return kExitTrouble;
  } catch (const ToolError& error) {  // --collate's check needs verbtool's module
    err << kProgram << ": " << error.what() << "\n";
    return error.status();
  }

  try {
    // The lookup repeats the one that ended ParseCommandLine, with the same format and layout, so
    // it is not null here.
    if (options.command == "export")
      return RunExport(options.folder, *FindExportFormat(options.format, options.layout), options.export_settings, codec_, out);
    // Operand 0 is the FILE, or "-" for standard input, which is why in is handed on. --update
    // takes no force argument, the two having been refused together.
    if (options.command == "import")
      return options.update
                 ? RunImportUpdate(options.folder, options.operands[0], codec_, in, err, options.import_settings)
                 : RunImport(options.folder, options.operands[0], options.force, codec_, in, err, options.import_settings);
    if (options.command == "compact") return RunCompact(options.folder, options.notes, out);
    if (options.command == "find") return RunFind(options.folder, FindQueryOf(options), codec_, out);
    if (options.command == "replace") return RunReplace(options.folder, ReplaceQueryOf(options), codec_, out, err);
    // With no operands the list holds the -C folder alone, so RunDiff gets at least one folder.
    if (options.command == "diff")
      return RunDiff(options.operands.empty() ? std::vector<std::string>{options.folder} : options.operands,
                     options.list_format == "json", codec_, out);
    // Works on the three operands in the order BASE, OURS, THEIRS and does not use the -C folder.
    // out_folder is empty when -o was not given.
    if (options.command == "merge")
      return RunMerge(options.operands[0], options.operands[1], options.operands[2], options.out_folder, codec_, out,
                      err);
    if (options.command == "conflicts") return RunConflicts(options.folder, out);
    if (options.command == "git-setup") return RunGitSetup(options.folder, out);
    if (options.command == "git-textconv")
      return options.notes ? RunNotesTextconv(options.operands[0], codec_, out)
                           : RunListTextconv(options.operands[0], codec_, out);
    // The fourth operand is the PATH; the first three are the files BASE, OURS and THEIRS. This
    // command gets no output stream, just err for its messages.
    if (options.command == "git-merge-driver")
      return RunGitMergeDriver(options.notes, options.operands[0], options.operands[1], options.operands[2],
                               options.operands[3], codec_, err);
    if (options.command == "stats") return RunStats(options.folder, options.list_format == "json", codec_, out);
    // "check" is the one command left at this point. A subcommand added to the parser without a
    // branch above would end up here and run the check.
    return RunCheck(options.folder, codec_, out);
  } catch (const ToolError& error) {
    err << kProgram << ": " << error.what() << "\n";
    return error.status();
  } catch (const std::bad_alloc&) {
    // A large input can exhaust memory in any of the commands; this makes it an ordinary error
    // with an exit status instead of an exception that leaves Run.
    err << kProgram << ": out of memory\n";
    return kExitTrouble;
  }
}

}  // namespace tools
