// The two compiled-in tables of user-interface texts, English only. Code looks an entry up by a constant index at
// the point of use and passes the pointer on; nothing copies or changes the tables. Every entry is a terminated
// wide text (possibly empty), never null; a few indices share one text object (T7 14 and 91, T7 113 and T8 105).
#pragma once

inline constexpr int kT7Count = 253;
inline constexpr int kT8Count = 143;

extern const char16_t* const T7[kT7Count];
extern const char16_t* const T8[kT8Count];
