#include "common/free_reader.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <random>
#include <sstream>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "common/allocation_counter.h"
#include "common/errors.h"

namespace lumbor::common {
namespace {

// A field value; its type chooses the field type of the read.
using Value = std::variant<int, double, std::string>;

// What every field holds before a read; a field that must stay unchanged
// expects this value.
constexpr int kIntPreset = -99;
constexpr double kRealPreset = -99.5;
const char* const kTextPreset = "KEEP";
const Value kInt = kIntPreset;
const Value kReal = kRealPreset;
const Value kText = std::string(kTextPreset);

Value preset_like(const Value& v) {
  if (std::holds_alternative<int>(v)) return kInt;
  if (std::holds_alternative<double>(v)) return kReal;
  return kText;
}

// Calls read_fields with as many fields as the vector holds (up to 8).
template <std::size_t N>
void read_n(FreeReader& reader, const std::vector<FreeReader::Field>& f) {
  [&]<std::size_t... I>(std::index_sequence<I...>) {
    reader.read_fields({f[I]...});
  }
  (std::make_index_sequence<N>{});
}
void read_all(FreeReader& reader, const std::vector<FreeReader::Field>& f) {
  using Reader = void (*)(FreeReader&, const std::vector<FreeReader::Field>&);
  static constexpr std::array<Reader, 9> kReaders = {
      read_n<0>, read_n<1>, read_n<2>, read_n<3>, read_n<4>,
      read_n<5>, read_n<6>, read_n<7>, read_n<8>};
  ASSERT_LT(f.size(), kReaders.size());
  kReaders[f.size()](reader, f);
}

// One read operation into fields shaped like `expected`, all preset first;
// returns what the fields hold afterwards.
std::vector<Value> read_like(FreeReader& reader,
                             const std::vector<Value>& expected) {
  std::vector<Value> got;
  for (const Value& v : expected) got.push_back(preset_like(v));
  std::vector<FreeReader::Field> fields;
  for (Value& v : got) {
    std::visit([&](auto& x) { fields.emplace_back(&x); }, v);
  }
  read_all(reader, fields);
  return got;
}

void expect_values(const std::vector<Value>& expected,
                   const std::vector<Value>& got) {
  ASSERT_EQ(expected.size(), got.size());
  for (std::size_t i = 0; i < expected.size(); ++i) {
    SCOPED_TRACE("field " + std::to_string(i + 1));
    if (const double* e = std::get_if<double>(&expected[i])) {
      // Decimal values converted once: equal to within 4 units in the last
      // place.
      EXPECT_DOUBLE_EQ(*e, std::get<double>(got[i]));
    } else {
      EXPECT_EQ(expected[i], got[i]);
    }
  }
}

struct ReadCase {
  const char* name;
  std::string text;                       // the file
  std::vector<std::vector<Value>> reads;  // expected fields, read by read
  int last_line;                          // line_number() after the reads
};

const ReadCase kReadCases[] = {
    {"Blanks", "1 2 3\n", {{1, 2, 3}}, 1},
    {"CommasAndTabs", "1,2\t3 , 4\t,5\n", {{1, 2, 3, 4, 5}}, 1},
    {"LeadingBlanksAreNoValue", "   \t 7\n", {{7}}, 1},
    {"OverSeveralLines", "1 2\n3\n4 5\n", {{1, 2, 3, 4, 5}}, 3},
    {"LeftoverValuesIgnored", "1 2 3\n4 5\n", {{1, 2}, {4, 5}}, 2},
    {"BlankLinesInsideRecordSkipped", "1\n\n  \t\n2\n", {{1, 2}}, 4},
    {"BlankLineBeforeRecord", "\n5\n", {{5}}, 2},
    {"NoFinalLineEnd", "1 2", {{1, 2}}, 1},
    {"NoFieldsTakesOneLine", "1\n2\n", {{}, {2}}, 2},
    // Empty values.
    {"TwoCommas", "1,,3\n", {{1, kInt, 3}}, 1},
    {"CommasWithBlanksBetween", "1, ,3\n", {{1, kInt, 3}}, 1},
    {"CommaFirstInRead", ",2\n", {{kInt, 2}}, 1},
    {"BlanksThenCommaFirstInRead", "  ,2\n", {{kInt, 2}}, 1},
    {"CommaStartingContinuationLine", "1\n,2\n", {{1, 2}}, 2},
    {"CommaEndingLine", "1,\n2\n", {{1, 2}}, 2},
    {"CommaOnBothSidesOfLineEnd", "1,\n,2\n", {{1, kInt, 2}}, 2},
    {"EmptyLeavesRealAndText", ",,\n", {{kReal, kText}}, 1},
    // Repeats.
    {"RepeatValue", "3*7 2\n", {{7, 7, 7, 2}}, 1},
    {"RepeatReal", "2*1.5,3\n", {{1.5, 1.5, 3.0}}, 1},
    {"RepeatEmptyThenBlank", "2* 5\n", {{kInt, kInt, 5}}, 1},
    {"RepeatEmptyThenComma", "2*,5\n", {{kInt, kInt, 5}}, 1},
    {"RepeatBeyondFieldsIgnored", "5*1\n9\n", {{1, 1}, {9}}, 2},
    {"RepeatOverLineEnd", "1 2*4\n6\n", {{1, 4, 4, 6}}, 2},
    {"HugeRepeatCount", "2000000000*4\n", {{4, 4}}, 1},
    {"RepeatQuotedText", "2*'W 1' X\n", {{"W 1", "W 1", "X"}}, 1},
    // Slash.
    {"SlashEndsRead", "1 / 2\n3\n", {{1, kInt, kInt}, {3}}, 2},
    {"SlashRightAfterValue", "1/2\n3\n", {{1, kInt}, {3}}, 2},
    {"SlashOnContinuationLine", "1\n2/\n3\n", {{1, 2, kInt}, {3}}, 3},
    {"SlashFirstInRead", "/\n4\n", {{kReal, kText}, {4}}, 2},
    {"RepeatEmptyThenSlash", "1 2*/ 7\n", {{1, kInt, kInt, kInt}}, 1},
    // Text.
    {"QuotedTextWithBlanks", "'SHEET PILE' 12\n", {{"SHEET PILE", 12}}, 1},
    {"DoubledDelimiters",
     "\"A \"\"B\"\"\" 'IT''S'\n",
     {{"A \"B\"", "IT'S"}},
     1},
    {"OtherQuoteInsideText",
     "\"IT'S\" 'SAY \"HI\"'\n",
     {{"IT'S", "SAY \"HI\""}},
     1},
    {"EmptyQuotedText", "'' 3\n", {{"", 3}}, 1},
    {"UnquotedTextEndsAtCommaAndSlash",
     "PZ22,AZ18/X\n",
     {{"PZ22", "AZ18", kText}},
     1},
    {"UnquotedTextEndsAtBlankAndTab",
     "HP14 W10\tC8\n",
     {{"HP14", "W10", "C8"}},
     1},
    {"QuotedTextOverLineEnd", "'SHEET\nPILE' 2\n", {{"SHEETPILE", 2}}, 2},
    {"QuotedTextKeepsSlashAndComma", "'A/B, C' 1\n", {{"A/B, C", 1}}, 1},
    // Numbers.
    {"IntegerSigns", "+5 -12 007 -0\n", {{5, -12, 7, 0}}, 1},
    {"IntegerLimits",
     "2147483647 -2147483648\n",
     {{2147483647, -2147483647 - 1}},
     1},
    {"RealForms", "1.5 -.25 7. +3 0.125\n", {{1.5, -0.25, 7.0, 3.0, 0.125}}, 1},
    {"ExponentLetters",
     "1.5E3 2.5e-2 -4D+1 3d0 5.E1\n",
     {{1500.0, 0.025, -40.0, 3.0, 50.0}},
     1},
    {"ExponentWithoutLetter",
     "1.5+3 2-1 0.1-100\n",
     {{1500.0, 0.2, 1.0e-101}},
     1},
    {"RealBelowDoubleRangeIsZero", "1E-400 -1D-999\n", {{0.0, -0.0}}, 1},
    // Exponents of more digits than an int holds.
    {"ExponentOfManyDigits",
     "120-214748364810 1E-99999999999999999999 2.5E+0000000000000000001\n",
     {{0.0, 0.0, 25.0}},
     1},
    {"MixedFields", "2 'AZ 18' 3.5E6 4\n", {{2, "AZ 18", 3.5e6, 4}}, 1},
    // Windows line endings.
    {"CrLf", "1 2\r\n3\r\n", {{1, 2}, {3}}, 2},
    {"CrLfAfterUnquotedText", "AB\r\nCD,,\r\n", {{"AB"}, {"CD", kText}}, 2},
    {"CrLfBlankLineInsideRecord", "1\r\n\r\n2.5D0\r\n", {{1, 2.5}}, 3},
    // Classic Mac line ends: a carriage return alone ends a line.
    {"CrOnly", "1 2\r3\r", {{1, 2}, {3}}, 2},
    {"CrOnlyBlankLineInsideRecord", "1\r\r2.5D0\r", {{1, 2.5}}, 3},
    // Line feeds first, carriage returns further on: every line ends where
    // its own line end says.
    {"LineFeedsThenCarriageReturns",
     "1 2.5\n3 4\n5\r6 7.5e-01\r\n8\n",
     {{1, 2.5}, {3}, {5}, {6, 0.75}, {8}},
     5},
};

void PrintTo(const ReadCase& c, std::ostream* os) { *os << c.name; }

class FreeReaderRead : public testing::TestWithParam<ReadCase> {};

// A stream that hands out its text a few bytes at a time, as a pipe may:
// every line end, a carriage return and its line feed among them, then falls
// between two blocks the reader takes.
class TrickleBuffer : public std::streambuf {
 public:
  TrickleBuffer(std::string text, std::size_t piece) : text_(std::move(text)), piece_(piece) {}

 protected:
  int_type underflow() override {
    if (pos_ == text_.size()) return traits_type::eof();
    current_ = text_[pos_];
    setg(&current_, &current_, &current_ + 1);
    ++pos_;
    return traits_type::to_int_type(current_);
  }
  std::streamsize xsgetn(char* out, std::streamsize n) override {
    if (gptr() != egptr()) {  // a byte taken by underflow and not yet handed out
      *out = *gptr();
      gbump(1);
      return 1;
    }
    const std::size_t count =
        std::min({static_cast<std::size_t>(n), piece_, text_.size() - pos_});
    text_.copy(out, count, pos_);
    pos_ += count;
    return static_cast<std::streamsize>(count);
  }

 private:
  std::string text_;
  std::size_t piece_;
  std::size_t pos_ = 0;
  char current_ = 0;
};

TEST_P(FreeReaderRead, FillsFields) {
  const ReadCase& c = GetParam();
  for (const std::size_t piece : {std::size_t{0}, std::size_t{1}, std::size_t{2}, std::size_t{3}}) {
    SCOPED_TRACE(piece == 0 ? std::string("whole text") : std::to_string(piece) + " bytes a time");
    std::istringstream whole(c.text);
    TrickleBuffer trickle(c.text, piece);
    std::istream trickled(&trickle);
    FreeReader reader(piece == 0 ? static_cast<std::istream&>(whole) : trickled);
    for (std::size_t r = 0; r < c.reads.size(); ++r) {
      SCOPED_TRACE("read " + std::to_string(r + 1));
      expect_values(c.reads[r], read_like(reader, c.reads[r]));
    }
    EXPECT_EQ(c.last_line, reader.line_number());
  }
}

INSTANTIATE_TEST_SUITE_P(FreeReader, FreeReaderRead,
                         testing::ValuesIn(kReadCases),
                         [](const testing::TestParamInfo<ReadCase>& i) {
                           return i.param.name;
                         });

// Reads that fail: the earlier reads succeed, the last one throws `message`.
struct ErrorCase {
  const char* name;
  std::string text;
  std::vector<std::vector<Value>> reads;  // field shapes only
  std::string message;
};

std::string bad_int(const std::string& tok, int line) {
  return "ERROR -- INVALID INTEGER '" + tok + "' AT LINE " +
         std::to_string(line);
}
std::string bad_real(const std::string& tok, int line) {
  return "ERROR -- INVALID REAL '" + tok + "' AT LINE " + std::to_string(line);
}
std::string ends_at(int line) {
  return "ERROR -- INPUT DATA FILE ENDS AT LINE " + std::to_string(line) +
         ", MORE DATA EXPECTED";
}

const ErrorCase kErrorCases[] = {
    {"LetterInInteger", "1 2\n3 X4\n", {{1, 2, 3, 4}}, bad_int("X4", 2)},
    {"DecimalPointInInteger", "1\n1.0\n", {{1}, {1}}, bad_int("1.0", 2)},
    {"ExponentInInteger", "1E3\n", {{1}}, bad_int("1E3", 1)},
    {"QuotedInteger", "'5'\n", {{1}}, bad_int("5", 1)},
    {"IntegerAboveRange", "2147483648\n", {{1}}, bad_int("2147483648", 1)},
    {"IntegerBelowRange", "-2147483649\n", {{1}}, bad_int("-2147483649", 1)},
    {"SignOnlyInteger", "-\n", {{1}}, bad_int("-", 1)},
    {"BadValueAfterRepeat", "2*1.5\n", {{1, 1}}, bad_int("1.5", 1)},
    {"ZeroRepeatCount", "0*5\n", {{1}}, bad_int("0*5", 1)},
    {"RepeatCountAboveRange",
     "3000000000*5\n",
     {{1}},
     bad_int("3000000000*5", 1)},
    {"TwoPointsInReal", "1.2.3\n", {{1.0}}, bad_real("1.2.3", 1)},
    {"Infinity", "inf\n", {{1.0}}, bad_real("inf", 1)},
    {"NotANumber", "1 nan\n", {{1.0, 1.0}}, bad_real("nan", 1)},
    {"ExponentOfManyDigitsBeyondDoubleRange",
     "1E+2147483648\n",
     {{1.0}},
     bad_real("1E+2147483648", 1)},
    {"ExponentWithoutDigits", "1E\n", {{1.0}}, bad_real("1E", 1)},
    {"ExponentWithoutMantissa", "E5\n", {{1.0}}, bad_real("E5", 1)},
    {"PointOnly", ".\n", {{1.0}}, bad_real(".", 1)},
    {"TrailingLetterInReal", "2.5m\n", {{1.0}}, bad_real("2.5m", 1)},
    {"HexadecimalReal", "0x10\n", {{1.0}}, bad_real("0x10", 1)},
    {"RealAboveRange", "1E999\n", {{1.0}}, bad_real("1E999", 1)},
    {"QuotedReal", "\"2.5\"\n", {{1.0}}, bad_real("2.5", 1)},
    {"TextRunsOnAfterQuote",
     "'AB'C\n",
     {{"x"}},
     "ERROR -- INVALID TEXT ''AB'C' AT LINE 1"},
    {"LongTokenShortened",
     "1" + std::string(50, 'X') + "\n",
     {{1}},
     bad_int("1" + std::string(39, 'X') + "...", 1)},
    {"ControlBytesShownAsQuestionMarks",
     std::string("7\x1b[2J\xff") + "\n",
     {{1}},
     bad_int("7?[2J?", 1)},
    // End of the file.
    {"EndInsideRecord", "1 2\n3\n", {{1, 2, 3, 4}}, ends_at(2)},
    {"EndBeforeRead", "1 2\n", {{1}, {1}}, ends_at(1)},
    {"EndAfterBlankLines", "1\n\n\n", {{1, 2}}, ends_at(3)},
    {"EndAfterCommas", "1,2,\n", {{1, 2, 3}}, ends_at(1)},
    {"EndInsideQuotedText", "'AB\n", {{"x"}}, ends_at(1)},
    {"EmptyFile", "", {{1}}, ends_at(0)},
    {"EmptyFileNoFields", "", {{}}, ends_at(0)},
};

void PrintTo(const ErrorCase& c, std::ostream* os) { *os << c.name; }

class FreeReaderError : public testing::TestWithParam<ErrorCase> {};

TEST_P(FreeReaderError, Throws) {
  const ErrorCase& c = GetParam();
  std::istringstream in(c.text);
  FreeReader reader(in);
  for (std::size_t r = 0; r + 1 < c.reads.size(); ++r) {
    read_like(reader, c.reads[r]);
  }
  try {
    read_like(reader, c.reads.back());
    FAIL() << "no error";
  } catch (const InputError& e) {
    EXPECT_EQ(c.message, e.what());
    EXPECT_EQ(0, e.trailing_empty_lines);
  }
}

INSTANTIATE_TEST_SUITE_P(FreeReader, FreeReaderError,
                         testing::ValuesIn(kErrorCases),
                         [](const testing::TestParamInfo<ErrorCase>& i) {
                           return i.param.name;
                         });

TEST(FreeReader, ReadTemplateFillsTypedFields) {
  std::istringstream in("'PZ 22' 3 2.5D2\n");
  FreeReader reader(in);
  std::string name;
  int count = 0;
  double modulus = 0.0;
  reader.read(name, count, modulus);
  EXPECT_EQ("PZ 22", name);
  EXPECT_EQ(3, count);
  EXPECT_DOUBLE_EQ(250.0, modulus);
}

struct TitleCase {
  const char* name;
  std::string text;
  std::size_t columns;
  std::string expected;
};

const TitleCase kTitleCases[] = {
    {"ShortPadded", "WALL A\n", 70, "WALL A" + std::string(64, ' ')},
    {"LongCut", std::string(60, 'A') + "0123456789TAIL\n", 70,
     std::string(60, 'A') + "0123456789"},
    {"Exactly70", std::string(70, 'T') + "\n", 70, std::string(70, 'T')},
    {"EmptyLine", "\n1\n", 70, std::string(70, ' ')},
    {"CrLfStripped", "WALL\r\n", 70, "WALL" + std::string(66, ' ')},
    {"NoFinalLineEnd", "WALL", 70, "WALL" + std::string(66, ' ')},
    // Control bytes would reach the report and every heading: each becomes a blank.
    {"TabsBecomeBlanksAndBlanksKept", "  A\tB, 'C' / \n", 70,
     "  A B, 'C' / " + std::string(57, ' ')},
    {"ControlBytesBecomeBlanks", "WA\x1bLL\x07 \x7f!\n", 70, "WA LL   !" + std::string(61, ' ')},
    {"ByteOrderMarkDropped", "\xEF\xBB\xBFWALL\n", 70, "WALL" + std::string(66, ' ')},
    {"CrOnlyEndsTheTitle", "WALL\r1 2\r", 70, "WALL" + std::string(66, ' ')},
    {"OtherWidth", "RUN TITLE\n", 12, "RUN TITLE   "},
};

void PrintTo(const TitleCase& c, std::ostream* os) { *os << c.name; }

class FreeReaderTitle : public testing::TestWithParam<TitleCase> {};

TEST_P(FreeReaderTitle, ColumnsOfNextLine) {
  const TitleCase& c = GetParam();
  std::istringstream in(c.text);
  FreeReader reader(in);
  EXPECT_EQ(c.expected, reader.read_title(c.columns));
  EXPECT_EQ(1, reader.line_number());
}

INSTANTIATE_TEST_SUITE_P(FreeReader, FreeReaderTitle,
                         testing::ValuesIn(kTitleCases),
                         [](const testing::TestParamInfo<TitleCase>& i) {
                           return i.param.name;
                         });

TEST(FreeReader, TitleThenRecordsCountLines) {
  std::istringstream in("EXAMPLE 1\n2 1 1\n\n0\nNEXT TITLE\n");
  FreeReader reader(in);
  EXPECT_EQ("EXAMPLE 1" + std::string(61, ' '), reader.read_title());
  int iunit = 0, nsds = 0;
  reader.read(iunit, nsds);  // the third value is left over
  EXPECT_EQ(2, iunit);
  EXPECT_EQ(1, nsds);
  EXPECT_EQ(2, reader.line_number());
  int kend = -1;
  reader.read(kend);  // across the blank line
  EXPECT_EQ(0, kend);
  EXPECT_EQ(4, reader.line_number());
  EXPECT_EQ("NEXT TITLE" + std::string(60, ' '), reader.read_title());
  EXPECT_EQ(5, reader.line_number());
}

TEST(FreeReader, TitleAtEndOfFile) {
  for (const auto& [text, lines] :
       std::vector<std::pair<std::string, int>>{{"", 0}, {"T\n1 2\n", 2}}) {
    SCOPED_TRACE(text);
    std::istringstream in(text);
    FreeReader reader(in);
    if (lines > 0) {
      reader.read_title();
      int a = 0;
      reader.read(a);
    }
    try {
      reader.read_title();
      FAIL() << "no error";
    } catch (const InputError& e) {
      EXPECT_EQ(ends_at(lines), e.what());
    }
  }
}

// Reading stays linear in the size of the file: many short records, and a
// long line whose left-over values are skipped without being taken apart.
TEST(FreeReader, LargeFilesReadInOnePass) {
  constexpr int kCount = 200000;
  std::string text;
  for (int i = 0; i < kCount; ++i) text += std::to_string(i) + "\n";
  for (int i = 0; i < kCount; ++i) text += "1,";
  text += "\n7\n";
  std::istringstream in(text);
  FreeReader reader(in);
  long long sum = 0;
  for (int i = 0; i < kCount; ++i) {
    int value = -1;
    reader.read(value);
    sum += value;
  }
  EXPECT_EQ(static_cast<long long>(kCount) * (kCount - 1) / 2, sum);
  int first = 0, next = 0;
  reader.read(first);
  reader.read(next);
  EXPECT_EQ(1, first);
  EXPECT_EQ(7, next);
  EXPECT_EQ(kCount + 2, reader.line_number());
}

// Reals as the input writes them are read to the nearest double, as the
// C library's conversion reads them: every digit count up to 20, the point
// anywhere, E, D and sign-only exponents, leading and trailing zeros.
TEST(FreeReader, RealsAreReadToTheNearestDouble) {
  std::mt19937_64 random(3333);
  std::vector<std::string> texts = {"0.1", "0.3", "123456789012345678", "9007199254740993",
                                    "1.7976931348623157E308", "2.2250738585072014D-308",
                                    "4.9406564584124654E-324", "1e23", "8.5", "0.000000000000000000001234",
                                    "00012.5000", "1234567890123456789012.5", "5-324", "1.5+22"};
  for (int i = 0; i < 20000; ++i) {
    const int digits = 1 + static_cast<int>(random() % 20);
    std::string mantissa;
    for (int d = 0; d < digits; ++d) mantissa += static_cast<char>('0' + random() % 10);
    mantissa.insert(random() % (mantissa.size() + 1), ".");
    const int exponent = static_cast<int>(random() % 61) - 30;
    const char* const letters[] = {"E", "e", "D", "d", ""};
    const char* letter = letters[random() % 5];
    std::string text = (random() % 2 == 0 ? "-" : "") + mantissa;
    if (random() % 4 != 0) {
      text += letter;
      text += exponent < 0 ? "-" : (*letter == '\0' || random() % 2 == 0 ? "+" : "");
      text += std::to_string(exponent < 0 ? -exponent : exponent);
    }
    texts.push_back(text);
  }
  std::string file;
  for (const std::string& t : texts) file += t + "\n";
  std::istringstream in(file);
  FreeReader reader(in);
  for (const std::string& text : texts) {
    double value = 0.0;
    reader.read(value);
    // The C library's form: an E before the exponent.
    std::string c_form = text;
    for (char& ch : c_form) {
      if (ch == 'D' || ch == 'd') ch = 'E';
    }
    const std::size_t sign = c_form.find_first_of("+-", 1);
    if (sign != std::string::npos && c_form[sign - 1] != 'E' && c_form[sign - 1] != 'e') {
      c_form.insert(sign, "E");
    }
    const double expected = std::strtod(c_form.c_str(), nullptr);
    ASSERT_EQ(std::bit_cast<std::uint64_t>(value), std::bit_cast<std::uint64_t>(expected))
        << text << " read as " << value << ", the nearest double is " << expected;
  }
}

// A read of numbers alone first tries its line as plain numbers; a read that
// begins with a text field is read under the general rules alone. Both must
// give the numbers the same values, and fail with the same message, whatever
// the line holds: lines of random characters that numbers, their separators
// and their faults are made of.
TEST(FreeReader, NumbersReadAloneAsUnderTheGeneralRules) {
  std::mt19937_64 random(1616);
  const std::string alphabet = "0123456789012345678901234567890123456789.+-eEdD  ,/*'x\t";
  struct Outcome {
    std::string error;
    int first = kIntPreset;
    double real_first = kRealPreset, second = kRealPreset;
  };
  // The line, then a line of plain numbers for a read that goes on; the
  // general rules take a quoted text before the line's own values.
  auto read = [](const std::string& line, bool integer_first, bool text_first) {
    std::istringstream in((text_first ? "'T'," : "") + line + "\n7 8.5 9\n");
    FreeReader reader(in);
    Outcome o;
    std::string text = kTextPreset;
    try {
      if (integer_first && text_first) reader.read(text, o.first, o.second);
      if (integer_first && !text_first) reader.read(o.first, o.second);
      if (!integer_first && text_first) reader.read(text, o.real_first, o.second);
      if (!integer_first && !text_first) reader.read(o.real_first, o.second);
    } catch (const InputError& e) {
      o.error = e.what();
    }
    return o;
  };
  for (int i = 0; i < 20000; ++i) {
    std::string line;
    const std::size_t length = random() % 25;
    for (std::size_t k = 0; k < length; ++k) line += alphabet[random() % alphabet.size()];
    for (const bool integer_first : {false, true}) {
      const Outcome alone = read(line, integer_first, false);
      const Outcome general = read(line, integer_first, true);
      SCOPED_TRACE("'" + line + "'" + (integer_first ? " as an integer and a real" : " as reals"));
      EXPECT_EQ(alone.error, general.error);
      EXPECT_EQ(alone.first, general.first);
      EXPECT_EQ(std::bit_cast<std::uint64_t>(alone.real_first),
                std::bit_cast<std::uint64_t>(general.real_first));
      EXPECT_EQ(std::bit_cast<std::uint64_t>(alone.second),
                std::bit_cast<std::uint64_t>(general.second));
      if (HasFailure()) return;
    }
  }
}

// Reals read from the middle of a large file are taken apart a word of eight
// characters at a time, with no look for the end of the text; they must still
// be read as the general rules read them, also where a digit run, a point or
// an exponent is cut short, and next to characters that are no digits: those
// just below and above the digits, and bytes with the high bit set. Each line
// is read once with many lines after it, once as the last line of the file.
TEST(FreeReader, RealsInALargeFileReadAsUnderTheGeneralRules) {
  std::mt19937_64 random(4004);
  const std::string alphabet =
      "0123456789012345678901234567890123456789012345678901234567890123456789"
      "..........--++eEdD    /:\t\x80\xB5\xBA\xFF";
  struct Outcome {
    std::string error;
    double first = kRealPreset, second = kRealPreset;
  };
  const std::string lines_after(200, ' ');
  auto read = [&](const std::string& line, bool last, bool text_first) {
    std::istringstream in((text_first ? "'T'," : "") + line + "\n" +
                          (last ? "" : "7 8.5 9" + lines_after + "\n" + lines_after + "\n"));
    FreeReader reader(in);
    Outcome o;
    std::string text = kTextPreset;
    try {
      if (text_first) {
        reader.read(text, o.first, o.second);
      } else {
        reader.read(o.first, o.second);
      }
    } catch (const InputError& e) {
      o.error = e.what();
    }
    return o;
  };
  // Lines shaped as reals are: a sign, digits, a point, more digits, an
  // exponent, each part of random length, any character of the alphabet
  // anywhere now and then.
  auto random_line = [&] {
    auto part = [&](const char* chars, std::size_t most) {
      std::string s;
      const std::size_t length = random() % (most + 1);
      for (std::size_t k = 0; k < length; ++k) s += chars[random() % std::strlen(chars)];
      return s;
    };
    std::string line;
    for (int value = 0; value < 2; ++value) {
      line += part(" ", 2) + part("+-", 1) + part("0123456789", 10) + part(".", 1) +
              part("0123456789", 20) + part("eEdD", 1) + part("+-", 1) + part("0123456789", 4);
    }
    for (char& c : line) {
      if (random() % 16 == 0) c = alphabet[random() % alphabet.size()];
    }
    return line;
  };
  for (int i = 0; i < 20000; ++i) {
    const std::string line = random_line();
    for (const bool last : {false, true}) {
      const Outcome alone = read(line, last, false);
      const Outcome general = read(line, last, true);
      SCOPED_TRACE("'" + line + "'" + (last ? " last in the file" : ""));
      EXPECT_EQ(alone.error, general.error);
      EXPECT_EQ(std::bit_cast<std::uint64_t>(alone.first),
                std::bit_cast<std::uint64_t>(general.first));
      EXPECT_EQ(std::bit_cast<std::uint64_t>(alone.second),
                std::bit_cast<std::uint64_t>(general.second));
      if (HasFailure()) return;
    }
  }
}

// Reals of the forms the input files write, and the edges of the quick reads,
// in the middle of a large file and last in it: each read to the nearest
// double, as the C library's conversion reads it, or refused as the general
// rules refuse it.
TEST(FreeReader, RealsAtTheEdgesOfTheQuickReads) {
  struct Case {
    const char* text;
    const char* c_form;  // what the C library reads; null: not a real
  };
  const Case cases[] = {
      {"-1.050000000e-01", "-1.050000000e-01"},
      {"4.304095161e+01", "4.304095161e+01"},
      {"1.5", "1.5"},
      {"12345678.5", "12345678.5"},                      // eight integer digits
      {"123456789.5", "123456789.5"},                    // nine
      {"1.234567890123456e5", "1.234567890123456e5"},    // fifteen fraction digits
      {"1.2345678901234567e5", "1.2345678901234567e5"},  // sixteen
      {"0.12345678", "0.12345678"},                      // a whole word of fraction digits
      {"1.99999999999999999", "1.99999999999999999"},    // nineteen digits
      {"1.999999999999999999", "1.999999999999999999"},  // twenty
      {"9007199254740993", "9007199254740993"},          // 2^53 + 1
      {"9.007199254740992e15", "9.007199254740992e15"},
      {"1e5", "1e5"},
      {"1.e5", "1.e5"},
      {".5e1", ".5e1"},
      {"5.", "5."},
      {"-0.0", "-0.0"},
      {"+1.5d-3", "1.5e-3"},
      {"1.5D+22", "1.5e+22"},
      {"1.5e-22", "1.5e-22"},
      {"1.5e23", "1.5e23"},
      {"1.5e-23", "1.5e-23"},
      {"1.5e100", "1.5e100"},    // a three-digit exponent
      {"1.5e-005", "1.5e-005"},  // with leading zeros
      {"1.5E0009", "1.5e9"},
      {"0.0e-30", "0.0e-30"},
      {"1.5+3", "1.5e+3"},
      {"2.5-3", "2.5e-3"},
      {"12345678901234567.5e-3", "12345678901234567.5e-3"},
      {"1.5e", nullptr},
      {"1.5e+", nullptr},
      {"1.5ex", nullptr},
      {"1.5.5", nullptr},
      {"-", nullptr},
      {".", nullptr},
      {"+.e1", nullptr},
      {"1..5", nullptr},
      {"1.5:", nullptr},
  };
  const std::string lines_after = "\n7\n" + std::string(100, '8') + "\n";
  for (const Case& c : cases) {
    for (const bool last : {false, true}) {
      SCOPED_TRACE(std::string(c.text) + (last ? " last in the file" : ""));
      std::istringstream in(std::string(c.text) + " 2.5\n" + (last ? "" : lines_after));
      FreeReader reader(in);
      double value = kRealPreset, next = kRealPreset;
      std::string error;
      try {
        reader.read(value, next);
      } catch (const InputError& e) {
        error = e.what();
      }
      if (c.c_form == nullptr) {
        EXPECT_EQ(error, "ERROR -- INVALID REAL '" + std::string(c.text) + "' AT LINE 1");
        continue;
      }
      EXPECT_EQ(error, "");
      const double expected = std::strtod(c.c_form, nullptr);
      EXPECT_EQ(std::bit_cast<std::uint64_t>(value), std::bit_cast<std::uint64_t>(expected))
          << value << " against " << expected;
      EXPECT_EQ(next, 2.5);
    }
  }
}

// Records of numbers, as p-y curve points are given, are taken apart in the
// reader's own line buffer: once it has the room of the longest line, reading
// more records of numbers allocates nothing.
TEST(FreeReader, RecordsOfNumbersAreReadWithoutAllocating) {
  std::string text;
  for (int i = 0; i < 1000; ++i) {
    text += "-1.050000000e-01 4.304095161e+01, 3*2.5D-3 " + std::to_string(1000 + i) + " 1.5+3\n";
  }
  std::istringstream in(text);
  FreeReader reader(in);
  double y = 0.0, p = 0.0, a = 0.0, b = 0.0, c = 0.0, e = 0.0;
  int index = 0;
  reader.read(y, p, a, b, c, index, e);
  const long before = testing_support::allocations_so_far();
  double sum = 0.0;
  for (int i = 1; i < 1000; ++i) {
    reader.read(y, p, a, b, c, index, e);
    sum += index - 1000;
  }
  EXPECT_EQ(testing_support::allocations_so_far() - before, 0);
  EXPECT_EQ(sum, 999.0 * 1000.0 / 2.0);
  EXPECT_EQ(y, -0.105);
  EXPECT_EQ(p, 43.04095161);
  EXPECT_EQ(c, 0.0025);
  EXPECT_EQ(e, 1500.0);
}

}  // namespace
}  // namespace lumbor::common
