#pragma once
// The number forms of the report, with the semantics of Fortran edit descriptors:
// right-aligned in their width, the exact binary value rounded to nearest at the
// last digit (an exact tie such as 0.125 to two decimals goes to the even digit,
// as gfortran writes it), a minus sign on negative zero and on negative values
// that round to zero, asterisks when the value does not fit. Infinities and NaNs
// are written as "Infinity"/"Inf"/"NaN". A width of 0 in Iw and Fw.d asks for
// the minimal width; a negative width or decimal count, Ew.0, or a zero width in
// the other forms is a programming error (std::invalid_argument).
//
// Each form is written by an `append_` function at the end of a line the caller
// owns, with no string made per number: a line buffer that keeps its capacity
// from line to line writes its numbers without allocating. The functions that
// return a string are the same forms for callers that want one value alone.
#include <cstddef>
#include <string>


namespace lumbor::common {

// Room for the shortest form of any double ("-2.2250738585072014E-308").
inline constexpr std::size_t kFreeRealRoom = 32;
// Writes the shortest form that reads back to the same double at `out`, which
// has room for kFreeRealRoom characters, and returns the end of what it wrote.
char* write_free_real(char* out, double value);

// Fields written straight into a buffer the caller owns: each writes exactly
// `width` (at least 1) columns at `out`, which has room for at least
// max(width, kFieldRoom) characters, and returns the end of the field.
inline constexpr std::size_t kFieldRoom = 32;
char* write_integer_field(char* out, int width, long long value);                // Iw
char* write_fixed_field(char* out, int width, int decimals, double value);       // Fw.d
char* write_exponent_field(char* out, int width, int decimals, double value);    // Ew.d
char* write_scientific_field(char* out, int width, int decimals, double value);  // 1PEw.d
char* write_real_field(char* out, int width, int digits, double value);          // write real

void append_integer(std::string& line, int width, long long value);                // Iw
void append_integer_zero_filled(std::string& line, int width, long long value);    // Iw.w
void append_fixed(std::string& line, int width, int decimals, double value);       // Fw.d
void append_exponent(std::string& line, int width, int decimals, double value);    // Ew.d
void append_scientific(std::string& line, int width, int decimals, double value);  // 1PEw.d
void append_d_exponent(std::string& line, int width, int decimals, double value);  // Dw.d
void append_logical(std::string& line, int width, bool value);                     // Lw
void append_write_real(std::string& line, int width, int digits, double value);    // write real
void append_free_real(std::string& line, double value);  // shortest form that reads back

std::string format_integer(int width, long long value);                // Iw
std::string format_integer_zero_filled(int width, long long value);    // Iw.w, zeros on the left
std::string format_fixed(int width, int decimals, double value);       // Fw.d
std::string format_exponent(int width, int decimals, double value);    // Ew.d: 0.123E+02
std::string format_scientific(int width, int decimals, double value);  // 1PEw.d: 1.230E+01
std::string format_d_exponent(int width, int decimals, double value);  // Dw.d: 0.123D+02
std::string format_logical(int width, bool value);                     // Lw: T or F

// The value writer "write real": fixed form with as many decimals as give n
// significant digits, exponent form (one leading digit, n decimals) outside
// the range 10^(1-n) .. 10^n.
std::string format_write_real(int width, int digits, double value);

// A real in the shortest form that reads back to the same double.
std::string format_free_real(double value);

}  // namespace lumbor::common
