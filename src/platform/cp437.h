#pragma once
// Code page 437 <-> Unicode: the one table for the terminal and the log edges.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace kl {

// The Unicode character a PC byte shows as (0 shows as a blank).
char32_t cp437ToUnicode(uint8_t b);
// The PC byte for a Unicode character, or 0 when code page 437 has none.
uint8_t unicodeToCp437(char32_t u);
// One PC byte as UTF-8 (byte 0 as a blank).
std::string cp437ToUtf8(uint8_t b);
// A PC text as UTF-8.
std::string cp437ToUtf8(std::string_view text);
// The character that starts at byte I of a UTF-8 text: its length in bytes, or 0
// when the bytes there are not valid UTF-8 (U then means nothing).
size_t decodeUtf8At(std::string_view text, size_t i, char32_t& u);
// UTF-8 text to PC bytes; characters without a PC form become '?'. Invalid UTF-8
// bytes are taken as PC bytes as they are.
std::string utf8ToCp437(std::string_view text);

}  // namespace kl
