/*
 * Turns a command line into a font file. Arguments are parsed into ToolOptions and checked as a
 * whole, and the output is compared by device and inode with every input before anything is read.
 * BuildFont starts from the standard or --base font and applies each RECORDS file in order,
 * counting records, invalid lines and changed codes in a Build. The chosen writer makes all the
 * bytes in memory; they go to standard output or to WriteWholeFile, and only after that is the
 * summary written to standard error. Each failure goes through Fail with one message and an exit
 * code, and text that must reach the user goes through Say.
 */
#include "fontbuild/font_tool.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <charconv>
#include <cstring>
#include <memory>
#include <optional>
#include <vector>

#include "common/option_table.h"
#include "common/version.h"
#include "fontbuild/font_layers.h"
#include "fontbuild/font_writers.h"
#include "fontbuild/output_file.h"
#include "utf8/utf8.h"

namespace fontbuild {
namespace {

constexpr std::string_view kProgram = "runeloom-font: ";
// "-" alone names standard input among RECORDS, and names standard output as the -o value; the two
// constants are kept apart because they are read in different places.
constexpr std::string_view kStandardInput = "-";
constexpr std::string_view kStandardInputName = "standard input";
constexpr std::string_view kStandardOutput = "-";
constexpr std::string_view kStandardOutputName = "standard output";
// X11 font names are fields between "-", and patterns use "*", "?" and ",".
constexpr std::string_view kNotInFamily = "-*?,\"";
constexpr std::size_t kFamilyLimit = 63;  // as PostScript names

// Filled only by the appliers in kOptions and by ParseArguments; records keep command-line order,
// which is the order BuildFont applies them in.
struct ToolOptions {
  bool help = false, version = false, strict = false, quiet = false;
  std::optional<std::string> base, format, symbol, output, name, copyright;
  // Set only by --until; CheckOptions allows it with exactly one RECORDS file, since line numbers
  // belong to one file.
  std::optional<std::size_t> until;
  std::vector<std::string> records;
};

using OptionRow = cli::OptionRow<ToolOptions>;

// Records the first problem it meets in error, and ParseArguments stops at the first non-empty
// error. The slot is still overwritten, so a rejected value never reaches CheckOptions.
void Once(std::optional<std::string>& slot, std::string_view name, std::string_view value,
          std::string& error) {
  if (slot) error = std::string(name) + " is given twice";
  if (value.empty()) error = std::string(name) + " needs a value";
  slot = std::string(value);
}

void ApplyUntil(ToolOptions& o, std::string_view value, std::string& error) {
  std::size_t line = 0;
  // The whole value must be digits that fit in size_t: "12" gives 12, while "12x" stops at 'x' and
  // "-1" or "" fail from_chars, each reported with the text as given.
  const auto [end, status] = std::from_chars(value.data(), value.data() + value.size(), line);
  if (status != std::errc{} || end != value.data() + value.size()) {
    error = "--until takes a line number, not \"" + std::string(value) + "\"";
  }
  o.until = line;
}

// Each row holds the long name, a short alias or an empty one, whether a value follows, and the
// applier that stores it; "-o" is passed to Once as the name, so messages show the form the usage
// line uses.
constexpr auto kOptions = std::to_array<OptionRow>({
    {"--base", "", true,
     [](ToolOptions& o, std::string_view v, std::string& e) { Once(o.base, "--base", v, e); }},
    {"--until", "", true, ApplyUntil},
    {"--strict", "", false,
     [](ToolOptions& o, std::string_view, std::string&) { o.strict = true; }},
    {"--format", "", true,
     [](ToolOptions& o, std::string_view v, std::string& e) { Once(o.format, "--format", v, e); }},
    {"--symbol", "", true,
     [](ToolOptions& o, std::string_view v, std::string& e) { Once(o.symbol, "--symbol", v, e); }},
    {"--name", "", true,
     [](ToolOptions& o, std::string_view v, std::string& e) { Once(o.name, "--name", v, e); }},
    {"--copyright", "", true,
     [](ToolOptions& o, std::string_view v, std::string& e) {
       Once(o.copyright, "--copyright", v, e);
     }},
    {"--quiet", "-q", false,
     [](ToolOptions& o, std::string_view, std::string&) { o.quiet = true; }},
    {"--output", "-o", true,
     [](ToolOptions& o, std::string_view v, std::string& e) { Once(o.output, "-o", v, e); }},
    {"--help", "-h", false, [](ToolOptions& o, std::string_view, std::string&) { o.help = true; }},
    {"--version", "", false,
     [](ToolOptions& o, std::string_view, std::string&) { o.version = true; }},
});

// Reads the arguments into options; the result is empty or says what is wrong.
std::string ParseArguments(std::span<const std::string_view> arguments, ToolOptions& options) {
  std::string error;
  bool onlyFiles = false;
  // The loop ends at the first error, so later arguments are never applied; cli::ReadOption
  // advances i past any value it consumes.
  for (std::size_t i = 0; i < arguments.size() && error.empty(); ++i) {
    std::string_view name = arguments[i];
    // After "--", every word is a file, even "-x". Before it, a lone "-" is standard input and any
    // word not starting with "-" is a file.
    if (onlyFiles || name == kStandardInput || !name.starts_with("-")) {
      options.records.emplace_back(name);
      continue;
    }
    if (name == "--") {
      onlyFiles = true;
      continue;
    }
    cli::ReadOption<ToolOptions>(arguments, i, kOptions, options, error);
  }
  return error;
}

// The family name: printable ASCII that can stand in an X11 font name; the result is empty or
// says what is wrong.
std::string CheckFamily(const std::string& family) {
  // With a signed char, bytes of UTF-8 such as 0xC3 are negative and fail c >= ' '; with an
  // unsigned char they fail c < 0x7F. Either way "R\xC3\xBCne" is refused.
  const bool printable = std::all_of(family.begin(), family.end(), [](char c) {
    return c >= ' ' && c < 0x7F && kNotInFamily.find(c) == std::string_view::npos;
  });
  // For example, "A-B" fails on '-', "A*" on '*', "" on emptiness, and " A" on its leading space;
  // a name of 64 characters fails the limit.
  if (!printable || family.empty() || family.size() > kFamilyLimit || family.front() == ' ' ||
      family.back() == ' ') {
    std::string excluded;
    // Spells the excluded characters out with spaces between them ("- * ? , \""), so the message
    // lists them one by one.
    for (const char c : kNotInFamily) excluded += std::string(excluded.empty() ? "" : " ") + c;
    return "--name \"" + family + "\": a family name is up to " + std::to_string(kFamilyLimit) +
           " ASCII letters, digits, spaces inside and punctuation but " + excluded +
           " (X11 font names are made of it)";
  }
  return {};
}

std::string CheckCopyright(const std::string& text) {
  const std::optional<std::u32string> characters = utf8::DecodeStrict(text);
  // A failed strict decode (for example a lone byte 0xFF) and any C0 control, newline included, or
  // C1 control refuse the text. Other Unicode is allowed, unlike in the family name.
  if (!characters || std::any_of(characters->begin(), characters->end(),
                                 [](char32_t c) { return c < 0x20 || (c >= 0x7F && c < 0xA0); })) {
    return "--copyright takes one line of UTF-8 text without control characters";
  }
  return {};
}

// The checks that need all the options; the result is empty or says what is wrong.
std::string CheckOptions(const ToolOptions& options, Format& format, FontFileOptions& file) {
  // The order of these checks sets which message a user sees first: no output, then no records,
  // then --until with several files, then the format.
  if (!options.output) return "-o OUTPUT is needed";
  if (options.records.empty()) return "at least one RECORDS file is needed (\"-\" for input)";
  if (options.until && options.records.size() > 1) return "--until needs exactly one RECORDS file";
  // An explicit --format wins over the output's extension. The error below lists every kFormats
  // name so the user can pick one.
  const std::optional<Format> chosen =
      options.format ? FormatNamed(*options.format) : FormatOfPath(*options.output);
  if (!chosen) {
    std::string names;
    for (const FormatRow& row : kFormats)
      names += (names.empty() ? "" : ", ") + std::string(row.name);
    return options.format
               ? "unknown format \"" + *options.format + "\" (" + names + ")"
               : "cannot tell the format from the name " + *options.output + "; give --format";
  }
  format = *chosen;
  // With no --symbol, the array's name comes from the output's file name. It must be a C
  // identifier before UsableSymbol turns it into the name written.
  const std::string symbol = options.symbol.value_or(SymbolFromPath(*options.output));
  if (!IsCIdentifier(symbol)) return "--symbol \"" + symbol + "\" is not a C identifier";
  file.symbol = UsableSymbol(symbol);
  // Without --name, the family keeps FontFileOptions' own default, and CheckFamily checks that
  // default too.
  file.names.family = options.name.value_or(file.names.family);
  file.names.copyright = options.copyright.value_or("");
  file.names.version = std::string(kVersion);
  if (std::string error = CheckFamily(file.names.family); !error.empty()) return error;
  if (options.copyright) return CheckCopyright(*options.copyright);
  return {};
}

// The file behind an open descriptor or a path, to know an input when it is also the output.
struct FileId {
  dev_t device;
  ino_t inode;
  bool operator==(const FileId&) const = default;
};
// Always engaged. It returns an optional only so the two callers can pick it or nullopt in one
// expression.
std::optional<FileId> IdOf(const struct stat& info) { return FileId{info.st_dev, info.st_ino}; }
std::optional<FileId> IdOfPath(const std::string& path) {
  struct stat info {};
  // stat follows symbolic links, so a link to an input has the input's inode, and a hard link has
  // it anyway. Devices and pipes give nullopt and are never matched.
  return stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode) ? IdOf(info) : std::nullopt;
}
std::optional<FileId> IdOfDescriptor(int fd) {
  struct stat info {};
  return fstat(fd, &info) == 0 && S_ISREG(info.st_mode) ? IdOf(info) : std::nullopt;
}

// An output that is one of the inputs would be lost on writing: the result names the input.
std::optional<std::string> InputThatIsOutput(const ToolOptions& options, std::FILE* input) {
  // For "-o -", the file behind descriptor 1 is compared, which catches a shell redirection such
  // as ">> brelv.out".
  const bool toStandardOutput = *options.output == kStandardOutput;
  const std::optional<FileId> output =
      toStandardOutput ? IdOfDescriptor(STDOUT_FILENO) : IdOfPath(*options.output);
  // An output that does not exist yet, or is not a regular file, cannot be an input.
  if (!output) return std::nullopt;
  std::vector<std::string> inputs = options.records;
  if (options.base) inputs.push_back(*options.base);
  for (const std::string& path : inputs) {
    const bool isInput = path == kStandardInput;
    const std::optional<FileId> id =
        isInput ? (input ? IdOfDescriptor(fileno(input)) : std::nullopt) : IdOfPath(path);
    // output is engaged here, so an input with no id (nullopt) never compares equal.
    if (id == output) return isInput ? std::string(kStandardInputName) : path;
  }
  return std::nullopt;
}

struct FileCloser {
  void operator()(std::FILE* file) const { std::fclose(file); }
};

struct Build {
  BuiltFont font;
  // These count only what came from the RECORDS files; what the base font brought in is not
  // included.
  std::size_t records = 0;    // applied from the RECORDS files
  std::size_t malformed = 0;  // invalid record lines, the base's too
  std::size_t changedCodes = 0;
};

// Whether info is the null device's, which reads as empty: "no records", as users write it.
bool IsNullDevice(const struct stat& info) {
  struct stat null {};
  // st_rdev compares device numbers, so a character device made with mknod with /dev/null's
  // numbers also counts as empty records.
  return S_ISCHR(info.st_mode) && stat("/dev/null", &null) == 0 && S_ISCHR(null.st_mode) &&
         info.st_rdev == null.st_rdev;
}

// Opens a RECORDS file that is a regular file (or /dev/null); anything else (a device such as
// /dev/zero, a named pipe that may never get a writer, a directory) is refused at once rather
// than read without end or waited on. The result is empty or says why not.
std::string OpenRecordsFile(const std::string& path, std::unique_ptr<std::FILE, FileCloser>& file) {
  // O_NONBLOCK lets the open of a named pipe return at once even with no writer, so fstat can
  // refuse it instead of waiting.
  const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) return path + ": " + std::strerror(errno);
  struct stat info {};
  // When fstat fails, info stays zeroed: st_mode is 0, and the saved errno is what is reported
  // below.
  if (fstat(fd, &info) != 0 || !(S_ISREG(info.st_mode) || IsNullDevice(info))) {
    const int error = errno;
    close(fd);
    // Opening a directory read-only can succeed, so a directory is caught here and named as one
    // rather than as "not a regular file".
    if (S_ISDIR(info.st_mode)) return path + ": " + std::strerror(EISDIR);
    return path + ": " +
           (info.st_mode != 0 ? "not a regular file; give a file, or \"-\" and the records on "
                                "standard input"
                              : std::strerror(error));
  }
  // Only the size at opening is checked. A file over kMaxRecordsBytes is refused before any of it
  // is read.
  if (static_cast<std::uint64_t>(info.st_size) > kMaxRecordsBytes) {
    close(fd);
    return path + ": " + ReadProblem(EFBIG);
  }
  // fdopen takes over fd on success, and the FILE closes it through FileCloser. On failure fd is
  // still this function's to close.
  file.reset(fdopen(fd, "rb"));
  if (!file) {
    close(fd);
    return path + ": " + std::strerror(errno);
  }
  return {};
}

// Applies one RECORDS file; the result is empty or names the file and the reason.
std::string ApplyRecordsFile(const std::string& path, const ToolOptions& options, std::FILE* input,
                             Build& build, std::ostream& err) {
  const bool isInput = path == kStandardInput;
  const std::string name = isInput ? std::string(kStandardInputName) : path;
  std::unique_ptr<std::FILE, FileCloser> opened;
  if (!isInput) {
    if (std::string error = OpenRecordsFile(path, opened); !error.empty()) return error;
  }
  RecordCounts counts;
  // Each invalid line is reported at once through the callback, with the file's name and line
  // number. A non-zero return is an errno-like code that is turned into text by ReadProblem.
  const int error = ApplyRecords(isInput ? input : opened.get(), build.font, counts, options.until,
                                 [&](std::size_t line, const std::string& what) {
                                   err << kProgram << RecordProblem(name, line, what) << "\n";
                                 });
  if (error != 0) return name + ": " + ReadProblem(error);
  // Counts are added only for a file read to its end without error, and a failed file ends the
  // whole build.
  build.records += counts.records;
  build.malformed += counts.malformed;
  return {};
}

// The base font and the records over it; the result is empty or says what is wrong.
std::string BuildFont(const ToolOptions& options, std::FILE* input, Build& build,
                      std::ostream& err) {
  build.font = StandardBuiltFont();
  if (options.base) {
    const LayerResult base = ApplyFontFile(
        *options.base, build.font, [&](const std::string& m) { err << kProgram << m << "\n"; });
    if (!base.ok) return base.error;
    build.malformed += base.counts.malformed;
  }
  // The base's changed codes are set aside and the set is cleared, so changedCodes counts only
  // codes touched by records. For example, a base changing 3 codes and records touching 65 and 66
  // gives 2, and the font's set then holds all 5.
  const auto baseChanged = build.font.changed;
  build.font.changed.reset();
  // Files are applied in command-line order over the same font, so for a code given twice the
  // later record replaces the earlier one.
  for (const std::string& path : options.records) {
    if (std::string error = ApplyRecordsFile(path, options, input, build, err); !error.empty()) {
      return error;
    }
  }
  build.changedCodes = build.font.changed.count();
  build.font.changed |= baseChanged;
  return {};
}

std::string Summary(const ToolOptions& options, const Build& build, Format format) {
  std::string files;
  for (const std::string& path : options.records) {
    files += (files.empty() ? "" : ", ") +
             (path == kStandardInput ? std::string(kStandardInputName) : path);
  }
  // For example, "applied 1 records for 1 codes from brelv.out; wrote standard output (psf)", with
  // ", skipped N invalid" added before the semicolon only when N > 0.
  std::string text = "applied " + std::to_string(build.records) + " records for " +
                     std::to_string(build.changedCodes) + " codes from " + files;
  if (build.malformed > 0) text += ", skipped " + std::to_string(build.malformed) + " invalid";
  const std::string output =
      *options.output == kStandardOutput ? std::string(kStandardOutputName) : *options.output;
  return text + "; wrote " + output + " (" + std::string(FormatName(format)) + ")";
}

int Fail(std::ostream& err, const std::string& message, int code) {
  err << kProgram << message << "\n";
  return code;
}

}  // namespace

std::string FontToolUsage() {
  return "usage: runeloom-font [--base FONT] [--until LINE] [--strict] [--format FMT] "
         "[--name FAMILY]\n"
         "                     [--copyright TEXT] [--symbol NAME] [-q] -o OUTPUT RECORDS...\n";
}

std::string FontToolHelp() {
  return FontToolUsage() +
         "\n"
         "Builds an 8 x 16 font from the glyphs runeloom saved in brelv.out.\n"
         "\n"
         "  RECORDS           files of records as runeloom writes them, \"-\" for standard\n"
         "                    input; each record replaces its code's glyph, later ones win\n"
         "  -o OUTPUT         the file to write, whole or not at all; \"-\" for standard output\n"
         "  --base FONT       start from this font (PSF1, PSF2, BDF, PCF, OpenType bitmap\n"
         "                    .otb or GNU Unifont .hex, plain or gzip-compressed, raw 4096\n"
         "                    bytes, or a records file over the standard font); default the\n"
         "                    standard font\n"
         "  --until LINE      apply only the records on lines 1..LINE (one RECORDS file)\n"
         "  --strict          fail, writing nothing, when a record line is invalid\n"
         "  --format FMT      default from OUTPUT's extension:\n"
         "                      psf   .psf .psfu  PSF2 with a Unicode table: Linux console\n"
         "                      psf1              PSF1 with a Unicode table\n"
         "                      raw   .f16 .raw .bin  4096 bytes, 16 per code\n"
         "                      bdf   .bdf        X11 bitmap font (ISO10646-1)\n"
         "                      otb   .otb        OpenType bitmap: fontconfig, GTK terminals\n"
         "                      ttf   .ttf        TrueType outlines of the pixels: browsers,\n"
         "                                        Windows, macOS\n"
         "                      c     .h .c       a C array of unsigned char\n"
         "                      png   .png        a chart of all 256 codes\n"
         "  --name FAMILY     the font's family name in BDF, OTB and TTF; default Runeloom\n"
         "  --copyright TEXT  the copyright notice in BDF, OTB, TTF and C; default none\n"
         "  --symbol NAME     the C array's name; default from OUTPUT's file name (a C or C++\n"
         "                    keyword gets \"_font\" after it)\n"
         "  -q, --quiet       no summary\n"
         "  -h, --help        show this text\n"
         "  --version         show the version\n"
         "\n"
         "Exit codes: 0 written; 1 invalid records under --strict, or this help, the version\n"
         "or the summary could not be written; 2 bad command line, unreadable input, a base\n"
         "that is not a font, or an output that cannot be written or is one of the inputs.\n";
}

namespace {

// Text for the user that must arrive: a failed write is a failed run.
int Say(std::ostream& stream, const std::string& text) {
  stream << text;
  // The flush makes a closed or full stream fail now, so "--help >&-" and "--help >/dev/full" end
  // with the unwritten-text code.
  stream.flush();
  return stream ? kExitOk : kExitTextUnwritten;
}

// The font to standard output, through out.
std::string WriteToStream(std::ostream& out, const std::string& bytes) {
  // errno is cleared so that a stale value from an earlier call is never reported. A stream that
  // fails without setting errno is reported as EIO.
  errno = 0;
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  out.flush();
  if (out) return {};
  return std::string(kStandardOutputName) + ": " + std::strerror(errno != 0 ? errno : EIO);
}

}  // namespace

int RunFontTool(std::span<const std::string_view> arguments, std::FILE* input, std::ostream& out,
                std::ostream& err) {
  ToolOptions options;
  std::string error = ParseArguments(arguments, options);
  if (!error.empty()) return Fail(err, error + "\n" + FontToolUsage(), kExitUsage);
  // Help and version are answered before CheckOptions, so they need neither -o nor RECORDS.
  if (options.help) return Say(out, FontToolHelp());
  if (options.version) return Say(out, "runeloom-font " + std::string(kVersion) + "\n");
  Format format{};
  FontFileOptions file;
  error = CheckOptions(options, format, file);
  if (!error.empty()) return Fail(err, error + "\n" + FontToolUsage(), kExitUsage);
  // The overlap check comes before BuildFont opens any file, so a refused run reads nothing and
  // leaves every input as it was.
  if (const std::optional<std::string> both = InputThatIsOutput(options, input)) {
    return Fail(err, *options.output + " is also an input (" + *both + "); nothing written",
                kExitUsage);
  }

  Build build;
  error = BuildFont(options, input, build, err);
  if (!error.empty()) return Fail(err, error, kExitUsage);
  // Under --strict, invalid lines in the base count too, since BuildFont adds them to malformed.
  if (options.strict && build.malformed > 0) {
    return Fail(
        err, std::to_string(build.malformed) + " invalid record lines; nothing written (--strict)",
        kExitInvalidRecords);
  }
  // The whole font is made in memory before the output is touched, so no failure up to here leaves
  // a partial file.
  const std::optional<std::string> bytes = FontFileBytes(format, build.font, file);
  if (!bytes) return Fail(err, *options.output + ": the PNG could not be made", kExitUsage);
  error = *options.output == kStandardOutput ? WriteToStream(out, *bytes)
                                             : WriteWholeFile(*options.output, *bytes);
  if (!error.empty()) return Fail(err, error, kExitUsage);
  // With -q the run ends here, so no summary is written and a failed standard error cannot turn
  // the result into a failure.
  if (options.quiet) return kExitOk;
  return Say(err, std::string(kProgram) + Summary(options, build, format) + "\n");
}

}  // namespace fontbuild
