// Formatted output to the serial console. A conversion is, in this order and no other:
//
//     %  [l]  [-]  [0]  [width]  [.digits]  character
//
// "-" justifies left, "0" fills numbers with zeros; "l" and the precision have no effect.
//
//     b  binary      o O  octal      d D  signed decimal      u U  unsigned decimal
//     x X  hexadecimal, in lower or upper case      c  a byte      s  a text
//
// Each of these takes one argument word. Any other character stands for itself and takes none.
#pragma once

#include <stdarg.h>
#include <stdint.h>

// The longest field, and the longest run of text between conversions. A longer one stops the
// system with "fatal error in lp_Print!".
constexpr int32_t PRINT_BUF_SIZE = 256;

void console_printf(const char* format, ...);
void lp_Print(const char* format, va_list args);
