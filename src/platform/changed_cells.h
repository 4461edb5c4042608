#pragma once
// Which cells of a page row differ from the row on screen, as one bit per cell: a frame
// finds its runs of changed cells from the bits instead of comparing cell by cell.
#include <cstdint>
#include <cstring>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "platform/terminal.h"

namespace kl {

static_assert(sizeof(Cell) == 2 && kCols < 128, "a row fits in one number of bits");
__extension__ typedef unsigned __int128 RowCells;  // bit c stands for cell c of a row
constexpr RowCells kWholeRow = (RowCells{1} << kCols) - 1;

inline RowCells ChangedCells(const Cell* want, const Cell* shown) {
#if defined(__SSE2__)
  // Sixteen cells at a time: equal cells give equal 16-bit lanes, packed to a byte each.
  auto same8 = [&](int c) {
    return _mm_cmpeq_epi16(_mm_loadu_si128(reinterpret_cast<const __m128i*>(want + c)),
                           _mm_loadu_si128(reinterpret_cast<const __m128i*>(shown + c)));
  };
  auto same16 = [&](int c) {
    return static_cast<uint64_t>(static_cast<unsigned>(_mm_movemask_epi8(_mm_packs_epi16(same8(c), same8(c + 8)))));
  };
  static_assert(kCols == 80, "five blocks of sixteen cells");
  const uint64_t sameLow = same16(0) | same16(16) << 16 | same16(32) << 32 | same16(48) << 48;
  const uint64_t sameHigh = same16(64);
  return (static_cast<RowCells>(~sameHigh & 0xFFFF) << 64) | ~sameLow;
#else
  RowCells changed = 0;
  for (int c = 0; c < kCols; ++c)
    if (std::memcmp(want + c, shown + c, sizeof(Cell)) != 0) changed |= RowCells{1} << c;
  return changed;
#endif
}

// The first cell whose bit is set; cells must not be empty.
inline int LowestCell(RowCells cells) {
  const auto low = static_cast<uint64_t>(cells);
  return low ? __builtin_ctzll(low) : 64 + __builtin_ctzll(static_cast<uint64_t>(cells >> 64));
}

// Printable ASCII: the characters every terminal shows as their own byte.
constexpr int kPlainFirst = 0x20, kPlainLast = 0x7E;

// When the eight cells are all printable ASCII in the colour attr (its low seven bits),
// puts their characters at out (eight bytes) and says so; otherwise writes nothing.
inline bool PlainText8(const Cell* cells, int attr, char* out) {
#if defined(__SSE2__)
  const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(cells));
  const __m128i ch = _mm_and_si128(v, _mm_set1_epi16(0xFF));
  const __m128i colour = _mm_and_si128(_mm_srli_epi16(v, 8), _mm_set1_epi16(0x7F));
  const __m128i ok = _mm_and_si128(_mm_cmpeq_epi16(colour, _mm_set1_epi16(static_cast<int16_t>(attr))),
                                   _mm_and_si128(_mm_cmpgt_epi16(ch, _mm_set1_epi16(kPlainFirst - 1)),
                                                 _mm_cmplt_epi16(ch, _mm_set1_epi16(kPlainLast + 1))));
  if (_mm_movemask_epi8(ok) != 0xFFFF) return false;
  _mm_storel_epi64(reinterpret_cast<__m128i*>(out), _mm_packus_epi16(ch, ch));
  return true;
#else
  for (int i = 0; i < 8; ++i)
    if ((cells[i].attr & 0x7F) != attr || cells[i].ch < kPlainFirst || cells[i].ch > kPlainLast) return false;
  for (int i = 0; i < 8; ++i) out[i] = static_cast<char>(cells[i].ch);
  return true;
#endif
}

}  // namespace kl
